// The program's WAV resources (type "sound"), played from memory.
#pragma once

#include "platform/core/wintypes.h"

// sndPlaySound of the resource with SND_ASYNC | SND_NODEFAULT | SND_MEMORY |
// SND_NOSTOP. A missing resource is played as a null sound: it stops the
// sound that plays.
void PlaySoundResource(UINT resource_id);
// The same with the caller's flags plus SND_NODEFAULT | SND_MEMORY.
void PlaySoundResourceId(UINT resource_id, DWORD flags);
