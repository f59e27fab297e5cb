// The SDL2_mixer backend: every clip is decoded whole into the mixer's
// output format (WAV, OGG, MP3, FLAC: what SDL2_mixer reads), and each
// voice is one mixer channel. A voice's progress is counted by a channel
// effect, which also learns when the channel ends, so the backend never
// needs the mixer's single global finished-callback.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/audio_backend.h"

struct Mix_Chunk;

namespace media {

class SdlMixerBackend final : public AudioBackend {
 public:
  // Opens the mixer at 44100 Hz, 16-bit stereo. `driver` names an SDL
  // audio driver ("dummy"); null: SDL's choice, then "dummy" when no
  // device opens. Null with a log line when SDL audio cannot start. Only
  // one may be open at a time.
  static std::shared_ptr<SdlMixerBackend> Open(const char* driver = nullptr);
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

  struct VoiceState;  // shared with the mixer's thread

 private:
  SdlMixerBackend() = default;
  struct Clip;
  std::shared_ptr<VoiceState> FindVoice(VoiceId voice);
  uint32_t BytesToMs(uint64_t bytes) const;
  void PruneEndedLocked();

  std::string driver_;
  int frequency_ = 0;
  int bytes_per_frame_ = 0;
  int channel_count_ = 0;
  std::mutex mutex_;  // never held while calling into the mixer
  std::map<ClipId, std::shared_ptr<Clip>> clips_;
  std::map<VoiceId, std::shared_ptr<VoiceState>> voices_;
  std::vector<VoiceId> channel_voice_;  // the voice last started on each channel
  ClipId next_clip_ = 1;
  VoiceId next_voice_ = 1;
};

}  // namespace media
