/*
 * Routes each box to one process-wide presenter, called on the caller's own thread, or to stderr
 * when none is set.
 */
#include "platform/win/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/core/gbk.h"

namespace {

std::mutex g_presenter_lock;
win::MessageBoxPresenter g_presenter;

int ReportOnStderr(HWND, const char* text, const char* caption, UINT type) {
  std::fprintf(stderr, "[%s] %s\n", GbkToUtf8(caption ? caption : "").c_str(),
               GbkToUtf8(text ? text : "").c_str());
  return win::DefaultMessageBoxAnswer(type);
}

}  // namespace

namespace win {

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard lock(g_presenter_lock);
  std::swap(g_presenter, presenter);
  return presenter;
}

int DefaultMessageBoxAnswer(UINT type) {
  // Rows are the type values 0 to 5, columns the default button. Shorter rows repeat their last
  // button, so MB_YESNO | MB_DEFBUTTON3 (0x204) reads row 4, column 2: IDNO.
  static constexpr int kButtons[][3] = {
      {IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},      {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL}};
  const UINT kind = type & MB_TYPEMASK;
  // Kinds 6 to 15 pass the mask but have no row.
  if (kind >= std::size(kButtons)) return IDOK;
  const int which = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  return kButtons[kind][which];
}

}  // namespace win

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  win::MessageBoxPresenter presenter;
  {
    std::lock_guard lock(g_presenter_lock);
    // Copied so that the call runs unlocked: a presenter may open another box or swap presenters
    // without deadlock. A replaced one may therefore still be running after SetMessageBoxPresenter
    // returns.
    presenter = g_presenter;
  }
  return presenter ? presenter(owner, text, caption, type) : ReportOnStderr(owner, text, caption, type);
}
