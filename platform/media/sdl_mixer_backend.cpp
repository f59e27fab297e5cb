/*
 * Plays clips through SDL2_mixer and shuts the device when it falls idle. Load decodes a sound
 * into a Mix_Chunk; StartVoice finds a free channel, hangs CountPlayed and ChannelDone on it and
 * starts the chunk. From then on the mixer updates the VoiceState, and PositionMs, IsPlaying and
 * Wait read it after FindVoice has handed it out. Loads, starts, holds and endings go through
 * NoteActivity, which restarts the idle time that WatchIdle measures before it calls CloseIfIdle.
 * Where both locks are needed, mutex_ is taken before idle_mutex_.
 */
#include "platform/media/sdl_mixer_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>

namespace media {

struct SdlMixerBackend::Clip {
  Mix_Chunk* chunk = nullptr;
  ~Clip() { Mix_FreeChunk(chunk); }
};

// The mixer's thread reaches a voice only through its effect callbacks,
// which take nothing but the voice's own lock; so the backend may call the
// mixer while holding its own lock.
struct SdlMixerBackend::VoiceState {
  SdlMixerBackend* owner = nullptr;
  std::shared_ptr<Clip> clip;  // the samples stay while the voice may read them
  ClipId clip_id = 0;
  int channel = -1;
  uint32_t start_bytes = 0;
  bool loop = false;
  Mix_Chunk* part = nullptr;  // the clip from start_bytes on, sharing its samples
  // Bytes the mixer has passed through the channel, not counting start_bytes.
  std::atomic<uint64_t> played{0};
  std::mutex mutex;
  std::condition_variable ended_signal;
  bool ended = false;  // under `mutex`
  // The same fact as `ended`, readable without the voice's mutex; Wait needs the plain one for its
  // condition variable.
  std::atomic<bool> ended_flag{false};

  ~VoiceState() {
    { std::lock_guard<std::mutex> lock(mutex); }  // the done callback has let go
    // Mix_QuickLoad_RAW leaves the samples with their owner, so this frees only the chunk's
    // header. It runs before the `clip` member lets go of the samples that `part` points into.
    Mix_FreeChunk(part);
  }
};

namespace {

constexpr int kMixerChannels = 32;
constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 1024;
constexpr size_t kKeepEndedVoices = 64;
constexpr SDL_AudioDeviceID kLastDeviceId = 32;
std::atomic<bool> g_mixer_open{false};  // SDL2_mixer is one per process

// Leaves the samples unchanged and only counts them. A looping voice keeps adding on each pass,
// and PositionMs wraps the sum.
void CountPlayed(int, void*, int length, void* voice) {
  static_cast<SdlMixerBackend::VoiceState*>(voice)->played += uint64_t(std::max(length, 0));
}

void ChannelDone(int, void* voice) {
  auto* state = static_cast<SdlMixerBackend::VoiceState*>(voice);
  SdlMixerBackend* owner = state->owner;  // the voice may go once it is marked ended
  {
    // The flag is set and the waiters are woken under one lock, because PruneEndedLocked may drop
    // the voice as soon as it sees the flag; ~VoiceState then has to wait here until the condition
    // variable is no longer in use.
    std::lock_guard<std::mutex> lock(state->mutex);
    state->ended = true;
    state->ended_flag = true;
    state->ended_signal.notify_all();
  }
  owner->NoteActivity();
}

// Always the one format (SDL converts for the device), so that clips
// decoded while one device was open play on the next.
bool OpenDevice() { return Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) == 0; }

bool OpenMixer(const char* driver) {
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (!OpenDevice()) {
    // Undone so that Open's second try can start the subsystem afresh on the dummy driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// The mixer's device: the one this process plays on.
SDL_AudioDeviceID PlayingDevice() {
  // A paused device is not found, so callers ask after opening and before any pause. The answer 0
  // means none, and the pause calls are then skipped.
  for (SDL_AudioDeviceID id = 1; id <= kLastDeviceId; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
  return 0;
}

}  // namespace

std::shared_ptr<SdlMixerBackend> SdlMixerBackend::Open(const char* driver, uint32_t idle_close_ms) {
  // The exchange tests and claims the flag in one step, so of two threads opening at once only one
  // goes on. The failure path below and the destructor give it back.
  if (g_mixer_open.exchange(true)) {
    std::fprintf(stderr, "audio: the SDL2_mixer backend is already open\n");
    return nullptr;
  }
  bool opened = OpenMixer(driver);
  if (!opened && !driver) {
    std::fprintf(stderr, "audio: no sound device (%s); using SDL's dummy driver\n", SDL_GetError());
    opened = OpenMixer("dummy");
  }
  if (!opened) {
    std::fprintf(stderr, "audio: SDL audio cannot start: %s\n", SDL_GetError());
    g_mixer_open = false;
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);  // what is missing only narrows the formats
  std::shared_ptr<SdlMixerBackend> backend(new SdlMixerBackend);
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&backend->frequency_, &format, &channels);
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame; the floor of 1 keeps BytesToMs from dividing
  // by zero.
  backend->bytes_per_frame_ = std::max(1, channels * int(SDL_AUDIO_BITSIZE(format) / 8));
  backend->channel_count_ = Mix_AllocateChannels(kMixerChannels);
  backend->channel_voice_.assign(size_t(backend->channel_count_), 0);
  const char* name = SDL_GetCurrentAudioDriver();
  backend->driver_ = name ? name : "";
  backend->device_id_ = PlayingDevice();
  backend->device_open_ = true;
  backend->idle_close_ms_ = idle_close_ms;
  // Started last, since the thread reads the fields set above. Its raw pointer holds because the
  // destructor joins it first.
  backend->idle_watch_ = std::thread([raw = backend.get()] { raw->WatchIdle(); });
  return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
  {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    quitting_ = true;
  }
  idle_signal_.notify_all();
  idle_watch_.join();
  // A device closed for idleness took the mixer's channels with it.
  if (device_open_) Mix_HaltChannel(-1);
  voices_.clear();
  clips_.clear();
  if (device_open_) Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_mixer_open = false;
}

bool SdlMixerBackend::EnsureOpenLocked() {
  if (device_open_) return true;
  if (!OpenDevice()) {
    std::fprintf(stderr, "audio: the sound device cannot open again: %s\n", SDL_GetError());
    return false;
  }
  // The old channels went with the old device. Voice ids start at 1, so filling with 0 marks every
  // channel as unowned.
  channel_count_ = Mix_AllocateChannels(kMixerChannels);
  channel_voice_.assign(size_t(channel_count_), 0);
  device_id_ = PlayingDevice();
  device_open_ = true;
  // HoldOutput sets held_ before it opens the device, so a hold asked for while the device was
  // closed takes effect here.
  if (held_ && device_id_) SDL_PauseAudioDevice(device_id_, 1);
  return true;
}

void SdlMixerBackend::NoteActivity() {
  {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    ++activity_;
  }
  idle_signal_.notify_all();
}

void SdlMixerBackend::WatchIdle() {
  std::unique_lock<std::mutex> lock(idle_mutex_);
  while (!quitting_) {
    // A counter rather than a flag: an event that comes before the wait still shows as a
    // difference from `seen`. Any change sends the loop round for another full idle period.
    const uint64_t seen = activity_;
    if (!device_open_) {
      idle_signal_.wait(lock, [&] { return quitting_ || activity_ != seen; });
      continue;
    }
    if (idle_signal_.wait_for(lock, std::chrono::milliseconds(idle_close_ms_),
                              [&] { return quitting_ || activity_ != seen; }))
      continue;
    // CloseIfIdle takes mutex_ and then idle_mutex_, so holding the latter across the call would
    // deadlock.
    lock.unlock();
    CloseIfIdle();
    lock.lock();
  }
}

void SdlMixerBackend::CloseIfIdle() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A quiet period only means that nothing started or ended; a long clip may still be playing.
    // When this declines, the watch tries again after another idle period.
    if (!device_open_ || held_ || Mix_Playing(-1) > 0) return;
    for (const auto& [id, voice] : voices_)
      if (!voice->ended_flag) return;
    Mix_CloseAudio();  // ends the device's thread; the clips stay
    device_open_ = false;
    device_id_ = 0;
  }
  // Waiters in WaitDeviceClosed check under the idle lock.
  { std::lock_guard<std::mutex> lock(idle_mutex_); }
  idle_signal_.notify_all();
}

bool SdlMixerBackend::WaitDeviceClosed(uint32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(idle_mutex_);
  return idle_signal_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !device_open_; });
}

void SdlMixerBackend::HoldOutput(bool hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = hold;
    if (EnsureOpenLocked() && device_id_) SDL_PauseAudioDevice(device_id_, hold ? 1 : 0);
  }
  NoteActivity();
}

ClipId SdlMixerBackend::Load(std::span<const uint8_t> encoded) {
  if (encoded.empty() || encoded.size() > size_t(INT32_MAX)) return 0;
  std::unique_lock<std::mutex> lock(mutex_);
  // The mixer decodes only while its device is open.
  if (!EnsureOpenLocked()) return 0;
  SDL_RWops* source = SDL_RWFromConstMem(encoded.data(), int(encoded.size()));
  // The 1 gives `source` to the mixer, which closes it on failure too.
  Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
  if (!chunk) return 0;
  // The mixer converts into a buffer sized for the conversion's worst
  // case, several times the sound: keep what the sound fills.
  if (chunk->allocated && chunk->alen > 0) {
    if (void* fitted = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(fitted);
  }
  auto clip = std::make_shared<Clip>();
  clip->chunk = chunk;
  ClipId id = next_clip_++;
  clips_[id] = std::move(clip);
  lock.unlock();
  NoteActivity();
  return id;
}

void SdlMixerBackend::Unload(ClipId clip) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [id, voice] : voices_) {
    // Once a voice has ended, its channel may carry a newer one, so only a live voice may halt its
    // channel. Stop keeps the same rule.
    if (voice->clip_id == clip && !voice->ended_flag) Mix_HaltChannel(voice->channel);
  }
  clips_.erase(clip);  // the samples go with the last voice that holds them
}

uint32_t SdlMixerBackend::BytesToMs(uint64_t bytes) const {
  // Whole frames first, then time: 176400 bytes at 4 a frame are 44100 frames, which at 44100 Hz
  // is 1000 ms.
  return uint32_t(bytes / uint64_t(bytes_per_frame_) * 1000 / uint64_t(frequency_));
}

uint32_t SdlMixerBackend::LengthMs(ClipId clip) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = clips_.find(clip);
  return found == clips_.end() ? 0 : BytesToMs(found->second->chunk->alen);
}

void SdlMixerBackend::PruneEndedLocked() {
  // Ended voices are kept so that their state can still be asked for, until the map holds 64
  // voices, live ones included. A pruned voice then reads as not playing, at position 0, and Wait
  // on it returns true.
  if (voices_.size() < kKeepEndedVoices) return;
  std::erase_if(voices_, [](const auto& entry) { return entry.second->ended_flag.load(); });
}

VoiceId SdlMixerBackend::Start(ClipId clip, const VoiceOptions& options) {
  VoiceId id = StartVoice(clip, options);
  if (id) NoteActivity();
  return id;
}

VoiceId SdlMixerBackend::StartVoice(ClipId clip, const VoiceOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = clips_.find(clip);
  if (found == clips_.end() || !EnsureOpenLocked()) return 0;
  Mix_Chunk* whole = found->second->chunk;
  // Dividing by 1000 before multiplying by the frame size keeps the offset on a frame boundary: 5
  // ms is 220 frames or 880 bytes, where the other order gives 882 and splits a frame.
  uint64_t start = uint64_t(options.start_ms) * uint64_t(frequency_) / 1000 * uint64_t(bytes_per_frame_);
  if (start >= whole->alen && start > 0) return 0;
  int channel = -1;
  for (int c = 0; c < channel_count_; ++c) {
    auto owner = voices_.find(channel_voice_[size_t(c)]);
    bool owner_done = owner == voices_.end() || owner->second->ended_flag;
    // The mixer must be silent on the channel and its last voice marked ended or already pruned.
    // When no channel passes, Start fails; no playing voice is cut off to make room.
    if (owner_done && !Mix_Playing(c)) {
      channel = c;
      break;
    }
  }
  if (channel < 0) return 0;
  PruneEndedLocked();

  auto state = std::make_shared<VoiceState>();
  state->owner = this;
  state->clip = found->second;
  state->clip_id = clip;
  state->channel = channel;
  state->start_bytes = uint32_t(start);
  state->loop = options.loop;
  Mix_Chunk* play = whole;
  if (start > 0) {
    state->part = Mix_QuickLoad_RAW(whole->abuf + start, whole->alen - uint32_t(start));
    if (!state->part) return 0;
    play = state->part;
  }
  // The effect goes on before the channel starts, so that no end is missed.
  if (!Mix_RegisterEffect(channel, CountPlayed, ChannelDone, state.get())) return 0;
  Mix_Volume(channel, std::clamp(options.volume, 0, 100) * MIX_MAX_VOLUME / 100);
  int pan = std::clamp(options.pan, -100, 100);
  if (pan != 0) {
    // Pan turns the far side down and leaves the near side at 255: pan 50 gives left 255 - 127 =
    // 128 and right 255.
    Mix_SetPanning(channel, Uint8(pan > 0 ? 255 - pan * 255 / 100 : 255),
                   Uint8(pan < 0 ? 255 + pan * 255 / 100 : 255));
  }
  if (Mix_PlayChannel(channel, play, options.loop ? -1 : 0) < 0) {
    // The effect holds a raw pointer to `state`, so it has to come off before the voice is
    // destroyed on return.
    Mix_UnregisterAllEffects(channel);
    return 0;
  }
  VoiceId id = next_voice_++;
  // A very short clip may have ended by now; the local shared_ptr has kept its state alive, and it
  // is entered already marked ended.
  voices_[id] = state;
  channel_voice_[size_t(channel)] = id;
  return id;
}

std::shared_ptr<SdlMixerBackend::VoiceState> SdlMixerBackend::FindVoice(VoiceId voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = voices_.find(voice);
  return found == voices_.end() ? nullptr : found->second;
}

void SdlMixerBackend::Stop(VoiceId voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = voices_.find(voice);
  if (found != voices_.end() && !found->second->ended_flag) Mix_HaltChannel(found->second->channel);
}

bool SdlMixerBackend::IsPlaying(VoiceId voice) {
  auto state = FindVoice(voice);
  return state && !state->ended_flag;
}

uint32_t SdlMixerBackend::PositionMs(VoiceId voice) {
  auto state = FindVoice(voice);
  if (!state) return 0;
  uint64_t length = state->clip->chunk->alen;
  uint64_t at = state->start_bytes + state->played.load();
  // Started from 0, a looping clip of 1000 bytes with 2500 played stands at 500. An empty clip
  // skips the modulo, which would divide by zero.
  if (state->loop && length) at %= length;
  return BytesToMs(std::min(at, length));
}

bool SdlMixerBackend::Wait(VoiceId voice, uint32_t timeout_ms) {
  auto state = FindVoice(voice);
  if (!state) return true;
  // Only the voice's own lock is held while waiting, so other voices can start and stop meanwhile.
  // The shared_ptr keeps this one alive even if it is pruned.
  std::unique_lock<std::mutex> lock(state->mutex);
  return state->ended_signal.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                      [&] { return state->ended; });
}

}  // namespace media
