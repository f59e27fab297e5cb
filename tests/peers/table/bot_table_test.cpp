// Four bots on the rules model: with fixed seeds every hand ends, every
// settlement sums to zero, the 136 tiles stay accounted for after every
// step, and the same seed plays the same hands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rules/rule_fixture.h"
#include "peers/gameserver/table/bot_table.h"
#include "peers/gameserver/table/table_moves.h"
#include "peers/hall/session/hall_table.h"
#include "mjrules/table_utils.h"

using gameserver::BotTable;
using gameserver::HandOutcome;

namespace {

std::vector<std::string> PlayLog(uint32_t seed, int hands) {
  BotTable table(0, seed);
  std::vector<std::string> lines;
  HandOutcome outcome;
  for (int h = 0; h < hands; ++h) {
    EXPECT_TRUE(table.PlayHand(outcome)) << outcome.line;
    lines.push_back(outcome.line);
  }
  return lines;
}

TEST(BotTable, AThousandHandsEndSettleToZeroAndConserveTiles) {
  int wins = 0, self_drawn = 0, drawn = 0, kongs = 0, pongs = 0;
  for (uint32_t seed : {1u, 77u, 2026u, 90001u}) {
    BotTable table(1, seed);
    std::string failure;
    table.SetObserver([&](const CQorvTableRule& rules, const char* step) {
      if (!failure.empty()) return;
      if (auto conserved = TilesConserved(rules); !conserved) failure = std::string(step) + ": " + conserved.message();
      if (std::string(step) == "kong" || std::string(step) == "concealed kong" || std::string(step) == "added kong")
        ++kongs;
      if (std::string(step) == "pong") ++pongs;
    });
    for (int hand = 0; hand < 250; ++hand) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " hand " << hand);
      HandOutcome outcome;
      ASSERT_TRUE(table.PlayHand(outcome)) << outcome.line;
      ASSERT_TRUE(failure.empty()) << failure;
      int sum = 0;
      for (int32_t score : outcome.scores) sum += score;
      ASSERT_EQ(sum, 0) << outcome.line;
      if (outcome.winner < 0) {
        ++drawn;
        for (int32_t score : outcome.scores) EXPECT_EQ(score, 0) << outcome.line;
      } else {
        ++wins;
        self_drawn += outcome.huKind == kHuSelfDrawn;
        EXPECT_GT(outcome.scores[size_t(outcome.winner)], 0) << outcome.line;
      }
    }
  }
  // The bots play a real game: they win both ways, meld, and some hands run dry.
  EXPECT_GT(wins, 500);
  EXPECT_GT(self_drawn, 0);
  EXPECT_GT(drawn, 0);
  EXPECT_GT(kongs, 0);
  EXPECT_GT(pongs, 0);
  std::printf("1000 hands: %d won (%d self-drawn), %d drawn; %d kongs, %d pongs\n", wins, self_drawn, drawn, kongs,
              pongs);
}

TEST(BotTable, TheSameSeedPlaysTheSameHands) {
  const auto first = PlayLog(5, 30);
  EXPECT_EQ(PlayLog(5, 30), first);
  EXPECT_NE(PlayLog(6, 30), first);
}

// The hall shows each player a purse; the table plays for that purse: the
// stake follows the smallest silver shown, a won hand moves each player's
// silver from the shown figure by his change, and every player keeps a
// level title after the result.
TEST(BotTable, PlaysForThePursesTheHallShows) {
  hall_link::LaunchRecord launch;
  launch.userId = 1001;
  const hall::HallTable shown = hall::MakeTable(launch, hall::kChairs, "player");
  std::array<int32_t, 4> silver{};
  for (size_t c = 0; c < silver.size(); ++c) {
    silver[c] = shown.players[c].silver;
    EXPECT_GT(silver[c], 1000) << c;
    EXPECT_LT(silver[c], 100000) << c << ": a figure that fits its column";
    EXPECT_FALSE(shown.players[c].levelTitle.empty()) << c;
  }
  BotTable table(0, 7);
  int32_t stake = 0;
  table.SetObserver([&](const CQorvTableRule& rules, const char* step) {
    if (std::string(step) == "deal") stake = rules.GetSilverStake();
  });
  HandOutcome outcome;
  for (int hand = 0; hand < 20 && outcome.winner < 0; ++hand) ASSERT_TRUE(table.PlayHand(outcome)) << outcome.line;
  ASSERT_GE(outcome.winner, 0) << "twenty hands without a win";
  EXPECT_EQ(stake, CalcBaseAmount(silver.data(), -1, 4)) << "the stake of the purses shown";
  EXPECT_LT(stake, 1000);
  int32_t moved = 0;
  for (int32_t c = 0; c < 4; ++c) {
    const TableUser* user = table.rules().GetChairUser(c);
    ASSERT_NE(user, nullptr);
    EXPECT_GE(user->nSilver, 0) << c;
    moved += user->nSilver - silver[size_t(c)];
    if (c == outcome.winner) {
      EXPECT_GT(user->nSilver, silver[size_t(c)]) << outcome.line;
    }
  }
  EXPECT_EQ(moved, 0) << "silver only changes hands";
}

// Every result names each player's level, which the player list shows.
TEST(BotTable, AResultNamesEachPlayersLevel) {
  CQorvTableRule rules;
  gameserver::SeatStandIns(rules);
  const HandResultRecord result = rules.SettleHand(0, standin::LevelTitles());
  for (int32_t c = 0; c < 4; ++c) {
    const char* title = reinterpret_cast<const char*>(result.bytes().data()) + 4 * (EndWord::kTitles + 4 * c);
    EXPECT_EQ(std::string(title, strnlen(title, 16)), standin::LevelTitle(standin::LevelOf(standin::kRoster[size_t(c)].score)))
        << c;
  }
}

}  // namespace
