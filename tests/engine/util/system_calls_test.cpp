/*
 * Tests the error message box, the copying of listed rectangles between device contexts, and the
 * visibility check for a thread's main window. The message box is replaced by a callback that
 * records its arguments, drawing is read back pixel by pixel, and the window case runs on a thread
 * of its own.
 */
#include "engine/util/system_calls.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win/message_box.h"

namespace {

TEST(SystemCalls, ReportLastErrorShowsTheOperationAndTheSystemText) {
  std::string caption, text;
  UINT type = 0;
  // The callback holds references to the locals above, so the old presenter must be restored
  // before they go out of scope.
  auto old = win::SetMessageBoxPresenter([&](HWND, const char* t, const char* c, UINT flags) {
    text = t;
    caption = c;
    type = flags;
    return IDOK;
  });
  // Set directly before the call, since other system calls may change the thread's last error.
  SetLastError(ERROR_FILE_NOT_FOUND);
  ReportLastError("CreateWindow");
  win::SetMessageBoxPresenter(old);
  EXPECT_EQ(caption, "错误");
  EXPECT_EQ(text, "CreateWindow 由于以下错误而失败: 找不到指定的文件。\r\n");
  EXPECT_EQ(type & MB_ICONERROR, MB_ICONERROR);
}

TEST(SystemCalls, BlitRectsCopiesOnlyTheListedRectangles) {
  HDC src = CreateCompatibleDC(nullptr);
  HDC dst = CreateCompatibleDC(nullptr);
  HBITMAP src_bits = CreateCompatibleBitmap(src, 8, 8);
  HBITMAP dst_bits = CreateCompatibleBitmap(src, 8, 8);
  HGDIOBJ old_src = SelectObject(src, src_bits);
  HGDIOBJ old_dst = SelectObject(dst, dst_bits);
  RECT all{0, 0, 8, 8};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(src, &all, red);
  FillRect(dst, &all, blue);

  // Right and bottom edges are exclusive: the first rectangle covers 1 and 2, so (3, 3) stays
  // blue. Pixel (4, 5) would turn red if the inverted one were put in order.
  const RECT rects[] = {{1, 1, 3, 3}, {5, 5, 4, 6} /* inverted: skipped */, {6, 0, 8, 1}};
  BlitRects(dst, src, rects);
  EXPECT_EQ(GetPixel(dst, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst, 3, 3), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst, 4, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst, 7, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst, 7, 1), RGB(0, 0, 255));

  // A bitmap cannot be deleted while selected into a context, so the original objects go back
  // first.
  SelectObject(src, old_src);
  SelectObject(dst, old_dst);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(src_bits);
  DeleteObject(dst_bits);
  DeleteDC(src);
  DeleteDC(dst);
}

}  // namespace

#include "platform/afx/afx.h"

namespace {

// A user-interface thread whose main window the test shows and hides.
class WindowThread : public CWinThread {
 public:
  // Runs on the new thread, so the window and the checks belong to the same thread. The class is
  // registered once per process through the static.
  BOOL InitInstance() override {
    static bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "Main Window Test";
      return RegisterClass(&wc) != 0;
    }();
    main_.m_hWnd = CreateWindowEx(0, "Main Window Test", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    m_pMainWnd = &main_;
    results.push_back(registered && IsMainWindowVisible());
    ShowWindow(main_.m_hWnd, SW_SHOW);
    results.push_back(IsMainWindowVisible());
    DestroyWindow(main_.m_hWnd);
    // The last check therefore sees a thread with no main window at all.
    m_pMainWnd = nullptr;
    results.push_back(IsMainWindowVisible());
    return FALSE;  // ends the thread
  }
  std::vector<bool> results;

 private:
  CWnd main_;
};

TEST(SystemCalls, MainWindowVisibilityFollowsTheThreadsMainWindow) {
  EXPECT_FALSE(IsMainWindowVisible());  // no thread object here
  WindowThread thread;
  // The thread object lives on the stack and must not delete itself when it ends; this also keeps
  // its handle valid for the wait.
  thread.m_bAutoDelete = FALSE;
  ASSERT_TRUE(thread.CreateThread());
  // The results are read without a lock, which relies on the thread having ended by then.
  WaitForSingleObject(thread.m_hThread, 5000);
  EXPECT_EQ(thread.results, (std::vector<bool>{false, true, false}));
}

}  // namespace
