/*
 * Turns a Win32 error code into a message ending in CR LF. FormatMessage takes a fixed text from
 * KnownText or composes a numbered one, then either copies it into the caller's buffer or hands
 * out a malloc block that LocalFree releases.
 */
#include "platform/core/error_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/gbk.h"

namespace {

// Our own wording of the texts for the codes the program's own calls report.
const char* KnownText(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return "操作成功完成。\r\n";
    case ERROR_FILE_NOT_FOUND: return "找不到指定的文件。\r\n";
    case ERROR_PATH_NOT_FOUND: return "找不到指定的路径。\r\n";
    case ERROR_ACCESS_DENIED: return "拒绝访问。\r\n";
    case ERROR_INVALID_HANDLE: return "句柄无效。\r\n";
    case ERROR_NOT_ENOUGH_MEMORY: return "内存不足，无法完成操作。\r\n";
    case ERROR_NO_MORE_FILES: return "没有更多的文件。\r\n";
    case ERROR_INVALID_PARAMETER: return "参数错误。\r\n";
    case ERROR_INSUFFICIENT_BUFFER: return "缓冲区太小。\r\n";
    case ERROR_ALREADY_EXISTS: return "文件已存在，无法创建。\r\n";
    case ERROR_TIMEOUT: return "操作超时。\r\n";
    default: return nullptr;
  }
}

}  // namespace

DWORD FormatMessage(DWORD flags, LPCVOID, DWORD message_id, DWORD, LPSTR buffer, DWORD size, va_list*) {
  // In allocate mode `buffer` is the address of the caller's pointer, so null is refused in both
  // modes.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char unknown[64];
  const char* text = KnownText(message_id);
  if (!text) {
    // A DWORD prints as at most 10 digits, so the text fits the 64 bytes.
    std::snprintf(unknown, sizeof unknown, "未知错误 %u。\r\n", message_id);
    text = unknown;
  }
  const size_t length = std::strlen(text);
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    char* block = static_cast<char*>(std::malloc(length + 1));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    // The extra byte copies the NUL; the returned length leaves it out.
    std::memcpy(block, text, length + 1);
    *reinterpret_cast<char**>(buffer) = block;
    return DWORD(length);
  }
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // One byte of `size` is held back for the NUL, which is why a size of 0 was refused above: size
  // - 1 would wrap around.
  const size_t n = GbkCutLength(text, size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return DWORD(n);
}

HLOCAL LocalFree(HLOCAL block) {
  std::free(block);
  return nullptr;
}
