// The two packings of a .pps plane: run-length packets and zlib.
#pragma once

#include <cstdint>
#include <span>

// Decodes run-length packets of `unit`-byte units into `out`. False when a
// packet runs past `out` or past the input; what was written stays.
bool DecodeRunLength(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t unit);
// Inflates a zlib stream into `out`. False when the stream is broken or
// holds more than `out`; a shorter result leaves the rest as it was.
bool DecodeZlib(std::span<const uint8_t> in, std::span<uint8_t> out);
