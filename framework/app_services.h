// What the framework's channel, notification sink and communication thread
// need of the application object. The application class implements it; the
// table state lives behind it.
#pragma once

#include <cstdint>
#include <span>

#include "framework/table_state.h"
#include "platform/core/cstring.h"
#include "platform/win/messages.h"

class CGameFrameLink;

class CGameAppServices {
 public:
  static constexpr size_t kMachineIdBytes = 32;

  virtual ~CGameAppServices() = default;

  // Launch fields.
  virtual uint32_t GetGameId() = 0;
  virtual uint32_t GetMyUserId() = 0;
  virtual uint32_t GetRoomId() = 0;
  virtual uint32_t GetTableNo() = 0;
  virtual int32_t GetMyChair() = 0;
  virtual int IsWatching() = 0;
  virtual HWND GetHallWnd() = 0;
  virtual int GetVersionMajor() = 0;
  virtual int GetVersionMinor() = 0;
  // Settings and state of the game.
  virtual int IsQuickCatch() = 0;
  virtual void SetRejoined(int rejoined) = 0;
  // The game's start-record buffer (196 bytes for this game).
  virtual std::span<uint8_t> GetStartRecord() = 0;
  virtual TableState& GetTableState() = 0;
  // The platform's unique id of this machine, a text of up to 32 bytes
  // (zero-filled behind it).
  virtual void GetPlatformUniqueID(char (&id)[kMachineIdBytes]) = 0;

  virtual void PlaySoundEffect(UINT resource_id, DWORD flags) = 0;
  // Closes the game channel.
  virtual void CloseConnection() = 0;
  // Shows (non-null) or hides (null) the communication thread's wait text.
  virtual void ShowWaitText(const char* text) = 0;
  // The count-down message box: the text, two button texts, seconds, icon.
  virtual int CountdownMessageBox(const CString& text, const char* ok_text, const char* cancel_text,
                                  int seconds, int icon) = 0;
  // The user-interface thread's main frame, or null before there is one.
  virtual CGameFrameLink* GetMainFrame() = 0;

  // Lookups of the table state that the channel and the sink make through the application.
  int32_t GetChairByUserId(uint32_t user) { return GetTableState().GetChairByUserId(user); }
  CString GetNameByUserId(uint32_t user) { return GetTableState().GetNameByUserId(user); }
  PlayerRecord* FindUserRecord(uint32_t user) { return GetTableState().FindUserRecord(user); }
};
