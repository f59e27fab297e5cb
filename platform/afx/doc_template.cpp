/*
 * Builds a document, its frame and its view from run-time classes and joins them. OpenDocumentFile
 * makes the document first, then the frame with a CCreateContext naming the document and the view
 * class, so that the view is made and attached while the frame's window is being created. The new
 * document replaces document_ and the views get their initial update only after OnNewDocument has
 * succeeded.
 */
#include "platform/afx/doc_template.h"

#include "platform/afx/frame_wnd.h"
#include "platform/afx/log_line.h"
#include "platform/afx/win_app.h"

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* object = document_class_ ? document_class_->CreateObject() : nullptr;
  auto* document = dynamic_cast<CDocument*>(object);
  if (!document) {
    // The object may exist but be of another class; the caller never sees it, so it is deleted
    // here.
    delete object;
    afx::LogLine("document template %u: the document cannot be made", m_nIDResource);
    return nullptr;
  }
  document->m_pDocTemplate = this;
  return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document) {
  CObject* object = frame_class_ ? frame_class_->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    afx::LogLine("document template %u: the frame cannot be made", m_nIDResource);
    return nullptr;
  }
  CCreateContext context;
  context.m_pNewViewClass = view_class_;
  context.m_pCurrentDoc = document;
  context.m_pNewDocTemplate = this;
  context.m_pCurrentFrame = frame;
  // A frame that fails to be made has deleted itself (PostNcDestroy).
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return frame;
}

CSingleDocTemplate::~CSingleDocTemplate() { delete document_; }

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR, BOOL visible) {
  CDocument* document = CreateNewDocument();
  if (!document) return nullptr;
  CFrameWnd* frame = CreateNewFrame(document);
  if (!frame) {
    delete document;
    return nullptr;
  }
  if (!document->OnNewDocument()) {
    // The frame deletes itself when its window goes (PostNcDestroy), so only the document is
    // deleted by hand.
    frame->DestroyWindow();
    delete document;
    return nullptr;
  }
  delete document_;
  document_ = document;
  CWinThread* thread = AfxGetThread();
  if (thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
  frame->InitialUpdateFrame(document, visible);
  return document;
}
