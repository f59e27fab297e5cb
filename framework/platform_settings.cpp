/*
 * Finds the platform's shared settings file and derives this machine's id. The adapters' addresses
 * decide the id; only without adapters are the file's stored value and then a fresh random id
 * tried.
 */
#include "framework/platform_settings.h"

#include <cstring>

#include "framework/text_utils.h"
#include "messaging/random_id.h"
#include "messaging/text_path.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"

namespace {

constexpr size_t kIdBytes = 32;
constexpr size_t kAdapterBlockBytes = 128;
constexpr char kSystemSection[] = "SYSTEM";

}  // namespace

CString GetPlatformIniPath() {
  char folder[MAX_PATH] = {};
  GetSystemDirectory(folder, sizeof folder);
  return CString(folder) + "\\qmhd.ini";
}

CString GetPlatformExePath() {
  char path[MAX_PATH] = {};
  GetPrivateProfileString(kSystemSection, "ExePath", "", path, sizeof path, GetPlatformIniPath());
  return CString(path);
}

char* MakePlatformUniqueID(std::span<const net::HardwareAddress> adapters, char* buffer) {
  char id[kIdBytes] = {};
  if (!adapters.empty()) {
    BYTE block[kAdapterBlockBytes] = {};
    size_t used = 0;
    for (const net::HardwareAddress& a : adapters) {
      // The first address that does not fit whole ends the list, which keeps the copy inside the
      // block.
      if (used + a.size() > sizeof block) break;
      memcpy(block + used, a.data(), a.size());
      used += a.size();
    }
    CString hex;
    OzlBytesToHex(block, int(sizeof block), hex);
    // A single six-byte address gives 12 digits and then 19 zeros from the unused block; the 32nd
    // byte stays NUL.
    memcpy(id, hex.GetString(), kIdBytes - 1);
  } else {
    GetPrivateProfileString(kSystemSection, "UniqueID", "", id, sizeof id, GetPlatformIniPath());
  }
  TrimSpaces(id);
  if (!*id) {
    CString random;
    MakeRandomHexId(random);
    OzlStrCopy(id, random, int(kIdBytes - 1));
    // Stored so that a later call without adapters reads the same id back.
    WritePrivateProfileString(kSystemSection, "UniqueID", id, GetPlatformIniPath());
  }
  memcpy(buffer, id, kIdBytes);
  return buffer;
}

char* GetPlatformUniqueID(char* buffer) {
  std::vector<net::HardwareAddress> adapters = net::EthernetAddresses();
  return MakePlatformUniqueID(adapters, buffer);
}
