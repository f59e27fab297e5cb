// CQorvGameInfo: the game's game-info holder. It keeps the server's records
// of the hand in the layout of the table snapshot (a fetched snapshot is
// copied straight into it), the last hand result, and the game's texts.
#pragma once

#include <cstdint>
#include <span>

#include "game/rules/game_records.h"
#include "mjtable/game_info.h"

class CQorvGameInfo : public CMJGameInfo {
 public:
  // Snapshot fields only the game layer uses (byte offsets).
  static constexpr size_t kHandCounts = 4852;
  static constexpr size_t kOwnHand = 4868;
  static constexpr size_t kExitCounts = 4996;
  static constexpr size_t kChowLockTile = 5012;
  static constexpr size_t kThrowLockFlag = 5016;
  static constexpr size_t kArrivedTile = 5020;
  static constexpr size_t kPointTotals = 5024;
  static constexpr size_t kSilverTotals = 5040;
  // Where the snapshot keeps each chair's discards and their counts.
  static constexpr size_t kSnapshotDiscards = 3636;
  static constexpr size_t kSnapshotDiscardCounts = 4212;
  // The hand result's per-chair hands.
  static constexpr size_t kResultHands = 848;
  static constexpr size_t kResultHandBytes = 128;
  static constexpr size_t kResultWinValues = 165;  // word index
  static constexpr uint32_t kBannerColour = 0xA3835C;

  CQorvGameInfo();

  bool SetHandData(std::span<const uint8_t> body) override;
  bool SetHandResult(std::span<const uint8_t> body) override;
  std::span<const uint8_t> GetHandData() override { return m_snapshot.bytes(); }
  std::span<const uint8_t> GetHandDataEx() override {
    return std::span<const uint8_t>(m_snapshot.bytes()).subspan(StatusBlock::kSize);
  }
  std::span<const uint8_t> GetHandResult() override { return m_result.bytes(); }
  int GetTileList(int32_t (&list)[kTileListSize]) override;
  int GetChairTileList(int chair, int32_t (&list)[kTileListSize]) override;
  int GetChairValue(int chair) override { return m_snapshot.HandCount(chair); }
  CString GetPlayerText() override { return CString("底"); }
  CString GetPlayerTextEx() override { return CString("杠"); }
  CString GetStateText() override;
  CString FormatRoundHeader() override;
  CString GetHandResultText() override;
  int GetPaneWidth() override;

  int32_t GetChowLockTile() const { return Field(kChowLockTile); }
  void SetChowLockTile(int32_t tile) { SetField(kChowLockTile, tile); }
  int32_t GetArrivedTile() const { return Field(kArrivedTile); }
  void SetArrivedTile(int32_t tile) { SetField(kArrivedTile, tile); }
  int32_t GetThrowLockFlag() const { return Field(kThrowLockFlag); }
  void SetThrowLockFlag(int32_t flag) { SetField(kThrowLockFlag, flag); }

  // The records by name.
  const TableSnapshotRecord& Snapshot() const { return m_snapshot; }
  const HandResultRecord& Result() const { return m_result; }
  // The start-record buffer the framework copies a fetched snapshot into.
  std::span<uint8_t> SnapshotStorage() { return m_snapshot.bytes(); }

 protected:
  std::span<uint8_t> MutableHandData() override { return m_snapshot.bytes(); }

 private:
  int32_t Field(size_t offset) const;
  void SetField(size_t offset, int32_t value);
  // The words at `offset` into `list`; the count before the first -1.
  static int CopyTileList(std::span<const uint8_t> record, size_t offset, int32_t (&list)[kTileListSize]);

  TableSnapshotRecord m_snapshot;
  HandResultRecord m_result;
};
