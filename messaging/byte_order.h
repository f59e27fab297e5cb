// The library's wire records are read and written with the platform's
// little-endian word reader.
#pragma once

#include "platform/core/byte_order.h"

namespace ozl {
using ::ReadLe32;
using ::WriteLe32;
}  // namespace ozl
