// Engine operations that succeed without a useful value return this;
// failure is 0.
#pragma once

#include <cstdint>

constexpr uint32_t kEngineSuccess = 999999;
