// The exit vote's records: the reason field never read past its 64 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/game_records.h"

namespace {

// Writes exit requests and answers, passes them on as plain byte vectors and reads them into fresh
// records, as a receiver would. Reading checks the length first, and a refused body leaves the
// record as it was.
std::vector<uint8_t> Body(const ExitRequestRecord& r) { return {r.bytes().begin(), r.bytes().end()}; }

TEST(ExitRequestRecord, ASixtyByteReasonArrivesWholeAndTerminated) {
  ExitRequestRecord sent;
  sent.SetHead(1001, 7, 12, 2);
  const std::string reason(60, 'a');
  sent.SetReason(reason);
  // The text ends at its own length, well inside the field.
  EXPECT_EQ(sent.bytes()[ExitRequestRecord::kReasonAt + 60], 0);

  ExitRequestRecord got;
  ASSERT_TRUE(got.ReadBody(Body(sent)));
  EXPECT_EQ(got.RequesterId(), 1001u);
  EXPECT_EQ(got.Chair(), 2);
  EXPECT_EQ(got.Reason(), reason);
}

TEST(ExitRequestRecord, AReasonWithoutTerminatorIsCutAndLongTextsAreCutWhenSent) {
  ExitRequestRecord r;
  // All 64 bytes are filled, so no terminator exists. The reader stops after 63 characters, the
  // longest text the sender stores as well.
  std::fill_n(r.bytes().begin() + ExitRequestRecord::kReasonAt, ExitRequestRecord::kReasonField, uint8_t('x'));
  EXPECT_EQ(r.Reason(), std::string(63, 'x'));

  r.SetReason(std::string(100, 'y'));
  EXPECT_EQ(r.Reason(), std::string(63, 'y'));
  EXPECT_EQ(r.bytes()[ExitRequestRecord::kReasonAt + 63], 0);
}

TEST(ExitRequestRecord, AShortBodyIsRefusedAndLeavesTheRecord) {
  ExitRequestRecord r;
  r.SetReason("stay");
  // One byte short, and filled with z so that a partial copy would change the reason.
  const std::vector<uint8_t> short_body(79, 'z');
  EXPECT_FALSE(r.ReadBody(short_body));
  EXPECT_EQ(r.Reason(), "stay");
  ExitAnswerRecord a;
  EXPECT_FALSE(a.ReadBody(std::vector<uint8_t>(39, 1)));
}

TEST(ExitAnswerRecord, AnyNonZeroAgreeFieldAgrees) {
  ExitAnswerRecord a;
  a.SetHead(1002, 7, 12, 3);
  // In an answer the head carries the answering user, 1002, and the requester, 1001, is stored
  // separately.
  a.SetAnswer(1001, 5);
  EXPECT_EQ(a.Agrees(), 1);
  std::vector<uint8_t> body(a.bytes().begin(), a.bytes().end());
  // Byte 20 belongs to the agree field. Values such as 5 and 9 both read back as 1.
  body[20] = 9;  // as another client may send it
  ExitAnswerRecord got;
  ASSERT_TRUE(got.ReadBody(body));
  EXPECT_EQ(got.Agrees(), 1);
  EXPECT_EQ(got.RequesterId(), 1001u);
  EXPECT_EQ(got.AnswererId(), 1002u);
  body[20] = 0;
  ASSERT_TRUE(got.ReadBody(body));
  EXPECT_EQ(got.Agrees(), 0);
}

}  // namespace
