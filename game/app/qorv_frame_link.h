// What the game's router asks of the game's main frame: the exit-vote
// popup and the tally pane's new hand. The frame implements it; tests
// stand in for it.
#pragma once

#include <cstdint>
#include <span>

class CQorvFrameLink {
 public:
  static constexpr size_t kReasonBytes = 64;

  virtual ~CQorvFrameLink() = default;
  virtual void ShowExitVote(uint32_t requester_id, std::span<const char, kReasonBytes> reason) = 0;
  // Whether the requester's vote popup is still open: a player has one
  // vote at a time, however often his requests arrive.
  virtual bool IsExitVoteOpen(uint32_t) { return false; }
  // The tally's column of a finished hand (the hand-result record).
  virtual void AddTallyHand(std::span<const uint8_t> hand_result) = 0;
};
