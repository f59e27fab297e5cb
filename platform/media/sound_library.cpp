// The stand-in sound library: samples and channels over the audio backend.
#include "platform/media/sound_library.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/modules.h"
#include "platform/media/audio_backend.h"
#include "platform/media/sound_data.h"

namespace media {
namespace {

constexpr DWORD kVersion = 0x01000000;
constexpr DWORD kSampleLoop = 0x4;
// Callers see positions in this one format whatever the sound's own is; BytesToMs and MsToBytes
// stand between it and the backend's milliseconds.
constexpr uint64_t kBytesPerSecond = 44100 * 2 * 2;  // positions count 16-bit stereo bytes
// Both defaults lie just outside the valid ranges, 0 to 100 and -100 to 100, so SamplePlayEx can
// tell "leave it" from a real value.
constexpr int kDefaultVolume = -1;
constexpr int kDefaultPan = -101;

// A loaded clip and the terms for playing it: `max` limits its busy channels, and `flags` are
// copied into each new channel.
struct Sample {
  ClipId clip = 0;
  uint32_t length_ms = 0;
  DWORD max = 1;
  DWORD flags = 0;
  bool stream = false;  // made for one stream channel, freed with it
};

// One playback slot of a sample. While `voice` is set, the backend knows the position; when it is
// 0, position_ms is where the next play begins. A voice that has run out keeps its id here until
// Halt or a new play.
struct Channel {
  SampleHandle sample = 0;
  VoiceId voice = 0;
  uint32_t position_ms = 0;
  float volume = 1.0f;
  float pan = 0.0f;
  DWORD flags = 0;
  bool paused = false;
  uint64_t started = 0;  // order of the last play
};

// Everything the exported functions share. The members below and the functions named Locked expect
// the caller to hold `mutex`. Samples and channels draw from the same next_handle, so one number
// never names both. A channel's sample is always present in `samples`, which is why lookups by
// `at` can do without a check.
struct Library {
  std::mutex mutex;
  bool initialised = false;
  bool started = false;
  std::shared_ptr<AudioBackend> backend;
  std::map<DWORD, Sample> samples;
  std::map<DWORD, Channel> channels;
  DWORD next_handle = 1;
  uint64_t plays = 0;

  bool Playing(const Channel& c) const { return c.voice && backend->IsPlaying(c.voice); }
  // The position is read before the voice is stopped and forgotten, so that a later play can go on
  // from it with a new voice.
  void Halt(Channel& c) {
    if (!c.voice) return;
    c.position_ms = backend->PositionMs(c.voice);
    backend->Stop(c.voice);
    c.voice = 0;
  }
  Channel* FindChannel(DWORD handle) {
    auto found = channels.find(handle);
    return found == channels.end() ? nullptr : &found->second;
  }
  void DropSample(DWORD handle) {
    auto found = samples.find(handle);
    if (found == samples.end()) return;
    for (auto it = channels.begin(); it != channels.end();) {
      if (it->second.sample != handle) {
        ++it;
        continue;
      }
      // Channels go before their sample, which keeps any channel from naming an erased one.
      Halt(it->second);
      it = channels.erase(it);
    }
    backend->Unload(found->second.clip);
    samples.erase(found);
  }
  // next_handle is left running, so a handle kept from before Free does not come to name something
  // loaded after the next Init.
  void Reset() {
    for (auto& [handle, channel] : channels) Halt(channel);
    channels.clear();
    for (auto& [handle, sample] : samples) backend->Unload(sample.clip);
    samples.clear();
  }
};

Library& Lib() {
  // Never deleted, so a call made while the process is shutting down still finds the mutex and the
  // maps.
  static Library* library = new Library;
  return *library;
}

uint32_t BytesToMs(SoundQword bytes) { return uint32_t(std::min<SoundQword>(bytes * 1000 / kBytesPerSecond, UINT32_MAX)); }
// Rounded down to a whole 4-byte frame: 5 ms is 882 bytes and is given as 880. BytesToMs also
// rounds down, so 880 comes back as 4 ms; a round trip can lose a millisecond.
SoundQword MsToBytes(uint32_t ms) { return SoundQword(ms) * kBytesPerSecond / 1000 / 4 * 4; }

// The sound image a load names: memory at file + offset, or a file's bytes
// from offset; `length` 0 means to the end (a file only).
std::optional<std::vector<uint8_t>> Image(BOOL memory, const void* file, SoundQword offset, SoundQword length) {
  if (!file) return std::nullopt;
  if (memory) {
    // Memory has no end that could be looked up, so a length is required, and the caller must have
    // that many readable bytes from file + offset.
    if (length == 0 || length > kMaxSoundBytes) return std::nullopt;
    auto* bytes = static_cast<const uint8_t*>(file) + offset;
    return std::vector<uint8_t>(bytes, bytes + length);
  }
  std::string error;
  auto bytes = ReadSoundFile(static_cast<const char*>(file), &error);
  if (!bytes || offset > bytes->size()) return std::nullopt;
  // A length past the end is cut to the file: 1000 bytes with offset 900 and length 200 give the
  // last 100.
  size_t end = length ? size_t(std::min<SoundQword>(bytes->size(), offset + length)) : bytes->size();
  return std::vector<uint8_t>(bytes->begin() + ptrdiff_t(offset), bytes->begin() + ptrdiff_t(end));
}

SampleHandle LoadLocked(Library& lib, BOOL memory, const void* file, SoundQword offset, SoundQword length,
                        DWORD max, DWORD flags, bool stream) {
  if (!lib.initialised) return 0;
  auto image = Image(memory, file, offset, length);
  if (!image) return 0;
  ClipId clip = lib.backend->Load(*image);
  if (!clip) return 0;
  SampleHandle handle = lib.next_handle++;
  // The clip's length is asked once and kept for the range checks on positions. A `max` of 0 is
  // raised to 1, so a sample can have at least one channel.
  lib.samples[handle] = Sample{clip, lib.backend->LengthMs(clip), std::clamp<DWORD>(max, 1, 65535), flags, stream};
  return handle;
}

// Starts the channel at position_ms with a fresh voice. If it is already playing and no restart is
// asked for, it is left alone and that counts as success. Volume, pan and the loop flag are read
// here, at the start of a voice.
bool PlayLocked(Library& lib, Channel& channel, bool restart) {
  if (!lib.started) return false;
  if (lib.Playing(channel) && !restart) return true;
  lib.Halt(channel);
  if (restart) channel.position_ms = 0;
  const Sample& sample = lib.samples.at(channel.sample);
  // A voice that ran out can leave position_ms at the clip's length after Halt, and playing on
  // from there means beginning again. A length of 0 gives no end to compare with, so the position
  // stands.
  if (channel.position_ms >= sample.length_ms && sample.length_ms) channel.position_ms = 0;
  VoiceOptions options;
  // The channel's fractions become the backend's whole percents: volume 0.5 is 50 and pan -0.25 is
  // -25.
  options.volume = int(std::lround(std::clamp(channel.volume, 0.0f, 1.0f) * 100));
  options.pan = int(std::lround(std::clamp(channel.pan, -1.0f, 1.0f) * 100));
  options.loop = (channel.flags & kSampleLoop) != 0;
  options.start_ms = channel.position_ms;
  channel.voice = lib.backend->Start(sample.clip, options);
  channel.paused = false;
  channel.started = ++lib.plays;
  return channel.voice != 0;
}

ChannelHandle GetChannelLocked(Library& lib, SampleHandle handle) {
  auto found = lib.samples.find(handle);
  if (!lib.initialised || found == lib.samples.end()) return 0;
  const Sample& sample = found->second;
  // Channels that have ended are dropped; the playing ones count against max.
  std::erase_if(lib.channels, [&](auto& entry) {
    return entry.second.sample == handle && !entry.second.paused && !lib.Playing(entry.second);
  });
  // What is left is playing or paused, and both kinds hold a place. A channel that was handed out
  // but never played counts as ended, so asking for a second one before playing the first drops
  // the first.
  std::vector<DWORD> busy;
  for (auto& [id, channel] : lib.channels) {
    if (channel.sample == handle) busy.push_back(id);
  }
  // With max 2 and two busy channels, a third request fails unless the sample's flags include
  // kSampleOverPosition; then the channel whose last play is the oldest gives up its place.
  if (busy.size() >= sample.max) {
    if (!(sample.flags & kSampleOverPosition)) return 0;
    DWORD oldest = *std::min_element(busy.begin(), busy.end(), [&](DWORD a, DWORD b) {
      return lib.channels[a].started < lib.channels[b].started;
    });
    lib.Halt(lib.channels[oldest]);
    lib.channels.erase(oldest);
  }
  ChannelHandle channel = lib.next_handle++;
  // The flags are a copy, so ChannelFlags changes this channel and not the sample.
  lib.channels[channel] = Channel{handle, 0, 0, 1.0f, 0.0f, sample.flags, false, 0};
  return channel;
}

// ---- the exported functions ----

DWORD GetVersion() { return kVersion; }

// Fails when already initialised, so each Init needs a Free before the next. Any device number
// from -1 up is accepted and has no further effect. The backend taken here is kept across Stop and
// Start until Free.
BOOL Init(int device, DWORD, DWORD, HWND, const void*) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (lib.initialised || device < -1) return FALSE;
  lib.backend = Audio();
  lib.initialised = lib.started = true;
  return TRUE;
}

// Lifts the block on playing that Stop sets. Channels that Stop halted stay silent until each is
// played again.
BOOL Start() {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  if (!Lib().initialised) return FALSE;
  Lib().started = true;
  return TRUE;
}

BOOL Stop() {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (!lib.initialised) return FALSE;
  // Halt saves each position, so a play without restart can go on later. The channels are not
  // marked paused, though, so the next channel request for the same sample drops them.
  for (auto& [handle, channel] : lib.channels) lib.Halt(channel);
  lib.started = false;
  return TRUE;
}

BOOL Free() {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (!lib.initialised) return FALSE;
  // Reset halts and unloads through the backend, so it must run before the pointer is let go.
  lib.Reset();
  lib.initialised = lib.started = false;
  lib.backend.reset();
  return TRUE;
}

SampleHandle SampleLoad(BOOL memory, const void* file, SoundQword offset, DWORD length, DWORD max, DWORD flags) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  return LoadLocked(Lib(), memory, file, offset, length, max, flags, false);
}

BOOL SampleFree(SampleHandle sample) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (!lib.samples.count(sample)) return FALSE;
  lib.DropSample(sample);
  return TRUE;
}

ChannelHandle SampleGetChannel(SampleHandle sample, BOOL) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  return GetChannelLocked(Lib(), sample);
}

ChannelHandle SamplePlayEx(SampleHandle sample, DWORD start, int, int volume, int pan, int loop) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  ChannelHandle handle = GetChannelLocked(lib, sample);
  if (!handle) return 0;
  // The channel comes with the sample's flags, full volume and centred pan, and the arguments
  // override only what they name. A negative `loop` keeps the sample's own setting.
  Channel& channel = lib.channels[handle];
  if (volume != kDefaultVolume) channel.volume = float(std::clamp(volume, 0, 100)) / 100.0f;
  if (pan != kDefaultPan) channel.pan = float(std::clamp(pan, -100, 100)) / 100.0f;
  if (loop >= 0) channel.flags = loop ? (channel.flags | kSampleLoop) : (channel.flags & ~kSampleLoop);
  // The start is a byte position: 88200 becomes 500 ms.
  channel.position_ms = BytesToMs(start);
  if (!PlayLocked(lib, channel, false)) {
    // The caller gets 0 and could never name this channel, so it is not left behind.
    lib.channels.erase(handle);
    return 0;
  }
  return handle;
}

// A stream is a sample of its own with a single channel. The caller gets only the channel's
// handle, and StreamFree finds the sample through it.
DWORD StreamCreateFile(BOOL memory, const void* file, SoundQword offset, SoundQword length, DWORD flags) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  SampleHandle sample = LoadLocked(lib, memory, file, offset, length, 1, flags, true);
  return sample ? GetChannelLocked(lib, sample) : 0;
}

BOOL StreamFree(DWORD stream) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindChannel(stream);
  if (!channel || !lib.samples.at(channel->sample).stream) return FALSE;
  // This erases the channel too, so `channel` must not be used after it. Channels of ordinary
  // samples were turned away above.
  lib.DropSample(channel->sample);
  return TRUE;
}

BOOL ChannelGetInfo(DWORD, void*) { return FALSE; }  // the stand-in describes no channel layout

DWORD ChannelFlags(DWORD handle, DWORD flags, DWORD mask) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Channel* channel = Lib().FindChannel(handle);
  if (!channel) return DWORD(-1);
  // Bits inside the mask come from `flags` and the rest stay, so a mask of 0 only reads them. A
  // changed loop bit counts from the next play.
  channel->flags = (channel->flags & ~mask) | (flags & mask);
  return channel->flags;
}

BOOL ChannelSetAttribute(DWORD handle, DWORD attribute, float value) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Channel* channel = Lib().FindChannel(handle);
  // NaN would pass through std::clamp unchanged and reach the rounding in PlayLocked, so it is
  // refused here.
  if (!channel || !std::isfinite(value)) return FALSE;
  if (attribute == kAttributeVolume) {
    channel->volume = std::clamp(value, 0.0f, 1.0f);
  } else if (attribute == kAttributePan) {
    channel->pan = std::clamp(value, -1.0f, 1.0f);
  } else {
    return FALSE;
  }
  return TRUE;  // heard from the next play on
}

BOOL ChannelGetAttribute(DWORD handle, DWORD attribute, float* value) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Channel* channel = Lib().FindChannel(handle);
  if (!channel || !value || (attribute != kAttributeVolume && attribute != kAttributePan)) return FALSE;
  *value = attribute == kAttributeVolume ? channel->volume : channel->pan;
  return TRUE;
}

BOOL ChannelIsSliding(DWORD, DWORD) { return FALSE; }
DWORD ChannelGetData(DWORD, void*, DWORD) { return DWORD(-1); }  // no sample data is handed out

BOOL ChannelPlay(DWORD handle, BOOL restart) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindChannel(handle);
  return channel && PlayLocked(lib, *channel, restart != FALSE) ? TRUE : FALSE;
}

BOOL ChannelPause(DWORD handle) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindChannel(handle);
  // Only a playing channel can be paused. Its voice ends here, and a later ChannelPlay without
  // restart starts a new one at the saved position. The paused mark keeps GetChannelLocked from
  // dropping the channel meanwhile.
  if (!channel || !lib.Playing(*channel)) return FALSE;
  lib.Halt(*channel);
  channel->paused = true;
  return TRUE;
}

BOOL ChannelStop(DWORD handle) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindChannel(handle);
  if (!channel) return FALSE;
  lib.Halt(*channel);
  channel->paused = false;
  // Set after Halt, which has just stored the place where the voice stood.
  channel->position_ms = 0;
  return TRUE;
}

DWORD ChannelIsActive(DWORD handle) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindChannel(handle);
  if (!channel) return kChannelStopped;
  if (lib.Playing(*channel)) return kChannelPlaying;
  // A voice that ran to its end reads as stopped, although its id is still stored.
  return channel->paused ? kChannelPaused : kChannelStopped;
}

SoundQword ChannelGetLength(DWORD handle, DWORD mode) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindChannel(handle);
  // Errors are all bits set, because 0 is a valid length and a valid position.
  if (!channel || mode != kPositionBytes) return SoundQword(-1);
  return MsToBytes(lib.samples.at(channel->sample).length_ms);
}

SoundQword ChannelGetPosition(DWORD handle, DWORD mode) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindChannel(handle);
  if (!channel || mode != kPositionBytes) return SoundQword(-1);
  return MsToBytes(channel->voice ? lib.backend->PositionMs(channel->voice) : channel->position_ms);
}

BOOL ChannelSetPosition(DWORD handle, SoundQword position, DWORD mode) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindChannel(handle);
  if (!channel || mode != kPositionBytes) return FALSE;
  uint32_t ms = BytesToMs(position);
  // The end itself is allowed: 1000 ms in a 1000 ms clip passes, and a play from there begins at
  // 0. A sample whose length is 0 accepts only positions that round down to 0 ms.
  if (ms > lib.samples.at(channel->sample).length_ms) return FALSE;
  // Asked before Halt clears the voice, and the new position is stored after Halt has written the
  // old one. A playing channel moves by starting a new voice there, so the call fails if that
  // start fails.
  bool was_playing = lib.Playing(*channel);
  lib.Halt(*channel);
  channel->position_ms = ms;
  return was_playing ? (PlayLocked(lib, *channel, false) ? TRUE : FALSE) : TRUE;
}

SoundQword ChannelSeconds2Bytes(DWORD, double seconds) {
  // Written as a negation so that NaN fails as well. Half a second gives 88200 bytes, and a result
  // inside a frame is rounded down to its start.
  if (!(seconds >= 0) || seconds > 1e9) return SoundQword(-1);
  return SoundQword(seconds * double(kBytesPerSecond)) / 4 * 4;
}

double ChannelBytes2Seconds(DWORD, SoundQword bytes) { return double(bytes) / double(kBytesPerSecond); }

// Naming the type in each use, as in Proc<BassInit>(Init), makes a function with another signature
// fail to compile; the cast alone would let it through.
template <class F>
FARPROC Proc(F f) {
  return reinterpret_cast<FARPROC>(f);
}

}  // namespace

// Builds the table from exported names to the functions above and registers it as a module. No
// audio is touched here, since the backend is first fetched in Init.
void InstallSoundLibrary(SoundLibraryApi api) {
  plat::ModuleExports exports = {
      {"BASS_GetVersion", Proc<BassGetVersion>(GetVersion)},
      {"BASS_Init", Proc<BassInit>(Init)},
      {"BASS_Start", Proc<BassStart>(Start)},
      {"BASS_Stop", Proc<BassStop>(Stop)},
      {"BASS_Free", Proc<BassFree>(Free)},
      {"BASS_SampleLoad", Proc<BassSampleLoad>(SampleLoad)},
      {"BASS_SampleFree", Proc<BassSampleFree>(SampleFree)},
      {"BASS_SampleGetChannel", Proc<BassSampleGetChannel>(SampleGetChannel)},
      {"BASS_StreamCreateFile", Proc<BassStreamCreateFile>(StreamCreateFile)},
      {"BASS_StreamFree", Proc<BassStreamFree>(StreamFree)},
      {"BASS_ChannelGetInfo", Proc<BassChannelGetInfo>(ChannelGetInfo)},
      {"BASS_ChannelFlags", Proc<BassChannelFlags>(ChannelFlags)},
      {"BASS_ChannelSetAttribute", Proc<BassChannelSetAttribute>(ChannelSetAttribute)},
      {"BASS_ChannelGetAttribute", Proc<BassChannelGetAttribute>(ChannelGetAttribute)},
      {"BASS_ChannelIsSliding", Proc<BassChannelIsSliding>(ChannelIsSliding)},
      {"BASS_ChannelGetData", Proc<BassChannelGetData>(ChannelGetData)},
      {"BASS_ChannelPlay", Proc<BassChannelPlay>(ChannelPlay)},
      {"BASS_ChannelPause", Proc<BassChannelPause>(ChannelPause)},
      {"BASS_ChannelStop", Proc<BassChannelStop>(ChannelStop)},
      {"BASS_ChannelIsActive", Proc<BassChannelIsActive>(ChannelIsActive)},
      {"BASS_ChannelGetLength", Proc<BassChannelGetLength>(ChannelGetLength)},
      {"BASS_ChannelGetPosition", Proc<BassChannelGetPosition>(ChannelGetPosition)},
      {"BASS_ChannelSetPosition", Proc<BassChannelSetPosition>(ChannelSetPosition)},
      {"BASS_ChannelSeconds2Bytes", Proc<BassChannelSeconds2Bytes>(ChannelSeconds2Bytes)},
      {"BASS_ChannelBytes2Seconds", Proc<BassChannelBytes2Seconds>(ChannelBytes2Seconds)},
  };
  // For other values of `api` the name is left out of the table altogether.
  if (api == SoundLibraryApi::kWithOldPlayCall) {
    exports.emplace_back("BASS_SamplePlayEx", Proc<BassSamplePlayEx>(SamplePlayEx));
  }
  plat::RegisterModule(kSoundLibraryFile, std::move(exports));
}

}  // namespace media
