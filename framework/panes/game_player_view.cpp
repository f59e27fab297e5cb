#include "framework/panes/game_player_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/draw_utils.h"
#include "framework/game_channel.h"
#include "framework/panes/pane_messages.h"
#include "framework/sound_utils.h"
#include "framework/uikit/bitmap_btn_dlg.h"
#include "messaging/ozl_log.h"
#include "platform/gdi/screen.h"
#include "platform/afx/common_controls.h"
#include "platform/core/le_bytes.h"
#include "platform/win/input.h"

namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr LONG kBoldWeight = 700;
// The list writes a cell's text 2 pixels in from each side of the cell.
constexpr int kCellPadding = 4;
// What the list writes at the end of a text cut to its cell.
constexpr const char* kEllipsis = "...";

// The player-data notification: a count, then 52-byte entries from byte 20
// whose first word is the user id.
constexpr size_t kDataHead = 20;
constexpr size_t kDataEntry = 52;

// The hand-result record, read as 32-bit words.
constexpr size_t kResultCountWord = 2;
constexpr size_t kResultScoreWord = 72;
constexpr size_t kResultScoreAddWord = 40;
constexpr size_t kResultSilverWord = 80;
constexpr size_t kResultSilverAddWord = 48;
constexpr size_t kResultExtraWord = 96;
constexpr size_t kResultTitleByte = 416;
constexpr size_t kResultTitleWidth = 16;

uint32_t WordAt(std::span<const uint8_t> record, size_t word) { return LoadLe32(record.data() + 4 * word); }

CString Number(int32_t value) {
  CString text;
  text.Format("%d", value);
  return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CGamePlayerView, CGameFormView)

BEGIN_MESSAGE_MAP(CGamePlayerView, CGameFormView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_MESSAGE(WM_GAME_READY, OnGameReady)
  ON_MESSAGE(WM_SEEHAND_GONE, OnSeeHandGone)
  ON_NOTIFY(NM_CUSTOMDRAW, CGamePlayerView::kListId, OnListCustomDraw)
  ON_NOTIFY(NM_CLICK, CGamePlayerView::kListId, OnListClick)
  ON_NOTIFY(NM_DBLCLK, CGamePlayerView::kListId, OnListDoubleClick)
  ON_WM_CONTEXTMENU()
  ON_COMMAND(CGamePlayerView::kCmdAddress, OnAddressCommand)
  ON_COMMAND(CGamePlayerView::kCmdDetail, OnDetailCommand)
  ON_COMMAND(CGamePlayerView::kCmdCall, OnCallCommand)
END_MESSAGE_MAP()

CGamePlayerView::CGamePlayerView(UINT template_id) : CGameFormView(template_id) {}

int CGamePlayerView::OnCreate(LPCREATESTRUCT cs) {
  if (CGameFormView::OnCreate(cs) == -1) return -1;
  return CreateChildren() ? 0 : -1;
}

void CGamePlayerView::OnInitialUpdate() {
  CGameFormView::OnInitialUpdate();
  // A form view made from its template may not have seen WM_CREATE.
  CreateChildren();
  CRect client;
  GetClientRect(&client);
  list_.MoveWindow(0, 0, client.Width(), client.Height());
}

BOOL CGamePlayerView::CreateChildren() {
  if (list_.m_hWnd) return TRUE;
  if (!list_.Create(kListStyle, CRect(0, 0, 0, 0), this, kListId)) return FALSE;
  list_.AddExtendedStyle(LVS_EX_FULLROWSELECT);
  LOGFONT info{};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof info, &info);
  normal_font_.CreateFontIndirect(&info);
  info.lfWeight = kBoldWeight;
  bold_font_.CreateFontIndirect(&info);
  return TRUE;
}

void CGamePlayerView::OnSize(UINT type, int cx, int cy) {
  OnSizeChanged(type, cx, cy);
  if (list_.m_hWnd) list_.MoveWindow(0, 0, cx, cy);
  FitColumns();
}

void CGamePlayerView::FitColumns() {
  CHeaderCtrl* header = list_.m_hWnd ? list_.GetHeaderCtrl() : nullptr;
  const int columns = header ? header->GetItemCount() : 0;
  if (columns <= 0) return;
  HDC dc = ::GetDC(list_.m_hWnd);
  if (!dc) return;
  auto extent = [&](HGDIOBJ font, const CString& text) {
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    SIZE size{};
    ::GetTextExtentPoint32(dc, text.GetString(), text.GetLength(), &size);
    if (old) ::SelectObject(dc, old);
    return int(size.cx);
  };
  // The header writes a title two spaces in from each side, in its own face.
  const auto header_font = reinterpret_cast<HGDIOBJ>(header->SendMessage(WM_GETFONT));
  const int title_padding = 4 * extent(header_font, " ");
  const int rows = list_.GetItemCount();
  // What stands in front of a name: the portrait and its gap.
  int icon_part = 0;
  if (rows > 0) {
    CRect bounds, label;
    list_.GetItemRect(0, &bounds, LVIR_BOUNDS);
    list_.GetItemRect(0, &label, LVIR_LABEL);
    icon_part = label.left - bounds.left;
  }
  // Per column: the room of its title and of its widest cell, each cell's
  // text in the face its row is drawn in.
  std::vector<int> titled(size_t(columns), 0), cells(size_t(columns), 0), title_text(size_t(columns), 0);
  for (int c = 0; c < columns; ++c) {
    char title[64] = {};
    LVCOLUMN info{};
    info.mask = LVCF_TEXT;
    info.pszText = title;
    info.cchTextMax = sizeof title;
    list_.GetColumn(c, &info);
    title_text[size_t(c)] = extent(normal_font_.m_hObject, title);
    titled[size_t(c)] = extent(header_font, title) + title_padding;
    for (int row = 0; row < rows; ++row) {
      const CString text = list_.GetItemText(row, c);
      if (!text.IsEmpty()) cells[size_t(c)] = std::max(cells[size_t(c)], extent(RowFont(row), text) + kCellPadding);
    }
  }
  // A figure column at the room of the ellipsis alone shows each figure
  // whole or as the ellipsis, never as its first digits.
  const int ellipsis =
      std::max(extent(normal_font_.m_hObject, kEllipsis), extent(bold_font_.m_hObject, kEllipsis)) + kCellPadding;
  ::ReleaseDC(list_.m_hWnd, dc);
  cells[0] += icon_part;  // the portraits stand in the first column
  const int name = list_.FindColumn(kColName);
  std::vector<int> width(size_t(columns), 0);
  for (int c = 0; c < columns; ++c) width[size_t(c)] = std::max(titled[size_t(c)], cells[size_t(c)]);

  // The figures that stay in view end with the last of silver, level and
  // score; the list's scroll bar, when the rows need it, stands inside its
  // client area.
  int last = 0;
  for (const char* title : {kColSilver, kColLevel, kColScore}) last = std::max(last, list_.FindColumn(title));
  RECT client{};
  list_.GetClientRect(&client);
  int room = int(client.right - client.left);
  if (rows > list_.GetCountPerPage()) room -= ::GetSystemMetrics(SM_CXVSCROLL);
  int over = -room;
  for (int c = 0; c <= last && c < columns; ++c) over += width[size_t(c)];
  const std::vector<int> whole = width;
  auto give_way = [&](int column, int down_to) {
    if (over <= 0 || column < 0 || width[size_t(column)] <= down_to) return;
    const int give = std::min(over, width[size_t(column)] - down_to);
    width[size_t(column)] -= give;
    over -= give;
  };
  // A column that gives way at all gives all it can, down to `to`.
  auto give_way_whole = [&](int column, int to) {
    if (over <= 0 || column < 0 || width[size_t(column)] <= to) return;
    over -= width[size_t(column)] - to;
    width[size_t(column)] = to;
  };
  // Where the pane is too narrow: the nicknames give all their room first;
  // then silver, level and score shorten their titles, never their
  // figures; then the names, down to the room of their own title, so that
  // a name of a few characters still reads whole. A figure cut at the
  // list's edge to its first digits would read as another number: then
  // the level goes whole where that leaves the figures their room (a title
  // cut to an ellipsis tells nothing, and the person menu still names it);
  // where nothing does, the score keeps only the room of the ellipsis,
  // then the level goes, then the silver keeps the ellipsis's room.
  give_way(list_.FindColumn(kColNickname), 0);
  for (const char* title : {kColSilver, kColLevel, kColScore}) {
    const int c = list_.FindColumn(title);
    if (c >= 0) give_way(c, cells[size_t(c)]);
  }
  if (name >= 0) {
    const int readable = (name == 0 ? icon_part : 0) + title_text[size_t(name)] + kCellPadding;
    give_way(name, std::min(cells[size_t(name)], readable));
  }
  const int level = list_.FindColumn(kColLevel);
  if (level >= 0 && over <= width[size_t(level)]) give_way_whole(level, 0);
  give_way_whole(list_.FindColumn(kColScore), ellipsis);
  give_way_whole(level, 0);
  give_way_whole(list_.FindColumn(kColSilver), ellipsis);
  // The room the level left beyond the need goes back to the names, then
  // to the last fitted column where it shows its figures whole (more room
  // for an ellipsis would show first digits), so that the next column
  // starts past the edge, not as a sliver at it.
  if (level >= 0 && width[size_t(level)] == 0 && over < 0) {
    if (name >= 0) {
      const int back = std::min(-over, whole[size_t(name)] - width[size_t(name)]);
      width[size_t(name)] += back;
      over += back;
    }
    if (last != level && width[size_t(last)] >= cells[size_t(last)]) width[size_t(last)] -= over;
  }
  for (int c = 0; c < columns; ++c) list_.SetColumnWidth(c, width[size_t(c)]);
}

HGDIOBJ CGamePlayerView::RowFont(int row) {
  const bool listed = row >= 0 && row < list_.GetItemCount();
  return listed && IsOwnUser(LPARAM(list_.GetItemData(row))) ? bold_font_.m_hObject : normal_font_.m_hObject;
}

bool CGamePlayerView::IsOwnUser(LPARAM user) {
  CGamePaneApp* app = GetApp();
  return app && user != 0 && LPARAM(app->GetMyUserId()) == user;
}

HWND CGamePlayerView::FrameWindow() {
  CGamePaneApp* app = GetApp();
  CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
  return frame ? frame->GetSafeHwnd() : nullptr;
}

int CGamePlayerView::IsSilverFirst() {
  CGamePaneApp* app = GetApp();
  return app && (app->GetTableState().GetRoomFlags() & kRoomSilverFirst) ? 1 : 0;
}

void CGamePlayerView::SetupColumns() {
  list_.SetColumnSpec(IsSilverFirst() ? kSpecSilverFirst : kSpecLevelFirst);
  list_.ApplyColumnSpec();
}

void CGamePlayerView::SetCell(int row, const char* title, const CString& text) {
  int column = list_.FindColumn(title);
  if (row >= 0 && column >= 0) list_.SetItemText(row, column, text);
}

LRESULT CGamePlayerView::OnGameReady(WPARAM, LPARAM) {
  SetupColumns();
  list_.DeleteAllItems();
  CGamePaneApp* app = GetApp();
  if (!app) return 0;
  list_.SetImageList(app->GetPortraitList(app->IsSmallScreen() != 0), LVSIL_SMALL);
  TableState& table = app->GetTableState();
  for (int chair = 0; chair < TableState::kPlayerSlots; ++chair) InsertUser(table.Player(chair));
  for (int slot = 0; slot < TableState::kWatcherSlots; ++slot) InsertUser(table.Watcher(slot));
  FitColumns();
  return 0;
}

void CGamePlayerView::InsertUser(const PlayerRecord& record) {
  if (record.Name().IsEmpty() || record.UserId() == 0) return;
  int row = list_.GetItemCount();
  row = list_.InsertItem(row, record.Name(), row);
  if (row < 0) return;
  SetCell(row, kColNickname, record.Nickname());
  SetCell(row, kColLevel, record.LevelTitle());
  SetCell(row, kColScore, Number(record.Score()));
  SetCell(row, kColSilver, Number(record.Silver()));
  list_.SetItemData(row, record.UserId());
  CGamePaneApp* app = GetApp();
  if (record.Watching() && app) SetCell(row, kColWatching, app->GetTableState().GetPlayerNameByChair(record.Chair()));
}

void CGamePlayerView::AddWatcher(const PlayerRecord& record) {
  InsertUser(record);
  FitColumns();
}

void CGamePlayerView::RemoveUser(PlayerRecord& record) {
  int row = RowOf(record.UserId());
  if (row >= 0) list_.DeleteItem(row);
  watch_allowed_.erase(record.UserId());
  DropWaitingAsk(record.UserId());  // a watcher who went asks nothing any more
  record.Clear();
}

void CGamePlayerView::ShowValues(const PlayerRecord& record) {
  int row = RowOf(record.UserId());
  SetCell(row, kColLevel, record.LevelTitle());
  SetCell(row, kColScore, Number(record.Score()));
  SetCell(row, kColSilver, Number(record.Silver()));
  FitColumns();
}

void CGamePlayerView::UpdateUserData(std::span<const uint8_t> body) {
  CGamePaneApp* app = GetApp();
  if (!app || body.size() < sizeof(uint32_t)) return;
  size_t count = LoadLe32(body.data());
  for (size_t i = 0; i < count && kDataHead + (i + 1) * kDataEntry <= body.size(); ++i) {
    // Each user's own row: rows skip empty chairs, so entry i need not be row i.
    if (const PlayerRecord* record = app->GetTableState().FindUserRecord(LoadLe32(body.data() + kDataHead + i * kDataEntry))) {
      ShowValues(*record);
    }
  }
}

void CGamePlayerView::UpdateResults(std::span<const uint8_t> record) {
  CGamePaneApp* app = GetApp();
  if (!app || record.size() < 4 * (kResultCountWord + 1)) return;
  size_t count = std::min<size_t>(WordAt(record, kResultCountWord), TableState::kPlayerSlots);
  // Only the chairs the record holds whole.
  while (count > 0 && (4 * (kResultExtraWord + count) > record.size() ||
                       kResultTitleByte + kResultTitleWidth * count > record.size())) {
    --count;
  }
  for (size_t i = 0; i < count; ++i) {
    PlayerRecord& player = app->GetTableState().Player(int(i));
    player.SetSilverExtra(WordAt(record, kResultExtraWord + i));
    CString title = table_records_detail::ReadText(record.data() + kResultTitleByte + kResultTitleWidth * i,
                                                   kResultTitleWidth);
    player.SetLevelTitle(title);
    player.SetScore(int32_t(WordAt(record, kResultScoreWord + i) + WordAt(record, kResultScoreAddWord + i)));
    player.SetSilver(int32_t(WordAt(record, kResultSilverWord + i) + WordAt(record, kResultSilverAddWord + i)));
    ShowValues(player);
  }
}

void CGamePlayerView::AddressRowInChat(int row) {
  CGamePaneApp* app = GetApp();
  CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
  auto* chat = frame ? dynamic_cast<CWnd*>(frame->GetChatView()) : nullptr;
  int column = list_.FindColumn(kColName);
  if (!chat || row < 0 || column < 0) return;
  CString text;
  text.Format("%s,", list_.GetItemText(row, column).GetString());
  chat->SendMessage(WM_CHAT_SET_INPUT, reinterpret_cast<WPARAM>(text.GetString()));
}

void CGamePlayerView::ShowUserInHall(int row) {
  CGamePaneApp* app = GetApp();
  if (!app || row < 0 || row >= list_.GetItemCount()) return;
  HWND hall = app->GetHallWnd();
  if (hall && ::IsWindow(hall)) {
    ::PostMessage(hall, WM_HALL_SHOW_USER, reinterpret_cast<WPARAM>(FrameWindow()), LPARAM(list_.GetItemData(row)));
  }
}

void CGamePlayerView::OnListCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      *result = CDRF_NOTIFYITEMDRAW;
      return;
    case CDDS_ITEMPREPAINT:
      *result = CDRF_NOTIFYSUBITEMDRAW;
      return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      ::SelectObject(draw->nmcd.hdc, IsOwnUser(draw->nmcd.lItemlParam) ? bold_font_.m_hObject : normal_font_.m_hObject);
      *result = CDRF_NEWFONT;
      return;
    }
    default:
      *result = CDRF_DODEFAULT;
  }
}

void CGamePlayerView::OnListClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (reinterpret_cast<NMITEMACTIVATE*>(header)->iItem < 0) return;
  AddressRowInChat(list_.GetNextItem(-1, LVNI_FOCUSED));
}

void CGamePlayerView::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (reinterpret_cast<NMITEMACTIVATE*>(header)->iItem < 0) return;
  context_row_ = list_.GetNextItem(-1, LVNI_FOCUSED);
  ShowUserInHall(context_row_);
}

void CGamePlayerView::OnContextMenu(CWnd* window, CPoint point) {
  if (!window || window->m_hWnd != list_.m_hWnd) {
    Default();
    return;
  }
  int row = -1;
  if (point.x == -1 && point.y == -1) {  // from the keyboard: the selected row, at its label's centre
    row = list_.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    CRect r;
    list_.GetItemRect(row, &r, LVIR_LABEL);
    int label = list_.GetColumnWidth(0);
    point = CPoint(r.left + std::min<int>(label, r.Width()) / 2, (r.top + r.bottom) / 2);
    list_.ClientToScreen(&point);
  } else {
    LVHITTESTINFO hit;
    hit.pt = point;
    list_.ScreenToClient(&hit.pt);
    CRect header;
    if (CHeaderCtrl* h = list_.GetHeaderCtrl()) h->GetWindowRect(&header);
    list_.ScreenToClient(&header);
    if (hit.pt.y >= header.bottom) row = list_.HitTest(&hit);  // never on the header
  }
  if (row < 0) return;

  CGamePaneApp* app = GetApp();
  if (!app || !menu_.LoadMenu(kPersonMenu)) return;
  COwnerDrawMenu* popup = menu_.GetSubMenu(0);
  if (!popup) return;
  context_row_ = row;
  context_user_ = uint32_t(list_.GetItemData(row));
  TableState& table = app->GetTableState();
  popup->ModifyODMenu(table.GetLabelByUserId(context_user_), kCmdAddress, app->GetPortraitList(false), row);
  auto column_text = [&](const char* title) {
    int column = list_.FindColumn(title);
    return column >= 0 ? list_.GetItemText(row, column) : CString();
  };
  CString silver;
  silver.Format("银子：%s两", column_text(kColSilver).GetString());
  if (IsSilverFirst()) {
    popup->RemoveMenu(kCmdSilver, MF_BYCOMMAND);
    popup->InsertODMenu(kCmdLevel, silver.GetString(), MF_OWNERDRAW, kCmdSilver);
  }
  CString level, score;
  level.Format("级别：%s", column_text(kColLevel).GetString());
  score.Format("积分：%s分", column_text(kColScore).GetString());
  popup->ModifyODMenu(level.GetString(), kCmdLevel);
  popup->ModifyODMenu(score.GetString(), kCmdScore);
  popup->ModifyODMenu(silver.GetString(), kCmdSilver);
  if (context_user_ == app->GetMyUserId() || app->IsWatching() || table.IsWatcher(context_user_)) {
    popup->EnableMenuItem(kCmdCall, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  }
  popup->SetDefaultItem(kCmdDetail);
  BuildWatchMenu(row, *popup);
  TrackPersonMenu(*popup, point);
  menu_.DestroyMenu();
}

void CGamePlayerView::TrackPersonMenu(COwnerDrawMenu& popup, CPoint at) {
  popup.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
}

void CGamePlayerView::OnAddressCommand() {
  CGamePaneApp* app = GetApp();
  CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
  auto* chat = frame ? dynamic_cast<CWnd*>(frame->GetChatView()) : nullptr;
  if (!chat || RowOf(context_user_) < 0) return;
  CString text;
  text.Format("%s,", app->GetTableState().GetLabelByUserId(context_user_).GetString());
  chat->SendMessage(WM_CHAT_SET_INPUT, reinterpret_cast<WPARAM>(text.GetString()));
}

void CGamePlayerView::OnDetailCommand() {
  CGamePaneApp* app = GetApp();
  if (!app || RowOf(context_user_) < 0) return;
  HWND hall = app->GetHallWnd();
  if (hall && ::IsWindow(hall)) ::PostMessage(hall, WM_HALL_SHOW_USER, reinterpret_cast<WPARAM>(FrameWindow()), LPARAM(context_user_));
}

void CGamePlayerView::OnCallCommand() {
  CGamePaneApp* app = GetApp();
  if (!app) return;
  if (CGameChannel* channel = app->GetChannel()) channel->SendCall(context_user_);
  CGameFrameLink* frame = app->GetMainFrame();
  CGameChatPane* chat = frame ? frame->GetChatView() : nullptr;
  if (!chat) return;
  uint8_t call[kCallRecordBytes] = {};
  StoreLe32(call, app->GetMyUserId());
  StoreLe32(call + 4, app->GetRoomId());
  StoreLe32(call + 8, app->GetTableNo());
  StoreLe32(call + 12, uint32_t(app->GetMyChair()));
  StoreLe32(call + 16, context_user_);
  StoreLe32(call + 20, uint32_t(app->GetTableState().GetChairByUserId(context_user_)));
  chat->ShowCall(call);
}

void CGamePlayerView::OnDestroy() {
  // A popup still up is freed with the pane it answers through.
  see_hand_waiting_.clear();
  const HWND popup = std::exchange(see_hand_popup_, nullptr);
  see_hand_asker_ = 0;
  if (popup && ::IsWindow(popup)) ::DestroyWindow(popup);
  CGameFormView::OnDestroy();
}

void CGamePlayerView::ShowSeeHandRequest(uint32_t asker) {
  if (!GetApp()) return;
  if (asker == see_hand_asker_ && SeeHandPopupStands()) return;
  if (std::find(see_hand_waiting_.begin(), see_hand_waiting_.end(), asker) != see_hand_waiting_.end()) return;
  if (see_hand_waiting_.size() >= kMaxWaitingAsks) {
    OzlLog("see-hand ask of %u dropped: %zu asks wait already", unsigned(asker), see_hand_waiting_.size());
    return;
  }
  see_hand_waiting_.push_back(asker);
  if (!SeeHandPopupStands()) ShowNextSeeHandAsk();
}

LRESULT CGamePlayerView::OnSeeHandGone(WPARAM, LPARAM) {
  if (!SeeHandPopupStands()) ShowNextSeeHandAsk();  // else another popup's news
  return 0;
}

bool CGamePlayerView::SeeHandPopupStands() const { return see_hand_popup_ && ::IsWindow(see_hand_popup_); }

void CGamePlayerView::ShowNextSeeHandAsk() {
  see_hand_popup_ = nullptr;
  see_hand_asker_ = 0;
  while (!see_hand_waiting_.empty()) {
    const uint32_t next = see_hand_waiting_.front();
    see_hand_waiting_.pop_front();
    if (OpenSeeHandPopup(next)) return;
  }
}

void CGamePlayerView::DropWaitingAsk(uint32_t asker) { std::erase(see_hand_waiting_, asker); }

bool CGamePlayerView::OpenSeeHandPopup(uint32_t asker) {
  // Started, not waited for, and heard whatever the game's Silence says.
  ::PlaySoundResource(kSeeHandSound);
  CRect main{};
  if (HWND frame = FrameWindow()) ::GetWindowRect(frame, &main);
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  auto* popup = new CBitmapBtnDlg(this, &kit_application_);  // deletes itself
  popup->SetRequester(asker);
  popup->SetBackColor(kSeeHandColour);
  popup->SetFillColor(kSeeHandColour);
  popup->SetSize(ScaleByDpiX(kSeeHandWidth), ScaleByDpiY(kSeeHandHeight));
  popup->SetLeft(main.right - ScaleByDpiX(kSeeHandWidth) - ScaleByDpiX(kSeeHandMargin));
  popup->RaiseBottom(ScaleByDpiY(kSeeHandMargin) + (work.bottom - main.bottom));
  popup->SetHoldSeconds(kSeeHandSeconds);
  // The window the player works in stays in front of the popup.
  if (!popup->Popup(CBitmapBtnDlg::kTemplateId, CWnd::FromHandle(::GetForegroundWindow())))
    return false;  // the popup has deleted itself
  see_hand_popup_ = popup->m_hWnd;
  see_hand_asker_ = asker;
  return true;
}

CString CGamePlayerView::SeeHandAskerName(uint32_t asker) {
  CString name;
  if (asker != see_hand_asker_ || !SeeHandPopupStands()) return name;
  const HWND label = ::GetDlgItem(see_hand_popup_, CBitmapBtnDlg::kNameId);
  char text[64] = {};
  if (label) ::GetWindowText(label, text, sizeof text);
  name = text;
  return name;
}

CString CGamePlayerView::KitApplication::GetNameByUserId(DWORD user) {
  CGamePaneApp* app = view_.GetApp();
  return app ? app->GetTableState().GetNameByUserId(user) : CString();
}

CString CGamePlayerView::KitApplication::GetPortraitDir() {
  CGamePaneApp* app = view_.GetApp();
  return app ? app->GetPortraitDir() : CString();
}

int CGamePlayerView::KitApplication::GetPortraitId(DWORD user) {
  CGamePaneApp* app = view_.GetApp();
  return app ? int(app->GetTableState().GetPortraitId(user)) : 0;
}

void CGamePlayerView::KitApplication::PlaySoundResource(UINT id) { ::PlaySoundResource(id); }
