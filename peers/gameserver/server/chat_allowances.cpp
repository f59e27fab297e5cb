/*
 * Looks at each allowance that applies before counting in one, so a refused line uses up nothing
 * of the chair's, machine's or table's share.
 */
#include "peers/gameserver/server/chat_allowances.h"

namespace gameserver {

namespace {

// Every address of 127.0.0.0/8 is this machine.
constexpr uint32_t kLoopbackNet = 127;
constexpr uint32_t kLoopback = 0x7F000001;

uint32_t MachineOf(uint32_t address) { return address >> 24 == kLoopbackNet ? kLoopback : address; }

}  // namespace

ChatAllowances::Verdict ChatAllowances::Offer(const EnterRecord& who, uint32_t address, uint64_t now) {
  const Chair chair{who.room, who.table, who.chair};
  const Table table{who.room, who.table};
  const uint32_t machine = MachineOf(address);
  const bool goes = users_.Left(who.userId, now) > 0 &&
                    (who.watching ? machines_.Left(machine, now) > 0 && tables_.Left(table, now) > 0
                                  : chairs_.Left(chair, now) > 0);
  // The user's entry alone remembers when he was told, so a sender who changes chairs is not told
  // sooner.
  if (!goes) return users_.At(who.userId, now).Tell(now) ? Verdict::kDropAndTell : Verdict::kDrop;
  users_.At(who.userId, now).Take(now);
  if (who.watching) {
    machines_.At(machine, now).Take(now);
    tables_.At(table, now).Take(now);
  } else {
    chairs_.At(chair, now).Take(now);
  }
  return Verdict::kRelay;
}

}  // namespace gameserver
