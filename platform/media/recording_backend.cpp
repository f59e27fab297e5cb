/*
 * Keeps clips and voices in two maps under one mutex and makes no sound. Start enters a voice as
 * playing, and it stays so until EndLocked flips it; Stop, Unload, Finish, FinishAll and Wait all
 * end voices through that one function, which also wakes waiters. Voices are never erased, so a
 * caller can still ask about one after its clip is gone. Starts, Stops and Playing return copies
 * taken under the lock.
 */
#include "platform/media/recording_backend.h"


#include "platform/media/sound_data.h"

namespace media {

ClipId RecordingBackend::Load(std::span<const uint8_t> encoded) {
  Clip clip;
  switch (SniffSound(encoded)) {
    case SoundKind::kWave: {
      auto format = ReadWaveFormat(encoded);
      if (!format) return 0;
      clip.length_ms = format->LengthMs();
      break;
    }
    case SoundKind::kUnknown:
      return 0;
    default:
      break;
  }
  clip.bytes.assign(encoded.begin(), encoded.end());
  std::lock_guard<std::mutex> lock(mutex_);
  ClipId id = next_clip_++;
  clips_[id] = std::move(clip);
  return id;
}

void RecordingBackend::Unload(ClipId clip) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [id, voice] : voices_) {
    if (voice.clip == clip && voice.playing) EndLocked(id, false);
  }
  clips_.erase(clip);
}

uint32_t RecordingBackend::LengthMs(ClipId clip) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = clips_.find(clip);
  return found == clips_.end() ? 0 : found->second.length_ms;
}

VoiceId RecordingBackend::Start(ClipId clip, const VoiceOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = clips_.find(clip);
  if (found == clips_.end()) return 0;
  // An offset at or past the end is refused: a 500 ms clip takes 499 but not 500. Offset 0 passes
  // even when the clip's length is 0, while any later offset into such a clip fails.
  if (options.start_ms > 0 && options.start_ms >= found->second.length_ms) return 0;
  VoiceId id = next_voice_++;
  voices_[id] = Voice{clip, options.start_ms, true, false};
  starts_.push_back({id, clip, found->second.bytes, options});
  return id;
}

void RecordingBackend::EndLocked(VoiceId voice, bool finished) {
  auto found = voices_.find(voice);
  // The first ending wins, so a voice enters stops_ at most once and a finished voice cannot turn
  // into a stopped one.
  if (found == voices_.end() || !found->second.playing) return;
  found->second.playing = false;
  found->second.finished = finished;
  if (!finished) stops_.push_back(voice);
  ended_.notify_all();
}

void RecordingBackend::Stop(VoiceId voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  EndLocked(voice, false);
}

bool RecordingBackend::IsPlaying(VoiceId voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = voices_.find(voice);
  return found != voices_.end() && found->second.playing;
}

uint32_t RecordingBackend::PositionMs(VoiceId voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = voices_.find(voice);
  if (found == voices_.end()) return 0;
  // No clock runs here: a playing or stopped voice stands where it started, and only a finished
  // one has moved to the clip's end.
  if (!found->second.finished) return found->second.start_ms;
  auto clip = clips_.find(found->second.clip);
  return clip == clips_.end() ? 0 : clip->second.length_ms;
}

bool RecordingBackend::Wait(VoiceId voice, uint32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The voice ends before the wait begins, so the predicate already holds and wait_for returns
  // true without sleeping.
  if (finish_on_wait_) EndLocked(voice, true);
  return ended_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    auto found = voices_.find(voice);
    return found == voices_.end() || !found->second.playing;
  });
}

void RecordingBackend::Finish(VoiceId voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  EndLocked(voice, true);
}

void RecordingBackend::FinishAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [id, voice] : voices_) EndLocked(id, true);
}

std::vector<RecordingBackend::Started> RecordingBackend::Starts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return starts_;
}

std::vector<VoiceId> RecordingBackend::Stops() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stops_;
}

std::vector<VoiceId> RecordingBackend::Playing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<VoiceId> out;
  for (const auto& [id, voice] : voices_) {
    if (voice.playing) out.push_back(id);
  }
  return out;
}

size_t RecordingBackend::LoadedClips() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clips_.size();
}

}  // namespace media
