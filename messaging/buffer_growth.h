// Growth for buffers filled by many appends (reassembly, joining): the
// buffer's own growth is exact to the next 1024 bytes, so repeated appends
// would copy the content each time; doubling keeps filling linear.
#pragma once

#include <algorithm>
#include <cstdint>

#include "messaging/ozl_buffer.h"

inline void OzlReserveForAppend(COzlBuffer& buffer, UINT extra) {
  uint64_t needed = uint64_t(buffer.GetSize()) + extra;
  if (needed <= buffer.GetCapacity() || needed > UINT32_MAX / 2) return;
  buffer.Reserve(UINT(std::max<uint64_t>(needed, uint64_t(buffer.GetCapacity()) * 2)));
}
