// A table of four bot seats on the rules model, playing hands at full
// speed: deal, draws, throws, claims (wins first, then the best pong or
// kong by the rules' priority), kongs with their replacement draw and the
// chance to rob them, drawn hands, settlement and the next hand. Each hand
// ends in one log line; a seed makes the whole run repeat exactly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/qorv_table_rule.h"
#include "mjrules/table/table_sources.h"

namespace gameserver {

struct HandOutcome {
  int32_t hand = 0;        // 1 for the first hand
  int32_t banker = -1;
  int32_t winner = -1;     // -1: a drawn hand
  int32_t discarder = -1;  // the chair that fed the win, -1 when self-drawn
  int32_t huKind = 0;      // kHuOnDiscard, kHuSelfDrawn, kHuRobGang; 0 drawn
  int32_t steps = 0;       // throws and kongs made
  std::array<int32_t, 4> scores{};
  std::string line;        // the log line
};

class BotTable {
 public:
  // Called after every step with what just happened, so tests can check
  // the model's invariants as the hand goes.
  using StepObserver = std::function<void(const CQorvTableRule&, const char* step)>;

  BotTable(int32_t tableNo, uint32_t seed);
  // Plays one hand to its end and settles it. False when the rules refused
  // a step the bot believed legal (logged in the outcome's line).
  bool PlayHand(HandOutcome& outcome);
  void SetObserver(StepObserver observer) { observer_ = std::move(observer); }
  const CQorvTableRule& rules() const { return table_; }
  int32_t handsPlayed() const { return hands_; }

  // A hand may not last longer than this many steps.
  static constexpr int32_t kMaxSteps = 400;

 private:
  enum class Step { kGoOn, kOver, kRefused };
  Step OwnTurn(int32_t chair, int32_t& drawn, int32_t& thrown, HandOutcome& outcome);
  Step Claims(int32_t& chair, int32_t tile, int32_t& drawn, HandOutcome& outcome);
  Step Win(const MJClaimRequest& request, HandOutcome& outcome);
  Step AfterKong(int32_t chair, int32_t& drawn, HandOutcome& outcome, const char* what);
  bool Robbed(const MJClaimRequest& kong, int32_t source, int32_t gangKind, HandOutcome& outcome, Step& step);
  void Observe(const char* step) const;

  int32_t table_no_;
  CQorvTableRule table_;
  ManualTableClock* clock_ = nullptr;
  std::vector<int32_t> prev_;
  int32_t hands_ = 0;
  StepObserver observer_;
};

}  // namespace gameserver
