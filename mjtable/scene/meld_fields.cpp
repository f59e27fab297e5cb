/*
 * Fills a meld record from a message body: six adjacent 32-bit values from offset 12 to 36, then
 * one at 40.
 */
#include "mjtable/scene/meld_fields.h"

#include "platform/core/le_bytes.h"

bool MJMeldFields::Parse(std::span<const uint8_t> body, MJMeldFields& out) {
  if (body.size() < kMinSize) return false;
  LeReader r(body, kMeldChairAt);
  out.nMeldChair = r.I32();
  out.nSourceChair = r.I32();
  out.nClaimed = r.I32();
  for (int32_t& tile : out.nHand) tile = r.I32();
  r.Seek(kReplacementAt);
  out.nReplacement = r.I32();
  return true;
}
