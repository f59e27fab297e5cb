// The Windows multimedia calls the program makes: PlaySound and
// sndPlaySound for effects and voices, MCI command strings for music.
//
// PlaySound plays one sound at a time for the process: a new sound stops
// the one playing, unless SND_NOSTOP is given, in which case the call
// fails and the playing sound goes on. A null sound (or SND_PURGE) stops
// it. SND_ASYNC returns at once; without it the call returns when the sound
// has ended. A sound that cannot be found or read fails the call with a log
// line; no default sound is ever played, with or without SND_NODEFAULT.
//
// SND_MEMORY: the sound is a WAV image in memory, as long as its RIFF
// header says (at most media::kMaxSoundBytes); it is copied before the call
// returns. SND_RESOURCE: the sound names a resource of the module
// (MAKEINTRESOURCE id or name) of type "WAVE", found through the resource
// finder (sound_resources.h). Otherwise the sound is a file (program path).
#pragma once

#include "platform/core/wintypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_APPLICATION = 0x0080;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);
inline BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags) { return PlaySound(sound, module, flags); }
// PlaySound without a module: a file or, with SND_MEMORY, an image.
BOOL sndPlaySound(LPCSTR sound, UINT flags);
inline BOOL sndPlaySoundA(LPCSTR sound, UINT flags) { return sndPlaySound(sound, flags); }

// ---- MCI command strings ----
//
// Commands: open <file> [type <t>] [alias <a>] [wait]; play <dev> [from n]
// [to n] [repeat] [wait]; stop, pause, resume <dev>; seek <dev> to start|end|n;
// status <dev> length|position|mode|ready|time format; set <dev> time format
// milliseconds|ms; close <dev>|all. Times are milliseconds. A device is
// named by its alias, else by the file text it was opened with (compared
// without case); a text with blanks is given in double quotes. "status ...
// mode" answers "playing", "paused" or "stopped" (also once the sound has
// played to its end). The answer is written to `answer` (cut to its size,
// always terminated) and is empty for commands that answer nothing.
using MCIERROR = DWORD;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_HARDWARE = 262;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_DEVICE_OPEN = 265;
constexpr MCIERROR MCIERR_MISSING_COMMAND_STRING = 267;
constexpr MCIERROR MCIERR_BAD_INTEGER = 270;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;

MCIERROR mciSendString(LPCSTR command, LPSTR answer, UINT answer_size, HWND callback);
inline MCIERROR mciSendStringA(LPCSTR command, LPSTR answer, UINT answer_size, HWND callback) {
  return mciSendString(command, answer, answer_size, callback);
}
// Closes every device (what the process's end does on Windows).
void CloseAllMciDevices();
