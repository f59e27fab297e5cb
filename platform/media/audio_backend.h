// Where sounds are heard: an audio backend decodes sounds into clips and
// plays clips on voices. Two exist: SDL2_mixer (sdl_mixer_backend.h) and a
// silent recording backend for tests (recording_backend.h). The process
// has one, set at start-up; PlaySound, MCI and the sound library all play
// through it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace media {

using ClipId = uint32_t;   // 0: none
using VoiceId = uint32_t;  // 0: none

struct VoiceOptions {
  int volume = 100;       // 0 to 100
  int pan = 0;            // -100 left to 100 right
  bool loop = false;      // until stopped
  uint32_t start_ms = 0;  // where in the clip to begin
};

// Every operation is safe from any thread. Ids of clips and voices that
// are gone are answered as stopped, zero or ignored, never trusted.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Decodes a whole sound file image; 0 when it is not a sound the backend
  // reads (the caller logs it).
  virtual ClipId Load(std::span<const uint8_t> encoded) = 0;
  // Stops the clip's voices and frees it.
  virtual void Unload(ClipId clip) = 0;
  virtual uint32_t LengthMs(ClipId clip) = 0;
  // 0 when the clip is unknown, `start_ms` lies past its end or no voice is
  // free.
  virtual VoiceId Start(ClipId clip, const VoiceOptions& options) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual bool IsPlaying(VoiceId voice) = 0;
  // How far into its clip the voice has come (its clip's length once it
  // has played to the end).
  virtual uint32_t PositionMs(VoiceId voice) = 0;
  // Blocks until the voice has ended; false when `timeout_ms` passed first.
  virtual bool Wait(VoiceId voice, uint32_t timeout_ms) = 0;
};

// Sets the process's backend (null: back to the default). Without one set,
// the first use opens SDL2_mixer (SDL's dummy driver when there is no sound
// device) and falls back to the silent recording backend when SDL audio
// cannot start at all.
void SetAudioBackend(std::shared_ptr<AudioBackend> backend);
std::shared_ptr<AudioBackend> Audio();

}  // namespace media
