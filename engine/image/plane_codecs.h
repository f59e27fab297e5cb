// The two packings of a .pps plane: run-length packets and zlib.
#pragma once

#include <cstdint>
#include <span>

// Decodes run-length packets of `unit`-byte units into `out`. False when a
// packet runs past `out` or past the input; what was written stays.
bool DecodeRunLength(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t unit);
// The bytes the run-length packets of `in` give, up to a packet cut short:
// the most a plane of them can fill, found without decoding.
uint64_t RunLengthOutputBytes(std::span<const uint8_t> in, uint32_t unit);
// Inflates a zlib stream into `out`. False when the stream is broken or
// holds more than `out`; a shorter result leaves the rest as it was.
bool DecodeZlib(std::span<const uint8_t> in, std::span<uint8_t> out);
// Deflate gives at most this many bytes for one of its own (a run of 258
// bytes in two bits), so a zlib stream of n bytes fills at most this times n.
constexpr uint64_t kZlibMostBytesPerByte = 1032;
