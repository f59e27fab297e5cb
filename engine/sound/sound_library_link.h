// The engine's link to the optional sound library beside the program: the
// module, which of its two APIs it has, its entry points and the samples
// loaded through it, by name. Unloading stops and frees the library and
// forgets every entry point and sample, so nothing calls into it after.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/media/sound_library.h"

namespace sound_state {
constexpr uint32_t kLoaded = 1, kOldPlayCall = 2;
}

class SoundLibraryLink {
 public:
  // Simultaneous playbacks of one sample; a new one replaces the oldest.
  static constexpr DWORD kMaxPlaybacks = 3;

  SoundLibraryLink() = default;
  ~SoundLibraryLink() { UnloadSoundDll(); }
  SoundLibraryLink(const SoundLibraryLink&) = delete;
  SoundLibraryLink& operator=(const SoundLibraryLink&) = delete;

  // Loads the library from `folder` (the program folder when null); false
  // when it is missing or lacks an entry point, and effects fall back.
  bool LoadSoundDll(const char* folder = nullptr);
  void UnloadSoundDll();
  bool IsLoaded() const { return (state_ & sound_state::kLoaded) != 0; }
  uint32_t GetState() const { return state_; }

  // 0 while not loaded or not stored.
  media::SampleHandle FindSound(std::string_view name) const;
  // From a .wav, .mp3 or .ogg file; a .sound file, else (and for a name
  // without extension) the resource manager's sound resource of the name's
  // base name. Stored under the name as given.
  media::SampleHandle LoadSound(std::string_view name);
  media::SampleHandle LoadSoundFromResource(uint32_t resourceId, std::string_view name, const char* resourceType);
  // The old play call with `volume`, else a channel of the sample.
  bool PlaySample(media::SampleHandle sample, int volume);
  size_t SampleCount() const { return samples_.size(); }

 private:
  media::SampleHandle Store(std::string_view name, media::SampleHandle sample);
  media::SampleHandle LoadPackagedSound(std::string_view name);

  struct Entries {
    media::BassInit init = nullptr;
    media::BassStart start = nullptr;
    media::BassStop stop = nullptr;
    media::BassFree free = nullptr;
    media::BassSampleLoad sampleLoad = nullptr;
    media::BassSampleFree sampleFree = nullptr;
    media::BassSampleGetChannel sampleGetChannel = nullptr;
    media::BassChannelPlay channelPlay = nullptr;
    media::BassSamplePlayEx samplePlayEx = nullptr;
  };

  HMODULE module_ = nullptr;
  uint32_t state_ = 0;
  Entries entries_;
  std::map<std::string, media::SampleHandle, std::less<>> samples_;
};
