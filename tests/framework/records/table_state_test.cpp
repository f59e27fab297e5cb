/*
 * Builds table information payloads byte by byte and checks which ones TableState takes in and
 * what it answers afterwards. Lists of Person go through TableInfo into one buffer, SetTableInfo
 * reads it and returns 1 or 0, and the lookups by user and chair then work on the stored records.
 * SetOwnSeat has to come first, because the payload is checked against the own user, chair and
 * watching flag. The last test leaves the payload out and works on a single PlayerRecord.
 */
#include "framework/table_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Uses at(), so an offset beyond the payload throws and fails the test instead of writing over
// other memory.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * i));
}

// One player or watcher as a test states it. The name may take at most 32 bytes, since TableInfo
// copies it unchecked and the nickname starts 32 bytes after it.
struct Person {
  uint32_t user;
  int32_t chair;
  uint32_t watching;
  const char* name;
  const char* nick;
  uint32_t flags = 0;
};

// The hall's table information: room, table, players, then watchers.
std::vector<uint8_t> TableInfo(const std::vector<Person>& players, const std::vector<Person>& watchers) {
  // The buffer starts out zeroed, which ends the texts that are copied below without their
  // terminators. Two players and one watcher add 960 bytes to the offset.
  std::vector<uint8_t> b(TableState::kPlayersOffset + 320 * (players.size() + watchers.size()));
  Put32(b, 16, 0x4004);
  std::memcpy(&b[20], "区域", 4);
  Put32(b, 444 + 8, uint32_t(players.size()));
  Put32(b, 444 + 12, uint32_t(watchers.size()));
  size_t at = TableState::kPlayersOffset;
  // The offset runs on through both lists without a gap: with two players the first watcher sits
  // 640 bytes after kPlayersOffset.
  for (const auto* list : {&players, &watchers}) {
    for (const Person& p : *list) {
      Put32(b, at + 0, p.user);
      Put32(b, at + 4, p.flags);
      std::memcpy(&b[at + 20], p.name, std::strlen(p.name));
      std::memcpy(&b[at + 52], p.nick, std::strlen(p.nick));
      Put32(b, at + 144, uint32_t(p.chair));
      Put32(b, at + 148, p.watching);
      at += 320;
    }
  }
  return b;
}

TEST(TableState, AcceptsAConsistentTableAndLooksPeopleUp) {
  TableState state;
  state.SetOwnSeat(11, 1, 0);
  auto info = TableInfo({{10, 0, 0, "东家", ""}, {11, 1, 0, "me", "昵称"}},
                        {{11, 1, 1, "dup", "", PlayerRecord::kHighlightChat}, {30, 2, 1, "watcher", ""}});
  ASSERT_EQ(state.SetTableInfo(info), 1);
  EXPECT_EQ(state.GetPlayerCount(), 2u);
  EXPECT_EQ(state.IsFreeExit(), 1);
  EXPECT_EQ(state.GetAreaName(), "区域");
  // A watcher sharing a player's id: lookups find the player, the flag test the watcher.
  EXPECT_EQ(state.GetNameByUserId(11), "me");
  // Only the watcher record "dup" carries the flag, the player's own flags are 0, so a 1 here
  // proves that the watcher's record was read.
  EXPECT_EQ(state.HasUserFlag1000(11), 1);
  EXPECT_EQ(state.IsWatcher(11), 0);
  EXPECT_EQ(state.IsWatcher(30), 1);
  EXPECT_EQ(state.GetLabelByUserId(11), "me[昵称]");
  EXPECT_EQ(state.GetLabelByUserId(10), "东家");
  // A missing user gives -1 because 0 is a real chair; a missing chair gives user 0.
  EXPECT_EQ(state.GetChairByUserId(99), -1);
  EXPECT_EQ(state.GetLabelByUserId(99), "");
  EXPECT_EQ(state.GetUserIdByChair(1), 11u);
  EXPECT_EQ(state.GetUserIdByChair(9), 0u);
}

TEST(TableState, ConsistencyChecks) {
  // Each refused case is meant to break one rule. In "own chair differs" the id and the watching
  // flag agree with the own seat, and only chair 3 against 1 is wrong.
  struct Case {
    const char* what;
    std::vector<Person> players, watchers;
    uint32_t own_watching;
    int want;
  } cases[] = {
      {"player out of chair order", {{10, 1, 0, "a", ""}, {11, 0, 0, "b", ""}}, {}, 0, 0},
      {"own record missing", {{10, 0, 0, "a", ""}}, {}, 0, 0},
      {"watching flag differs", {{10, 0, 0, "a", ""}, {11, 1, 0, "b", ""}}, {}, 1, 0},
      {"own chair differs", {{10, 0, 0, "a", ""}}, {{11, 3, 0, "b", ""}}, 0, 0},
      {"no players: own watcher record found", {}, {{11, 1, 1, "w", ""}}, 1, 1},
  };
  for (const Case& c : cases) {
    TableState state;
    state.SetOwnSeat(11, 1, c.own_watching);
    EXPECT_EQ(state.SetTableInfo(TableInfo(c.players, c.watchers)), c.want) << c.what;
  }
}

TEST(TableState, RefusesPayloadsThatOverrunTheSlotsOrTheirLength) {
  TableState state;
  state.SetOwnSeat(11, 0, 0);
  auto good = TableInfo({{11, 0, 0, "a", ""}}, {});
  auto too_many = good;
  Put32(too_many, 444 + 8, 9);
  std::vector<uint8_t> short_by_one(good.begin(), good.end() - 1);
  auto watchers_overflow = good;
  // In 32 bits the size would wrap: 320 * (1 + 0xFFFFFFFF) is 0, and the payload would look long
  // enough.
  Put32(watchers_overflow, 444 + 12, 0xFFFFFFFF);
  for (auto* payload : {&too_many, &short_by_one, &watchers_overflow}) {
    EXPECT_EQ(state.SetTableInfo(*payload), 0);
    EXPECT_EQ(state.GetPlayerCount(), 0u) << "a refused payload stores nothing";
  }
  // A hundred bytes end inside the 444-byte room record, so the counts at 452 and 456 must not be
  // read at all.
  EXPECT_EQ(state.SetTableInfo(std::span<const uint8_t>(good.data(), 100)), 0);
  // The same state takes the good payload afterwards, so a refusal leaves nothing behind that
  // blocks the next table.
  EXPECT_EQ(state.SetTableInfo(good), 1);
}

TEST(PlayerRecord, TextFieldsAreBoundedAndCutOnCharacters) {
  PlayerRecord r;
  r.SetLevelTitle("一二三四五六七八九");  // 18 bytes: only 7 characters fit in 15
  EXPECT_EQ(r.LevelTitle(), "一二三四五六七");
  // An unterminated field ends at its width.
  std::memset(r.bytes().data() + 20, 'x', 32);
  EXPECT_EQ(r.Name().GetLength(), 32);
  EXPECT_EQ(r.Nickname(), "");
}

}  // namespace
