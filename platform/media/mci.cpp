// MCI command strings over the audio backend: each open device is one
// decoded clip and at most one voice playing it.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/audio_backend.h"
#include "platform/media/mmsystem.h"
#include "platform/media/sound_data.h"

namespace {

using media::AudioBackend;

// The position has two homes: the backend while voice is set, position_ms once it is 0. Halt moves
// it from one to the other.
struct MciDevice {
  std::shared_ptr<AudioBackend> backend;
  media::ClipId clip = 0;
  uint32_t length_ms = 0;
  media::VoiceId voice = 0;  // the last play; may have ended
  uint32_t position_ms = 0;  // where the next play starts while no voice is on
  bool paused = false;

  // The voice id stays set after a sound ends by itself, so the backend has to be asked.
  bool Playing() const { return voice && backend->IsPlaying(voice); }
  uint32_t Position() const { return voice ? backend->PositionMs(voice) : position_ms; }
  // Stops playing and keeps where it stopped.
  void Halt() {
    if (!voice) return;
    // Read before Stop, because a voice that is gone answers zero. The cap keeps a later start
    // within the clip.
    position_ms = std::min(backend->PositionMs(voice), length_ms);
    backend->Stop(voice);
    voice = 0;
  }
};

struct MciState {
  // Guards the map and the devices in it; held for the whole of Run.
  std::mutex mutex;
  std::map<std::string, MciDevice> devices;  // key: lower-case name
};

MciState& State() {
  // Never deleted, so it stays usable while the process's static objects are destroyed.
  static MciState* state = new MciState;
  return *state;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits at blanks; a token in double quotes may hold blanks.
std::vector<std::string> Tokens(std::string_view command) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && std::isspace(static_cast<unsigned char>(command[i]))) ++i;
    if (i >= command.size()) break;
    if (command[i] == '"') {
      size_t end = command.find('"', i + 1);
      // An unclosed quote takes the rest of the command. The text open "my song.wav" alias m gives
      // four tokens, the second without its quotes.
      if (end == std::string_view::npos) end = command.size();
      out.emplace_back(command.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < command.size() && !std::isspace(static_cast<unsigned char>(command[end]))) ++end;
      out.emplace_back(command.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

// The whole token must be a number that fits 32 bits: an empty one, 12x, -1 and 4294967296 are all
// refused.
std::optional<uint32_t> Number(const std::string& text) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// For a waiting play, wait_for and backend are set together; the shared pointer keeps the backend
// alive after the lock is released.
struct Reply {
  Reply() = default;
  Reply(MCIERROR e, std::string text = {}) : error(e), answer(std::move(text)) {}
  MCIERROR error = 0;
  std::string answer;
  media::VoiceId wait_for = 0;  // a "wait" play: the voice to wait for after the lock
  std::shared_ptr<AudioBackend> backend;
};

// The device enters the map only after its file has been read and decoded, so a failed open leaves
// no entry behind.
Reply Open(MciState& state, const std::vector<std::string>& t) {
  if (t.size() < 2) return {MCIERR_MISSING_PARAMETER};
  std::string name = t[1];
  for (size_t i = 2; i < t.size(); ++i) {
    std::string word = Lower(t[i]);
    // The value after type is skipped unread. Either word at the end of the command has no value
    // and is refused as an unknown keyword.
    if ((word == "alias" || word == "type") && i + 1 < t.size()) {
      if (word == "alias") name = t[i + 1];
      ++i;
    } else if (word != "wait" && word != "shareable" && word != "notify") {
      return {MCIERR_UNRECOGNIZED_KEYWORD};
    }
  }
  std::string key = Lower(name);
  // The name all is refused because "close all" means every device.
  if (key == "all" || state.devices.count(key)) return {MCIERR_DEVICE_OPEN};
  std::string error;
  auto bytes = media::ReadSoundFile(t[1], &error);
  if (!bytes) {
    std::fprintf(stderr, "mci: %s\n", error.c_str());
    return {MCIERR_FILE_NOT_FOUND};
  }
  MciDevice device;
  device.backend = media::Audio();
  device.clip = device.backend->Load(*bytes);
  if (!device.clip) {
    std::fprintf(stderr, "mci: %s is not a sound that can be played\n", t[1].c_str());
    return {MCIERR_INVALID_FILE};
  }
  device.length_ms = device.backend->LengthMs(device.clip);
  state.devices.emplace(key, std::move(device));
  return {};
}

// Halts first, while the clip still exists. The caller must then drop the device from the map, as
// its clip id is no longer valid.
void Close(MciDevice& device) {
  device.Halt();
  device.backend->Unload(device.clip);
}

// All words are checked before the device is touched, so a faulty command leaves the present sound
// playing.
Reply Play(MciDevice& device, const std::vector<std::string>& t) {
  std::optional<uint32_t> from;
  bool repeat = false, wait = false;
  for (size_t i = 2; i < t.size(); ++i) {
    std::string word = Lower(t[i]);
    if (word == "from" && i + 1 < t.size()) {
      from = Number(t[++i]);
      if (!from) return {MCIERR_BAD_INTEGER};
      if (*from > device.length_ms) return {MCIERR_OUTOFRANGE};
    } else if (word == "repeat") {
      repeat = true;
    } else if (word == "wait") {
      wait = true;
    } else if (word != "notify") {
      return {MCIERR_UNRECOGNIZED_KEYWORD};
    }
  }
  // Halt stores how far the old voice came, so a play without "from" goes on from there; "from"
  // must therefore be applied afterwards.
  device.Halt();
  device.paused = false;
  if (from) device.position_ms = *from;
  // A 5000 ms clip that has played out is at 5000, so a plain play succeeds without a voice, while
  // "from 0" starts it again. A clip of length 0 is still handed to the backend.
  if (device.position_ms >= device.length_ms && device.length_ms > 0) return {};  // at the end: nothing to play
  media::VoiceOptions options;
  options.start_ms = device.position_ms;
  options.loop = repeat;
  device.voice = device.backend->Start(device.clip, options);
  if (!device.voice) return {MCIERR_HARDWARE};
  Reply reply;
  if (wait) {
    reply.wait_for = device.voice;
    reply.backend = device.backend;
  }
  return reply;
}

Reply Seek(MciDevice& device, const std::vector<std::string>& t) {
  if (t.size() < 4 || Lower(t[2]) != "to") return {MCIERR_MISSING_PARAMETER};
  std::string where = Lower(t[3]);
  uint32_t target;
  if (where == "start") {
    target = 0;
  } else if (where == "end") {
    target = device.length_ms;
  } else {
    auto n = Number(t[3]);
    if (!n) return {MCIERR_BAD_INTEGER};
    if (*n > device.length_ms) return {MCIERR_OUTOFRANGE};
    target = *n;
  }
  // Reached only with a valid target. Halt writes position_ms itself, so the target is stored
  // after it.
  device.Halt();
  device.paused = false;
  device.position_ms = target;
  return {};
}

Reply Status(MciDevice& device, const std::vector<std::string>& t) {
  if (t.size() < 3) return {MCIERR_MISSING_PARAMETER};
  std::string item = Lower(t[2]);
  if (item == "length") return {0, std::to_string(device.length_ms)};
  if (item == "position") return {0, std::to_string(device.Position())};
  if (item == "mode") return {0, device.Playing() ? "playing" : device.paused ? "paused" : "stopped"};
  if (item == "ready") return {0, "true"};
  if (item == "time" && t.size() >= 4 && Lower(t[3]) == "format") return {0, "milliseconds"};
  return {MCIERR_UNSUPPORTED_FUNCTION};
}

// Milliseconds are the one unit in use, so choosing them stores nothing and other formats are
// refused.
Reply Set(const std::vector<std::string>& t) {
  if (t.size() >= 5 && Lower(t[2]) == "time" && Lower(t[3]) == "format") {
    std::string format = Lower(t[4]);
    return {format == "milliseconds" || format == "ms" ? 0 : MCIERR_UNSUPPORTED_FUNCTION};
  }
  return {MCIERR_UNSUPPORTED_FUNCTION};
}

// Runs under the state's lock. "open" is handled before the lookup, since its device does not
// exist yet; other verbs need a known device, except "close all".
Reply Run(MciState& state, const std::vector<std::string>& t) {
  if (t.empty()) return {MCIERR_MISSING_COMMAND_STRING};
  std::string verb = Lower(t[0]);
  if (verb == "open") return Open(state, t);
  if (t.size() < 2) return {MCIERR_MISSING_PARAMETER};
  std::string key = Lower(t[1]);
  if (verb == "close" && key == "all") {
    for (auto& [name, device] : state.devices) Close(device);
    state.devices.clear();
    return {};
  }
  auto found = state.devices.find(key);
  if (found == state.devices.end()) return {MCIERR_INVALID_DEVICE_NAME};
  MciDevice& device = found->second;
  if (verb == "close") {
    // The device is a reference into the map, so it is closed before its entry is erased.
    Close(device);
    state.devices.erase(found);
    return {};
  }
  if (verb == "play") return Play(device, t);
  if (verb == "seek") return Seek(device, t);
  if (verb == "status") return Status(device, t);
  if (verb == "set") return Set(t);
  if (verb == "stop") {
    device.Halt();
    device.paused = false;
    return {};
  }
  if (verb == "pause") {
    // A device that is stopped or has played out is not marked paused, and a later resume does
    // nothing.
    if (device.Playing()) {
      device.Halt();
      device.paused = true;
    }
    return {};
  }
  if (verb == "resume") {
    if (!device.paused) return {};
    // Passes only the verb and the name, so the play starts where Halt left the position.
    return Play(device, {t[0], t[1]});
  }
  return {MCIERR_UNRECOGNIZED_COMMAND};
}

}  // namespace

MCIERROR mciSendString(LPCSTR command, LPSTR answer, UINT answer_size, HWND) {
  // Cleared first, so the answer is a valid empty string on every failing path.
  if (answer && answer_size) answer[0] = '\0';
  if (!command) return MCIERR_MISSING_COMMAND_STRING;
  Reply reply;
  {
    MciState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    reply = Run(state, Tokens(command));
  }
  // Waits after the lock is released; otherwise no other thread could stop the sound or use
  // another device meanwhile.
  if (reply.wait_for) reply.backend->Wait(reply.wait_for, std::numeric_limits<uint32_t>::max());
  if (answer && answer_size && !reply.error) {
    // Leaves room for the terminator: "milliseconds" in a buffer of 6 becomes "milli".
    size_t n = std::min<size_t>(reply.answer.size(), answer_size - 1);
    std::memcpy(answer, reply.answer.data(), n);
    answer[n] = '\0';
  }
  return reply.error;
}

void CloseAllMciDevices() { mciSendString("close all", nullptr, 0, nullptr); }
