// The three keys of a resource name, and the id of a category or extension
// string. GBK bytes above 127 take part as they stand.
#pragma once

#include <cstdint>
#include <string_view>

// Bytes taken as signed; result masked to 31 bits. Empty text gives 0.
uint32_t RSHash(std::string_view text);
// Bytes taken as signed; result masked to 31 bits. Empty text gives 1315423911.
uint32_t JSHash(std::string_view text);
// Bytes taken as unsigned; full 32-bit result. Empty text gives 0.
uint32_t HashTimes31(std::string_view text);
