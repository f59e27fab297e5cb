// PlaySound and sndPlaySound: the process's one system-sound voice.
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "platform/media/audio_backend.h"
#include "platform/media/mmsystem.h"
#include "platform/media/sound_data.h"
#include "platform/media/sound_resources.h"

namespace {

using media::AudioBackend;
using media::ClipId;
using media::VoiceId;

// The fields are set together and cleared together under the mutex. The backend is kept so that a
// sound is stopped on the one that started it, even if the process's backend has been changed
// since.
struct SystemSound {
  std::mutex mutex;
  std::shared_ptr<AudioBackend> backend;
  ClipId clip = 0;
  VoiceId voice = 0;
};

SystemSound& Current() {
  static SystemSound* sound = new SystemSound;  // may be ended from any thread at exit
  return *sound;
}

// MAKEINTRESOURCE ids are pointer values below 0x10000; they must not be read as strings.
bool IsIntResource(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

std::string Describe(LPCSTR sound, DWORD flags) {
  // SND_RESOURCE contains SND_MEMORY's bit, so the full mask is compared, and before the memory
  // test.
  if ((flags & SND_RESOURCE) == SND_RESOURCE && IsIntResource(sound)) {
    return "resource #" + std::to_string(reinterpret_cast<uintptr_t>(sound));
  }
  if (flags & SND_MEMORY) return "sound in memory";
  return sound;
}

// Under the lock: ends the playing sound and frees its clip.
void StopLocked(SystemSound& current) {
  if (current.backend) {
    // The voice goes before the clip it plays.
    if (current.voice) current.backend->Stop(current.voice);
    if (current.clip) current.backend->Unload(current.clip);
  }
  current.voice = 0;
  current.clip = 0;
  current.backend.reset();
}

// Copies resource and memory sounds, so the bytes no longer depend on the caller's pointer. Small
// ids are refused before the pointer is used as a file name.
std::optional<std::vector<uint8_t>> Fetch(LPCSTR sound, HMODULE module, DWORD flags, std::string* error) {
  if ((flags & SND_RESOURCE) == SND_RESOURCE) {
    auto bytes = media::FindResourceBytes(module, sound, "WAVE");
    if (!bytes) {
      *error = "no such resource";
      return std::nullopt;
    }
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
  }
  if (flags & SND_MEMORY) {
    auto* image = reinterpret_cast<const uint8_t*>(sound);
    size_t size = media::DeclaredRiffSize(image);
    if (!size) {
      *error = "not a WAV image";
      return std::nullopt;
    }
    return std::vector<uint8_t>(image, image + size);
  }
  if (IsIntResource(sound)) {
    *error = "not a file name";
    return std::nullopt;
  }
  if ((flags & SND_ALIAS) && !(flags & SND_FILENAME)) {
    *error = "system sound aliases are not played";
    return std::nullopt;
  }
  return media::ReadSoundFile(sound, error);
}

}  // namespace

// Reading and decoding happen outside the lock, so a slow file does not block a thread that wants
// to stop the sound. The lock is taken again for the exchange.
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) {
  SystemSound& current = Current();
  if (!sound || (flags & SND_PURGE)) {
    std::lock_guard<std::mutex> lock(current.mutex);
    StopLocked(current);
    return TRUE;
  }
  auto playing = [&current] {
    return current.backend && current.voice && current.backend->IsPlaying(current.voice);
  };
  // An early test that spares the loading; it is repeated under the lock below.
  if (flags & SND_NOSTOP) {
    std::lock_guard<std::mutex> lock(current.mutex);
    if (playing()) return FALSE;
  }
  std::string error;
  auto bytes = Fetch(sound, module, flags, &error);
  if (!bytes) {
    std::fprintf(stderr, "PlaySound: %s: %s\n", Describe(sound, flags).c_str(), error.c_str());
    return FALSE;
  }
  auto backend = media::Audio();
  ClipId clip = backend->Load(*bytes);
  if (!clip) {
    std::fprintf(stderr, "PlaySound: %s: not a sound that can be played\n", Describe(sound, flags).c_str());
    return FALSE;
  }
  media::VoiceOptions options;
  options.loop = (flags & SND_LOOP) != 0;  // a looping sound is always asynchronous
  VoiceId voice;
  {
    std::lock_guard<std::mutex> lock(current.mutex);
    if ((flags & SND_NOSTOP) && playing()) {  // another thread started one meanwhile
      backend->Unload(clip);
      return FALSE;
    }
    // Done only once the new clip is decoded, so a sound that fails to load leaves the old one
    // playing. It comes before Start so that the old voice is free by then.
    StopLocked(current);
    voice = backend->Start(clip, options);
    if (!voice) {
      backend->Unload(clip);
      std::fprintf(stderr, "PlaySound: %s: no voice to play it on\n", Describe(sound, flags).c_str());
      return FALSE;
    }
    current.backend = backend;
    current.clip = clip;
    current.voice = voice;
  }
  // Waits without the lock, on local copies, so that another thread can end this sound and with it
  // the wait.
  if (!(flags & (SND_ASYNC | SND_LOOP))) backend->Wait(voice, std::numeric_limits<uint32_t>::max());
  return TRUE;
}

// The mask clears 0x00040000 and keeps SND_MEMORY's 0x0004, so a call with SND_RESOURCE is treated
// as a memory image.
BOOL sndPlaySound(LPCSTR sound, UINT flags) {
  // sndPlaySound takes file names or images only: never a resource.
  return PlaySound(sound, nullptr, flags & ~(SND_RESOURCE & ~SND_MEMORY));
}
