// The program's WAV resources (type "sound"), played from memory.
#pragma once

#include "platform/core/wintypes.h"

// sndPlaySound of the resource with SND_ASYNC | SND_NODEFAULT | SND_MEMORY |
// SND_NOSTOP; nothing when the resource is missing.
void PlaySoundResource(UINT resource_id);
// The same with the caller's flags plus SND_NODEFAULT | SND_MEMORY.
void PlaySoundResourceId(UINT resource_id, DWORD flags);
