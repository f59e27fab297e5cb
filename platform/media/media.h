// Sound and music: what the program calls of the Windows multimedia
// functions and of the optional sound library, over one audio backend.
//
//   mmsystem.h            PlaySound, sndPlaySound, MCI command strings
//   sound_library.h       the stand-in sound library, found with LoadLibrary
//   audio_backend.h       the backend interface and the process's backend
//   sdl_mixer_backend.h   SDL2_mixer (the dummy SDL driver without a device)
//   recording_backend.h   silent, records what was played (tests)
//   sound_data.h          sound kinds, WAV formats, sound files with a cap
//   sound_resources.h     how SND_RESOURCE reaches the program's resources
#pragma once

#include "platform/media/audio_backend.h"
#include "platform/media/mmsystem.h"
#include "platform/media/sound_library.h"
