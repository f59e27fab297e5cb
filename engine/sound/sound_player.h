// The engine's music and sound effects. Music is an MCI device named by its
// path, kept looping by the engine's event processing; a file that cannot
// be opened is reported and leaves no device open. Effects go through
// the sound library when it is loaded, with samples cached by name, and
// otherwise through sndPlaySound / PlaySound.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sound/sound_library_link.h"
#include "platform/media/mmsystem.h"

class SoundPlayer {
 public:
  static constexpr uint32_t kDefaultEffectVolume = 50;
  static constexpr uint32_t kDefaultCheckInterval = 100;

  SoundPlayer() = default;
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  void SetSoundFolder(const char* folder) { soundFolder_ = folder ? folder : ""; }
  // Loads the library from `folder` (the program folder when null).
  bool InitSoundDll(const char* folder = nullptr);
  SoundLibraryLink& Library() { return library_; }

  // Opens and plays the file of the sound folder; false (with a game-log
  // line) when the file cannot be opened, and no music is open then.
  bool PlayMusic(const char* fileName);
  bool MciOpen();
  void MciPlay();
  void MciClose();
  void MciRewind();
  // Called after each pass over the event queue: every (interval + 1)th
  // call asks the device whether it stopped, and restarts it if so.
  void KeepMusicLooping();
  bool IsMusicOpen() const { return open_; }
  const std::string& GetMusicPath() const { return musicPath_; }
  bool IsMusicPlaying() const { return playing_; }
  bool KeepsMusicLooping() const { return playing_ && loop_; }
  void SetLoop(bool on) { loop_ = on; }
  void SetCheckInterval(uint32_t calls) { checkInterval_ = calls; }

  // Each returns the mute value when muted (nothing played), else 0.
  uint32_t PlayEffectFile(const char* path);
  uint32_t PlayEffectInFolder(const char* fileName);
  uint32_t PlayEffectResource(uint32_t resourceId, const char* resourceType);
  media::SampleHandle LoadEffect(const char* name);
  media::SampleHandle LoadSystemEffect(uint32_t resourceId, const char* resourceType);
  bool PlaySample(media::SampleHandle sample) { return library_.PlaySample(sample, int(effectVolume_)); }

  void SetMute(uint32_t value) { mute_ = value; }
  uint32_t GetMute() const { return mute_; }
  void SetEffectVolume(uint32_t volume) { effectVolume_ = volume; }

 private:
  MCIERROR Send(const std::string& command);
  // The device name: the path, quoted when it holds a blank.
  std::string Device() const;

  char answer_[260] = {};
  bool open_ = false, playing_ = false, loop_ = false;
  uint32_t effectVolume_ = kDefaultEffectVolume;
  uint32_t checkInterval_ = kDefaultCheckInterval;
  uint32_t countdown_ = 0;
  uint32_t mute_ = 0;
  std::string musicPath_;
  std::string soundFolder_;
  SoundLibraryLink library_;
};
