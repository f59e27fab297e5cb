/*
 * Follows a message through packing, framing, reassembly and unpacking, then tests the stages one
 * by one. A record is written as an image, which passes a compression step and a cipher step, each
 * putting a 20-byte head before its payload. The result is cut into pieces and sent as frames; the
 * assembler collects the pieces in order, and unpacking undoes the steps as their heads describe.
 * The refusal tests change single fields so that one particular check has to catch each of them.
 */
#include <gtest/gtest.h>

#include "messaging/codec/wire_fixture.h"
#include "platform/core/le_bytes.h"
#include "messaging/message_assembler.h"
#include "messaging/pack_transform.h"
#include "messaging/rijndael.h"


namespace {

// Runs the receiver over a byte stream of frames; returns what it delivered.
std::vector<std::unique_ptr<OzlMsgRecord>> Receive(const std::vector<BYTE>& wire,
                                                   const OzlTransformSettings& settings) {
  std::vector<std::unique_ptr<OzlMsgRecord>> delivered;
  OzlMessageAssembler assembler;
  std::vector<BYTE> bytes = wire;
  size_t at = 0;
  // Each turn takes one frame: the length word, the head behind it, the piece size at offset 56
  // and the piece at 60.
  while (bytes.size() - at > 4) {
    LONG length = LONG(LoadLe32(bytes.data() + at));
    EXPECT_TRUE(OzlIsFrameLengthValid(length, 4000));
    EXPECT_TRUE(OzlCheckFrameCrc(bytes.data() + at, UINT(length)));
    OzlTransportHead head = OzlTransportHead::Decode(bytes.data() + at + 4);
    UINT n = LoadLe32(bytes.data() + at + 56);
    EXPECT_EQ(n, UINT(length) - 56);
    // The context offered is empty, yet the unpacked one must carry the head's message id, so the
    // assembler fills it in. The buffer is unpacked only on kComplete, when the last piece has
    // arrived.
    auto result = assembler.Offer(head, {bytes.data() + at + 60, n}, OzlMsgContext{});
    if (result == OzlMessageAssembler::Result::kComplete) {
      std::unique_ptr<OzlMsgContext> context;
      std::unique_ptr<OzlMsgRecord> record;
      const COzlBuffer& buffer = assembler.Buffer();
      EXPECT_TRUE(OzlUnpackMessage(buffer.GetAt(0), buffer.GetSize(), context, record,
                                   settings.key, settings.keyBits, settings.cipherFlags,
                                   settings.compressFlags, 4000));
      // A failed expectation does not end the function, so the record can still be null here.
      if (record) {
        EXPECT_EQ(context->dwMsgId, head.dwMsgId);
        delivered.push_back(std::move(record));
      }
    }
    at += 4 + size_t(length);
  }
  return delivered;
}

std::vector<BYTE> Encode(const std::vector<BYTE>& image, DWORD cipher, DWORD compress) {
  COzlBuffer buffer;
  buffer.Append(image.data(), UINT(image.size()));
  CPackTransform transform(test_wire::kKey, 128, cipher, compress);
  // Process works in place: the buffer holds the image before and the encoded bytes after. The key
  // length is given in bits.
  EXPECT_TRUE(transform.Process(buffer, OZL_TRANSFORM_ENCODE));
  auto view = buffer.View();
  return std::vector<BYTE>(view.begin(), view.end());
}

bool Decode(const std::vector<BYTE>& wire, std::vector<BYTE>* image = nullptr) {
  COzlBuffer buffer;
  buffer.Append(wire.data(), UINT(wire.size()));
  CPackTransform transform(test_wire::kKey, 128, OZL_CIPHER_AES, 0);
  if (!transform.Process(buffer, OZL_TRANSFORM_DECODE)) return false;
  if (image) *image = std::vector<BYTE>(buffer.View().begin(), buffer.View().end());
  return true;
}

}  // namespace

TEST(MessageRoadTrip, EveryBodySizeAndSettingSurvivesFramesAndReassembly) {
  const DWORD settings[][2] = {{0, 0}, {OZL_CIPHER_AES, 0}, {0, OZL_COMPRESS_ZLIB},
                               {OZL_CIPHER_AES, OZL_COMPRESS_ZLIB}};
  // The sizes lie around the 16-byte cipher block and the 4000-byte piece, and a million bytes
  // without compression need more than 250 pieces.
  for (size_t size : {0u, 1u, 15u, 16u, 3999u, 4000u, 4001u, 1000000u}) {
    for (const auto& s : settings) {
      OzlMsgRecord record;
      std::vector<BYTE> body = test_wire::Body(size);
      test_wire::FillRecord(record, 221170, body);
      // A marker in a head field other than the code, to show that the rest of the head survives
      // too.
      record.dwHead[3] = 0xA5A5;
      COzlBuffer pieces;
      OzlTransformSettings on_wire = test_wire::Settings(s[0], s[1]);
      ASSERT_TRUE(OzlPackMessage(record, on_wire, 4000, pieces));
      std::vector<BYTE> wire = test_wire::Frames(pieces, OZL_FRAME_MESSAGE, 9, size % 2 == 0);
      // The receiver follows the step heads, whatever its own flags.
      auto delivered = Receive(wire, test_wire::Settings(OZL_CIPHER_AES, 0));
      ASSERT_EQ(delivered.size(), 1u) << size << " " << s[0] << " " << s[1];
      EXPECT_EQ(delivered[0]->GetCode(), 221170u);
      EXPECT_EQ(delivered[0]->dwHead[3], 0xA5A5u);
      ASSERT_EQ(delivered[0]->nBodyLen, LONG(size));
      if (size == 0) {
        // An empty body arrives as a null pointer and not as an empty allocation, so receivers
        // must look at the length before they use it.
        EXPECT_EQ(delivered[0]->pBody, nullptr);
      } else {
        EXPECT_TRUE(std::equal(body.begin(), body.end(), delivered[0]->pBody));
      }
    }
  }
}

TEST(PackTransform, CipheredImageCarriesThePassThroughCompressionHead) {
  for (UINT m : {28u, 29u, 40u, 44u, 1000u}) {
    std::vector<BYTE> image = test_wire::Body(m);
    std::vector<BYTE> wire = Encode(image, OZL_CIPHER_AES, 0);
    // The cipher's input is the 20-byte compression head and the image, padded to the next whole
    // block: 28 gives 48 and then 64, 29 gives 49 and also 64, 44 gives 64 and then 80.
    UINT p = (20 + m) / 16 * 16 + 16;
    ASSERT_EQ(wire.size(), 20u + p);
    EXPECT_EQ(LoadLe32(wire.data()), OZL_CIPHER_AES);
    // In a step head, word 0 holds the flags, word 1 the length before the step and word 4 the
    // length after it.
    EXPECT_EQ(LoadLe32(wire.data() + 4), 20 + m);
    EXPECT_EQ(LoadLe32(wire.data() + 8), 0u);
    EXPECT_EQ(LoadLe32(wire.data() + 12), 0u);
    EXPECT_EQ(LoadLe32(wire.data() + 16), p);
    CRijndael aes;
    aes.MakeKey(test_wire::kKey, 128);
    // One block larger than the ciphertext, to match the length DecryptBuffer works with.
    std::vector<BYTE> plain(p + 16);
    aes.DecryptBuffer(wire.data() + 20, p, plain.data(), nullptr);
    // The compression head is present even when nothing was compressed: no flags, and the same
    // length before and after.
    const DWORD expected_head[5] = {0, m, 0, 0, m};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LoadLe32(plain.data() + 4 * i), expected_head[i]);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), plain.begin() + 20));
  }
}

TEST(PackTransform, RefusesStepHeadsThatDisagreeWithTheirPayload) {
  // 20 head bytes and 8 of the image make 28, padded to 32.
  std::vector<BYTE> good = Encode(test_wire::Body(8), OZL_CIPHER_AES, 0);  // payload 32
  ASSERT_EQ(LoadLe32(good.data() + 16), 32u);
  std::vector<BYTE> image;
  ASSERT_TRUE(Decode(good, &image));
  EXPECT_EQ(image, test_wire::Body(8));

  std::vector<BYTE> short_payload(good.begin(), good.end() - 1);  // 31 bytes follow
  EXPECT_FALSE(Decode(short_payload));
  std::vector<BYTE> long_input = good;
  // Deciphering never lengthens the data, so 32 bytes of payload cannot hold 33 of input.
  StoreLe32(long_input.data() + 4, 33);  // more input than payload
  EXPECT_FALSE(Decode(long_input));
  std::vector<BYTE> no_aes = good;
  // Flags that do not name AES are refused; the payload is not passed through as if it were plain.
  StoreLe32(no_aes.data(), 0x200);
  EXPECT_FALSE(Decode(no_aes));
  std::vector<BYTE> partial_block = good;
  partial_block.pop_back();
  // The head now agrees with the 31 bytes present, so only the rule that a payload is made of
  // whole blocks can refuse it.
  StoreLe32(partial_block.data() + 16, 31);
  EXPECT_FALSE(Decode(partial_block));
  // One byte less than a step head.
  EXPECT_FALSE(Decode(std::vector<BYTE>(good.begin(), good.begin() + 19)));
}

TEST(PackTransform, RefusesToEncodeWithCipherFlagsItCannotApply) {
  COzlBuffer buffer;
  buffer.Append("abc", 3);
  CPackTransform transform(test_wire::kKey, 128, 0x200, 0);
  EXPECT_FALSE(transform.Process(buffer, OZL_TRANSFORM_ENCODE));
  // The constructor reports nothing, so a key length that AES lacks comes out only when Process is
  // called.
  CPackTransform bad_key(test_wire::kKey, 100, OZL_CIPHER_AES, 0);
  EXPECT_FALSE(bad_key.Process(buffer, OZL_TRANSFORM_ENCODE));
  EXPECT_FALSE(bad_key.Process(buffer, 3));
}

TEST(OzlUnpackMessage, RefusesImagesWhoseBodyLengthLies) {
  struct Case {
    LONG claimed;
    size_t present;
    bool ok;
  } cases[] = {{0, 0, true}, {5, 5, true}, {5, 4, false}, {-1, 0, false}, {0x7FFFFFFF, 8, false}};
  for (const Case& c : cases) {
    // An image is a 28-byte head, with the code at offset 4 and the body length at 24, followed by
    // the body.
    std::vector<BYTE> image(28 + c.present, 0x11);
    StoreLe32(image.data() + 4, 42);
    StoreLe32(image.data() + 24, DWORD(c.claimed));
    std::unique_ptr<OzlMsgRecord> record;
    EXPECT_EQ(OzlReadMessageImage(image, record), c.ok) << c.claimed;
    if (c.ok) {
      EXPECT_EQ(record->GetCode(), 42u);
      EXPECT_EQ(record->pBody == nullptr, c.claimed == 0);
    }
  }
  std::unique_ptr<OzlMsgRecord> record;
  // One byte short of the fixed head, so not even the body length can be read whole.
  EXPECT_FALSE(OzlReadMessageImage(std::vector<BYTE>(27), record));
}

TEST(CPackTransform, RefusesWhatDecodesPastItsLimitWithoutInflatingTheRest) {
  constexpr UINT kLimit = 128 * 1024;
  struct Case {
    size_t plain;
    DWORD compress;
    DWORD claimed;  // the compression head's plain length; 0 keeps the true one
    bool ok;
    bool over;
  } cases[] = {
      {kLimit, OZL_COMPRESS_ZLIB, 0, true, false},
      {kLimit + 1, OZL_COMPRESS_ZLIB, 0, false, true},
      {8u << 20, OZL_COMPRESS_ZLIB, 1000, false, true},  // a head that hides a bomb
      {kLimit, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> wire = Encode(std::vector<BYTE>(c.plain, 0), 0, c.compress);
    // Skips the cipher head to reach word 1 of the compression head. This works because no cipher
    // was used, which leaves that head readable. With 8 MB claimed as 1000, the refusal has to
    // come from counting the real output.
    if (c.claimed) StoreLe32(wire.data() + OZL_STEP_HEAD_SIZE + 4, c.claimed);
    COzlBuffer buffer;
    buffer.Append(wire.data(), UINT(wire.size()));
    // Built without flags, since decoding goes by the heads in the data. The limit must be set
    // before Process runs.
    CPackTransform transform(test_wire::kKey, 128, 0, 0);
    transform.SetDecodeLimit(kLimit);
    EXPECT_EQ(bool(transform.Process(buffer, OZL_TRANSFORM_DECODE)), c.ok) << c.plain;
    // Separates data that was too large from data that was broken.
    EXPECT_EQ(transform.DecodeOverLimit(), c.over) << c.plain;
    if (c.ok) {
      EXPECT_EQ(buffer.GetSize(), c.plain);
    }
  }
}

TEST(OzlMessageAssembler, JoinsInOrderAndDropsWhatIsOutOfOrder) {
  // Piece indexes count from 1, and the last piece is marked by a flag and not by a total.
  auto head = [](DWORD id, DWORD index, DWORD last) {
    OzlTransportHead h;
    h.dwFrameType = OZL_FRAME_MESSAGE;
    h.dwMsgId = id;
    h.dwPieceIndex = index;
    h.dwLastPiece = last;
    return h;
  };
  using R = OzlMessageAssembler::Result;
  const BYTE piece[3] = {1, 2, 3};
  OzlMessageAssembler a;
  EXPECT_EQ(a.Offer(head(5, 2, 0), piece, {}), R::kIgnored);  // no message open
  EXPECT_EQ(a.Offer(head(5, 1, 0), piece, {}), R::kAppended);
  // A second message's first piece drops the open one and itself.
  EXPECT_EQ(a.Offer(head(6, 1, 0), piece, {}), R::kIgnored);
  // An id of 0 means that no message is open, so the next piece of message 5 is ignored as well.
  EXPECT_EQ(a.GetCurrentId(), 0);
  EXPECT_EQ(a.Offer(head(5, 2, 1), piece, {}), R::kIgnored);
  EXPECT_EQ(a.Offer(head(7, 1, 0), piece, {}), R::kAppended);
  EXPECT_EQ(a.Offer(head(7, 3, 1), piece, {}), R::kIgnored);  // gap
  // Message 8 can begin only because the gap closed message 7; with 7 still open, its first piece
  // would have been dropped like that of message 6.
  EXPECT_EQ(a.Offer(head(8, 1, 0), piece, {}), R::kAppended);
  EXPECT_EQ(a.Offer(head(8, 2, 1), piece, {}), R::kComplete);
  // Context (24) + two pieces of 4 + 3.
  EXPECT_EQ(a.Buffer().GetSize(), 24u + 14u);
  // The buffer begins with the context, which holds the message id at offset 4.
  EXPECT_EQ(LoadLe32(a.Buffer().GetAt(4)), 8u);
}
