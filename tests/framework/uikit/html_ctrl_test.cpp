// The panes' web control: "app:" addresses become commands and are never
// loaded, the control takes a static's place, and a body is posted as
// given (checked at a loopback server).
#include "framework/uikit/html_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/dialog.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "support/loopback_http_server.h"
#include "support/pump_messages.h"

namespace {

TEST(HtmlCtrl, AppAddressesByTheirFirstFourBytes) {
  struct Case {
    const char* url;
    bool app;
    const char* command;
  };
  const Case cases[] = {
      {"APP:Open", true, "Open"},
      {"app:", true, ""},
      {"aPp:打开 房间", true, "打开 房间"},
      {"application.html", false, ""},
      {"ap", false, ""},
      {"", false, ""},
      {"打开:app", false, ""},
      {"http://x/app:Open", false, ""},
  };
  for (const Case& c : cases) {
    std::string_view command = "untouched";
    EXPECT_EQ(CHtmlCtrl::AppCommand(c.url, &command), c.app) << c.url;
    if (c.app) {
      EXPECT_EQ(command, c.command) << c.url;
    }
  }
  EXPECT_FALSE(CHtmlCtrl::AppCommand(nullptr, nullptr));
}

class Releasable : public IHeldInterface {
 public:
  ULONG Release() override { return ULONG(++releases); }
  int releases = 0;
};

TEST(InterfaceHolder, ReleasesWhatItHoldsOnce) {
  Releasable held;
  {
    CInterfaceHolder holder;
    holder.held = &held;
    holder.values[1] = 7;
  }
  EXPECT_EQ(held.releases, 1);
  CInterfaceHolder empty;  // nothing to release
}

// A pane's web control: writes down the commands and finished pages.
class CPaneHtml : public CHtmlCtrl {
 public:
  void OnAppCmd(LPCSTR command) override { commands.emplace_back(command); }
  void OnDocumentComplete(LPCSTR url) override { completed.emplace_back(url); }
  std::vector<std::string> commands, completed;
};

constexpr char8_t kDialogs[] = u8R"(
dialog 901 0 0 200 150
  style WS_POPUP|WS_VISIBLE
  font 9 "宋体"
  control 1050 Static "" 10 10 120 80 SS_LEFT
end
)";

// The afx fixture would bring the socket layer's names next to the
// loopback server's: this one starts the headless screen itself.
class HtmlCtrlOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    display::StartHeadless(1024, 768);
    ASSERT_TRUE(afx::LoadResourceText(reinterpret_cast<const char*>(kDialogs), "dialogs.rsrc"));
    ASSERT_TRUE(pane.Create(901, nullptr));
    server.Serve("/application.html", LoopbackHttpServer::Route::Page("text/html", "<p>page</p>"));
    server.Serve("/post", LoopbackHttpServer::Route::Page("text/html", "<p>posted</p>"));
  }
  void TearDown() override {
    html.DestroyWindow();
    pane.DestroyWindow();
    display::Stop();
  }
  CDialog pane;
  CPaneHtml html;
  LoopbackHttpServer server;
};

TEST_F(HtmlCtrlOnScreen, TakesTheStaticsPlaceAndHandsAppAddressesToThePane) {
  CRect placeholder;
  ::GetWindowRect(::GetDlgItem(pane.m_hWnd, 1050), &placeholder);
  EXPECT_FALSE(html.CreateFromStatic(999, &pane));
  EXPECT_EQ(html.m_hWnd, nullptr);
  ASSERT_TRUE(html.CreateFromStatic(1050, &pane));
  EXPECT_EQ(::GetDlgItem(pane.m_hWnd, 1050), html.m_hWnd);
  CRect now;
  html.GetWindowRect(&now);
  EXPECT_EQ(now, placeholder);

  html.Navigate("APP:Open");
  ASSERT_TRUE(PumpMessagesUntil([&] { return !html.commands.empty(); }));
  EXPECT_EQ(html.commands, std::vector<std::string>{"Open"});
  const std::string page = server.Url("/application.html");
  html.Navigate(page.c_str());
  ASSERT_TRUE(PumpMessagesUntil([&] { return !html.completed.empty(); }));
  EXPECT_EQ(html.completed, std::vector<std::string>{page});
  EXPECT_EQ(html.commands.size(), 1u);
  // The page is drawn where the static stood, the dialog around it.
  html.UpdateWindow();
  pane.UpdateWindow();
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, now.right - 5, now.bottom - 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(screen, now.right + 3, now.bottom + 3), GetSysColor(COLOR_3DFACE));
  ReleaseDC(nullptr, screen);
  // The server saw only the page: the "app:" address was never fetched.
  auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/application.html");
}

TEST_F(HtmlCtrlOnScreen, NavigatePostSendsTheBodysLengthWhenGivenNone) {
  ASSERT_TRUE(html.CreateFromStatic(1050, &pane));
  html.NavigatePost(server.Url("/post").c_str(), 0, nullptr, nullptr, "a=1", 0);
  ASSERT_TRUE(PumpMessagesUntil([&] { return html.completed.size() == 1; }));
  html.NavigatePost(server.Url("/post").c_str(), 0, nullptr, nullptr, "a=1&b=2", 3);
  ASSERT_TRUE(PumpMessagesUntil([&] { return html.completed.size() == 2; }));
  html.NavigatePost(server.Url("/post").c_str());
  ASSERT_TRUE(PumpMessagesUntil([&] { return html.completed.size() == 3; }));
  auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, "a=1");
  EXPECT_EQ(seen[0].headers["content-length"], "3");
  EXPECT_EQ(seen[1].body, "a=1");
  EXPECT_EQ(seen[2].method, "GET");
  EXPECT_EQ(seen[2].body, "");
}

}  // namespace
