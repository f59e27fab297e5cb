/*
 * Checks little-endian reading and writing in two styles: LeReader and LeWriter, which move
 * through the bytes in order, and the Load and Store functions, which take an offset. A reader
 * that runs short stays failed, so a caller can read several fields and ask Ok() once at the end.
 * The offset loads give zero when out of range, and the stores return false.
 */
#include "platform/core/le_bytes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LeBytes, ReaderTakesFieldsInOrder) {
  const std::vector<uint8_t> bytes = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 9};
  LeReader r(bytes);
  EXPECT_EQ(r.U8(), 0x7F);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U32(), 0x12345678u);
  EXPECT_EQ(r.I32(), -2);
  const auto text = r.Bytes(2);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[1], 'b');
  EXPECT_EQ(r.Remaining(), 1u);
  EXPECT_TRUE(r.Ok());
}

TEST(LeBytes, AShortReadGivesZeroAndStaysShort) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  struct Case {
    const char* what;
    void (*read)(LeReader&);
  } cases[] = {
      {"u32 of three bytes", [](LeReader& r) { EXPECT_EQ(r.U32(), 0u); }},
      {"u16 after two", [](LeReader& r) {
         r.Skip(2);
         EXPECT_EQ(r.U16(), 0u);
       }},
      {"bytes past the end", [](LeReader& r) { EXPECT_TRUE(r.Bytes(4).empty()); }},
      {"skip past the end", [](LeReader& r) { r.Skip(4); }},
      {"seek past the end", [](LeReader& r) { r.Seek(4); }},
  };
  for (const Case& c : cases) {
    // A new reader for each case, because a failure sticks to the reader.
    LeReader r(bytes);
    c.read(r);
    EXPECT_FALSE(r.Ok()) << c.what;
    // Nothing after a short read succeeds, so a whole head is checked once.
    EXPECT_EQ(r.U8(), 0) << c.what;
    EXPECT_EQ(r.Remaining(), 0u) << c.what;
  }
}

TEST(LeBytes, OffsetFormsAreCheckedAtTheEnd) {
  std::vector<uint8_t> bytes = {0, 0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(LoadLe32(bytes, 1), 0x12345678u);
  EXPECT_EQ(LoadLe32(bytes, 2), 0u);
  EXPECT_EQ(LoadLe16(bytes, 4), 0u);
  // The largest offset: adding the field's two bytes to it would wrap round to 1 and look in
  // range.
  EXPECT_EQ(LoadLe16(bytes, size_t(-1)), 0u);
  EXPECT_FALSE(StoreLe32(bytes, 2, 1));
  EXPECT_TRUE(StoreLe32(bytes, 1, 0xA1B2C3D4));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0xD4, 0xC3, 0xB2, 0xA1}));
}

TEST(LeBytes, WriterAppendsAndFillsInLater) {
  std::vector<uint8_t> out;
  LeWriter w(out);
  w.U32(0).U8(1).U16(0x0302).I32(-1);
  const uint8_t tail[] = {'x'};
  w.Bytes(tail).Zeros(2);
  // The leading zero held the place for the total size: 4 + 1 + 2 + 4 + 1 + 2 = 14.
  EXPECT_TRUE(w.U32At(0, uint32_t(w.Size())));
  // Offset 11 leaves three bytes of the 14, one too few for a U32.
  EXPECT_FALSE(w.U32At(w.Size() - 3, 0));
  EXPECT_EQ(out, (std::vector<uint8_t>{14, 0, 0, 0, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 0, 0}));
  // What the writer wrote, the reader reads back.
  LeReader r(out);
  EXPECT_EQ(r.U32(), 14u);
  r.Skip(1);
  EXPECT_EQ(r.U16(), 0x0302);
  EXPECT_EQ(r.I32(), -1);
}
