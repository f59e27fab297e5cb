// Loading a record's payload by its category, and the image loaders.
#include <cstring>

#include "engine/image/image_decode.h"
#include "engine/image/palette_ops.h"
#include "engine/image/pps_reader.h"
#include "engine/image/quad_reader.h"
#include "engine/resource/resource_manager.h"
#include "engine/util/path_split.h"
#include "engine/util/program_files.h"
#include "engine/util/text.h"
#include "platform/core/paths.h"

// Reads size bytes at offset and appends one 0 byte, so bytes holds size + 1 on success and
// callers that need the exact data drop the last one. A size of 0 asks for the whole file; the
// measured length is written back through the reference even if the read then fails.
bool ResourceManager::ReadResourceBytes(const std::string& path, uint32_t flags, uint32_t offset, uint32_t& size,
                                        std::vector<uint8_t>& bytes) {
  bytes.clear();
  // own closes a loose file on return, whereas a packaged one is borrowed from packages_ and stays
  // open. The package must already be there under exactly this path.
  std::unique_ptr<FILE, FileCloser> own;
  FILE* file = nullptr;
  if (flags & kResourceInPackage) {
    auto it = packages_.find(path);
    if (it != packages_.end()) file = it->second.get();
  } else {
    own.reset(std::fopen(ResolveFilePath(path).c_str(), "rb"));
    file = own.get();
  }
  if (!file) {
    WriteGameLog("文件%s 打开失败!", path.c_str());
    return false;
  }
  if (size == 0) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long length = std::ftell(file);
    if (length < 0 || length >= long(UINT32_MAX)) return false;
    size = static_cast<uint32_t>(length);
  }
  bytes.assign(size_t(size) + 1, 0);
  // A short read is a failed read, not a buffer of zeros.
  if (std::fseek(file, long(offset), SEEK_SET) != 0 || std::fread(bytes.data(), 1, size, file) != size) {
    WriteGameLog("文件%s 读取失败!", path.c_str());
    bytes.clear();
    return false;
  }
  return true;
}

// Takes the file without its trailing 0. An image that uses a global palette needs it in palettes_
// already, so the palette must be loaded first.
int ResourceManager::LoadPpsImage(std::vector<uint8_t> bytes, ImageRecord& image) {
  if (bytes.empty()) return 0;
  std::string paletteName;
  const uint32_t result = ParsePpsHeader(bytes, image, paletteName);
  if (result == 0) return 0;
  if (image.flags & kImageGlobalPalette) {
    const PaletteRecord* palette = FindPalette(paletteName);
    if (!palette) {
      WriteGameLog("pps:结构加载错误,全局调色板%s未在内存中!", paletteName.c_str());
      return 0;
    }
    // A longer palette is accepted: 256 entries serve an image that needs 200, while 128 are
    // refused.
    if (palette->count < image.paletteCount) {
      WriteGameLog("pps:结构加载错误,全局调色板%s长度不匹配!", paletteName.c_str());
      return 0;
    }
    image.palette = palette->entries;
  }
  return static_cast<int>(result != 0);
}

int ResourceManager::DecodeImageBytes(std::span<const uint8_t> bytes, std::string_view extension, ImageRecord& image) {
  // The leading :: selects the free function; without it this member would call itself.
  return ::DecodeImageBytes(bytes, extension, image);
}

bool ResourceManager::LoadImageResource(ResourceRecord& record) {
  // The record gets its image before anything is decoded, so a failed load leaves one behind;
  // LoadByCategory drops it.
  record.image = std::make_unique<ImageRecord>();
  ImageRecord& image = *record.image;
  image.id = record.id;
  image.colourKey = kNoColourKey;
  image.flags = kImageTransparent;
  std::vector<uint8_t> bytes;
  if (record.extensionId == KnownCategories().pps) {
    if (!ReadResourceBytes(record.path, record.flags, record.offset, record.size, bytes)) return false;
    bytes.pop_back();  // the trailing 0 is no part of the file
    return LoadPpsImage(std::move(bytes), image) != 0;
  }
  // With a known size the bytes are read at the record's offset and the format comes from the
  // extension id. Otherwise the whole file is read and the extension in its path, in lower case,
  // picks the decoder.
  if (record.size != 0) {
    uint32_t size = record.size;
    if (!ReadResourceBytes(record.path, record.flags, record.offset, size, bytes)) return false;
    bytes.pop_back();
    if (!DecodeImageBytes(bytes, PackageNameForType(record.extensionId), image)) {
      WriteGameLog("资源包图片%d,%d,%d加载失败!", int(record.id), int(record.key2), int(record.key3));
      return false;
    }
    return true;
  }
  std::string path = record.path;
  if (!ReadWholeFile(path, bytes)) return false;
  bytes.pop_back();
  std::string extension = SplitPathExtension(record.path);
  ToLowerAscii(extension);
  if (!DecodeImageBytes(bytes, extension, image)) {
    WriteGameLog("图片%s加载失败!", record.path.c_str());
    return false;
  }
  return true;
}

bool ResourceManager::LoadByCategory(ResourceRecord& record) {
  if (record.HasPayload()) return true;
  const CategoryIds& categories = KnownCategories();
  if (record.categoryId == categories.image) {
    if (LoadImageResource(record)) return true;
    record.image.reset();
    return false;
  }
  std::vector<uint8_t> bytes;
  if (record.categoryId == categories.script) {
    if (!interpreter_) return false;
    if (!ReadResourceBytes(record.path, record.flags, record.offset, record.size, bytes)) return false;
    // The text ends at the file's end or at its first 0 byte, as a C string.
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    // The compiled script stays with the interpreter; the record itself gets no image or bytes.
    return interpreter_->Compile(std::string_view(text, std::strlen(text))) != -1;
  }
  if (record.categoryId == categories.palette) {
    if (!ReadResourceBytes(record.path, record.flags, record.offset, record.size, bytes)) return false;
    PaletteRecord palette;
    if (!ParsePaletteFile(palette, std::span(bytes.data(), bytes.size() - 1))) {
      WriteGameLog("调色板%s格式错误!", record.path.c_str());
      return false;
    }
    // The first palette of a name is kept; a later one is ignored, yet its load succeeds.
    palettes_.try_emplace(PaletteName(palette), palette);
    return true;
  }
  // Raw categories: the bytes and a trailing 0. A file that cannot be read
  // (logged by the read) gives an empty payload, so a missing sound is
  // silence rather than the end of the game.
  const uint32_t knownSize = record.size;
  if (!ReadResourceBytes(record.path, record.flags, record.offset, record.size, bytes)) {
    bytes.assign(1, 0);
    // The failed read may have put a measured length in size. Restoring it, 0 included, lets a
    // load after ReleasePayload measure the file again.
    record.size = knownSize;
  }
  record.bytes = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
  return true;
}
