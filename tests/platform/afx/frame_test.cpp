// Frames, views and splitters: a frame with a dialog bar over a static 1x2
// splitter whose right column is a 4x1 splitter, made through a document
// template from run-time classes; panes at the sizes the layout gives after
// a resize, a dragged bar, OnDrawSplitter for every bar; and a form view laid
// out from a dialog template, its controls bound by DDX.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "afx_fixture.h"

namespace {

using afx_test::Pump;

constexpr char8_t kResources[] = u8R"(
dialog 141 0 0 200 14
  control 1046 Button "" 0 0 6 5
end
dialog 144 0 0 160 100 "玩家"
  font 9 "宋体"
  control 1092 SysListView32 "" 4 4 152 60 LVS_REPORT|WS_TABSTOP
  control 1005 Edit "" 4 70 100 12 WS_BORDER|WS_TABSTOP
  control 1006 Button "发送" 110 70 46 14 WS_TABSTOP
end
)";

std::map<int, int> g_drawn;  // OnDrawSplitter calls by split type
int g_initial_updates = 0;

class CCountingSplitter : public CSplitterWnd {
 public:
  void OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) override {
    ++g_drawn[type];
    CSplitterWnd::OnDrawSplitter(dc, type, rect);
  }
};

class CPlainView : public CView {
  DECLARE_DYNCREATE(CPlainView)
 public:
  void OnInitialUpdate() override {
    ++g_initial_updates;
    CView::OnInitialUpdate();
  }
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

class CPlayerForm : public CFormView {
  DECLARE_DYNCREATE(CPlayerForm)
 public:
  CPlayerForm() : CFormView(144) {}
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1092, list);
    DDX_Control(dx, 1005, input);
    DDX_Control(dx, 1006, send);
  }
  CListCtrl list;
  CEdit input;
  CButton send;
};
IMPLEMENT_DYNCREATE(CPlayerForm, CFormView)

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    if (!bar.Create(this, 141, CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, 141)) return FALSE;
    if (!outer.CreateStatic(this, 1, 2)) return FALSE;
    if (!outer.CreateView(0, 0, RUNTIME_CLASS(CPlainView), SIZE{300, 0}, context)) return FALSE;
    if (!right.CreateStatic(&outer, 4, 1, WS_CHILD | WS_VISIBLE, UINT(outer.IdFromRowCol(0, 1)))) return FALSE;
    const int heights[] = {36, 160, 100, 0};
    for (int row = 0; row < 4; ++row) {
      const CRuntimeClass* cls = row == 2 ? RUNTIME_CLASS(CPlayerForm) : RUNTIME_CLASS(CPlainView);
      if (!right.CreateView(row, 0, cls, SIZE{0, heights[row]}, context)) return FALSE;
    }
    return TRUE;
  }
  CDialogBar bar;
  CCountingSplitter outer;
  CCountingSplitter right;
};
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

class Frames : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    g_drawn.clear();
    g_initial_updates = 0;
    ASSERT_TRUE(afx::LoadResourceText(reinterpret_cast<const char*>(kResources), "frames.rsrc"));
    doc_template = std::make_unique<CSingleDocTemplate>(130, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMainFrame),
                                                        RUNTIME_CLASS(CPlainView));
    document = doc_template->OpenDocumentFile(nullptr);
    ASSERT_NE(document, nullptr);
    ASSERT_FALSE(document->Views().empty());
    frame = dynamic_cast<CMainFrame*>(document->Views().front()->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(0, 0, 800, 600);
    Pump();
  }
  void TearDown() override {
    if (frame) frame->DestroyWindow();
    doc_template.reset();
    Screen::TearDown();
  }
  // A pane's rectangle in its splitter's client coordinates.
  static CRect PaneRect(CSplitterWnd& splitter, int row, int column) {
    CRect r;
    splitter.GetPane(row, column)->GetWindowRect(&r);
    splitter.ScreenToClient(&r);
    return r;
  }
  std::unique_ptr<CSingleDocTemplate> doc_template;
  CDocument* document = nullptr;
  CMainFrame* frame = nullptr;
};

TEST_F(Frames, TheTemplateMadeDocumentFrameAndViewsByTheirClasses) {
  EXPECT_TRUE(RUNTIME_CLASS(CPlayerForm)->IsDerivedFrom(RUNTIME_CLASS(CView)));
  EXPECT_EQ(document->Views().size(), 5u);  // the splitters' views joined the document
  EXPECT_EQ(g_initial_updates, 4);
  for (CView* view : document->Views()) EXPECT_EQ(view->GetDocument(), document);
}

TEST_F(Frames, PanesTakeTheSizesTheLayoutGivesAfterAResize) {
  CRect bar;
  frame->bar.GetWindowRect(&bar);
  frame->ScreenToClient(&bar);
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(bar.Width(), 800);
  CRect outer;
  frame->outer.GetWindowRect(&outer);
  frame->ScreenToClient(&outer);
  EXPECT_EQ(outer, CRect(0, bar.bottom, 800, 600));
  // Border 2, gap 7: the left column keeps its 300, the right one the rest;
  // a nested splitter is widened by one pixel all round.
  EXPECT_EQ(PaneRect(frame->outer, 0, 0), CRect(2, 2, 302, outer.Height() - 2));
  EXPECT_EQ(PaneRect(frame->outer, 0, 1), CRect(308, 1, 799, outer.Height() - 1));
  int inner_height = outer.Height() - 4 + 2;  // the right column, widened by one pixel each side
  EXPECT_EQ(PaneRect(frame->right, 0, 0), CRect(2, 2, 489, 38));
  EXPECT_EQ(PaneRect(frame->right, 1, 0), CRect(2, 45, 489, 205));
  EXPECT_EQ(PaneRect(frame->right, 2, 0), CRect(2, 212, 489, 312));
  EXPECT_EQ(PaneRect(frame->right, 3, 0), CRect(2, 319, 489, inner_height - 2));

  frame->MoveWindow(0, 0, 700, 300);
  Pump();
  EXPECT_EQ(PaneRect(frame->outer, 0, 1).Width(), 700 - 4 - 300 - 7 + 2);
  // Too little height for all rows: the last rows shrink, then vanish.
  int current = 0, min = 0;
  frame->right.GetRowInfo(3, current, min);
  EXPECT_EQ(current, std::max(0, 300 - bar.Height() - 4 - 36 - 160 - 100 - 21));
}

TEST_F(Frames, ADraggedBarMovesAndEveryBarIsDrawnThroughTheHook) {
  g_drawn.clear();
  frame->outer.Invalidate();
  frame->right.Invalidate();
  Pump();
  EXPECT_EQ(g_drawn[CSplitterWnd::splitBar], 1 + 3);     // one bar outside, three inside
  EXPECT_EQ(g_drawn[CSplitterWnd::splitBorder], 2 + 4);  // one border per pane
  CRect outer;
  frame->outer.GetWindowRect(&outer);
  POINT grab{outer.left + 302 + 3, outer.top + 100};
  win::InjectMouseMove(grab);
  win::InjectMouseButton(win::MouseButton::kLeft, true, grab);
  Pump();  // input finds its window when it comes: the splitter takes the mouse first
  POINT drop{grab.x + 40, grab.y};
  win::InjectMouseMove(drop);
  win::InjectMouseButton(win::MouseButton::kLeft, false, drop);
  Pump();
  int current = 0, min = 0;
  frame->outer.GetColumnInfo(0, current, min);
  EXPECT_EQ(current, 340);
  EXPECT_EQ(PaneRect(frame->outer, 0, 0).right, 342);
}

TEST_F(Frames, AFormViewIsLaidOutFromItsTemplateAndBoundByDdx) {
  auto* form = dynamic_cast<CPlayerForm*>(frame->right.GetPane(2, 0));
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->input.m_hWnd, nullptr);
  EXPECT_EQ(form->input.GetDlgCtrlID(), 1005);
  EXPECT_EQ(form->list.GetDlgCtrlID(), 1092);
  EXPECT_EQ(CWnd::FromHandlePermanent(form->send.m_hWnd), &form->send);
  SIZE base = afx::DialogBaseUnits(DialogFont(form->m_hWnd));
  CRect r;
  form->send.GetWindowRect(&r);
  form->ScreenToClient(&r);
  EXPECT_EQ(r, CRect(MulDiv(110, base.cx, 4), MulDiv(70, base.cy, 8), MulDiv(110, base.cx, 4) + MulDiv(46, base.cx, 4),
                     MulDiv(70, base.cy, 8) + MulDiv(14, base.cy, 8)));
}

}  // namespace
