// The SDL2_mixer backend: every clip is decoded whole into the mixer's
// output format (WAV, OGG, MP3, FLAC: what SDL2_mixer reads), and each
// voice is one mixer channel. A voice's progress is counted by a channel
// effect, which also learns when the channel ends, so the backend never
// needs the mixer's single global finished-callback.
//
// An open sound device keeps SDL's audio thread waking for every buffer
// (about 43 times a second), paused or not. So the device is closed once
// nothing has played for a while, and opened again by the next load or
// start; the clips stay, since the device always opens in one format.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/audio_backend.h"

struct Mix_Chunk;

namespace media {

class SdlMixerBackend final : public AudioBackend {
 public:
  // Opens the mixer at 44100 Hz, 16-bit stereo. `driver` names an SDL
  // audio driver ("dummy"); null: SDL's choice, then "dummy" when no
  // device opens. Null with a log line when SDL audio cannot start. Only
  // one may be open at a time. The device closes after `idle_close_ms`
  // in which no voice played.
  static constexpr uint32_t kIdleCloseMs = 2000;
  static std::shared_ptr<SdlMixerBackend> Open(const char* driver = nullptr, uint32_t idle_close_ms = kIdleCloseMs);
  ~SdlMixerBackend() override;

  ClipId Load(std::span<const uint8_t> encoded) override;
  void Unload(ClipId clip) override;
  uint32_t LengthMs(ClipId clip) override;
  VoiceId Start(ClipId clip, const VoiceOptions& options) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) override;
  uint32_t PositionMs(VoiceId voice) override;
  bool Wait(VoiceId voice, uint32_t timeout_ms) override;

  const std::string& DriverName() const { return driver_; }

  // Holds the output: the device stays open and consumes nothing, so every
  // voice keeps its place (and its channel) until the hold ends.
  void HoldOutput(bool hold);
  bool DeviceOpen() const { return device_open_; }
  // Blocks until the idle device has been closed; false when `timeout_ms`
  // passed first.
  bool WaitDeviceClosed(uint32_t timeout_ms);

  struct VoiceState;  // shared with the mixer's thread
  // Something started or ended: the idle time starts again.
  void NoteActivity();

 private:
  SdlMixerBackend() = default;
  struct Clip;
  std::shared_ptr<VoiceState> FindVoice(VoiceId voice);
  uint32_t BytesToMs(uint64_t bytes) const;
  void PruneEndedLocked();
  VoiceId StartVoice(ClipId clip, const VoiceOptions& options);
  // Opens the device when it is closed; false when it cannot open.
  bool EnsureOpenLocked();
  void CloseIfIdle();
  void WatchIdle();

  std::string driver_;
  uint32_t idle_close_ms_ = kIdleCloseMs;
  std::atomic<bool> device_open_{false};  // changed under `mutex_`
  uint32_t device_id_ = 0;                // SDL's id of the open device
  bool held_ = false;                     // under `mutex_`
  int frequency_ = 0;
  int bytes_per_frame_ = 0;
  int channel_count_ = 0;
  std::mutex mutex_;  // never held while calling into the mixer
  std::map<ClipId, std::shared_ptr<Clip>> clips_;
  std::map<VoiceId, std::shared_ptr<VoiceState>> voices_;
  std::vector<VoiceId> channel_voice_;  // the voice last started on each channel
  ClipId next_clip_ = 1;
  VoiceId next_voice_ = 1;

  // The idle watch: a thread that sleeps until the device has been idle
  // for `idle_close_ms_`, and not at all while the device is closed.
  // `idle_mutex_` is taken last and never held while calling the mixer.
  std::mutex idle_mutex_;
  std::condition_variable idle_signal_;
  uint64_t activity_ = 0;  // under `idle_mutex_`
  bool quitting_ = false;  // under `idle_mutex_`
  std::thread idle_watch_;
};

}  // namespace media
