// CMJGameInfo: the table's one view of the hand the server describes. The
// game layer's holder owns the records (the hand data that opens with the
// 41-word status block, the table snapshot, the hand result); this class
// reads their words by name. Every getter reads the stored record at the
// moment of the call; a record not stored yet reads as zeros.
#pragma once

#include <cstdint>
#include <span>

#include "mjtable/seat_map.h"
#include "platform/core/cstring.h"

class CMJGameInfo : public CMJSeatMap {
 public:
  // Status word bits.
  static constexpr uint32_t kHandRunning = 0x1;
  static constexpr uint32_t kOwnTurnOpen = 0x100;
  // Hand-result flags (word 0).
  static constexpr uint32_t kResultDrawn = 0x2;
  static constexpr uint32_t kResultOnDiscard = 0x1000000;
  static constexpr uint32_t kResultSelfDrawn = 0x2000000;
  static constexpr uint32_t kResultRobbedGang = 0x4000000;
  static constexpr int kTileListSize = 32;
  static constexpr int kNoIndicator = -1;

  // Record storage (the game layer's).
  virtual bool SetHandData(std::span<const uint8_t> body);
  virtual bool SetHandResult(std::span<const uint8_t> body);
  virtual std::span<const uint8_t> GetHandData() { return {}; }
  virtual std::span<const uint8_t> GetHandDataEx() { return {}; }
  virtual std::span<const uint8_t> GetHandResult() { return {}; }

  virtual int GetChowAllowed() { return Word(28); }
  virtual int HasIndicatorTile() { return Word(36) != kNoIndicator; }
  virtual int IsOwnTurnOpen() { return (GetStatusWord() & kOwnTurnOpen) != 0; }
  virtual int IsHandRunning() { return (GetStatusWord() & kHandRunning) != 0; }
  virtual int GetInfoField27() { return Word(27); }
  virtual int GetInfoField29() { return Word(29); }
  virtual int GetScoreUnit() { return Word(21); }
  virtual int GetInfoField30() { return Word(30); }
  virtual int GetInfoField31() { return Word(31); }
  virtual int GetInfoField22() { return Word(22); }
  virtual int IsResultFlag2() { return ResultFlag(kResultDrawn); }
  virtual int IsResultFlag2000000() { return ResultFlag(kResultSelfDrawn); }
  virtual int IsResultFlag1000000() { return ResultFlag(kResultOnDiscard); }
  virtual int IsResultFlag4000000() { return ResultFlag(kResultRobbedGang); }
  virtual int GetResultField170() { return ResultWord(170); }
  virtual uint32_t GetStatusWord() { return uint32_t(Word(14)); }
  virtual void SetStatusWord(uint32_t value);
  virtual int GetDealerChair() { return Word(11); }
  virtual int GetDealerRun() { return Word(12); }
  virtual int GetCurrentChair() { return Word(13); }
  virtual int GetNextDrawPosition() { return Word(38); }
  virtual int GetBreakPosition() { return Word(32); }
  virtual int GetBackDrawCount() { return Word(37); }
  virtual void GetDice(int32_t (&dice)[4]);
  virtual int GetPointStake() { return Word(10); }
  virtual int GetSilverStake() { return Word(9); }
  virtual int GetHandNumber() { return Word(8); }
  virtual int GetIndicatorTile() { return Word(36); }
  virtual int GetIndicatorPosition() { return Word(33); }
  virtual int GetWildTile1() { return Word(34); }
  virtual int GetWildTile2() { return Word(35); }
  virtual int GetInfoField15() { return Word(15); }
  virtual int GetTileList(int32_t (&list)[kTileListSize]);
  virtual int GetChairTileList(int chair, int32_t (&list)[kTileListSize]);
  virtual int GetChairValue(int) { return 0; }
  virtual int GetInfoField19() { return Word(19); }
  virtual int GetThrowSeconds() { return Word(18); }
  virtual int GetClaimSeconds() { return Word(39); }
  virtual int GetInfoField40() { return Word(40); }
  virtual CString GetPlayerText() { return CString(); }
  virtual CString GetPlayerTextEx() { return CString("杠"); }
  virtual CString GetStateText() { return CString(); }
  virtual CString FormatRoundHeader();
  virtual CString GetHandResultText() { return CString(); }
  virtual int GetLabelWidth() { return 250; }
  virtual int GetLabelHeight() { return 24; }
  virtual int GetPaneWidth();
  virtual int GetPaneHeight();
  virtual int GetRowHeight();
  virtual int GetListHeight();
  // The smallest table pane the seats' geometry fits in whole: the table
  // of the smallest screen that geometry is drawn for (large tiles from
  // 1024 x 768 on, small ones on 800 x 600).
  SIZE GetMinTableSize();
  static constexpr SIZE kMinLargeTable{796, 630};
  static constexpr SIZE kMinSmallTable{650, 520};

 protected:
  // Word n of the hand data, of the hand result; 0 past what is stored.
  int32_t Word(size_t n) { return WordOf(GetHandData(), n); }
  int32_t ResultWord(size_t n) { return WordOf(GetHandResult(), n); }
  int ResultFlag(uint32_t flag) { return (uint32_t(ResultWord(0)) & flag) != 0; }
  // Writable hand data for SetStatusWord; empty in this layer.
  virtual std::span<uint8_t> MutableHandData() { return {}; }
  bool IsSmallScreen();
  static int32_t WordOf(std::span<const uint8_t> record, size_t n);
};
