/*
 * Checks small stand-alone helpers of the messaging code: turning version facts into one flag
 * word, asking the platform for the same flags, drawing a random hex id, and building the
 * host:port key beside the connection counter. The cases share no state. Most expected flags are
 * plain numbers, so moving a flag bit makes a case fail.
 */
#include <gtest/gtest.h>

#include <set>

#include "messaging/connection_key.h"
#include "messaging/os_version_flags.h"
#include "messaging/random_id.h"
#include "platform/core/os_version.h"

// An expected value is a version bit ORed with a product bit, so 5.1 workstation gives 0x40 |
// 0x20000 = 0x20040. The rows before NT carry no product bit, and 6.2 carries no version bit at
// all.
TEST(OzlClassifyVersion, FollowsPlatformMajorMinorAndProduct) {
  struct Case {
    OzlVersionFacts facts;
    DWORD expected;
  } cases[] = {
      {{VER_PLATFORM_WIN32s, 3, 1}, 0x1},
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 0}, 0x2},
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 10}, 0x4},
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 90}, 0x8},
      {{VER_PLATFORM_WIN32_NT, 4, 0, false, 0, "WinNT"}, 0x10 | 0x10000},
      {{VER_PLATFORM_WIN32_NT, 5, 0, false, 0, "ServerNT"}, 0x20 | 0x40000},
      {{VER_PLATFORM_WIN32_NT, 5, 1, true, VER_NT_WORKSTATION}, 0x40 | 0x20000},
      {{VER_PLATFORM_WIN32_NT, 6, 0, true, VER_NT_SERVER}, 0x80 | 0x40000},
      {{VER_PLATFORM_WIN32_NT, 6, 1, true, VER_NT_DOMAIN_CONTROLLER}, 0x100 | 0x80000},
      {{VER_PLATFORM_WIN32_NT, 6, 2, true, VER_NT_WORKSTATION}, 0x20000},
      {{VER_PLATFORM_WIN32_NT, 10, 0, true, VER_NT_WORKSTATION}, 0x10000000 | 0x20000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OzlClassifyVersion(c.facts), c.expected) << c.facts.platform << " " << c.facts.major
                                                       << "." << c.facts.minor;
}

TEST(GetOSVersionFlags, ReadsThePlatformsAnswer) {
  // Starts non-zero, so bits left over from the caller would fail the comparison.
  DWORD flags = 0xFFFF;
  ASSERT_TRUE(GetOSVersionFlags(&flags));
  EXPECT_EQ(flags, OZL_OS_WIN7 | OZL_OS_WORKSTATION);
  EXPECT_FALSE(GetOSVersionFlags(nullptr));
}

TEST(MakeRandomHexId, FillsOnlyAnEmptyText) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    CString id;
    ASSERT_TRUE(MakeRandomHexId(id));
    ASSERT_EQ(id.GetLength(), 30);
    EXPECT_EQ(id.str().find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(id.str());
  }
  EXPECT_EQ(seen.size(), 20u);
  CString kept = "machine";
  EXPECT_FALSE(MakeRandomHexId(kept));
  EXPECT_STREQ(kept, "machine");
  BYTE bytes[40] = {};
  // A request for no bytes counts as success.
  EXPECT_TRUE(GenerateRandomBytes(bytes, 0));
  EXPECT_TRUE(GenerateRandomBytes(bytes, 37));
}

TEST(ConnectionKey, HostAndPort) {
  EXPECT_STREQ(MakeConnectionKey("127.0.0.1", 21394), "127.0.0.1:21394");
  EXPECT_STREQ(MakeConnectionKey(nullptr, 0), ":0");
  // The host is cut to 43 characters and ":1" adds two, so the key has 45.
  EXPECT_EQ(MakeConnectionKey(std::string(100, 'h').c_str(), 1).GetLength(), 43 + 2);
  DWORD first = NextConnectionId();
  EXPECT_EQ(NextConnectionId(), first + 1);
}
