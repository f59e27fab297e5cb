/*
 * Checks the answers of MessageBox with and without a presenter installed, and the system error
 * texts FormatMessage produces, including how they are cut to a small buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/error_text.h"
#include "platform/win/message_box.h"

TEST(MessageBox, DefaultButtonAnswersWhenNobodyChooses) {
  // With no presenter the default button answers: MB_DEFBUTTON2 on a yes/no box gives IDNO. 0xE
  // matches no MB_ button set and still gives IDOK.
  struct Case { UINT type; int want; } cases[] = {
      {MB_OK, IDOK}, {MB_OKCANCEL, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY}, {0xE, IDOK}};
  for (const auto& c : cases) EXPECT_EQ(MessageBox(nullptr, "文本", "标题", c.type), c.want) << c.type;
}

TEST(MessageBox, PresenterSeesTheBoxAndChoosesTheAnswer) {
  std::string seen;
  auto old = win::SetMessageBoxPresenter([&](HWND, const char* text, const char* caption, UINT) {
    seen = std::string(caption) + ":" + text;
    return IDNO;
  });
  EXPECT_EQ(MessageBox(nullptr, "继续吗?", "提示", MB_YESNO), IDNO);
  EXPECT_EQ(seen, "提示:继续吗?");
  // The presenter refers to the local seen, so the old one must be back before this test returns.
  win::SetMessageBoxPresenter(old);
}

TEST(FormatMessage, SystemTextsAllocatedOrCutOnCharacters) {
  char* text = nullptr;
  DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                          ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, n), "找不到指定的文件。\r\n");
  // FORMAT_MESSAGE_ALLOCATE_BUFFER stored a new buffer's address in text, which the caller must
  // free.
  LocalFree(text);

  char small[6];
  n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, small, sizeof small, nullptr);
  EXPECT_EQ(std::string(small, n), "找不");  // 4 bytes: the fifth would split a character
  n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, small, sizeof small, nullptr);
  EXPECT_GT(n, 0u);
  // Without a flag naming a source for the text, the call fails and returns 0.
  EXPECT_EQ(FormatMessage(0, nullptr, 2, 0, small, sizeof small, nullptr), 0u);
}
