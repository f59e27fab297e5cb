// CMJSeatMap: the table is drawn from the own seat. The server speaks of
// chairs 0-3, the screen of view positions: 3 own seat (bottom), 0 the next
// chair (left), 1 the opposite chair (top, empty with three players), 2 the
// previous chair (right).
#pragma once

#include <cstdint>

#include "platform/win/messages.h"

class CMJGameApp;
class CGameTableView;

// The main window's table view, or null without a main window or view.
CGameTableView* GetTableView(CMJGameApp* app);

inline constexpr int kMJViewLeft = 0;
inline constexpr int kMJViewTop = 1;
inline constexpr int kMJViewRight = 2;
inline constexpr int kMJViewOwn = 3;
inline constexpr int kMJViewCount = 4;
inline constexpr int kMJNoSeat = -1;
inline constexpr int kMJChairCount = 4;

class CMJSeatMap {
 public:
  CMJSeatMap() = default;
  virtual ~CMJSeatMap() = default;

  void SetApp(CMJGameApp* app) { m_pApp = app; }
  CMJGameApp* GetApp() const { return m_pApp; }

  virtual void GetNeighbourChairs(int chair, int& a, int& b);
  virtual void GetNeighbourChairsEx(int view, int& a, int& b);
  virtual int ViewPosToChair(int view);
  virtual int ChairBefore(int view);
  virtual int ChairAfter(int view);
  virtual int OppositeChair(int chair);
  virtual int ChairToViewPos(int chair);
  virtual int PrevChair(int chair);
  virtual int NextChair(int chair);
  virtual int GetViewWidth();
  virtual int GetViewHeight();
  virtual void PlayAppSound(UINT sound, DWORD flags);

  int GetPlayerCount() const { return m_nPlayerCount; }
  int GetSeatCount() const { return m_nSeatCount; }
  int GetTableMode() const { return m_nTableMode; }
  UINT GetTableViewType() const { return m_nTableViewType; }
  void SetPlayerCount(int count) { m_nPlayerCount = count; }
  void SetSeatCount(int count) { m_nSeatCount = count; }
  void SetTableMode(int mode) { m_nTableMode = mode; }
  void SetTableViewType(UINT type) { m_nTableViewType = type; }

 protected:
  // The own chair (the watched chair for a watcher); -1 without an application.
  int OwnChair() const;
  // The player count as a divisor: a count that is not positive counts as four.
  int ChairModulus() const { return m_nPlayerCount > 0 ? m_nPlayerCount : 4; }
  // The seats a hand is dealt to, counted from the dealer: three at a
  // table of three, else all four.
  int SeatsDealt() const { return m_nPlayerCount == 3 ? 3 : 4; }

 private:
  CMJGameApp* m_pApp = nullptr;
  int m_nPlayerCount = 4;
  int m_nSeatCount = 4;
  int m_nTableMode = 1;
  UINT m_nTableViewType = 0;
};
