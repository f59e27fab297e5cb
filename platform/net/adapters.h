// What the program asks IP Helper's GetAdaptersInfo for: the hardware
// addresses of the machine's Ethernet adapters, in adapter (interface index)
// order. Read from /sys/class/net; loopback and other link types are left
// out, as are adapters whose address is all zeros.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

using HardwareAddress = std::array<uint8_t, 6>;

std::vector<HardwareAddress> EthernetAddresses(const std::string& sys_class_net = "/sys/class/net");

}  // namespace net
