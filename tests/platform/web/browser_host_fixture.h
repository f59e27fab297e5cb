// A browser host for tests: records what the browser tells it, cancels
// "app:" addresses (handing their command on, as the HTML control does)
// and runs posted tasks when the test pumps it.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/web/html_browser.h"

class TestBrowserHost : public web::BrowserHost {
 public:
  bool BeforeNavigate(const web::Navigation& navigation) override {
    asked.push_back(navigation);
    if (navigation.url.size() >= 4 && strncasecmp(navigation.url.c_str(), "app:", 4) == 0) {
      app_commands.push_back(navigation.url.substr(4));
      return true;
    }
    return false;
  }
  void DocumentComplete(const std::string& url) override { completed.push_back(url); }
  void NavigateError(const std::string& url, const std::string&) override { errors.push_back(url); }
  void Post(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }
  void Invalidate() override { ++invalidated; }

  // Runs posted tasks until `done` holds or `ms` pass without it.
  template <class Done>
  bool RunUntil(Done done, int ms = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return true;
  }

  std::vector<web::Navigation> asked;
  std::vector<std::string> app_commands;
  std::vector<std::string> completed;
  std::vector<std::string> errors;
  int invalidated = 0;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// A 32-bit picture the browser draws into, read back pixel by pixel.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    uint32_t p = bits_[size_t(y) * size_t(width_) + size_t(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // How many pixels of the rectangle have the colour.
  int Count(const RECT& r, COLORREF colour) const {
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(height_, int(r.bottom)); ++y) {
      for (int x = std::max(0, int(r.left)); x < std::min(width_, int(r.right)); ++x) n += At(x, y) == colour;
    }
    return n;
  }
  // Pixels of the rectangle that are not white.
  int Inked(const RECT& r) const {
    int area = int((r.right - r.left) * (r.bottom - r.top));
    return area - Count(r, RGB(255, 255, 255));
  }
  bool SavePng(const std::string& path) const {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        COLORREF c = At(x, y);
        rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
      }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width_);
    image.height = png_uint_32(height_);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

// A PNG whose top half is `top` and bottom half `bottom`.
inline std::string TwoBandPng(int width, int height, COLORREF top, COLORREF bottom) {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    COLORREF c = y < height / 2 ? top : bottom;
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c), p[3] = 255;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}
