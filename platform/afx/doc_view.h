// Documents, views and the context a frame is made with. A view shows one
// document; the document keeps its views. CView draws through OnDraw;
// CFormView is a view laid out from a dialog template, with Tab and Enter
// handled as in a dialog and DoDataExchange run at its initial update.
#pragma once

#include <vector>

#include "platform/afx/dialog.h"
#include "platform/afx/wnd.h"

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;

// The first pane id of a frame, and the child id of its one view.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;

struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
  DECLARE_DYNCREATE(CDocument)

 public:
  ~CDocument() override;
  virtual BOOL OnNewDocument();
  virtual void OnCloseDocument();
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& Views() const { return views_; }
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hint_object = nullptr);
  void SetTitle(LPCSTR title) { title_ = title; }
  const CString& GetTitle() const { return title_; }
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  CDocTemplate* m_pDocTemplate = nullptr;

 private:
  std::vector<CView*> views_;
  CString title_;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  BOOL Create(LPCSTR class_name, LPCSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hint_object);
  virtual void OnDraw(CDC* dc);
  // Views own themselves: they go with their window.
  void PostNcDestroy() override;

  CDocument* m_pDocument = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();

 private:
  CCreateContext* creating_context_ = nullptr;
};

class CFormView : public CView {
  DECLARE_DYNAMIC(CFormView)

 public:
  explicit CFormView(UINT template_id) : m_nIDTemplate(template_id) {}
  BOOL Create(LPCSTR class_name, LPCSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;
  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnDraw(CDC*) override {}
  // MFC's scroll sizes: a form view here never scrolls.
  void SetScrollSizes(int, SIZE, SIZE = SIZE{0, 0}, SIZE = SIZE{0, 0}) {}

  UINT m_nIDTemplate;
};
