// CQorvApp: the game's application object. It owns every component the
// lower layers reach through the application's getters (skin settings,
// connection, router, game-info holder, table scene, seat painter), keeps
// the four player settings of the game's ini file, names the main frame
// and opens the game's dialogs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "game/app/qorv_connection.h"
#include "game/app/qorv_dialog_site.h"
#include "game/app/qorv_msg_router.h"
#include "game/app/qorv_seat_painter.h"
#include "game/app/qorv_skin_config.h"
#include "game/app/unattended_run.h"
#include "game/dialogs/game_settings.h"
#include "game/dialogs/player_detail_dlg.h"
#include "game/qorv_game_info.h"
#include "game/scene/qorv_table_scene.h"
#include "mjtable/mj_game_app.h"

class CWnd;

class CQorvApp : public CMJGameApp {
 public:
  static constexpr char kGameCode[] = "Qorv";
  static constexpr int kDefaultPort = 21394;
  static constexpr int kVersionMajor = 2;
  static constexpr int kVersionMinor = 1;
  static constexpr int kPlayers = 4;

  CQorvApp();
  ~CQorvApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  std::span<const afx::NeededResourceFile> GetNeededResourceFiles() const override;
  // A server message for a window that is gone is freed here: nobody else would.
  BOOL PreTranslateMessage(MSG* msg) override;
  CGameNotifySink* GetNotifySink() override { return &m_router; }
  CGameSkin* GetSkin() override { return &m_skin; }
  CGameChannel* GetChannel() override { return &m_connection; }
  int IsQuickCatch() override { return m_settings.quickCatch ? 1 : 0; }
  std::span<uint8_t> GetStartRecord() override { return m_info.SnapshotStorage(); }
  int IsSilent() override { return m_settings.silence; }
  CMJSceneLink* GetGameScene() override { return &m_scene; }
  CMJSeatPainter* GetPlayerTable() override { return &m_painter; }
  CMJGameInfo* GetGameInfo() override { return &m_info; }
  CMJConnection* GetConnection() override { return &m_connection; }
  BOOL CreateMainWindow() override;
  void ShowPlayerDetail(const PlayerRecord& player) override;
  BOOL IsRejectingSeeHand() override { return m_settings.rejectKanPaiAsk ? TRUE : FALSE; }
  void DoSettingsDialog() override;

  // The [GAMESET] section of the game's ini file; a missing file or key gives the defaults.
  void LoadGameSettings();
  void SaveGameSettings();
  const GameSettings& GetSettings() const { return m_settings; }
  // The values, and the sound type handed to the table scene.
  void SetSettings(const GameSettings& settings);
  // The settings dialog's OK: its four values, and the seat voices rebuilt
  // at once so that a changed sound type is heard from the next call on.
  void ApplySettings(const GameSettings& settings);
  // The player-detail popup while its window lives, else null.
  CPlayerDetailDlg* GetPlayerDetail() const { return m_playerDetail.Find(); }
  // What the game's dialogs ask of the application.
  CQorvDialogSite& DialogSite() { return m_dialogSite; }

  virtual CQorvConnection* GetQorvConnection() { return &m_connection; }
  CQorvTableScene& Scene() { return m_scene; }
  CQorvGameInfo& Info() { return m_info; }
  CQorvMsgRouter& Router() { return m_router; }

  // The exit exchange: the check when the main window closes during a game
  // (TRUE lets it close), and the vote popup on another player's request
  // (its window, which goes by itself; null when it cannot be made).
  virtual BOOL RunExitCheck(CWnd* frame);
  virtual HWND ShowExitVote(CWnd* owner, uint32_t requester_id, std::span<const char, 64> reason);
  // One vote popup per requester while its window lives; the open ones are
  // closed with the main window.
  bool IsExitVoteOpen(uint32_t requester_id);
  void CloseExitVotes();

  // Exit requests the own chair has made in this game (kept in the game
  // info's per-chair counters); 0 and nothing written for a chair off the table.
  int GetOwnExitRequests();
  void SetOwnExitRequests(int count);
  // The main window's player list and table view, for placing popups; null without them.
  HWND GetPlayerListWindow();
  HWND GetTableViewWindow();

  // The main frame's step after a hand result was shown.
  virtual void AfterHandResultShown();
  CUnattendedRun& Unattended() { return m_unattended; }

 protected:
  // The platform's start and the program's own script interpreter.
  void StartPlatform() override;
  const CRuntimeClass* GetMainFrameClass() override;
  // Frees the server messages still queued for this thread once nobody reads them.
  static void DropQueuedServerMessages();

 private:
  CQorvSkinConfig m_skin;
  CQorvConnection m_connection;
  CQorvMsgRouter m_router;
  CQorvGameInfo m_info;
  CQorvTableScene m_scene;
  CQorvSeatPainter m_painter;
  CQorvDialogSite m_dialogSite{*this};
  // Holds the popup's window, made on first use; the window owns the dialog.
  CPlayerDetailPopup m_playerDetail{m_dialogSite};
  // All zero until loaded.
  GameSettings m_settings{.silence = 0, .rejectKanPaiAsk = 0, .quickCatch = 0, .soundType = 0};
  CUnattendedRun m_unattended;
  std::map<uint32_t, HWND> m_exitVotes;  // by requester
};
