/*
 * Recognises sound images by their first bytes, walks a wave's chunks for its format and length,
 * reads sound files under a size cap and writes PCM waves. The parsers work on spans and test the
 * size before each read. DeclaredRiffSize is the exception: it gets a bare pointer, and its caller
 * must supply 12 readable bytes.
 */
#include "platform/media/sound_data.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/le_bytes.h"
#include "platform/core/paths.h"

namespace media {
namespace {

// The array type admits only four-character tags, as the fifth element is the terminator. A tag
// that would run past the end does not match.
bool Tag(std::span<const uint8_t> b, size_t at, const char (&tag)[5]) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

constexpr size_t kRiffHeader = 12;
constexpr size_t kChunkHeader = 8;
constexpr size_t kPcmFormatBytes = 16;

}  // namespace

SoundKind SniffSound(std::span<const uint8_t> b) {
  if (Tag(b, 0, "RIFF") && Tag(b, 8, "WAVE")) return SoundKind::kWave;
  if (Tag(b, 0, "OggS")) return SoundKind::kOgg;
  if (Tag(b, 0, "fLaC")) return SoundKind::kFlac;
  if (b.size() >= 3 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') return SoundKind::kMp3;
  if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0) return SoundKind::kMp3;  // frame sync
  return SoundKind::kUnknown;
}

uint32_t WaveFormat::LengthMs() const {
  // 176400 data bytes at 4 bytes a frame and 44100 frames a second last 1000 ms; a rate of zero
  // gives 0.
  uint64_t bytes_per_second = uint64_t(block_align) * samples_per_second;
  return bytes_per_second ? uint32_t(uint64_t(data_bytes) * 1000 / bytes_per_second) : 0;
}

std::optional<WaveFormat> ReadWaveFormat(std::span<const uint8_t> b) {
  if (b.size() < kRiffHeader || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return std::nullopt;
  WaveFormat format;
  bool have_format = false, have_data = false;
  size_t at = kRiffHeader;
  while (at + kChunkHeader <= b.size() && !(have_format && have_data)) {
    uint32_t size = LoadLe32(b, at + 4);
    size_t body = at + kChunkHeader;
    // Cannot wrap below zero, because the loop condition keeps the 8-byte chunk header inside the
    // image.
    size_t available = b.size() - body;
    if (Tag(b, at, "fmt ")) {
      // A format chunk must be whole, while a data chunk may be cut short below.
      if (size < kPcmFormatBytes || size > available) return std::nullopt;
      format.format_tag = LoadLe16(b, body);
      format.channels = LoadLe16(b, body + 2);
      format.samples_per_second = LoadLe32(b, body + 4);
      format.block_align = LoadLe16(b, body + 12);
      format.bits_per_sample = LoadLe16(b, body + 14);
      have_format = true;
    } else if (Tag(b, at, "data")) {
      // A writer that never patched the size leaves it too large: the
      // data ends with the image.
      format.data_bytes = uint32_t(std::min<size_t>(size, available));
      have_data = true;
    }
    if (size > available) break;
    // Chunks start on even offsets: a 5-byte body at 20 puts the next header at 26. The break
    // above has already stopped on a size that overruns the image, so `at` ends at most one byte
    // past it.
    at = body + size + (size & 1);
  }
  if (!have_format || !have_data) return std::nullopt;
  if (format.channels == 0 || format.channels > 8 || format.samples_per_second == 0 ||
      format.samples_per_second > 384000 || format.block_align == 0) {
    return std::nullopt;
  }
  return format;
}

size_t DeclaredRiffSize(const uint8_t* p) {
  std::span<const uint8_t> b(p, kRiffHeader);
  if (!Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return 0;
  // The stored size leaves out the tag and the size field themselves: 36 stored means 44 bytes in
  // all.
  size_t size = size_t(LoadLe32(b, 4)) + kChunkHeader;
  return size <= kMaxSoundBytes && size >= kRiffHeader ? size : 0;
}

std::optional<std::vector<uint8_t>> ReadSoundFile(const std::string& path, std::string* error) {
  std::string native = ResolveFilePath(path);
  // Only plain files: a device or a pipe could block or never end.
  struct stat info;
  if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = "no sound file " + native;
    return std::nullopt;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(native.c_str(), "rb"), &std::fclose);
  if (!file) {
    *error = "cannot open " + native;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    // Tested before the insert, so a file that grows while it is read still cannot pass the cap.
    if (bytes.size() + got > kMaxSoundBytes) {
      *error = native + " is larger than the sound size cap";
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // fread returns 0 both at the end and on an error; without this test a partly read file would
  // pass as whole.
  if (std::ferror(file.get())) {
    *error = "cannot read " + native;
    return std::nullopt;
  }
  return bytes;
}

std::vector<uint8_t> MakeWave(std::span<const int16_t> samples, uint16_t channels,
                              uint32_t samples_per_second) {
  const uint32_t data_bytes = uint32_t(samples.size() * 2);
  auto tag = [](const char (&t)[5]) { return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t), 4); };
  std::vector<uint8_t> out;
  // The header is 12 bytes of RIFF, 24 of format chunk and 8 of data header, 44 in all. The RIFF
  // size written below is 36 plus the data, as it omits its first 8 bytes.
  out.reserve(44 + data_bytes);
  LeWriter w(out);
  w.Bytes(tag("RIFF")).U32(36 + data_bytes).Bytes(tag("WAVE")).Bytes(tag("fmt "));
  w.U32(kPcmFormatBytes).U16(1).U16(channels).U32(samples_per_second);
  w.U32(samples_per_second * channels * 2).U16(uint16_t(channels * 2)).U16(16);
  w.Bytes(tag("data")).U32(data_bytes);
  for (int16_t s : samples) w.U16(uint16_t(s));
  return out;
}

}  // namespace media
