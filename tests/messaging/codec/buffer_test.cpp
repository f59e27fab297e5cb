/*
 * Exercises COzlBuffer as a byte queue that is appended to behind, read or discarded in front, and
 * can also take bytes ahead of its content. Size counts the bytes still unread and capacity the
 * storage held, so the two are checked apart. Capacity moves in steps of 1024 and outlives the
 * content. Contents are compared with a plain vector or a counting pattern, so a lost or shifted
 * byte shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "messaging/ozl_buffer.h"

TEST(OzlBuffer, NewBufferIsEmptyAndClearAllocatesOneStep) {
  COzlBuffer buffer;
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 0u);
  buffer.Clear();
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 1024u);
}

TEST(OzlBuffer, GrowsInWholeStepsAndNeverShrinks) {
  COzlBuffer buffer;
  std::vector<BYTE> bytes(1025, 7);
  EXPECT_EQ(buffer.Append(bytes.data(), 1025), 1025u);
  // 1025 bytes are one too many for a single step, so two steps are allocated.
  EXPECT_EQ(buffer.GetCapacity(), 2048u);
  buffer.Clear();
  EXPECT_EQ(buffer.GetCapacity(), 2048u);
  // Reserve returns the new capacity only when it has to grow, here 5000 rounded up to five steps,
  // and 0 when the storage already suffices.
  EXPECT_EQ(buffer.Reserve(100), 0u);
  EXPECT_EQ(buffer.Reserve(5000), 5120u);
  EXPECT_EQ(buffer.ReserveForSize(5000), 0u);
}

TEST(OzlBuffer, ReadBeyondCapacityReadsNothing) {
  COzlBuffer buffer;
  buffer.Clear();
  std::vector<BYTE> bytes(100);
  std::iota(bytes.begin(), bytes.end(), 0);
  buffer.Append(bytes.data(), 100);
  std::vector<BYTE> out(2000);
  // The count is held against the capacity, not the size: 2000 exceeds 1024, so nothing is
  // consumed, while 500 fits and yields the 100 bytes there are.
  EXPECT_EQ(buffer.Read(out.data(), 2000), 0u);
  EXPECT_EQ(buffer.GetSize(), 100u);
  EXPECT_EQ(buffer.Read(out.data(), 500), 100u);
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(out[99], 99);
}

TEST(OzlBuffer, FrontAndBackOperationsKeepOrder) {
  // Reading from the front, appending behind and inserting in front mix
  // without losing or reordering bytes, also across storage reuse.
  COzlBuffer buffer;
  std::vector<BYTE> model;
  BYTE next = 0;
  for (int round = 0; round < 200; ++round) {
    // Chunks run from 60 to 259 bytes and each round reads only 50, so a read is never short and
    // the content keeps growing through several reallocations.
    std::vector<BYTE> chunk(60 + round % 300);
    for (auto& b : chunk) b = next++;
    buffer.Append(chunk.data(), UINT(chunk.size()));
    model.insert(model.end(), chunk.begin(), chunk.end());
    if (round % 3 == 0) {
      BYTE front[5] = {1, 2, 3, 4, 5};
      buffer.InsertFront(front, 5);
      model.insert(model.begin(), front, front + 5);
    }
    std::vector<BYTE> out(50);
    UINT got = buffer.Read(out.data(), 50);
    ASSERT_EQ(got, 50u);
    ASSERT_TRUE(std::equal(out.begin(), out.end(), model.begin()));
    model.erase(model.begin(), model.begin() + 50);
    ASSERT_EQ(buffer.GetSize(), model.size());
  }
  auto view = buffer.View();
  EXPECT_TRUE(std::equal(view.begin(), view.end(), model.begin(), model.end()));
}

TEST(OzlBuffer, HeadroomTakesFrontInsertsWithoutMovingTheContent) {
  COzlBuffer buffer;
  buffer.Reserve(3000);
  buffer.ClearWithHeadroom(40);
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 3072u) << "storage big enough is kept";
  std::vector<BYTE> body(2900);
  std::iota(body.begin(), body.end(), BYTE(0));
  buffer.Append(body.data(), UINT(body.size()));
  // Two heads of 20 use up the 40 bytes of headroom exactly, so the body's address must be the
  // same before and after them.
  const BYTE* content = buffer.GetAt(0);
  const BYTE head[20] = {1, 2, 3};
  ASSERT_EQ(buffer.InsertFront(head, 20), 20u);
  ASSERT_EQ(buffer.InsertFront(head, 20), 20u);
  EXPECT_EQ(buffer.GetAt(40), content) << "the content stayed where it was";
  EXPECT_EQ(buffer.GetSize(), 2940u);
  // The second head went in front of the first, whose leading 1 is now at offset 20.
  EXPECT_EQ(*buffer.GetAt(20), 1);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), buffer.GetAt(40)));
  // Beyond the headroom the content moves, and stays whole.
  ASSERT_EQ(buffer.InsertFront(head, 20), 20u);
  EXPECT_EQ(buffer.GetSize(), 2960u);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), buffer.GetAt(60)));

  COzlBuffer fresh;
  fresh.ClearWithHeadroom(40);
  EXPECT_EQ(fresh.GetCapacity(), 1024u);
  fresh.Append(body.data(), 10);
  EXPECT_EQ(fresh.InsertFront(head, 20), 20u);
  EXPECT_EQ(fresh.GetSize(), 30u);
}

TEST(OzlBuffer, TruncateKeepsTheFront) {
  COzlBuffer buffer;
  std::vector<BYTE> bytes(100);
  std::iota(bytes.begin(), bytes.end(), BYTE(0));
  buffer.Append(bytes.data(), 100);
  buffer.Discard(10);
  // A length above the size changes nothing, so the 90 bytes left after the discard stay.
  // Truncate(5) then counts from the read position and keeps the values 10 to 14.
  buffer.Truncate(200);
  EXPECT_EQ(buffer.GetSize(), 90u);
  buffer.Truncate(5);
  ASSERT_EQ(buffer.GetSize(), 5u);
  EXPECT_EQ(*buffer.GetAt(0), 10);
  EXPECT_EQ(*buffer.GetAt(4), 14);
  buffer.Append(bytes.data(), 3);
  EXPECT_EQ(buffer.GetSize(), 8u);
  EXPECT_EQ(*buffer.GetAt(5), 0) << "appends land right behind the kept bytes";
}
