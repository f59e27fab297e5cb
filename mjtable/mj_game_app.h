// CMJGameApp: the mahjong layer of the application object, on the
// framework's CGameApp. The game layer owns the scene, the seat painter,
// the game-info holder and the connection and hands them out through the
// getters here; no component keeps a pointer to another.
#pragma once

#include <string>
#include <vector>

#include "framework/game_app.h"
#include "platform/core/wintypes.h"

class CGameChannel;
class CMJConnection;
class CMJGameInfo;
class CMJSeatPainter;
class CMJSceneLink;
class CMJPanesLink;

inline constexpr UINT kTableViewGdi = 1;
inline constexpr UINT kTableViewEngine = 2;

// Sound effect resources.
inline constexpr UINT kSoundClockBase = 29000;
inline constexpr UINT kSoundClick = 29010;
inline constexpr UINT kSoundMenu = 29011;
inline constexpr UINT kSoundCalled = 29012;
inline constexpr UINT kSoundTileClick = 29100;
inline constexpr UINT kSoundDice = 29101;
inline constexpr UINT kSoundDeal = 29102;
inline constexpr UINT kSoundThrow = 29103;
inline constexpr UINT kSoundDraw = 29104;
inline constexpr UINT kSoundResult = 29106;

// sndPlaySound flags the effects add: sound data in memory, no default sound.
inline constexpr DWORD kSoundStartOnly = 0x1;  // SND_ASYNC
inline constexpr DWORD kSoundFromMemory = 0x4;
inline constexpr DWORD kSoundNoDefault = 0x2;
inline constexpr DWORD kSoundAsync = 0x1;

class CMJGameApp : public CGameApp {
 public:
  static constexpr int kFetchTries = 3;
  static constexpr DWORD kFetchPauseMs = 3000;
  static constexpr int kConfirmSeconds = 10;
  static constexpr int kConfirmStyle = 0x41;
  static constexpr UINT kMainTemplate = 128;

  CMJGameApp(const char* game_code, int default_port, int major, int minor);

  // The mahjong layer's own virtuals.
  virtual CMJSceneLink* GetGameScene() { return nullptr; }
  virtual CMJSeatPainter* GetPlayerTable() { return nullptr; }
  virtual CMJGameInfo* GetGameInfo() { return nullptr; }
  virtual void OnNetworkFailure();
  // The document template's frame, document and view make the main window,
  // shown maximised, registered with the framework and titled for the table.
  virtual BOOL CreateMainWindow();
  virtual void ShowPlayerDetail(const PlayerRecord&) {}
  virtual BOOL IsRejectingSeeHand() { return FALSE; }
  virtual void DoSettingsDialog() {}
  virtual void SetPlayerCount(int count);
  virtual void SetSeatCount(int count);
  virtual void SetTableMode(int mode);
  virtual void SetTableViewType(UINT type);

  void PlaySoundEffect(UINT resource_id, DWORD flags) override;
  // The scene's view type, then the framework's start-up.
  BOOL InitInstance() override;
  virtual int ConfirmBox(const CString& text, int seconds, int style);

  UINT GetTableViewType() const { return m_nTableViewType; }

  virtual CMJConnection* GetConnection() { return nullptr; }
  // Plays a "sound" resource of the program with sndPlaySound's flags.
  virtual void PlaySoundResourceId(UINT resource_id, DWORD flags);
  // The mahjong frame's panes; null without a main window.
  virtual CMJPanesLink* GetPanes();
  // Set when the chat pane could not be made and an empty pane stands in.
  int IsChatMissing() const { return m_bChatMissing; }
  void SetChatMissing(int missing) { m_bChatMissing = missing; }
  // The table view's client size; 0 x 0 without one.
  virtual SIZE GetTableViewSize();
  virtual SIZE GetScreenSize();
  virtual CString GetPlayerNameByChair(int chair);
  // "%s[%s]" of name and nickname, or the name alone.
  virtual CString GetPlayerLabelByChair(int chair);
  virtual uint32_t GetUserIdByChair(int chair);
  virtual BOOL IsUnwelcome(uint32_t user_id);
  // The hall hears of the main window (NotifyHall with it).
  using CGameApp::NotifyHall;
  virtual void NotifyHall();
  virtual void ShowMessageBox(const char* text);
  virtual void DestroyMainWindow();
  virtual void PostCloseToMainWindow();
  virtual void BringMainWindowToFront();

 protected:
  // The main window's frame class; the game layer names its own.
  virtual const CRuntimeClass* GetMainFrameClass();

 private:
  void RebuildAfterFetch();

  UINT m_nTableViewType = kTableViewGdi;
  int m_bChatMissing = 0;
};
