// Just enough of MFC's run-time class information to create an object by
// its class, as AfxBeginThread does for a user-interface thread.
#pragma once

class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  CObject* (*m_pfnCreateObject)();

  // A new object of the class, or null when the class cannot be created.
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
 public:
  virtual ~CObject() = default;
};

// In the class body: DECLARE_DYNCREATE(CMyThread); in one source file:
// IMPLEMENT_DYNCREATE(CMyThread).
#define DECLARE_DYNCREATE(class_name)         \
 public:                                      \
  static const CRuntimeClass class##class_name; \
  static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(class_name)                                   \
  CObject* class_name::CreateObject() { return new class_name; }          \
  const CRuntimeClass class_name::class##class_name = {#class_name, &class_name::CreateObject};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
