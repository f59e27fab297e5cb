// MCI command strings as a program or a script might send them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/audio_backend.h"
#include "platform/media/mmsystem.h"
#include "platform/media/recording_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    media::SetAudioBackend(std::make_shared<media::RecordingBackend>());
    return true;
  }();
  (void)once;
  // The copy supplies the terminating NUL that the raw input lacks; a zero byte inside the input
  // ends the command early.
  std::string command(reinterpret_cast<const char*>(data), size);
  char answer[16];
  mciSendString(command.c_str(), answer, sizeof answer, nullptr);
  // Devices opened by this command would otherwise stay open into the next input.
  mciSendString("close all", nullptr, 0, nullptr);
  return 0;
}
