/*
 * Enciphers and deciphers hall payloads through one shared routine, and converts the status and
 * player-left records from and to bytes. The parsers take clear bytes, so an enciphered payload
 * has to be deciphered first. They check the length before reading and accept a longer payload,
 * because deciphering leaves the zero padding in place.
 */
#include "messaging/hall_messages.h"

#include <cstring>

#include "messaging/pack_cipher.h"
#include "messaging/rijndael.h"
#include "messaging/transform_flags.h"

namespace hall_link {
namespace {

std::vector<uint8_t> RunCipher(std::span<const uint8_t> input, DWORD direction) {
  CPackCipher cipher;
  UINT length = CRijndael::CipherLength(UINT(input.size()));
  std::vector<uint8_t> output(length);
  cipher.Process(kHallMessageKey.data(), kHallKeyBits, input.data(), UINT(input.size()), output.data(), &length,
                 OZL_CIPHER_AES | direction);
  return output;
}

}  // namespace

std::string ShortRecordError(const char* what, size_t have, size_t need) {
  return std::string(what) + " of " + std::to_string(have) + " bytes, at least " + std::to_string(need) +
         " needed";
}

std::vector<uint8_t> EncipherHallPayload(std::span<const uint8_t> plain) { return RunCipher(plain, OZL_DO_ENCODE); }

std::vector<uint8_t> DecipherHallPayload(std::span<const uint8_t> cipher) {
  // Only the whole input blocks are deciphered; a partial last block stays
  // as the zeros the buffer was made of.
  std::vector<uint8_t> plain = RunCipher(cipher, OZL_DO_DECODE);
  // The work buffer is sized as for enciphering and so is longer than the input: 32 received bytes
  // get 48, cut back to 32 here.
  plain.resize(cipher.size());
  return plain;
}

std::optional<HallStatusRecord> HallStatusRecord::Parse(std::span<const uint8_t> payload, std::string* error) {
  if (payload.size() < kSize) {
    if (error) *error = ShortRecordError("status record", payload.size(), kSize);
    return std::nullopt;
  }
  HallStatusRecord record;
  std::memcpy(record.bytes_.data(), payload.data(), kSize);
  return record;
}

std::vector<uint8_t> PlayerLeftRecord::Bytes() const {
  std::vector<uint8_t> out;
  // This order is the wire layout, four 4-byte words that make up kSize; Parse has to read them in
  // the same order.
  LeWriter(out).U32(hallWindow).U32(userId).I32(tableNo).I32(chair);
  return out;
}

std::optional<PlayerLeftRecord> PlayerLeftRecord::Parse(std::span<const uint8_t> payload, std::string* error) {
  if (payload.size() < kSize) {
    if (error) *error = ShortRecordError("player-left record", payload.size(), kSize);
    return std::nullopt;
  }
  // The size check above covers all four reads below.
  LeReader in(payload);
  PlayerLeftRecord r;
  r.hallWindow = in.U32();
  r.userId = in.U32();
  r.tableNo = in.I32();
  r.chair = in.I32();
  return r;
}

}  // namespace hall_link
