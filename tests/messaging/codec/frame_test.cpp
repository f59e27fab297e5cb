/*
 * Checks how a byte buffer becomes pieces and pieces become frames, and the way back. SplitPieces
 * writes each piece behind a 32-bit little-endian length, and JoinPieces reverses that.
 * OzlAppendFrame puts a 60-byte head before a piece, and OzlCutFrames passes whole frames from a
 * receive buffer to a callback. A frame's length word does not count its own four bytes, which is
 * why 4 is added or subtracted in many places.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "messaging/codec/wire_fixture.h"
#include "platform/core/le_bytes.h"
#include "messaging/crc32.h"
#include "messaging/frame_reader.h"
#include "messaging/ozl_log.h"
#include "messaging/split_join.h"


namespace {
// The joiner's error lines are built but not written to any file here.
const bool kQuietLog = (OzlLogInit(nullptr, OZL_LOG_CRLF), true);
}  // namespace

TEST(SplitPieces, CutsAtTheMaximumPieceSize) {
  struct Case {
    UINT size;
    std::vector<UINT> pieces;
  } cases[] = {{0, {}}, {1, {1}}, {4000, {4000}}, {4001, {4000, 1}}, {8000, {4000, 4000}},
               {8001, {4000, 4000, 1}}};
  for (const Case& c : cases) {
    COzlBuffer source, stream, joined;
    std::vector<BYTE> bytes = test_wire::Body(c.size);
    source.Append(bytes.data(), c.size);
    // Splitting drains the source. An empty source gives no pieces at all, not one empty piece.
    ASSERT_EQ(SplitPieces(source, stream, 4000), c.pieces.size()) << c.size;
    EXPECT_EQ(source.GetSize(), 0u);
    std::span<const BYTE> view = stream.View();
    for (UINT expected : c.pieces) {
      ASSERT_GE(view.size(), 4u);
      EXPECT_EQ(LoadLe32(view.data()), expected);
      // Steps over the length word and the piece to reach the next length.
      view = view.subspan(4 + expected);
    }
    EXPECT_TRUE(view.empty());
    // For the empty case this is 0, the same value a refused stream returns, so the count alone
    // does not tell the two apart.
    EXPECT_EQ(JoinPieces(stream, joined, 4000), c.pieces.size());
    auto out = joined.View();
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin(), bytes.end())) << c.size;
  }
}

TEST(JoinPieces, RefusesBadLengthsWithoutReadingPastTheStream) {
  // Writes the lengths first and the payload after them, which forms a proper piece stream when
  // one length is given.
  auto stream_of = [](std::vector<LONG> lengths, size_t payload) {
    std::vector<BYTE> bytes;
    for (LONG n : lengths) {
      BYTE word[4];
      StoreLe32(word, DWORD(n));
      bytes.insert(bytes.end(), word, word + 4);
    }
    bytes.resize(bytes.size() + payload, 0x5A);
    return bytes;
  };
  COzlBuffer out;
  // Longer than the maximum.
  EXPECT_EQ(JoinPieces(stream_of({4001}, 4001), out, 4000), 0u);
  // Negative.
  EXPECT_EQ(JoinPieces(stream_of({-1}, 16), out, 4000), 0u);
  // Cut short: claims 100 bytes, 10 follow.
  EXPECT_EQ(JoinPieces(stream_of({100}, 10), out, 4000), 0u);
  // Trailing 1 to 4 bytes are ignored.
  std::vector<BYTE> tail = stream_of({3}, 3);
  // Three bytes cannot hold another length word, so the join ends there and keeps the piece before
  // them.
  tail.insert(tail.end(), {1, 2, 3});
  EXPECT_EQ(JoinPieces(tail, out, 4000), 1u);
  // The buffer also served the refused joins above; a size of 3 shows that none of their bytes are
  // in it.
  EXPECT_EQ(out.GetSize(), 3u);
}

TEST(TransportFrame, LengthCheck) {
  struct Case {
    LONG length;
    // A message frame has 56 head bytes behind the length word and a piece of 1 to 4000, hence 57
    // to 4056. The one shorter length, 24, ends at offset 28, just where the message id would
    // begin. Everything between 24 and 57 is refused.
    bool valid;
  } cases[] = {{24, true}, {57, true}, {4056, true}, {23, false}, {25, false}, {56, false},
               {4057, false}, {0, false}, {-1, false}, {0x7FFFFFFF, false}};
  for (const Case& c : cases) EXPECT_EQ(OzlIsFrameLengthValid(c.length, 4000), c.valid) << c.length;
}

TEST(TransportFrame, LayoutAndCrcOverTheWholeFrame) {
  OzlTransportHead head;
  head.dwFrameType = OZL_FRAME_MESSAGE;
  head.dwSerial = 7;
  head.dwMsgId = 3;
  head.dwPieceIndex = 1;
  head.dwLastPiece = 1;
  head.dwNeedResponse = 1;
  const BYTE piece[5] = {'h', 'e', 'l', 'l', 'o'};
  COzlBuffer out;
  OzlAppendFrame(out, head, piece, 5, true);
  // 4 for the length word, 56 for the rest of the head and 5 for the piece; the length word
  // therefore says 61.
  ASSERT_EQ(out.GetSize(), 65u);
  BYTE* f = out.GetAt(0);
  EXPECT_EQ(LoadLe32(f), 61u);
  EXPECT_EQ(LoadLe32(f + 4), 1u);
  EXPECT_EQ(LoadLe32(f + 8), 7u);
  EXPECT_EQ(LoadLe32(f + 12), 1u);  // CRC flag
  EXPECT_EQ(LoadLe32(f + 28), 3u);
  EXPECT_EQ(LoadLe32(f + 32), 1u);
  EXPECT_EQ(LoadLe32(f + 36), 1u);
  EXPECT_EQ(LoadLe32(f + 44), 1u);
  EXPECT_EQ(LoadLe32(f + 56), 5u);
  EXPECT_EQ(f[60], 'h');
  // zlib's CRC over the frame with the flag and CRC fields zeroed.
  std::vector<BYTE> zeroed(f, f + 65);
  StoreLe32(zeroed.data() + 12, 0);
  StoreLe32(zeroed.data() + 16, 0);
  EXPECT_EQ(LoadLe32(f + 16), DWORD(crc32(0, zeroed.data(), 65)));

  // The pointer is to the length word, but the length passed leaves those four bytes out, though
  // the CRC covers them.
  EXPECT_TRUE(OzlCheckFrameCrc(f, 61));
  OzlAppendFrame(out, head, piece, 5, true);
  // Fetched from the buffer again because appending can move its storage; the second frame starts
  // behind the 65 bytes of the first.
  BYTE* second = out.GetAt(65);
  second[62] ^= 1;  // one bit of the piece
  EXPECT_FALSE(OzlCheckFrameCrc(second, 61));

  COzlBuffer plain;
  OzlAppendFrame(plain, head, piece, 5, false);
  EXPECT_EQ(LoadLe32(plain.GetAt(12)), 0u);
  plain.GetAt(60)[0] ^= 1;
  EXPECT_TRUE(OzlCheckFrameCrc(plain.GetAt(0), 61));  // no CRC, no test
}

TEST(OzlCutFrames, TakesWholeFramesAndRefusesBadLengthsBeforeWaiting) {
  OzlTransportHead head;
  head.dwFrameType = OZL_FRAME_MESSAGE;
  const BYTE piece[10] = {};
  COzlBuffer received;
  OzlAppendFrame(received, head, piece, 10, true);
  OzlAppendFrame(received, head, piece, 10, true);
  std::vector<BYTE> partial(20, 0);
  // 56 head bytes and a piece of 10 make 66, so a whole frame takes 70 bytes and only 20 of the
  // third are there.
  StoreLe32(partial.data(), 66);
  received.Append(partial.data(), 20);  // start of a third frame
  int seen = 0;
  auto count = [&](BYTE* frame, UINT length) {
    ++seen;
    // The callback gets the frame behind its length word and steps back 4 for the CRC check.
    // Returning false refuses the frame.
    return length == 66 && OzlCheckFrameCrc(frame - 4, length);
  };
  EXPECT_EQ(OzlCutFrames(received, 4000, count), OzlFrameStatus::kNeedMore);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(received.GetSize(), 20u);

  // A length no sender makes is refused at once, not waited for.
  COzlBuffer huge;
  BYTE word[8] = {};
  StoreLe32(word, 1000000000);
  huge.Append(word, 8);
  EXPECT_EQ(OzlCutFrames(huge, 4000, count), OzlFrameStatus::kBadLength);
  // After a bad length the bytes stay in the buffer, since there is no telling where a next frame
  // would begin.
  EXPECT_EQ(huge.GetSize(), 8u);

  // A refused frame is discarded and the cut stops behind it.
  COzlBuffer two;
  OzlAppendFrame(two, head, piece, 10, false);
  OzlAppendFrame(two, head, piece, 10, false);
  EXPECT_EQ(OzlCutFrames(two, 4000, [](BYTE*, UINT) { return false; }), OzlFrameStatus::kRefused);
  // Of 140 bytes the refused frame's 70 are gone and the second frame is still whole.
  EXPECT_EQ(two.GetSize(), 70u);
}
