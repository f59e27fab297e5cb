/*
 * Drives one MCI music device by text commands and starts effects through the sound library or,
 * without it, the Windows sound calls. PlayMusic closes the old device, then opens and plays the
 * new one; the flags set on the way decide what later calls do, and KeepMusicLooping polls the
 * device. The effect players test the mute value before anything else.
 */
#include "engine/sound/sound_player.h"

#include <cstdio>
#include <cstring>

#include "engine/util/program_files.h"
#include "platform/win/input.h"

namespace {

constexpr UINT kEffectFileFlags = SND_FILENAME | SND_NOSTOP | SND_ASYNC;
constexpr DWORD kEffectResourceFlags = SND_RESOURCE | SND_NOSTOP | SND_ASYNC;
constexpr char kResourceType[] = "WAVE";

}  // namespace

SoundPlayer::~SoundPlayer() { MciClose(); }

bool SoundPlayer::InitSoundDll(const char* folder) { return library_.LoadSoundDll(folder); }

// MCI splits a command at blanks, so a path such as "my song.mp3" needs the quotes to stay one
// word.
std::string SoundPlayer::Device() const {
  return musicPath_.find(' ') == std::string::npos ? musicPath_ : '"' + musicPath_ + '"';
}

MCIERROR SoundPlayer::Send(const std::string& command) {
  return mciSendString(command.c_str(), answer_, sizeof answer_, nullptr);
}

bool SoundPlayer::PlayMusic(const char* fileName) {
  // Closing comes before the path changes: Device() is built from musicPath_, so a later close
  // would name the new file and leave the old device open.
  MciClose();
  musicPath_ = soundFolder_ + (fileName ? fileName : "");
  if (!MciOpen()) return false;
  MciPlay();
  return true;
}

bool SoundPlayer::MciOpen() {
  if (open_) return true;
  if (const MCIERROR error = Send("open " + Device())) {
    WriteGameLog("背景音乐%s打开失败(%u)", musicPath_.c_str(), unsigned(error));
    return false;
  }
  Send("status " + Device() + " length");
  open_ = true;
  return true;
}

void SoundPlayer::MciPlay() {
  if (!open_) return;
  Send("play " + Device());
  // Each start turns looping on, so SetLoop(false) has to come after it to last.
  playing_ = loop_ = true;
  countdown_ = checkInterval_;
}

void SoundPlayer::MciClose() {
  if (!open_) return;
  Send("close " + Device());
  playing_ = open_ = false;
}

void SoundPlayer::MciRewind() { Send("seek " + Device() + " to start"); }

void SoundPlayer::KeepMusicLooping() {
  if (!playing_ || !loop_) return;
  // With an interval of 2, the first two calls count down to 0 and the third asks the device.
  if (countdown_ > 0) {
    --countdown_;
    return;
  }
  countdown_ = checkInterval_;
  Send("status " + Device() + " mode");
  if (std::strcmp(answer_, "stopped") != 0) return;
  playing_ = false;
  MciRewind();
  MciPlay();
}

media::SampleHandle SoundPlayer::LoadEffect(const char* name) {
  if (!library_.IsLoaded() || !name) return 0;
  if (const media::SampleHandle found = library_.FindSound(name)) return found;
  return library_.LoadSound(name);
}

media::SampleHandle SoundPlayer::LoadSystemEffect(uint32_t resourceId, const char* resourceType) {
  if (!library_.IsLoaded()) return 0;
  char name[260];
  // Id 7 with type "WAVE" is cached as "系统音效7WAVE.sound", so equal ids of different types stay
  // apart. The type is printed with %s and must be a real string, not an integer id.
  std::snprintf(name, sizeof name, "系统音效%u%s%s", resourceId, resourceType ? resourceType : "", ".sound");
  if (const media::SampleHandle found = library_.FindSound(name)) return found;
  return library_.LoadSoundFromResource(resourceId, name, resourceType ? resourceType : kResourceType);
}

uint32_t SoundPlayer::PlayEffectFile(const char* path) {
  if (mute_) return mute_;
  if (!path) return 0;
  if (library_.IsLoaded()) PlaySample(LoadEffect(path));
  else sndPlaySound(path, kEffectFileFlags);
  return 0;
}

uint32_t SoundPlayer::PlayEffectInFolder(const char* fileName) {
  if (mute_) return mute_;
  if (!fileName) return 0;
  return PlayEffectFile((soundFolder_ + fileName).c_str());
}

uint32_t SoundPlayer::PlayEffectResource(uint32_t resourceId, const char* resourceType) {
  if (mute_) return mute_;
  if (library_.IsLoaded()) PlaySample(LoadSystemEffect(resourceId, resourceType));
  else PlaySound(MAKEINTRESOURCE(resourceId), nullptr, kEffectResourceFlags);
  return 0;
}
