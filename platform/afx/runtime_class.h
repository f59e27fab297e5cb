// Just enough of MFC's run-time class information to create an object by
// its class (document templates, splitter panes, AfxBeginThread) and to
// name a class and its base.
#pragma once

#include <cstring>

class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass = nullptr;

  // A new object of the class, or null when the class cannot be created.
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  bool IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
      if (c == base) return true;
    }
    return false;
  }
};

class CObject {
 public:
  virtual ~CObject() = default;
};

// In the class body: DECLARE_DYNCREATE(CMyView); in one source file:
// IMPLEMENT_DYNCREATE(CMyView, CView) (the base may be left out).
#define DECLARE_DYNCREATE(class_name)         \
 public:                                      \
  static const CRuntimeClass class##class_name; \
  static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(class_name, ...)                                                  \
  CObject* class_name::CreateObject() { return new class_name; }                              \
  const CRuntimeClass class_name::class##class_name = {#class_name, &class_name::CreateObject, \
                                                       __VA_OPT__(RUNTIME_CLASS(__VA_ARGS__))};

// A class known by name and base but not creatable by its class.
#define DECLARE_DYNAMIC(class_name) \
 public:                            \
  static const CRuntimeClass class##class_name;

#define IMPLEMENT_DYNAMIC(class_name, ...) \
  const CRuntimeClass class_name::class##class_name = {#class_name, nullptr, __VA_OPT__(RUNTIME_CLASS(__VA_ARGS__))};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
