// What the notification sink needs of the main frame and its panes. The
// frame, the chat pane, the player list and the table view implement these
// when they exist.
#pragma once

#include <cstdint>
#include <span>

#include "framework/table_records.h"
#include "platform/win/messages.h"

class CGameChatPane {
 public:
  virtual ~CGameChatPane() = default;
  // The chat notification's record (128 bytes: sender word 0, text at 48).
  virtual void ShowChat(std::span<const uint8_t> record) = 0;
  // The call notification's record (40 bytes: caller word 0, called user at 16).
  virtual void ShowCall(std::span<const uint8_t> record) = 0;
  virtual void ShowWatcherLeave(const PlayerRecord& record) = 0;
  // The hall's news of a watcher who joined the table.
  virtual void ShowWatcherEnter(const PlayerRecord&) {}
  // A notice or longer text: taller characters and links allowed.
  virtual void AppendText(const char*) {}
};

class CGamePlayerPane {
 public:
  virtual ~CGamePlayerPane() = default;
  // The player-data notification's body, whole.
  virtual void UpdateUserData(std::span<const uint8_t> body) = 0;
  // Removes the user's row and zeroes the record.
  virtual void RemoveUser(PlayerRecord& record) = 0;
  // Adds the row of a watcher who joined.
  virtual void AddWatcher(const PlayerRecord&) {}
};

class CGameTableViewLink {
 public:
  virtual ~CGameTableViewLink() = default;
  virtual void OnGameOver() = 0;
  // The game clock's timer id while a game runs, else 0.
  virtual UINT_PTR GetTickTimerId() { return 0; }
};

class CGameFrameLink {
 public:
  virtual ~CGameFrameLink() = default;
  virtual HWND GetSafeHwnd() = 0;
  virtual CGameChatPane* GetChatView() = 0;  // may be null
  virtual CGamePlayerPane* GetPlayerView() = 0;
  virtual CGameTableViewLink* GetTableView() = 0;
  virtual void SetTableOpen(BOOL open) = 0;
};
