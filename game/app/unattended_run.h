// CUnattendedRun: what the program does when it plays without a player.
// QORV_AUTOPLAY_HANDS=N switches automatic play on for the own seat and,
// after N hand results closes the program (QORV_AUTOPLAY_HANDS=endless:
// it plays on until stopped). Each hand's result prints one
// line as it is shown (every seat's points and silver, so that a caller can
// check that each hand sums to zero, and the tally's column count).
// QORV_SHOTS=DIR saves the main window as DIR/deal-K.png at the first throw
// after hand K's deal was shown, as DIR/result-K.png after its result and,
// a seated player's, as DIR/between-K.png once the table is cleared after
// it (as a confirmed result clears it, the start button up), the result
// dialog beside it as DIR/result-K-dialog.png, each picture with
// a description of what it shows (the same name ending in .json, see
// shot_report.h), and the table's bare cloth once as DIR/cloth.png.
// A watcher in such a run asks to see the watched hand once its deal's
// picture is taken, prints what it sees ("watched hand K: ...") and saves
// DIR/seen-K.png at the first throw after the tiles came. QORV_SEE_HAND=allow|forbid answers a
// watcher's ask for the seated player, after printing whom the ask's popup
// names ("see-hand ask of USER names \"NAME\""); without it the popup waits
// for him, and each ask prints whose popup stands and how many wait ("see-hand
// ask of USER: the popup of USER stands, N wait").
// A player back in a running hand prints "rejoined hand: ...", plays it on
// his own and saves DIR/rejoined-1.png at the first throw after.
// QORV_TABLE_REPORT=FILE keeps FILE telling what a player acting by the
// pointer meets (shot_report::DescribePlay), rewritten whole after each frame
// that changed it, and while the table rests after each batch of messages
// that did (a chat line), so that a driver outside can play by the real
// pointer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/app/run_hooks.h"
#include "game/app/shot_report.h"
#include "platform/core/file_writes.h"

class CQorvApp;

class CUnattendedRun : public CQorvRunHooks {
 public:
  static constexpr char kHandsVariable[] = "QORV_AUTOPLAY_HANDS";
  static constexpr char kEndlessHands[] = "endless";
  static constexpr char kShotsVariable[] = "QORV_SHOTS";
  static constexpr char kSeeHandVariable[] = "QORV_SEE_HAND";
  static constexpr char kTableReportVariable[] = "QORV_TABLE_REPORT";
  enum class SeeHandAnswer { kAsk, kAllow, kForbid };

  // Reads the two variables; a count that is not a positive number is off.
  void Configure(CQorvApp* app);
  void Configure(CQorvApp* app, int hands, std::string shots_folder,
                 SeeHandAnswer see_hand = SeeHandAnswer::kAsk);
  bool IsActive() const { return m_nHands > 0 || !m_shots.empty(); }
  // Reports the table to `path` after every frame that changed it.
  void ReportTableTo(std::string path);
  // Playing its hands by itself: nobody is there to answer a dialog.
  bool IsPlayingAlone() const { return m_nHands > 0; }

  // The table is entered: the own seat is ready for the first hand.
  void OnTableEntered();
  // The last result's pictures are taken now if its time has not come yet:
  // a watcher's table may deal the next hand first.
  void BeforeNewHand() override;
  void OnNewHand() override;
  // Throws may come while the deal is still being shown: the deal's
  // picture waits for the first throw after it.
  void OnTileThrown() override;
  void OnHandResult(std::span<const uint8_t> hand_result) override;
  void OnSeeHandAsk(uint32_t asker) override;
  void OnSeeHandAnswer(std::span<const uint8_t> answer) override;
  void OnTilesDealt() override;
  // After the result is on the screen: its pictures, the table cleared for
  // the next hand, and the end of the run after the last one.
  void AfterResultShown();

  const std::vector<std::string>& Lines() const { return m_lines; }
  // One hand's line: "hand K: <own points> points p0 p1 p2 p3 silver s0 s1 s2 s3".
  static std::string FormatHand(int hand, int own_chair, std::span<const uint8_t> hand_result);

 private:
  void SaveShot(const char* kind, int number);
  void SaveResultDialogShot(int number);
  void SaveDealShot();
  // The result's pictures and its line, once per result.
  void TakeResultPictures();
  void PressStart();
  // After the table was cleared at a hand's end: the next start, or the end.
  void AfterRestart();
  // Every engine frame: the picture of the cleared table once it is drawn,
  // and the table's report.
  void OnFrame();
  // Rewrites the report when what it tells changed.
  void WriteReport();
  void AskToSeeHand();
  // True when the table was entered into a running hand of the own seat.
  bool ReportRejoined();
  // What the watcher's table shows of the watched hand now.
  std::string WatchedHandLine(const char* event) const;
  // " in L T R B", the own hand's area in the pictures; empty without a table.
  std::string OwnHandArea() const;
  void PrintLine(const std::string& line);
  // Tells a screenshot (or its report) that could not be written.
  void NoteShot(const std::string& stem, bool saved);

  CQorvApp* m_pApp = nullptr;
  int m_nHands = 0;
  std::string m_shots;
  SeeHandAnswer m_seeHand = SeeHandAnswer::kAsk;
  int m_nDeals = 0;
  // The deal's picture is still to be taken (no throw yet in this hand).
  bool m_bDealShotDue = false;
  // The watched hand's tiles came: its picture waits for the next throw.
  bool m_bSeenShotDue = false;
  bool m_bRejoinShotDue = false;
  int m_nResults = 0;
  bool m_bDone = false;
  // The engine's last entity id once the table was set up: the table's own
  // entities are those up to it.
  uint32_t m_nOwnEntityMark = 0;
  // The cloth's picture is taken once, whether it could be written or not.
  shot_report::ClothShot m_cloth = shot_report::ClothShot::kNotYet;
  // Screenshots that cannot be written are told once, until one is again.
  WriteFailureNote m_shotFailures;
  // The line of the hand whose result is still to be shown.
  std::string m_pending;
  // A result came whose pictures are not taken yet.
  bool m_bResultShotDue = false;
  // The next hand came before the result's time: no restart and no start.
  bool m_bNextHandCame = false;
  // Frames still to come before the cleared table's picture: the frame
  // that follows the restart draws it, the next one finds it drawn.
  static constexpr int kFramesUntilRestartDrawn = 2;
  int m_nBetweenFramesLeft = 0;
  std::vector<std::string> m_lines;
  std::string m_reportPath;
  std::string m_lastReport;
};
