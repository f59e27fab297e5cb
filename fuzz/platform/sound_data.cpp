// Sound files as the media layer reads them before any decoder: kinds,
// WAV headers, the size a RIFF image in memory declares.
#include <cstddef>
#include <cstdint>

#include "platform/media/recording_backend.h"
#include "platform/media/sound_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  media::SniffSound(bytes);
  if (auto format = media::ReadWaveFormat(bytes)) format->LengthMs();
  if (size >= 12) media::DeclaredRiffSize(data);
  media::RecordingBackend backend;
  if (media::ClipId clip = backend.Load(bytes)) backend.LengthMs(clip);
  return 0;
}
