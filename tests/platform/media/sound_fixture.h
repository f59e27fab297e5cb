// Sounds made by the tests: short tones as WAV images and files, and the
// recording backend installed for one test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "platform/media/audio_backend.h"
#include "platform/media/mmsystem.h"
#include "platform/media/recording_backend.h"
#include "platform/media/sound_data.h"

// A mono 16-bit tone of `ms` milliseconds at 8000 Hz; `pitch` tells tones apart.
inline std::vector<uint8_t> Tone(uint32_t ms, int pitch = 440, uint32_t rate = 8000) {
  std::vector<int16_t> samples(rate * ms / 1000);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = int16_t(8000 * std::sin(2 * 3.14159265 * pitch * double(i) / rate));
  }
  return media::MakeWave(samples, 1, rate);
}

inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class RecordingSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_shared<media::RecordingBackend>();
    media::SetAudioBackend(backend_);
  }
  // The process's system sound and music outlive a test: end them.
  void TearDown() override {
    PlaySound(nullptr, nullptr, SND_PURGE);
    CloseAllMciDevices();
    media::SetAudioBackend(nullptr);
  }

  std::shared_ptr<media::RecordingBackend> backend_;
  TempFolder folder_;
};
