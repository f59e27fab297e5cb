/*
 * Draws sixteen random bytes and stamps the version and variant bits over them. The caller's UUID
 * is written only after all sixteen have arrived, so a failure leaves it as it was.
 */
#include "platform/core/uuid.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool FillRandom(unsigned char* bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = getrandom(bytes + done, n - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += size_t(got);
  }
  if (done == n) return true;
  // Kernels without getrandom: the device file.
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Goes on from the bytes getrandom did deliver, and takes short reads until the rest is filled.
  while (done < n) {
    ssize_t got = read(fd, bytes + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += size_t(got);
  }
  close(fd);
  return done == n;
}

}  // namespace

RPC_STATUS UuidCreate(UUID* uuid) {
  if (!uuid) return RPC_S_INVALID_ARG;
  unsigned char bytes[16];
  if (!FillRandom(bytes, sizeof bytes)) return RPC_S_UUID_LOCAL_ONLY;
  std::memcpy(&uuid->Data1, bytes, 4);
  std::memcpy(&uuid->Data2, bytes + 4, 2);
  std::memcpy(&uuid->Data3, bytes + 6, 2);
  std::memcpy(uuid->Data4, bytes + 8, 8);
  // The top four bits hold the version: 0xABCD becomes 0x4BCD.
  uuid->Data3 = uint16_t((uuid->Data3 & 0x0FFF) | 0x4000);
  // The top two bits become 10, the variant: 0xFF turns into 0xBF.
  uuid->Data4[0] = uint8_t((uuid->Data4[0] & 0x3F) | 0x80);
  return RPC_S_OK;
}
