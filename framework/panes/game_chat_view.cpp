/*
 * Turns received records, watcher changes and the user's own input into markup lines, which reach
 * the text control through WM_CHAT_APPEND; its handler drops them while that control does not
 * exist. OnInitialUpdate creates the three child windows, and Layout does nothing until all of
 * them are there. SendText and SendFace share one clock, so a face just sent also holds back a
 * typed line. Links and tall characters are allowed only while AppendText runs.
 */
#include "framework/panes/game_chat_view.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "framework/game_channel.h"
#include "framework/panes/pane_messages.h"
#include "platform/afx/resources.h"
#include "platform/core/gbk.h"
#include "platform/core/le_bytes.h"
#include "platform/core/paths.h"

namespace {

// Without WS_VISIBLE the input box stays hidden until OnGameReady shows it.
constexpr DWORD kInputStyle = WS_CHILD | WS_VSCROLL | CBS_NOINTEGRALHEIGHT | CBS_AUTOHSCROLL | CBS_DROPDOWN;
constexpr DWORD kChatTextStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY;

// The zero-terminated text at `offset` of a record, at most `max_bytes`
// (cut on a whole character) and never read past the record's end.
std::string TextAt(std::span<const uint8_t> record, size_t offset, size_t max_bytes) {
  // A subspan may not start past the end, so a record too short for its text gives an empty
  // string.
  if (offset >= record.size()) return {};
  auto rest = record.subspan(offset);
  size_t n = 0;
  while (n < rest.size() && rest[n] != 0) ++n;
  std::string_view text(reinterpret_cast<const char*>(rest.data()), n);
  // With a limit of 61 bytes, a text of 31 two-byte characters keeps 30 of them, 60 bytes, since
  // byte 61 would be half a character.
  return std::string(text.substr(0, GbkCutLength(text, max_bytes)));
}

}  // namespace

IMPLEMENT_DYNAMIC(CGameChatView, CGameFormView)

BEGIN_MESSAGE_MAP(CGameChatView, CGameFormView)
  ON_MESSAGE(WM_GAME_READY, OnGameReady)
  ON_MESSAGE(WM_CHAT_APPEND, OnChatAppend)
  ON_MESSAGE(WM_CHAT_SET_INPUT, OnChatSetInput)
  ON_MESSAGE(WM_CHAT_FACE, OnChatFace)
  ON_MESSAGE(WM_CHAT_OPEN_URL, OnChatOpenUrl)
  ON_MESSAGE(WM_CHAT_CLEAR, OnChatClear)
  ON_COMMAND(IDOK, OnSendCommand)
  ON_COMMAND(CGameChatView::kFaceButtonId, OnFaceButton)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_NOTIFY(EN_LINK, CGameChatView::kChatTextId, OnChatLink)
END_MESSAGE_MAP()

CGameChatView::CGameChatView(UINT template_id) : CGameFormView(template_id) {}

void CGameChatView::OnInitialUpdate() {
  CGameFormView::OnInitialUpdate();
  // The controls are fitted to the client area by Layout, so the form view needs no scroll range
  // of its own.
  SetScrollSizes(MM_TEXT, SIZE{0, 0});
  CreateDefaultFont();
  CreateFaceButton();
  CreateInputCombo();
  if (!chat_.m_hWnd) chat_.Create(kChatTextStyle, CRect(0, 0, 0, 0), this, kChatTextId);
  chat_.SetReadOnly(TRUE);
  chat_.SetMaxCharHeight(kLineMaxTwips);
  chat_.SetDefaultFont();
  chat_.SetLinksAllowed(FALSE);
  face_picker_.SetOwner(this);
  input_.SetFont(&font_);
  face_button_.SetFont(&font_);
  input_.SetFocus();
  if (CGamePaneApp* app = GetApp()) {
    CString folder;
    folder.Format("%sShare\\Image\\face\\", app->GetHallDir().GetString());
    SetFaceFolder(folder);
  }
  // Sizes that came before the children existed were passed over by Layout, so the children get
  // their places here.
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
}

void CGameChatView::CreateDefaultFont() {
  if (font_.m_hObject) return;
  LOGFONT info{};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof info, &info);
  font_.CreateFontIndirect(&info);
}

void CGameChatView::CreateInputCombo() {
  if (input_.m_hWnd) return;
  // For a drop-down combo box the height given at creation covers the opened list as well as the
  // field.
  input_.Create(kInputStyle, CRect(0, 0, 100, kInputDropHeight), this, kInputId);
  // The field takes what a line sends and no more, never half a character.
  input_.LimitText(int(kInputBytes - 1));
}

void CGameChatView::CreateFaceButton() {
  if (!face_button_.m_hWnd) face_button_.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kFaceButtonId);
}

BOOL CGameChatView::PreTranslateMessage(MSG* msg) {
  // Enter anywhere in the pane sends, unless the history list is open and
  // takes it.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) &&
      !(input_.m_hWnd && input_.GetDroppedState())) {
    // Sent as a command so that the message map leads to SendText; returning TRUE then keeps the
    // key from the focused control.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
  }
  return CGameFormView::PreTranslateMessage(msg);
}

CString CGameChatView::LabelOf(uint32_t user) {
  CGamePaneApp* app = GetApp();
  return app ? app->GetTableState().GetLabelByUserId(user) : CString();
}

// The flag's highlight takes precedence over the normal colour. The normal tag holds the COLORREF
// in decimal: 0x808040 gives "<c=8421440>".
CString CGameChatView::ColourTagOf(uint32_t user) {
  CGamePaneApp* app = GetApp();
  if (app && app->GetTableState().HasUserFlag1000(user)) return CString(kHighlightTag);
  CString tag;
  tag.Format("<c=%d>", int(kChatColour));
  return tag;
}

void CGameChatView::AppendLine(const CString& markup) {
  // SendMessage returns only after the handler has run, so the pointer into the caller's string
  // stays valid; a posted message would outlive it.
  SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>(markup.GetString()));
}

// An empty box or a send too soon returns before anything changes. With no application or channel
// the line is still echoed, joins the history and starts the pause.
void CGameChatView::SendText() {
  if (!input_.m_hWnd) return;
  char text[kInputBytes] = {};
  input_.GetWindowText(text, int(sizeof text));
  if (!text[0]) return;
  DWORD now = Now();
  if (TooSoon(now)) return;  // the text stays for later
  CGamePaneApp* app = GetApp();
  if (app && app->GetChannel()) app->GetChannel()->SendChat(text);
  CString echo;
  echo.Format(" 我说: %s%s<>\r\n", ColourTagOf(app ? app->GetMyUserId() : 0).GetString(), text);
  AppendLine(echo);
  input_.SetWindowText("");
  // The box has no CBS_SORT, so the history keeps the order of sending, and a repeated line is
  // added again.
  input_.AddString(text);
  last_send_ = now;
}

void CGameChatView::SendFace(int face) {
  DWORD now = Now();
  // A face chosen within the pause is dropped, while a typed line waits in the box.
  if (TooSoon(now)) return;
  CString text;
  text.Format("<><z=%d>", face);
  CGamePaneApp* app = GetApp();
  if (app && app->GetChannel()) app->GetChannel()->SendChat(text);
  CString echo;
  echo.Format(" 我说：%s\n", text.GetString());
  AppendLine(echo);
  last_send_ = now;
}

// The limits are raised first and put back last. The append between them is synchronous, so the
// whole text is in before ordinary lines get the small height and no links again.
void CGameChatView::AppendText(const char* markup) {
  SetMaxTextSize(kNoticeMaxTwips);
  EnableLinks(TRUE);
  SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>(markup));
  EnableLinks(FALSE);
  SetMaxTextSize(kLineMaxTwips);
}

// A watcher whose record has the kHighlightChat flag gets no line, either here or on leaving.
void CGameChatView::ShowWatcherEnter(const PlayerRecord& record) {
  if (record.Flags() & PlayerRecord::kHighlightChat) return;
  CString line;
  line.Format(" <c=%d>%s进入旁观 \n", int(kWatcherColour), TableState::LabelOf(record).GetString());
  AppendLine(line);
}

void CGameChatView::ShowWatcherLeave(const PlayerRecord& record) {
  if (record.Flags() & PlayerRecord::kHighlightChat) return;
  CString line;
  line.Format(" <c=%d>%s退出旁观 \n", int(kWatcherColour), TableState::LabelOf(record).GetString());
  AppendLine(line);
}

void CGameChatView::ShowChat(std::span<const uint8_t> body) {
  // Whatever follows the record in a longer body is not the chat's.
  const std::span<const uint8_t> record = body.first(std::min(body.size(), kChatRecordBytes));
  // The sender's id fills the first four bytes. A record that ends before byte 48 still shows a
  // line, with an empty text.
  if (record.size() < sizeof(uint32_t)) return;
  uint32_t sender = LoadLe32(record.data());
  const std::string text = TextAt(record, kChatTextOffset, kChatTextMaxBytes);
  CString line;
  if (sender == kServerUserId)
    line.Format("<c=%d>[系统]<c=%d>%s\r\n", int(kSystemTagColour), int(kSystemTextColour), text.c_str());
  else
    line.Format(" %s说: %s%s\n", LabelOf(sender).GetString(), ColourTagOf(sender).GetString(), text.c_str());
  AppendLine(line);
}

// The called user's id ends at byte 20, the least a record must hold. The player pane also passes
// in a record it builds for the user's own call, so both kinds need the same offsets.
void CGameChatView::ShowCall(std::span<const uint8_t> record) {
  if (record.size() < kCallCalledOffset + sizeof(uint32_t)) return;
  uint32_t caller = LoadLe32(record.data());
  uint32_t called = LoadLe32(record.data() + kCallCalledOffset);
  CString line;
  line.Format(" %s呼叫 <c=%d>%s\n", LabelOf(caller).GetString(), int(kCalledColour), LabelOf(called).GetString());
  AppendLine(line);
}

void CGameChatView::SetMaxTextSize(LONG twips) { chat_.SetMaxCharHeight(twips); }

void CGameChatView::SetFaceButtonBitmap(UINT icon_id) { face_button_.SetIcon(AfxLoadIcon(icon_id)); }

void CGameChatView::SetFaceFolder(const char* folder) {
  chat_.SetFaceFolder(folder ? folder : "");
  face_picker_.SetFaceFolder(folder);
}

// A file that cannot be opened adds nothing, as the first read fails. Binary mode leaves the
// carriage returns in, and the trimming below removes them.
void CGameChatView::LoadPhraseFile(const char* path) {
  std::ifstream file(ResolveFilePath(path), std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    // The limit counts bytes and applies before trimming, so leading blanks use up part of it.
    if (line.size() > kPhraseMaxChars) line.resize(GbkCutLength(line, kPhraseMaxChars));
    size_t first = line.find_first_not_of(" \t\r\n");
    size_t last = line.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) continue;  // a blank line adds nothing
    // For two blanks, "hi" and a carriage return, first is 2 and last is 3, which gives a length
    // of 2.
    input_.AddString(line.substr(first, last - first + 1).c_str());
  }
}

void CGameChatView::EnableLinks(BOOL enable) {
  chat_.SetLinksAllowed(enable);
  if (!chat_.m_hWnd) return;
  // The old mask is read and added to, so other notifications stay on. ENM_LINK remains set when
  // links are turned off; only the detection is switched.
  DWORD mask = DWORD(chat_.SendMessage(EM_GETEVENTMASK));
  chat_.SetEventMask(mask | ENM_LINK);
  chat_.SetAutoUrlDetect(enable);
}

void CGameChatView::Relayout(int mode) {
  layout_mode_ = mode;
  // The pane itself keeps its size, so no WM_SIZE would come to apply the new mode.
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
}

void CGameChatView::OnSize(UINT type, int cx, int cy) {
  OnSizeChanged(type, cx, cy);
  Layout(cx, cy);
}

// In a client of 300 by 200 with an input 20 high, the text gets 300 by 180. A non-zero mode makes
// the input 280 wide and the button 20 square at its right; mode 0 gives the input all 300 and
// shrinks the button to nothing.
void CGameChatView::Layout(int cx, int cy) {
  if (cx == 0 || cy == 0 || !chat_.m_hWnd || !input_.m_hWnd || !face_button_.m_hWnd) return;
  CRect box;
  input_.GetWindowRect(&box);
  int h = box.Height() ? box.Height() : kDefaultInputHeight;
  chat_.MoveWindow(0, 0, cx, cy - h);
  if (layout_mode_) {
    input_.MoveWindow(0, cy - h, cx - h, h);
    face_button_.MoveWindow(cx - h, cy - h, h, h);
  } else {
    input_.MoveWindow(0, cy - h, cx, h);
    face_button_.MoveWindow(cx, cy, 0, 0);
  }
}

// The base class erases nothing; this pane paints its own white background.
BOOL CGameChatView::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  ::FillRect(dc->m_hDC, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  return TRUE;
}

LRESULT CGameChatView::OnGameReady(WPARAM, LPARAM) {
  input_.ShowWindow(SW_SHOW);
  CGamePaneApp* app = GetApp();
  if (!app) return 0;
  TableState& table = app->GetTableState();
  CString welcome;
  // Table numbers count from 0, so table 0 is shown as 1.
  welcome.Format(" 欢迎来到<s=180,c=%d,e=b>%s\n<> 您的位置： %s 第%d桌\r\n", int(kPlaceColour),
                 table.GetAreaName().GetString(), table.GetRoomName().GetString(), int(app->GetTableNo()) + 1);
  AppendLine(welcome);
  app->StartNoticeDownload();
  return 0;
}

LRESULT CGameChatView::OnChatAppend(WPARAM text, LPARAM) {
  if (text && chat_.m_hWnd) chat_.AppendMarkup(reinterpret_cast<const char*>(text));
  return 0;
}

LRESULT CGameChatView::OnChatSetInput(WPARAM text, LPARAM) {
  // A null text empties the box.
  if (input_.m_hWnd) input_.SetWindowText(text ? reinterpret_cast<const char*>(text) : "");
  return 0;
}

LRESULT CGameChatView::OnChatFace(WPARAM face, LPARAM) {
  SendFace(int(face));
  // The player goes on typing where he was: the face button, which the
  // click gave the focus, takes no text.
  if (input_.m_hWnd && input_.IsWindowVisible()) {
    input_.SetFocus();
    input_.SetEditSel(-1, -1);  // after what he typed, none of it selected
  }
  return 0;
}

LRESULT CGameChatView::OnChatOpenUrl(WPARAM url, LPARAM) {
  CGamePaneApp* app = GetApp();
  if (app && url) app->OpenUrl(reinterpret_cast<const char*>(url));
  return 0;
}

LRESULT CGameChatView::OnChatClear(WPARAM, LPARAM) {
  if (!chat_.m_hWnd) return 0;
  // A read-only text control refuses to delete its text, so the style is lifted for the moment of
  // clearing.
  chat_.SetReadOnly(FALSE);
  chat_.SetSel(0, -1);
  chat_.Clear();
  chat_.SetReadOnly(TRUE);
  return 0;
}

void CGameChatView::OnFaceButton() {
  // The picker is created at the first click and reused afterwards.
  if (!face_picker_.m_hWnd &&
      !face_picker_.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, CFacePickerWnd::kWidth, CFacePickerWnd::kCell, m_hWnd,
                             nullptr)) {
    return;
  }
  // Right-aligned with the face button, directly above it.
  const SIZE size = face_picker_.GetWindowSize();
  CRect button;
  face_button_.GetWindowRect(&button);
  // The popup is placed in screen coordinates: a button with right 800 and top 600 and a picker of
  // 240 by 120 give the corner (560, 480).
  face_picker_.MoveWindow(button.right - size.cx, button.top - size.cy, size.cx, size.cy);
  face_picker_.ShowWindow(SW_SHOW);
}

void CGameChatView::OnChatLink(NMHDR* header, LRESULT* result) {
  auto* link = reinterpret_cast<ENLINK*>(header);
  *result = 0;
  // The address opens on button down; a result of 1 keeps the control from acting on the release
  // as well.
  if (link->msg == WM_LBUTTONUP) {
    *result = 1;
    return;
  }
  if (link->msg != WM_LBUTTONDOWN) return;
  long start = 0, end = 0;
  chat_.GetSel(start, end);
  // The range is clamped so that its length cannot be negative when the buffer is sized from it.
  LONG first = std::max<LONG>(0, link->chrg.cpMin);
  LONG last = std::max(first, link->chrg.cpMax);
  // Four characters get 9 bytes: two for each and one for the terminator.
  std::string address(size_t(last - first) * 2 + 1, '\0');  // characters may take two bytes
  TEXTRANGE range;
  range.chrg.cpMin = first;
  range.chrg.cpMax = last;
  range.lpstrText = address.data();
  chat_.SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
  // The user's selection is put back as it was before the click.
  chat_.SetSel(start, end);
  SendMessage(WM_CHAT_OPEN_URL, reinterpret_cast<WPARAM>(address.c_str()));
  *result = 1;
}
