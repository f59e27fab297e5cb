// CFrameWnd: the main window. It lays out its control bars (a CDialogBar
// along an edge) and gives the rest of its client area to its pane (child
// id AFX_IDW_PANE_FIRST: a view, or a splitter made in OnCreateClient);
// commands go to the active view first, then the frame, then the
// application. The frame deletes itself when its window goes.
#pragma once

#include "platform/afx/doc_view.h"

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;

class CControlBar : public CWnd {
 public:
  // Where the bar stands (CBRS_ALIGN_*) and its size across that edge.
  DWORD GetBarStyle() const { return bar_style_; }
  virtual SIZE CalcFixedLayout() const { return size_; }

 protected:
  DWORD bar_style_ = CBRS_TOP;
  SIZE size_{0, 0};
};

// A bar made from a dialog template: its controls, laid out in dialog units,
// along one edge of the frame at the template's height (or width).
class CDialogBar : public CControlBar {
 public:
  BOOL Create(CWnd* parent, UINT template_id, UINT style, UINT id);
  BOOL PreTranslateMessage(MSG* msg) override;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Makes the frame (title from string `id`, else the application's name),
  // then its client (OnCreateClient).
  virtual BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  virtual void RecalcLayout(BOOL notify = TRUE);
  virtual void ActivateFrame(int show = -1);
  // Sends WM_INITIALUPDATE to every view of the frame, then shows it.
  void InitialUpdateFrame(CDocument* document, BOOL visible);
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  CDocument* GetActiveDocument() const { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }
  BOOL OnCmdMsg(UINT id, int code, void* notify, LRESULT* result) override;
  void PostNcDestroy() override;
  // A view of `view_class` in the pane place.
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

 protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  // The control that had the focus when the frame lost activation gets it
  // back when the frame is activated again.
  void OnActivate(UINT state, CWnd* other, BOOL minimized);

  CView* m_pViewActive = nullptr;

 private:
  CCreateContext* creating_context_ = nullptr;
  HWND focus_before_ = nullptr;
};
