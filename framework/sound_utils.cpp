#include "framework/sound_utils.h"

#include "platform/media/mmsystem.h"
#include "platform/win/input.h"
#include "platform/media/sound_resources.h"

namespace {

constexpr char kSoundResourceType[] = "sound";

}  // namespace

void PlaySoundResourceId(UINT resource_id, DWORD flags) {
  auto bytes = media::FindResourceBytes(nullptr, MAKEINTRESOURCE(resource_id), kSoundResourceType);
  // A missing resource is a null sound, which stops the one playing.
  const bool found = bytes && !bytes->empty();
  sndPlaySound(found ? reinterpret_cast<LPCSTR>(bytes->data()) : nullptr, flags | SND_NODEFAULT | SND_MEMORY);
}

void PlaySoundResource(UINT resource_id) {
  PlaySoundResourceId(resource_id, SND_ASYNC | SND_NOSTOP);
}
