/*
 * Reports failed system calls in a message box, copies changed rectangles between device contexts
 * and checks the main window.
 */
#include "engine/util/system_calls.h"

#include "platform/afx/wnd.h"
#include "platform/core/cstring.h"
#include "platform/core/error_text.h"
#include "platform/gdi/blit.h"
#include "platform/win/message_box.h"

void ReportLastError(const char* operation) {
  // Read first, because later system calls may replace the thread's last error.
  const DWORD code = GetLastError();
  char* system_text = nullptr;
  // The system allocates this text and stores its address through the cast pointer, so it must go
  // back through LocalFree.
  FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                nullptr, code, 0, reinterpret_cast<LPSTR>(&system_text), 0, nullptr);
  CString text;
  text.Format("%s 由于以下错误而失败: %s", operation ? operation : "", system_text ? system_text : "");
  LocalFree(system_text);
  MessageBox(nullptr, text, "错误", MB_OK | MB_ICONERROR);
}

void BlitRects(HDC destination, HDC source, std::span<const RECT> rects) {
  for (const RECT& r : rects) {
    // Right and bottom are exclusive: left 10, right 30 copies 20 columns.
    if (r.right <= r.left || r.bottom <= r.top) continue;
    BitBlt(destination, r.left, r.top, r.right - r.left, r.bottom - r.top, source, r.left, r.top, SRCCOPY);
  }
}

bool IsMainWindowVisible() {
  CWnd* main = AfxGetMainWnd();
  return main && main->IsWindowVisible();
}
