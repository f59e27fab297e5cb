// A silent backend that records what was played, for tests. It reads WAV
// images itself (length from the header) and accepts the other kinds SDL2
// _mixer reads by their signature, with a length of 0. A voice plays until
// it is stopped, until the test calls Finish, or, with finish_on_wait, at
// once when someone waits for it (so a synchronous PlaySound returns).
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/audio_backend.h"

namespace media {

class RecordingBackend final : public AudioBackend {
 public:
  struct Started {
    VoiceId voice = 0;
    ClipId clip = 0;
    std::vector<uint8_t> bytes;  // the clip's encoded image
    VoiceOptions options;
  };

  explicit RecordingBackend(bool finish_on_wait = true) : finish_on_wait_(finish_on_wait) {}

  ClipId Load(std::span<const uint8_t> encoded) override;
  void Unload(ClipId clip) override;
  uint32_t LengthMs(ClipId clip) override;
  VoiceId Start(ClipId clip, const VoiceOptions& options) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) override;
  uint32_t PositionMs(VoiceId voice) override;
  bool Wait(VoiceId voice, uint32_t timeout_ms) override;

  // Plays the voice (or every voice) to its end.
  void Finish(VoiceId voice);
  void FinishAll();

  std::vector<Started> Starts() const;
  std::vector<VoiceId> Stops() const;  // voices ended by Stop or Unload
  std::vector<VoiceId> Playing() const;
  size_t LoadedClips() const;

 private:
  struct Clip {
    std::vector<uint8_t> bytes;
    uint32_t length_ms = 0;
  };
  struct Voice {
    ClipId clip = 0;
    uint32_t start_ms = 0;
    bool playing = true;
    bool finished = false;  // played to the end
  };
  void EndLocked(VoiceId voice, bool finished);

  const bool finish_on_wait_;
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::map<ClipId, Clip> clips_;
  std::map<VoiceId, Voice> voices_;
  std::vector<Started> starts_;
  std::vector<VoiceId> stops_;
  ClipId next_clip_ = 1;
  VoiceId next_voice_ = 1;
};

}  // namespace media
