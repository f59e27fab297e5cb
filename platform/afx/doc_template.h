// The document template: which document, frame and view classes make up a
// new document's window, created by their run-time classes.
#pragma once

#include "platform/afx/doc_view.h"

class CFrameWnd;

class CDocTemplate : public CCmdTarget {
 public:
  CDocTemplate(UINT id, const CRuntimeClass* document, const CRuntimeClass* frame, const CRuntimeClass* view)
      : m_nIDResource(id), document_class_(document), frame_class_(frame), view_class_(view) {}
  // A new document with its frame and view; null when any cannot be made.
  virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL visible = TRUE) = 0;

  UINT m_nIDResource;

 protected:
  CDocument* CreateNewDocument();
  CFrameWnd* CreateNewFrame(CDocument* document);

  const CRuntimeClass* document_class_;
  const CRuntimeClass* frame_class_;
  const CRuntimeClass* view_class_;
};

// One document at a time; the template owns it.
class CSingleDocTemplate : public CDocTemplate {
 public:
  using CDocTemplate::CDocTemplate;
  ~CSingleDocTemplate() override;
  CDocument* OpenDocumentFile(LPCSTR path, BOOL visible = TRUE) override;

 private:
  CDocument* document_ = nullptr;
};
