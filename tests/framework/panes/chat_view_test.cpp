// The chat pane: a typed line goes out once per two seconds and is echoed,
// faces likewise; notifications show as markup lines with the colours and
// sizes their senders get; watchers come and go; the ready message welcomes
// the user; links open their address; the layout follows the mode; the
// phrase file fills the history.
#include "framework/panes/game_chat_view.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/panes/pane_fixture.h"
#include "framework/support/server_fixture.h"
#include "platform/afx/rich_edit.h"
#include "platform/core/gbk.h"
#include "platform/core/le_bytes.h"
#include "support/pictures.h"
#include "support/temp_folder.h"

namespace {

using afx_test::Pump;

// Runs the chat pane in a child window of a headless host and checks what it sends, shows and lays
// out. Text goes in through window messages or direct calls, the channel double collects what is
// sent, and what is shown is read back from the rich edit as text and character formats. Time is a
// number the tests raise by hand, so the pause between sends is checked without waiting. The last
// fixture puts a real channel, connected to a server on this machine, in the double's place and
// compares the whole body of the request that arrives.
constexpr UINT kChatTemplate = 147;

// The clock stands still until a test raises it, so two sends in one test fall within the pause
// unless the test moves time on between them.
class CTestChatView : public CGameChatView {
 public:
  CTestChatView() : CGameChatView(kChatTemplate) {}
  DWORD clock = 100000;

 protected:
  DWORD Now() override { return clock; }
};

class ChatPane : public fw_test::PaneScreen {
 protected:
  // The base must run first: it makes the host window that MakePane uses as the parent and gives
  // the app its channel. The fixture never deletes the view; it goes when the base's TearDown
  // destroys the host.
  void SetUp() override {
    PaneScreen::SetUp();
    view = MakePane(new CTestChatView, CRect(0, 0, 300, 240));
  }
  std::string ChatText() {
    CString text;
    view->ChatText().GetWindowText(text);
    return text.str();
  }
  std::string Input() {
    CString text;
    view->InputBox().GetWindowText(text);
    return text.str();
  }
  // The rich edit counts characters; the piece's first, by characters.
  long CharIndexOf(const std::string& piece) {
    std::string text = ChatText();
    size_t byte = text.find(piece);
    EXPECT_NE(byte, std::string::npos) << piece;
    long at = 0;
    // Steps over whole characters, since a Chinese one takes two bytes here but counts as one in
    // the edit. In "大家好 hi" the "hi" starts at byte 7 and the index returned is 4.
    for (size_t i = 0; i < byte; i += GbkCharLength(text, i)) ++at;
    return at;
  }
  // Reads the format of the piece's first character only, at the first place the piece occurs. It
  // moves the chat's selection, so a test that checks the selection must not call it in between.
  CHARFORMAT FormatOf(const std::string& piece) {
    const long at = CharIndexOf(piece);
    view->ChatText().SetSel(at, at + 1);
    CHARFORMAT cf;
    view->ChatText().GetSelectionCharFormat(cf);
    return cf;
  }
  // SendMessage returns only after the pane has handled the message, so the text behind the
  // pointer need only live for this call.
  void Type(const char* text) {
    view->SendMessage(WM_CHAT_SET_INPUT, reinterpret_cast<WPARAM>(text));
  }
  // Builds a chat record of 128 zero bytes with the sender's id at 0 and the text from 48. That
  // leaves 80 bytes, so the text must stay under 80 to keep a zero behind it.
  std::vector<uint8_t> ChatRecord(uint32_t sender, const char* text) {
    std::vector<uint8_t> record(128, 0);
    StoreLe32(record.data(), sender);
    memcpy(record.data() + 48, text, strlen(text));
    return record;
  }

  CTestChatView* view = nullptr;
};

TEST_F(ChatPane, EnterSendsTheLineEchoesItAndKeepsItInTheHistory) {
  Type("大家好 hi");
  // Keys go to the window with the focus, and that has to be the combo box's inner edit field, not
  // the combo box itself.
  HWND edit = ::GetDlgItem(view->InputBox().m_hWnd, kComboEditId);
  ::SetFocus(edit);
  afx_test::Press(VK_RETURN);
  Pump();
  ASSERT_EQ(channel.chats, std::vector<std::string>{"大家好 hi"});
  EXPECT_NE(ChatText().find(" 我说: 大家好 hi"), std::string::npos);
  EXPECT_EQ(Input(), "");
  ASSERT_EQ(view->InputBox().GetCount(), 1);
  CString kept;
  view->InputBox().GetLBText(0, kept);
  EXPECT_EQ(kept, "大家好 hi");
  EXPECT_EQ(FormatOf("大家好").crTextColor, CGameChatView::kChatColour);
}

TEST_F(ChatPane, ASecondSendWithinTwoSecondsWaitsInTheInputBox) {
  Type("one");
  view->SendText();
  // One millisecond short of the pause: the line and the face are both held back, since they share
  // one pause. The step of 1 below makes it exactly 2000, which is enough.
  view->clock += 1999;
  Type("two");
  view->SendText();
  view->SendFace(3);
  EXPECT_EQ(channel.chats, std::vector<std::string>{"one"});
  EXPECT_EQ(ChatText().find("two"), std::string::npos);
  EXPECT_EQ(Input(), "two");
  view->clock += 1;
  view->SendText();
  view->clock += 2000;
  view->SendFace(3);
  // The face refused earlier is not queued: "<><z=3>" stands here once, from the second call.
  std::vector<std::string> want{"one", "two", "<><z=3>"};
  EXPECT_EQ(channel.chats, want);
}

TEST_F(ChatPane, AnEmptyLineSendsNothingAndALongOneIsCutOnACharacter) {
  view->SendText();
  EXPECT_TRUE(channel.chats.empty());
  std::string long_line = "a";
  for (int i = 0; i < 40; ++i) long_line += "好";  // 81 bytes: byte 61 would split a character
  Type(long_line.c_str());
  view->SendText();
  ASSERT_EQ(channel.chats.size(), 1u);
  // One byte and thirty two-byte characters make 61 bytes, which is all a send takes and here ends
  // between two characters.
  EXPECT_EQ(channel.chats[0], "a" + long_line.substr(1, 60));
}

// The input box holds at most what a send takes, however the line comes:
// set whole by the program (a name from the player list), on the box or on
// its field by another window, or chosen from a phrase file's lines of up
// to 1023 characters. What the player sees in it is what goes out.
TEST_F(ChatPane, TheInputHoldsWhatASendTakesHoweverTheLineComes) {
  std::string line = "ab";
  for (int i = 0; i < 40; ++i) line += "好";  // the 61st byte is the first of a character
  // Two bytes and 29 characters make 60. The thirtieth character would need bytes 61 and 62, so it
  // is dropped whole and one byte of the limit stays unused.
  const std::string kept = line.substr(0, 60);
  TempFolder folder;
  // The phrase starts with the same line and stays within the phrase file's own limit of 1023
  // bytes, so the cut to 60 has to come from the input box.
  std::string phrase = line;
  for (int i = 0; i < 470; ++i) phrase += "好";  // 1022 bytes
  view->LoadPhraseFile(folder.Write("phrases.txt", phrase + "\n").c_str());
  const HWND field = ::GetDlgItem(view->InputBox().m_hWnd, kComboEditId);
  struct Way {
    const char* what;
    std::function<void()> put;
  } ways[] = {
      {"the chat's own message", [&] { Type(line.c_str()); }},
      {"set on the box", [&] { view->InputBox().SetWindowText(line.c_str()); }},
      {"set on its field", [&] { ::SendMessage(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line.c_str())); }},
      {"a phrase chosen", [&] { view->InputBox().SetCurSel(0); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    way.put();
    EXPECT_EQ(Input(), kept);
    // The clock does not run by itself; without this step the second way and those after it would
    // fall within the pause of the send before.
    view->clock += CGameChatView::kSendPauseMs;
    view->SendText();
    ASSERT_FALSE(channel.chats.empty());
    EXPECT_EQ(channel.chats.back(), kept);
  }
}

TEST_F(ChatPane, ChatLinesOfHighlightedUsersAreRedBoldAndTall) {
  // The flag sits on the table's record of user 502. The chat record carries only the sender's id,
  // so the pane has to look the user up to find both the flag and the name.
  app.state.Player(1).SetFlags(PlayerRecord::kHighlightChat);
  auto plain = ChatRecord(app.user, "平常话");
  auto loud = ChatRecord(502, "大声话");
  view->ShowChat(plain);
  view->ShowChat(loud);
  EXPECT_NE(ChatText().find(" self说: 平常话"), std::string::npos);
  EXPECT_NE(ChatText().find(" 南风[小南]说: 大声话"), std::string::npos);
  CHARFORMAT normal = FormatOf("平常话");
  EXPECT_EQ(normal.crTextColor, CGameChatView::kChatColour);
  CHARFORMAT red = FormatOf("大声话");
  EXPECT_EQ(red.crTextColor, RGB(255, 0, 0));
  EXPECT_TRUE(red.dwEffects & CFE_BOLD);
  // The height is in twips, a twentieth of a point, so 300 is 15 points.
  EXPECT_EQ(red.yHeight, 300);
}

// The server's own line (user 0, whom no client enters as) names no
// speaker: it reads as a system line.
TEST_F(ChatPane, AChatLineFromUserZeroIsTheServersOwnSystemLine) {
  view->ShowChat(ChatRecord(0, "发言太快"));
  EXPECT_NE(ChatText().find("[系统]发言太快"), std::string::npos) << ChatText();
  EXPECT_EQ(ChatText().find("说:"), std::string::npos) << ChatText();
  EXPECT_EQ(FormatOf("[系统]").crTextColor, CGameChatView::kSystemTagColour);
  EXPECT_EQ(FormatOf("发言太快").crTextColor, CGameChatView::kSystemTextColour);
}

TEST_F(ChatPane, AnUnterminatedChatTextEndsAtItsLengthWhateverTheBody) {
  // A record's worth, and a 61 KB notification with no terminator in it.
  for (size_t body : {size_t(128), size_t(61 * 1024)}) {
    std::vector<uint8_t> record(body, 'x');
    StoreLe32(record.data(), app.user);
    // Only what this pass adds is searched; otherwise the text of the first body would still be
    // found in the second pass.
    const size_t before = ChatText().size();
    view->ShowChat(record);
    const std::string added = ChatText().substr(before);
    EXPECT_NE(added.find(std::string(61, 'x')), std::string::npos) << body;
    EXPECT_EQ(added.find(std::string(62, 'x')), std::string::npos) << body;
    // 61 bytes of text, with fewer than 32 left for the name and everything else on the line.
    EXPECT_LT(added.size(), 61u + 32) << body;
  }
}

TEST_F(ChatPane, CallsAndWatchersShowAndHighlightedWatchersComeAndGoUnseen) {
  std::vector<uint8_t> call(40, 0);
  StoreLe32(call.data(), app.user);
  // The caller's id stands at 0 and the called user's at 16; the rest of the record stays zero.
  StoreLe32(call.data() + 16, 502);
  view->ShowCall(call);
  EXPECT_NE(ChatText().find(" self呼叫 南风[小南]"), std::string::npos);
  EXPECT_EQ(FormatOf("南风").crTextColor, CGameChatView::kCalledColour);

  view->ShowWatcherEnter(app.state.Watcher(0));
  view->ShowWatcherLeave(app.state.Watcher(0));
  EXPECT_NE(ChatText().find(" 看客进入旁观"), std::string::npos);
  EXPECT_NE(ChatText().find(" 看客退出旁观"), std::string::npos);
  EXPECT_EQ(FormatOf("看客").crTextColor, CGameChatView::kWatcherColour);

  // The quiet watcher needs a name of his own: "看客" already stands in the chat from the lines
  // above, so its presence would prove nothing.
  PlayerRecord quiet = app.state.Watcher(0);
  quiet.SetName("隐身");
  quiet.SetFlags(PlayerRecord::kHighlightChat);
  view->ShowWatcherEnter(quiet);
  view->ShowWatcherLeave(quiet);
  EXPECT_EQ(ChatText().find("隐身"), std::string::npos);
}

TEST_F(ChatPane, NoticesMayBeTallerThanLines) {
  // A line that comes by message is held to a height of 300 whatever its tag asks, while
  // AppendText lets 2000 through and holds 5000 to 3000.
  view->SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>("<s=2000>线"));
  view->AppendText("<s=2000>告示<s=5000>大");
  // A line after the notice shows that the notice's higher limit does not stay in force.
  view->SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>("<s=2000>后"));
  EXPECT_EQ(FormatOf("线").yHeight, 300);
  EXPECT_EQ(FormatOf("告示").yHeight, 2000);
  EXPECT_EQ(FormatOf("大").yHeight, 3000);
  EXPECT_EQ(FormatOf("后").yHeight, 300);
}

TEST_F(ChatPane, ReadyShowsTheInputBoxAndWelcomesTheUser) {
  EXPECT_FALSE(view->InputBox().IsWindowVisible());
  view->SendMessage(WM_GAME_READY);
  EXPECT_TRUE(view->InputBox().IsWindowVisible());
  EXPECT_NE(ChatText().find(" 欢迎来到东区"), std::string::npos);
  EXPECT_NE(ChatText().find(" 您的位置： 新手房 第13桌"), std::string::npos);
  EXPECT_EQ(FormatOf("东区").crTextColor, CGameChatView::kPlaceColour);
  EXPECT_EQ(FormatOf("新手房").crTextColor, COLORREF(0));  // the empty tag went back to the default
  EXPECT_EQ(app.notice_downloads, 1);
  // Paints at once, so that the picture and the pixels read below hold the welcome text.
  host.UpdateWindow();
  SavePng("chat_pane.png");
  auto surface = win::TopLevelSurface(host.m_hWnd);
  CRect chat, shown;
  view->ChatText().GetWindowRect(&chat);
  host.ScreenToClient(&chat);
  host.GetClientRect(&shown);
  chat.IntersectRect(&chat, &shown);  // the pane's border lies outside the host
  int ink = 0;
  for (int y = chat.top; y < chat.top + 40; ++y) {
    // The mask drops the top byte, which is no part of the colour, so each pixel that is not pure
    // white counts as ink.
    for (int x = chat.left; x < chat.right; ++x) ink += (surface->Row(y)[x] & 0xFFFFFF) != 0xFFFFFF;
  }
  EXPECT_GT(ink, 50);  // the welcome line is drawn at the top of the chat
}

TEST_F(ChatPane, TheInputBoxAndChatClearAnswerTheirMessages) {
  view->SendMessage(WM_CHAT_SET_INPUT, reinterpret_cast<WPARAM>("南风,"));
  EXPECT_EQ(Input(), "南风,");
  for (int i = 0; i < 40; ++i) view->SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>("something\r\n"));
  // The chat must have scrolled first, or the zero checked after the clear would say nothing.
  ASSERT_GT(view->ChatText().GetFirstVisibleLine(), 0) << "the chat follows its last line";
  view->SendMessage(WM_CHAT_CLEAR);
  EXPECT_EQ(ChatText(), "");
  EXPECT_EQ(view->ChatText().GetFirstVisibleLine(), 0);
  view->ChatText().SendMessage(WM_CHAR, 'x');
  EXPECT_EQ(ChatText(), "") << "the cleared chat is no longer read-only";
  view->SendMessage(WM_CHAT_FACE, 7);
  EXPECT_EQ(channel.chats, std::vector<std::string>{"<><z=7>"});
  EXPECT_NE(ChatText().find(" 我说："), std::string::npos);
}

TEST_F(ChatPane, AClickOnANoticeLinkOpensItsAddress) {
  view->AppendText("看<e=l>http://news.example/a<>\n");
  view->SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>("<e=l>not-a-link\n"));  // links forbidden
  view->ChatText().UpdateWindow();
  // Sets a known selection before the click, so that the end of the test can tell whether opening
  // the link disturbed it.
  view->ChatText().SetSel(1, 3);
  POINT at{};
  // Asks for the place of character 4. The tags are not part of the text, so "看" is 0 and "http"
  // runs from 1 to 4, which puts the point inside the link.
  ASSERT_TRUE(view->ChatText().SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), 4));
  view->ChatText().ClientToScreen(&at);
  // The point is the character's top left corner; the small offset moves the click into the
  // character.
  afx_test::ClickAt(CPoint(at.x + 2, at.y + 4));
  Pump();
  EXPECT_EQ(app.urls, std::vector<std::string>{"http://news.example/a"});
  long start = 0, end = 0;
  view->ChatText().GetSel(start, end);
  EXPECT_EQ(start, 1);  // the selection is as it was
  EXPECT_EQ(end, 3);
}

TEST_F(ChatPane, ANoticesPlainAddressesBecomeLinksAndLaterLinesStayPlain) {
  // The full stop follows the address with no space between, so the link has to end at a character
  // that cannot belong to it.
  view->AppendText("<s=200>详情见 http://news.example/b。\n");
  view->SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>("聊天 http://chat.example/c\n"));
  CHARFORMAT format = FormatOf("news.example/b");
  EXPECT_TRUE(format.dwEffects & CFE_LINK) << "the notice's address is a link";
  EXPECT_EQ(format.yHeight, 200) << "and keeps the notice's size";
  EXPECT_FALSE(FormatOf("。").dwEffects & CFE_LINK) << "the sentence's end is not part of it";
  EXPECT_FALSE(FormatOf("chat.example").dwEffects & CFE_LINK) << "a chat line's address is not";
  view->ChatText().UpdateWindow();
  const long at = CharIndexOf("news");
  POINT point{};
  ASSERT_TRUE(view->ChatText().SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), LPARAM(at)));
  view->ChatText().ClientToScreen(&point);
  afx_test::ClickAt(CPoint(point.x + 2, point.y + 4));
  Pump();
  EXPECT_EQ(app.urls, std::vector<std::string>{"http://news.example/b"});
}

TEST_F(ChatPane, TheLayoutPutsTheFaceButtonBesideTheInputOnlyInMode1) {
  auto place = [&](CWnd& child) {
    CRect r;
    child.GetWindowRect(&r);
    view->ScreenToClient(&r);
    return r;
  };
  CRect client;
  view->GetClientRect(&client);
  // The input box's own height sets the layout: the chat ends that far above the bottom, and in
  // mode 1 the face button is a square with that side, taken from the input's right end.
  int h = place(view->InputBox()).Height();
  ASSERT_GT(h, 0);
  EXPECT_EQ(place(view->ChatText()), CRect(0, 0, client.right, client.bottom - h));
  EXPECT_EQ(place(view->InputBox()), CRect(0, client.bottom - h, client.right, client.bottom));
  EXPECT_EQ(place(view->FaceButton()).Width(), 0);
  view->Relayout(1);
  EXPECT_EQ(place(view->InputBox()), CRect(0, client.bottom - h, client.right - h, client.bottom));
  EXPECT_EQ(place(view->FaceButton()), CRect(client.right - h, client.bottom - h, client.right, client.bottom));
}

TEST_F(ChatPane, TheFaceButtonOpensThePickerAboveItAndAPickedFaceIsSent) {
  TempFolder faces;
  for (const char* name : {"1.bmp", "2.bmp"}) {
    faces.Write(name, BmpFile(20, 20, 24, [](int, int) { return RGB(200, 30, 30); }));
  }
  view->SetFaceFolder((faces.path() + "/").c_str());
  view->Relayout(1);
  view->InputBox().ShowWindow(SW_SHOW);  // as the game's ready message shows it
  // A command with only the id in it reads as a button click, since the click's notification code
  // is zero.
  view->SendMessage(WM_COMMAND, CGameChatView::kFaceButtonId);
  CFacePickerWnd& picker = view->FacePicker();
  ASSERT_NE(picker.m_hWnd, nullptr);
  EXPECT_TRUE(picker.IsWindowVisible());
  EXPECT_EQ(picker.GetFaceCount(), 2);
  CRect grid, button;
  picker.GetWindowRect(&grid);
  view->FaceButton().GetWindowRect(&button);
  EXPECT_EQ(grid.right, button.right);
  EXPECT_EQ(grid.bottom, button.top);
  EXPECT_EQ(grid.Width(), CFacePickerWnd::kWidth + 2 * CFacePickerWnd::kFrame);
  HWND made = picker.m_hWnd;
  view->SendMessage(WM_COMMAND, CGameChatView::kFaceButtonId);  // made once
  EXPECT_EQ(picker.m_hWnd, made);
  afx_test::Click(picker.GetFaceButton(1)->m_hWnd);
  Pump();
  ASSERT_EQ(channel.chats.size(), 1u);
  // Only the start of the tag is compared, so the number sent for the picked face is left open.
  EXPECT_EQ(channel.chats[0].substr(0, 5), "<><z=");
  // The keys go on to the input box.
  const HWND focus = ::GetFocus(), input = view->InputBox().m_hWnd;
  // The focus may rest on the combo box or on the edit field inside it, and either takes the keys.
  EXPECT_TRUE(focus == input || ::IsChild(input, focus)) << "the focus is not in the chat's input";
}

TEST_F(ChatPane, ThePhraseFileFillsTheHistoryTrimmedAndCut) {
  TempFolder folder;
  // 1022 bytes and a two-byte character make 1024, one more than a phrase may hold.
  std::string long_line = std::string(1022, 'a') + "好";
  std::string path = folder.Write("phrases.txt", "  快点吧 \r\n\n   \n再见\n" + long_line + "\n");
  view->LoadPhraseFile(path.c_str());
  // Five lines go in; the empty one and the one of spaces add nothing.
  ASSERT_EQ(view->InputBox().GetCount(), 3);
  CString text;
  view->InputBox().GetLBText(0, text);
  EXPECT_EQ(text, "快点吧");
  view->InputBox().GetLBText(2, text);
  EXPECT_EQ(text.str(), std::string(1022, 'a'));  // cut before the character that would pass 1023
  // A file that is not there leaves the phrases already loaded in place.
  view->LoadPhraseFile((folder.path() + "/missing.txt").c_str());
  EXPECT_EQ(view->InputBox().GetCount(), 3);
}

}  // namespace

namespace {

// The same line through a real channel: the stand-in server receives the
// chat request byte for byte.
class ChatPaneOnServer : public ChatPane {
 protected:
  void SetUp() override {
    ChatPane::SetUp();
    OzlLogInit(nullptr, OZL_LOG_CRLF);
    RegisterSocketWindowClass();
    // Port 0 lets the system pick a free port, so the number can be asked for only after the
    // start.
    ASSERT_TRUE(server.Start(0));
    wire.SetApp(&app);
    wire.InitTransform();
    wire.SetNotifyThread(GetCurrentThreadId());
    BOOL proxy_failed = FALSE;
    ASSERT_TRUE(wire.Connect("", "127.0.0.1", server.port(), &proxy_failed));
    // The pane was made while the double was in place; changing the app's pointer sends its next
    // line over the wire.
    app.channel = &wire;
  }
  // The wire closes before its server stops. It is a member of the fixture, so the app's pointer
  // to it stays valid while the base destroys the pane.
  void TearDown() override {
    wire.Close();
    server.Stop();
    ChatPane::TearDown();
  }
  gameserver::GameServer server;
  fw_test::TestChannel wire;
};

TEST_F(ChatPaneOnServer, ATypedLineReachesTheServerByteForByte) {
  Type("出牌快点 ok");
  view->SendText();
  gameserver::Request seen;
  ASSERT_TRUE(server.WaitForRequest(201210, 2000, &seen));
  // The body starts as zeros and is compared whole, so stray bytes behind the machine's text or
  // behind the line would fail the test too.
  std::vector<uint8_t> want(128, 0);
  StoreLe32(want.data(), app.user);
  StoreLe32(want.data() + 4, app.room);
  StoreLe32(want.data() + 8, app.table);
  StoreLe32(want.data() + 12, uint32_t(app.chair));
  memcpy(want.data() + 16, app.machine, strlen(app.machine));
  const char line[] = "出牌快点 ok";
  memcpy(want.data() + 48, line, sizeof line - 1);
  EXPECT_EQ(seen.body, want);
}

}  // namespace
