/*
 * Keeps the process's one audio backend under a lock and opens a default when Audio finds none.
 * After a null is set, the next Audio call opens one again.
 */
#include "platform/media/audio_backend.h"

#include <cstdio>
#include <mutex>

#include "platform/media/recording_backend.h"
#include "platform/media/sdl_mixer_backend.h"

namespace media {
namespace {

struct BackendSlot {
  std::mutex mutex;
  std::shared_ptr<AudioBackend> backend;
};

BackendSlot& Slot() {
  static BackendSlot* slot = new BackendSlot;  // sounds may still end on other threads at exit
  return *slot;
}

}  // namespace

void SetAudioBackend(std::shared_ptr<AudioBackend> backend) {
  // Declared before the lock, so destroyed after it: a slow backend destructor does not hold up
  // other threads here.
  std::shared_ptr<AudioBackend> old;  // closed outside the lock
  std::lock_guard<std::mutex> lock(Slot().mutex);
  old = std::move(Slot().backend);
  Slot().backend = std::move(backend);
}

std::shared_ptr<AudioBackend> Audio() {
  std::lock_guard<std::mutex> lock(Slot().mutex);
  if (!Slot().backend) {
    Slot().backend = SdlMixerBackend::Open();
    if (!Slot().backend) {
      std::fprintf(stderr, "audio: sounds are silent\n");
      Slot().backend = std::make_shared<RecordingBackend>();
    }
  }
  return Slot().backend;
}

}  // namespace media
