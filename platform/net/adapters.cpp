/*
 * Walks the given directory, filters its entries by link type and address, then sorts the
 * survivors by interface index and returns the bare addresses.
 */
#include "platform/net/adapters.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace net {

namespace {

constexpr int kLinkTypeEthernet = 1;  // ARPHRD_ETHER

bool ReadLine(const std::filesystem::path& file, std::string& line) {
  std::ifstream in(file);
  return bool(std::getline(in, line));
}

bool ParseAddress(const std::string& text, HardwareAddress& out) {
  unsigned b[6];
  // Fewer than six hex fields reject the text; "00:1a:2b:3c:4d:5e" gives out[1] = 26.
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
    return false;
  for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(b[i]);
  return std::any_of(out.begin(), out.end(), [](uint8_t v) { return v != 0; });
}

}  // namespace

std::vector<HardwareAddress> EthernetAddresses(const std::string& sys_class_net) {
  std::vector<std::pair<int, HardwareAddress>> found;
  std::error_code error;
  // With the error code, a directory that cannot be opened yields no entries, so the result is
  // empty instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(sys_class_net, error)) {
    std::string type, index, address;
    if (!ReadLine(entry.path() / "type", type) || std::atoi(type.c_str()) != kLinkTypeEthernet) continue;
    HardwareAddress bytes{};
    if (!ReadLine(entry.path() / "address", address) || !ParseAddress(address, bytes)) continue;
    // A failed read is tolerated: atoi then gives 0, which sorts ahead of positive indexes.
    ReadLine(entry.path() / "ifindex", index);
    found.emplace_back(std::atoi(index.c_str()), bytes);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<HardwareAddress> out;
  for (auto& [index, bytes] : found) out.push_back(bytes);
  return out;
}

}  // namespace net
