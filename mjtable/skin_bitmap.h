// A bitmap the skin library handed over: the holder deletes it when a new
// one takes its place and when the holder goes.
#pragma once

#include "platform/gdi/dc.h"

class CSkinBitmap {
 public:
  CSkinBitmap() = default;
  CSkinBitmap(const CSkinBitmap&) = delete;
  CSkinBitmap& operator=(const CSkinBitmap&) = delete;
  ~CSkinBitmap() { Reset(nullptr); }

  void Reset(HBITMAP bitmap) {
    if (m_hBitmap && m_hBitmap != bitmap) ::DeleteObject(m_hBitmap);
    m_hBitmap = bitmap;
  }
  HBITMAP Get() const { return m_hBitmap; }

 private:
  HBITMAP m_hBitmap = nullptr;
};
