// Bounds on what a peer can make this side hold. A game message is a few
// kilobytes; anything near these limits is a broken or hostile peer.
#pragma once

#include "platform/core/wintypes.h"

// Largest joined or inflated message image accepted from the wire.
constexpr UINT OZL_MAX_MESSAGE_BYTES = 64u * 1024 * 1024;
