// The fixed answers of the registry and version stand-ins, and UuidCreate.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/os_version.h"
#include "platform/core/registry.h"
#include "platform/core/uuid.h"

namespace {

TEST(Registry, ProductTypeIsTheOnlyValue) {
  HKEY key = nullptr;
  // The path is spelled in mixed case here and the value name in lower case below, so this open
  // and query succeed only if both lookups ignore case.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "system\\CurrentControlSet\\control\\PRODUCTOPTIONS", 0, KEY_READ,
                         &key),
            LONG(ERROR_SUCCESS));
  DWORD type = REG_NONE, size = 0;
  // With no data buffer the call only reports type and size. The 6 bytes are the five characters
  // of WinNT plus the terminating zero.
  EXPECT_EQ(RegQueryValueEx(key, "producttype", nullptr, &type, nullptr, &size), LONG(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);

  // Three bytes cannot hold the six needed. The call must report the full size and leave the
  // buffer as it was, which the '#' marks show.
  BYTE small[3] = {'#', '#', '#'};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "ProductType", nullptr, nullptr, small, &size), LONG(ERROR_MORE_DATA));
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(small[0], '#');

  char data[32];
  size = sizeof data;
  EXPECT_EQ(RegQueryValueEx(key, "ProductType", nullptr, &type, reinterpret_cast<LPBYTE>(data), &size),
            LONG(ERROR_SUCCESS));
  EXPECT_STREQ(data, "WinNT");
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(RegQueryValueEx(key, "ProductSuite", nullptr, nullptr, nullptr, &size), LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegCloseKey(key), LONG(ERROR_SUCCESS));

  // Starts as a non-null value, so the null check below proves that the failed open cleared it.
  HKEY other = reinterpret_cast<HKEY>(uintptr_t(1));
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0, KEY_READ,
                         &other),
            LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Qiruvo", 0, KEY_READ, &other), LONG(ERROR_FILE_NOT_FOUND));
}

TEST(GetVersionEx, ExtendedAndBasicAnswers) {
  OSVERSIONINFOEX ex;
  // The size has to be set before the call, as it tells which of the two structures the pointer
  // really refers to.
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(&ex)));
  EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(ex.dwMajorVersion, 6u);
  EXPECT_EQ(ex.dwMinorVersion, 1u);
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

  // The basic structure must not be written past its 148 bytes.
  unsigned char raw[sizeof(OSVERSIONINFOEX)];
  std::memset(raw, 0xAB, sizeof raw);
  DWORD basic_size = sizeof(OSVERSIONINFO);
  std::memcpy(raw, &basic_size, sizeof basic_size);
  ASSERT_TRUE(GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(raw)));
  for (size_t i = sizeof(OSVERSIONINFO); i < sizeof raw; ++i) EXPECT_EQ(raw[i], 0xAB) << i;

  OSVERSIONINFO wrong;
  // 100 is the size of neither structure, so the call must fail and set the last error.
  wrong.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionEx(&wrong));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(UuidCreate, RandomVersionFourIds) {
  UUID a, b;
  ASSERT_EQ(UuidCreate(&a), RPC_S_OK);
  ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
  EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
  // The version sits in the top four bits of Data3, so 0x4nnn >> 12 gives 4. The variant is the
  // top two bits of Data4[0], binary 10, so 0x80 to 0xBF >> 6 gives 2.
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] >> 6, 2);
  EXPECT_EQ(UuidCreate(nullptr), RPC_S_INVALID_ARG);
}

}  // namespace
