// A 32-bit top-down DIB section: the memory bitmaps the engine draws into.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

// Null (and *bits null) when it cannot be made.
inline HBITMAP CreateTopDownBitmap(HDC dc, int32_t width, int32_t height, uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  *bits = bitmap ? static_cast<uint32_t*>(memory) : nullptr;
  return bitmap;
}
