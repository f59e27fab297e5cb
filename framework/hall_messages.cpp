/*
 * Turns hall payloads into plain bytes and back with one shared key, and converts the player-left
 * record to and from its 16 little-endian bytes.
 */
#include "framework/hall_messages.h"

#include "messaging/pack_cipher.h"
#include "messaging/transform_flags.h"

namespace {

std::vector<uint8_t> RunCipher(std::span<const uint8_t> input, DWORD direction, size_t output_size) {
  // Starts as zeros, so bytes the cipher does not write read as zero; empty input returns just
  // these zeros.
  std::vector<uint8_t> out(output_size, 0);
  if (input.empty()) return out;
  UINT length = UINT(out.size());
  CPackCipher().Process(kHallMessageKey, kHallMessageKeyBits, input.data(), UINT(input.size()), out.data(),
                        &length, OZL_CIPHER_AES | direction);
  return out;
}

}  // namespace

std::vector<uint8_t> DecipherHallPayload(std::span<const uint8_t> payload) {
  return RunCipher(payload, OZL_DO_DECODE, payload.size());
}

// 20 plain bytes give 32, and 16 give 32 as well, since the last block is added even when the text
// fills its blocks.
std::vector<uint8_t> EncipherHallPayload(std::span<const uint8_t> plain) {
  // The cipher adds a last block holding the rest and zeros.
  return RunCipher(plain, OZL_DO_ENCODE, (plain.size() / 16 + 1) * 16);
}

std::optional<HallPlayerLeft> HallPlayerLeft::Read(std::span<const uint8_t> payload) {
  // Checked before the fixed offsets are read; bytes past the sixteenth are ignored.
  if (payload.size() < kSize) return std::nullopt;
  HallPlayerLeft r;
  r.nHallWnd = LoadLe32(payload.data());
  r.nUserId = LoadLe32(payload.data() + 4);
  r.nTableNo = int32_t(LoadLe32(payload.data() + 8));
  r.nChair = int32_t(LoadLe32(payload.data() + 12));
  return r;
}

std::vector<uint8_t> HallPlayerLeft::Bytes() const {
  std::vector<uint8_t> out(kSize);
  StoreLe32(out.data(), nHallWnd);
  StoreLe32(out.data() + 4, nUserId);
  StoreLe32(out.data() + 8, uint32_t(nTableNo));
  StoreLe32(out.data() + 12, uint32_t(nChair));
  return out;
}
