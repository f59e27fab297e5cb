// Whose chat line goes, counted as the server counts it: a table's watchers
// together pass their share however many machines and ids they come from,
// a player's lines never wait for theirs, a refused sender is told once a
// pause, and what is kept stays bounded however many ids come and go.
#include <gtest/gtest.h>

#include <cstdint>

#include "peers/gameserver/server/chat_allowances.h"

namespace {

using gameserver::ChatAllowances;
using gameserver::EnterRecord;
using Verdict = ChatAllowances::Verdict;

constexpr uint64_t kStart = 1000000;
constexpr uint32_t kFarMachine = 0x0A000001;  // 10.0.0.1
constexpr uint32_t kLoopback = 0x7F000001;

EnterRecord Who(uint32_t user, int32_t chair, bool watching, int32_t table = 5) {
  EnterRecord who;
  who.userId = user;
  who.room = 1;
  who.table = table;
  who.chair = chair;
  who.watching = watching;
  return who;
}

// Lines from fresh ids, each from a machine of its own: the table's
// watchers pass their share and no more, and the players talk on.
TEST(ChatAllowances, ATablesWatchersTogetherPassTheirShareFromAnyMachine) {
  ChatAllowances chat;
  int relayed = 0;
  for (uint32_t i = 0; i < 100; ++i)
    for (int line = 0; line < ChatAllowances::kBurst; ++line)
      relayed += chat.Offer(Who(9000 + i, 0, true), kFarMachine + i, kStart) == Verdict::kRelay;
  EXPECT_EQ(relayed, ChatAllowances::kWatchersBurst);
  EXPECT_EQ(chat.Offer(Who(9500, 0, true, 6), kFarMachine + 200, kStart), Verdict::kRelay) << "another table's share";
  for (int32_t chair = 0; chair < 4; ++chair)
    EXPECT_EQ(chat.Offer(Who(7001 + uint32_t(chair), chair, false), kFarMachine, kStart), Verdict::kRelay) << chair;
  EXPECT_NE(chat.Offer(Who(9999, 0, true), kFarMachine + 300, kStart), Verdict::kRelay);
  EXPECT_EQ(chat.Offer(Who(9999, 0, true), kFarMachine + 300, kStart + ChatAllowances::kWatchersPauseMs),
            Verdict::kRelay);
}

// All of loopback is one machine; a player's chair keeps its allowance for
// whoever sits in it next.
TEST(ChatAllowances, LoopbackIsOneMachineAndAChairOutlivesItsPlayer) {
  ChatAllowances chat;
  for (int line = 0; line < ChatAllowances::kBurst; ++line)
    ASSERT_EQ(chat.Offer(Who(9000, 0, true), kLoopback, kStart), Verdict::kRelay);
  EXPECT_EQ(chat.Offer(Who(9001, 1, true), 0x7F000002, kStart), Verdict::kDropAndTell) << "127.0.0.2";
  EXPECT_EQ(chat.Offer(Who(9002, 1, true), 0x7F123456, kStart), Verdict::kDropAndTell);
  for (int line = 0; line < ChatAllowances::kBurst; ++line)
    ASSERT_EQ(chat.Offer(Who(7001, 2, false), kLoopback, kStart), Verdict::kRelay);
  EXPECT_EQ(chat.Offer(Who(7005, 2, false), kFarMachine, kStart), Verdict::kDropAndTell) << "a new player, same chair";
}

// A refused sender is told once a pause, whatever he keeps sending.
TEST(ChatAllowances, ARefusedSenderIsToldOnceAPause) {
  ChatAllowances chat;
  const EnterRecord player = Who(7001, 0, false);
  for (int line = 0; line < ChatAllowances::kBurst; ++line) ASSERT_EQ(chat.Offer(player, kLoopback, kStart), Verdict::kRelay);
  EXPECT_EQ(chat.Offer(player, kLoopback, kStart), Verdict::kDropAndTell);
  EXPECT_EQ(chat.Offer(player, kLoopback, kStart + ChatAllowances::kPauseMs - 1), Verdict::kDrop);
  EXPECT_EQ(chat.Offer(player, kLoopback, kStart + ChatAllowances::kPauseMs), Verdict::kRelay);
  EXPECT_EQ(chat.Offer(player, kLoopback, kStart + ChatAllowances::kPauseMs), Verdict::kDropAndTell);
}

// Fresh ids by the thousand, refused at one instant: each is told, and the
// books keep no more than their most; ids that come and go over an hour
// leave only the last few seconds' behind.
TEST(ChatAllowances, WhatIsKeptStaysBoundedAsIdsComeAndGo) {
  ChatAllowances chat;
  for (int line = 0; line < ChatAllowances::kBurst; ++line)
    ASSERT_EQ(chat.Offer(Who(9000, 0, true), kLoopback, kStart), Verdict::kRelay);
  for (uint32_t i = 1; i <= 3 * ChatAllowances::kMostKept; ++i)
    ASSERT_EQ(chat.Offer(Who(9000 + i, 0, true), kLoopback, kStart), Verdict::kDropAndTell) << i;
  EXPECT_LE(chat.Kept(), ChatAllowances::kMostKept + 2);
  // Ids that come and go over an hour, a line each a second.
  for (uint64_t s = 1; s <= 3600; ++s) chat.Offer(Who(20000 + uint32_t(s), 0, true), kLoopback, kStart + 1000 * s);
  EXPECT_LE(chat.Kept(), 64u);
  const uint64_t later = kStart + 3600 * 1000 + ChatAllowances::kBurst * ChatAllowances::kPauseMs;
  EXPECT_EQ(chat.Offer(Who(7001, 0, false), kLoopback, later), Verdict::kRelay);
  EXPECT_LE(chat.Kept(), 4u) << "one allowance a book";
}

}  // namespace
