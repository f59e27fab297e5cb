// CGameNotifySink: the platform's server notifications turned into effects
// on the frame, its panes and the table records. The frame hands it every
// server message that is not a connection event; the mahjong layer's router
// derives from it and passes on the codes it does not handle. A body too
// short for what its handler reads is refused with a log line.
#pragma once

#include <cstdint>
#include <span>

#include "framework/app_services.h"
#include "framework/frame_link.h"

// Posted to the hall window with a value the server meant for it.
constexpr UINT WM_HALL_RELAY = 0x9107;

namespace platform_notify {
inline constexpr DWORD kPlayerData = 211030;
inline constexpr DWORD kSessionClosed = 211000;
inline constexpr DWORD kChat = 201210;
inline constexpr DWORD kCall = 201200;
inline constexpr DWORD kHallForward = 211025;
inline constexpr DWORD kWatcherLeft = 211020;
inline constexpr DWORD kSilverShort = 211110;
inline constexpr DWORD kScoreShort = 211130;
inline constexpr DWORD kScoreOverLimit = 211132;

// The player-data notification: a count, then entries from byte 20.
inline constexpr size_t kPlayerDataHead = 20;
inline constexpr size_t kPlayerDataEntry = 52;
inline constexpr size_t kChatRecordBytes = 128;
inline constexpr size_t kCallRecordBytes = 40;
inline constexpr UINT kCalledSound = 29012;
}  // namespace platform_notify

class CGameNotifySink {
 public:
  CGameNotifySink() = default;
  virtual ~CGameNotifySink() = default;

  void SetApp(CGameAppServices* app) { m_pApp = app; }

  // The body belongs to the caller.
  virtual void Dispatch(DWORD code, std::span<const uint8_t> body);
  virtual void OnPlayerDataUpdate(std::span<const uint8_t> body);
  virtual void OnSessionClosed(std::span<const uint8_t> body);
  virtual void OnChat(std::span<const uint8_t> body);
  virtual void OnCall(std::span<const uint8_t> body);
  virtual void OnHallForward(std::span<const uint8_t> body);
  virtual void OnWatcherLeft(std::span<const uint8_t> body);
  virtual void OnSilverShort(std::span<const uint8_t> body);
  virtual void OnScoreShort(std::span<const uint8_t> body);
  virtual void OnScoreOverLimit(std::span<const uint8_t> body);

  virtual CGameFrameLink* GetMainFrame();

 protected:
  CGameAppServices* GetApp() { return m_pApp; }
  // True when the body holds `needed` bytes; else a log line.
  static bool HasBytes(DWORD code, std::span<const uint8_t> body, size_t needed);
  // The three notices that end the table's game for a user.
  void ShowGameEndNotice(std::span<const uint8_t> body, const char* format);

 private:
  CGameAppServices* m_pApp = nullptr;
};
