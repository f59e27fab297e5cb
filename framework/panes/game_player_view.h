// CGamePlayerView: the pane listing the table's players and watchers, one
// row per person (portrait, name, nickname, level, score, silver and, for
// watchers, whom they watch), filled on the ready message and kept up to
// date by the hall's and the server's news. A click addresses the person
// in the chat, a double click shows them in the hall, the context menu
// offers both, a call, and the mahjong layer's watch permission.
#pragma once

#include <deque>
#include <set>
#include <span>

#include "framework/frame_link.h"
#include "framework/panes/game_form_view.h"
#include "framework/uikit/kit_application.h"
#include "framework/uikit/owner_draw_menu.h"
#include "framework/uikit/sort_list_ctrl.h"

class CGamePlayerView : public CGameFormView, public CGamePlayerPane {
  DECLARE_DYNAMIC(CGamePlayerView)

 public:
  static constexpr UINT kListId = 1;
  static constexpr UINT kPersonMenu = 130;
  enum Command : UINT {
    kCmdAddress = 1900,
    kCmdDetail = 1901,
    kCmdLevel = 1902,
    kCmdScore = 1903,
    kCmdSilver = 1904,
    kCmdCall = 1905,
    kCmdAllowWatch = 1906,
  };
  static constexpr uint32_t kRoomSilverFirst = RoomRecord::kSilverBeforeLevel;
  static constexpr const char* kSpecSilverFirst = "用户名|100|0|昵称|50|0|银子|80|0|级别|50|0|积分|60|0|旁观对象|100|0|";
  static constexpr const char* kSpecLevelFirst = "用户名|100|0|昵称|50|0|级别|50|0|积分|80|0|银子|60|0|旁观对象|100|0|";
  static constexpr const char* kColName = "用户名";
  static constexpr const char* kColNickname = "昵称";
  static constexpr const char* kColLevel = "级别";
  static constexpr const char* kColScore = "积分";
  static constexpr const char* kColSilver = "银子";
  static constexpr const char* kColWatching = "旁观对象";
  static constexpr UINT kSeeHandSound = 29015;
  static constexpr COLORREF kSeeHandColour = 0x808000;
  static constexpr int kSeeHandWidth = 160;
  static constexpr int kSeeHandHeight = 80;
  static constexpr int kSeeHandMargin = 10;
  static constexpr int kSeeHandSeconds = 30;
  // The call record the chat pane shows after a call.
  static constexpr size_t kCallRecordBytes = 40;

  explicit CGamePlayerView(UINT template_id);

  // The hall reports a new watcher.
  virtual void AddWatcher(const PlayerRecord& record);
  // Removes the user's row, if any, and zeroes the whole record.
  void RemoveUser(PlayerRecord& record) override;
  // After a hand: the players' levels, scores and silver from the result record.
  virtual void UpdateResults(std::span<const uint8_t> record);
  // Appends a row for a person with a name and a user id.
  virtual void InsertUser(const PlayerRecord& record);
  // Level, score and silver of the users named by the player-data notification.
  void UpdateUserData(std::span<const uint8_t> body) override;
  virtual void SetupColumns();
  virtual void AddressRowInChat(int row);
  virtual void ShowUserInHall(int row);
  // The mahjong layer adds its watch-permission entry for a watcher row.
  virtual void BuildWatchMenu(int, COwnerDrawMenu&) {}
  virtual int IsSilverFirst();
  // A watcher asks to see the player's hand: the sliding popup with the
  // two answers, which reach this pane as WM_SEEHAND_ANSWER. One popup
  // stands at a time; other askers wait their turn in the order they
  // asked, each once and no more than a table has watchers (an ask past
  // them is dropped), and the asks of one whose popup stands or who waits
  // add nothing.
  void ShowSeeHandRequest(uint32_t asker);
  // The name the asker's standing popup shows; empty when none stands.
  CString SeeHandAskerName(uint32_t asker);
  // Whose popup stands (0: none), and who waits for his.
  uint32_t SeeHandAsker() const { return see_hand_asker_; }
  const std::deque<uint32_t>& WaitingSeeHandAsks() const { return see_hand_waiting_; }
  static constexpr size_t kMaxWaitingAsks = TableState::kWatcherSlots;

  void OnInitialUpdate() override;
  CSortListCtrl& List() { return list_; }
  // The face a row's cells are drawn in: bold for the own row.
  HGDIOBJ RowFont(int row);
  int GetContextRow() const { return context_row_; }
  uint32_t GetContextUser() const { return context_user_; }

 protected:
  // Shows the person menu; tests look at it instead.
  virtual void TrackPersonMenu(COwnerDrawMenu& popup, CPoint at);
  // Puts the text of `title` into row `row`, when the column exists.
  void SetCell(int row, const char* title, const CString& text);
  // The row of a user; -1 when none.
  int RowOf(uint32_t user) const { return list_.FindItemByData(user); }
  std::set<uint32_t>& WatchAllowed() { return watch_allowed_; }
  // The player answered the asker another way: a waiting ask of his is moot.
  void DropWaitingAsk(uint32_t asker);
  HWND FrameWindow();

  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnGameReady(WPARAM, LPARAM);
  // A see-hand popup went: the next asker's comes up.
  LRESULT OnSeeHandGone(WPARAM, LPARAM);
  void OnListCustomDraw(NMHDR* header, LRESULT* result);
  void OnListClick(NMHDR* header, LRESULT* result);
  void OnListDoubleClick(NMHDR* header, LRESULT* result);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnAddressCommand();
  void OnDetailCommand();
  void OnCallCommand();
  DECLARE_MESSAGE_MAP()

 private:
  // What the see-hand popup asks of the application, answered from it.
  class KitApplication : public IKitApplication {
   public:
    explicit KitApplication(CGamePlayerView& view) : view_(view) {}
    CString GetNameByUserId(DWORD user) override;
    CString GetPortraitDir() override;
    int GetPortraitId(DWORD user) override;
    void PlaySoundResource(UINT id) override;

   private:
    CGamePlayerView& view_;
  };

  bool SeeHandPopupStands() const;
  // The first waiting asker's popup that can be made comes up.
  void ShowNextSeeHandAsk();
  // The asker's popup; false when it could not be made.
  bool OpenSeeHandPopup(uint32_t asker);
  // The list and the fonts, once.
  BOOL CreateChildren();
  // Refreshes a row's level, score and silver from the user's record.
  void ShowValues(const PlayerRecord& record);
  // Each column as wide as its widest text; where the pane cannot show the
  // columns up to silver and level so, the nicknames give way, silver and
  // level shorten their titles and the names narrow down to the room of
  // their title, so that names stay readable beside whole figures.
  void FitColumns();
  bool IsOwnUser(LPARAM user);

  CFont normal_font_;
  CFont bold_font_;
  int context_row_ = -1;
  uint32_t context_user_ = 0;
  COwnerDrawMenu menu_;
  CSortListCtrl list_;
  std::set<uint32_t> watch_allowed_;
  // The see-hand popup standing and its asker (it goes with the pane), and
  // the askers waiting for theirs.
  HWND see_hand_popup_ = nullptr;
  uint32_t see_hand_asker_ = 0;
  std::deque<uint32_t> see_hand_waiting_;
  KitApplication kit_application_{*this};
};
