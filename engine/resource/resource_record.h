// One registered resource and one managed memory block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/image_record.h"

constexpr uint32_t kResourceLoadNow = 16;  // load at registration; cleared on release
constexpr uint32_t kResourceInPackage = 4;  // path names an open package file

struct ResourceRecord {
  uint32_t id = 0;
  uint32_t key2 = 0;
  uint32_t key3 = 0;
  uint32_t extensionId = 0;
  uint32_t categoryId = 0;
  uint32_t flags = 0;
  std::string path;
  uint32_t offset = 0;
  uint32_t size = 0;  // 0: unknown until the first read
  // The payload: an image for ".imge", the bytes and a trailing 0 for the
  // raw categories, nothing for scripts and palettes.
  std::unique_ptr<ImageRecord> image;
  std::unique_ptr<std::vector<uint8_t>> bytes;

  bool HasPayload() const { return image || bytes; }
  void* Payload() const {
    if (image) return image.get();
    if (bytes) return bytes->data();
    return nullptr;
  }
};

using MemoryReleaseFunction = void (*)(void* block);

struct ResourceListEntry {
  void* block = nullptr;
  uint32_t size = 0;
  MemoryReleaseFunction release = nullptr;
};
