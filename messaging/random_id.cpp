/*
 * Gathers random bytes from fresh UUIDs, 16 at a time, and makes hex ids out of them.
 */
#include "messaging/random_id.h"

#include <algorithm>
#include <cstring>

#include "platform/core/le_bytes.h"
#include "messaging/text_path.h"
#include "platform/core/uuid.h"

BOOL GenerateRandomBytes(BYTE* buffer, UINT n) {
  if (n == 0) return TRUE;
  if (!buffer) return FALSE;
  for (UINT done = 0; done < n;) {
    UUID uuid;
    if (UuidCreate(&uuid) == RPC_S_UUID_LOCAL_ONLY) return FALSE;
    // The UUID's bytes as it lies in memory on Windows (little-endian fields).
    BYTE bytes[16];
    StoreLe32(bytes, uuid.Data1);
    bytes[4] = BYTE(uuid.Data2), bytes[5] = BYTE(uuid.Data2 >> 8);
    bytes[6] = BYTE(uuid.Data3), bytes[7] = BYTE(uuid.Data3 >> 8);
    std::memcpy(bytes + 8, uuid.Data4, 8);
    // For n = 20 the first UUID gives 16 bytes and the second its first 4.
    UINT take = std::min<UINT>(16, n - done);
    std::memcpy(buffer + done, bytes, take);
    done += take;
  }
  return TRUE;
}

BOOL MakeRandomHexId(CString& text) {
  if (!text.IsEmpty()) return FALSE;
  BYTE bytes[32];
  if (!GenerateRandomBytes(bytes, sizeof bytes)) return FALSE;
  CString hex;
  OzlBytesToHex(bytes, sizeof bytes, hex);
  // At two digits a byte, the 30 digits kept come from the first 15 bytes. The caller's text is
  // written only here, so a failure leaves it empty.
  text = hex.Left(30);
  return TRUE;
}
