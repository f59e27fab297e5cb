// UuidCreate: random (version 4) UUIDs from the kernel's random source.
#pragma once

#include "platform/core/wintypes.h"

struct UUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
};
static_assert(sizeof(UUID) == 16);
using GUID = UUID;

using RPC_STATUS = LONG;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_INVALID_ARG = 87;
// What the messaging library checks for an id it must not use. Returned
// when the random source fails, so that the caller's check refuses the id.
constexpr RPC_STATUS RPC_S_UUID_LOCAL_ONLY = 1739;

// RPC_S_OK with 122 random bits and the version and variant bits set;
// RPC_S_INVALID_ARG for a null pointer.
RPC_STATUS UuidCreate(UUID* uuid);
