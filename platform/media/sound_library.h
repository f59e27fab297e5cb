// Our stand-in for the optional sound library that the engine loads from a
// file beside the program when it is there. It is a built-in module
// (platform/core/modules.h) registered under kSoundLibraryFile: the engine
// finds it with LoadLibrary and takes its entry points with GetProcAddress
// by the names below, exactly as it would the real library, and it plays
// through the process's audio backend.
//
// Samples are whole sound images (WAV, OGG...) from a file or memory. A
// sample allows `max` playbacks at once; with kSampleOverPosition a new
// playback then replaces the one that has played longest, else it fails.
// Channels are the playbacks: a channel from SampleGetChannel plays when
// ChannelPlay is called. Handles are never reused within a session and a
// stale handle is refused. Nothing plays between Free and the next Init.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

namespace media {

constexpr char kSoundLibraryFile[] = "bass.dll";

using SoundQword = uint64_t;
using SampleHandle = DWORD;
using ChannelHandle = DWORD;

constexpr DWORD kSampleOverPosition = 0x20000;
constexpr DWORD kChannelStopped = 0;
constexpr DWORD kChannelPlaying = 1;
constexpr DWORD kChannelPaused = 3;
constexpr DWORD kAttributeVolume = 2;  // 0.0 to 1.0
constexpr DWORD kAttributePan = 3;     // -1.0 to 1.0
constexpr DWORD kPositionBytes = 0;

// The entry points, by the names they are exported under.
using BassGetVersion = DWORD (*)();
using BassInit = BOOL (*)(int device, DWORD frequency, DWORD flags, HWND window, const void* class_id);
using BassStart = BOOL (*)();
using BassStop = BOOL (*)();
using BassFree = BOOL (*)();
using BassSampleLoad = SampleHandle (*)(BOOL memory, const void* file, SoundQword offset, DWORD length,
                                        DWORD max, DWORD flags);
using BassSampleFree = BOOL (*)(SampleHandle sample);
using BassSampleGetChannel = ChannelHandle (*)(SampleHandle sample, BOOL only_new);
// The old play call (only in InstallSoundLibrary's old variant): volume 0 to
// 100, -1 for the default; pan -100 to 100, -101 for the default; loop -1
// for the sample's default.
using BassSamplePlayEx = ChannelHandle (*)(SampleHandle sample, DWORD start, int frequency, int volume,
                                           int pan, int loop);
using BassStreamCreateFile = DWORD (*)(BOOL memory, const void* file, SoundQword offset, SoundQword length,
                                       DWORD flags);
using BassStreamFree = BOOL (*)(DWORD stream);
using BassChannelGetInfo = BOOL (*)(DWORD channel, void* info);
using BassChannelFlags = DWORD (*)(DWORD channel, DWORD flags, DWORD mask);
using BassChannelSetAttribute = BOOL (*)(DWORD channel, DWORD attribute, float value);
using BassChannelGetAttribute = BOOL (*)(DWORD channel, DWORD attribute, float* value);
using BassChannelIsSliding = BOOL (*)(DWORD channel, DWORD attribute);
using BassChannelGetData = DWORD (*)(DWORD channel, void* buffer, DWORD length);
using BassChannelPlay = BOOL (*)(DWORD channel, BOOL restart);
using BassChannelPause = BOOL (*)(DWORD channel);
using BassChannelStop = BOOL (*)(DWORD channel);
using BassChannelIsActive = DWORD (*)(DWORD channel);
using BassChannelGetLength = SoundQword (*)(DWORD channel, DWORD mode);
using BassChannelGetPosition = SoundQword (*)(DWORD channel, DWORD mode);
using BassChannelSetPosition = BOOL (*)(DWORD channel, SoundQword position, DWORD mode);
using BassChannelSeconds2Bytes = SoundQword (*)(DWORD channel, double seconds);
using BassChannelBytes2Seconds = double (*)(DWORD channel, SoundQword bytes);

enum class SoundLibraryApi { kCurrent, kWithOldPlayCall };

// Registers the stand-in under kSoundLibraryFile (replacing an earlier
// registration). kWithOldPlayCall adds "BASS_SamplePlayEx" to the exports.
void InstallSoundLibrary(SoundLibraryApi api = SoundLibraryApi::kCurrent);

}  // namespace media
