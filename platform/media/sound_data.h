// What the media layer reads of a sound before a backend decodes it: the
// kind of file, a WAV file's format and length, and sound files from disk
// with a size cap. Everything here is untrusted input: readers check every
// bound and answer "not a sound" rather than guess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace media {

// Larger sound files are refused: no effect, voice or piece of music of
// the program comes near it.
constexpr size_t kMaxSoundBytes = 64u << 20;

enum class SoundKind { kUnknown, kWave, kOgg, kMp3, kFlac };
SoundKind SniffSound(std::span<const uint8_t> bytes);

struct WaveFormat {
  uint16_t format_tag = 0;  // 1: PCM
  uint16_t channels = 0;
  uint32_t samples_per_second = 0;
  uint16_t bits_per_sample = 0;
  uint16_t block_align = 0;
  uint32_t data_bytes = 0;  // the data chunk, cut to what the image holds
  uint32_t LengthMs() const;
};

// The format of a RIFF/WAVE image: its "fmt " chunk and its "data" chunk
// (chunks in any order, odd sizes padded). Null when either is missing,
// a chunk runs past the image or the format is nonsense.
std::optional<WaveFormat> ReadWaveFormat(std::span<const uint8_t> image);

// The size a RIFF image in memory declares for itself (8 + the RIFF size),
// read from its first 12 bytes; 0 when they are not "RIFF....WAVE" or the
// size passes kMaxSoundBytes. A sound given only as a pointer (SND_MEMORY)
// is as long as this says.
size_t DeclaredRiffSize(const uint8_t* first_12_bytes);

// The file's bytes (a program path, paths.h); null with a reason in
// `error` when it is missing, not a plain file, unreadable or larger than
// kMaxSoundBytes.
std::optional<std::vector<uint8_t>> ReadSoundFile(const std::string& path, std::string* error);

// Builds a 16-bit PCM WAV image (tests and the generator's tones).
std::vector<uint8_t> MakeWave(std::span<const int16_t> samples, uint16_t channels,
                              uint32_t samples_per_second);

}  // namespace media
