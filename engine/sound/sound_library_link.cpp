/*
 * Binds to the sound library at run time, fills a table of its entry points and keeps the sample
 * handles it gets by name. LoadSoundDll has to succeed first; until then lookups, loads and plays
 * return 0 or false without using the table. The loaders pass their handles through Store, where
 * FindSound finds them later, and PlaySample starts them. Table and map are emptied together on
 * unload.
 */
#include "engine/sound/sound_library_link.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/resource/categories.h"
#include "engine/resource/resource_manager.h"
#include "engine/util/path_split.h"
#include "engine/util/program_files.h"
#include "platform/core/modules.h"
#include "platform/media/sound_resources.h"
#include "platform/win/input.h"

namespace {

constexpr DWORD kSampleFrequency = 44100;
constexpr int kDefaultDevice = -1;
constexpr int kDefaultFrequency = -1, kDefaultPan = -101, kDefaultLoop = -1;

template <class F>
F Entry(HMODULE module, const char* name) {
  return plat::ProcAs<F>(GetProcAddress(module, name));
}

// A dot counts only after the last slash: "Boom.WAV" gives ".wav", while "a.b\boom" has its dot at
// 1, before the slash at 3, and gives an empty string.
std::string LowerExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(name.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

}  // namespace

bool SoundLibraryLink::LoadSoundDll(const char* folder) {
  if (IsLoaded()) return true;
  std::string path = folder ? folder : GetProgramFolder();
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += media::kSoundLibraryFile;
  HMODULE module = LoadLibrary(path.c_str());
  if (!module) return false;
  // The entry points gather in a local table and the members change only after start succeeds, so
  // a failed attempt leaves the object unloaded and can be repeated.
  Entries e;
  e.samplePlayEx = Entry<media::BassSamplePlayEx>(module, "BASS_SamplePlayEx");
  e.init = Entry<media::BassInit>(module, "BASS_Init");
  e.start = Entry<media::BassStart>(module, "BASS_Start");
  e.stop = Entry<media::BassStop>(module, "BASS_Stop");
  e.free = Entry<media::BassFree>(module, "BASS_Free");
  e.sampleLoad = Entry<media::BassSampleLoad>(module, "BASS_SampleLoad");
  e.sampleFree = Entry<media::BassSampleFree>(module, "BASS_SampleFree");
  // The channel pair is looked up only without the old call, so PlaySample can choose its way by
  // testing samplePlayEx alone.
  if (!e.samplePlayEx) {
    e.sampleGetChannel = Entry<media::BassSampleGetChannel>(module, "BASS_SampleGetChannel");
    e.channelPlay = Entry<media::BassChannelPlay>(module, "BASS_ChannelPlay");
  }
  // A library missing what we call is as good as none.
  const bool complete = e.init && e.start && e.stop && e.free && e.sampleLoad && e.sampleFree &&
                        (e.samplePlayEx || (e.sampleGetChannel && e.channelPlay));
  if (!complete || !e.init(kDefaultDevice, kSampleFrequency, 0, nullptr, nullptr) || !e.start()) {
    // `complete` guards this call, since free itself may be the missing entry. It has to run while
    // the module is still loaded.
    if (complete) e.free();
    FreeLibrary(module);
    return false;
  }
  module_ = module;
  entries_ = e;
  state_ = sound_state::kLoaded | (e.samplePlayEx ? sound_state::kOldPlayCall : 0);
  return true;
}

// stop and free are code inside the module, so they run before FreeLibrary. A second call returns
// at once, which lets the destructor follow an explicit unload.
void SoundLibraryLink::UnloadSoundDll() {
  if (!IsLoaded()) return;
  entries_.stop();
  entries_.free();
  FreeLibrary(module_);
  module_ = nullptr;
  entries_ = {};
  state_ = 0;
  samples_.clear();
}

media::SampleHandle SoundLibraryLink::FindSound(std::string_view name) const {
  if (!IsLoaded()) return 0;
  const auto it = samples_.find(name);
  return it == samples_.end() ? 0 : it->second;
}

// A 0 handle is passed back but not stored, so a name that failed is tried again at the next
// request.
media::SampleHandle SoundLibraryLink::Store(std::string_view name, media::SampleHandle sample) {
  if (sample) samples_[std::string(name)] = sample;
  return sample;
}

media::SampleHandle SoundLibraryLink::LoadSound(std::string_view name) {
  if (!IsLoaded()) return 0;
  const std::string ext = LowerExtension(name);
  const bool file_kind = ext == ".wav" || ext == ".mp3" || ext == ".ogg";
  if (!file_kind && ext != ".sound" && !ext.empty()) return 0;
  if (!ext.empty()) {
    const std::string file(name);
    const media::SampleHandle sample =
        entries_.sampleLoad(FALSE, file.c_str(), 0, 0, kMaxPlaybacks, media::kSampleOverPosition);
    // A .wav, .mp3 or .ogg ends here even when loading failed; only ".sound" goes on to the
    // packaged resource.
    if (sample || file_kind) return Store(name, sample);
  }
  // A ".sound" that is no file, or a bare name: the packaged sound resource
  // of that base name.
  return Store(name, LoadPackagedSound(name));
}

media::SampleHandle SoundLibraryLink::LoadPackagedSound(std::string_view name) {
  ResourceManager& resources = ResourceManager::GetInstance();
  const uint32_t id = resources.FindIdByName(SplitPathFileName(name) + kCategorySound);
  if (!id || !resources.GetResource(id)) return 0;
  media::SampleHandle sample = 0;
  const ResourceRecord* record = resources.FindRecord(id);
  // The payload holds the bytes and a trailing 0 that is not the sound's.
  if (record && record->bytes && record->bytes->size() > 1) {
    // A payload of 1001 bytes is passed as 1000; one holding just the trailing 0 does not get here
    // and yields 0.
    const DWORD size = DWORD(std::min<size_t>(record->bytes->size() - 1, UINT32_MAX));
    sample = entries_.sampleLoad(TRUE, record->bytes->data(), 0, size, kMaxPlaybacks, media::kSampleOverPosition);
  }
  // The sample holds its own copy: the resource's bytes go back.
  resources.ReleasePayloadById(id);
  return sample;
}

media::SampleHandle SoundLibraryLink::LoadSoundFromResource(uint32_t resourceId, std::string_view name,
                                                           const char* resourceType) {
  if (!IsLoaded()) return 0;
  const auto bytes = media::FindResourceBytes(nullptr, MAKEINTRESOURCE(resourceId), resourceType);
  if (!bytes || bytes->empty()) return 0;
  return Store(name, entries_.sampleLoad(TRUE, bytes->data(), 0, DWORD(bytes->size()), kMaxPlaybacks,
                                         media::kSampleOverPosition));
}

bool SoundLibraryLink::PlaySample(media::SampleHandle sample, int volume) {
  if (!IsLoaded() || !sample) return false;
  if (entries_.samplePlayEx)
    return entries_.samplePlayEx(sample, 0, kDefaultFrequency, volume, kDefaultPan, kDefaultLoop) != 0;
  // FALSE lets the library reuse a playing channel once the sample's playbacks are used up; TRUE
  // below restarts the channel from its beginning.
  const media::ChannelHandle channel = entries_.sampleGetChannel(sample, FALSE);
  return channel && entries_.channelPlay(channel, TRUE);
}
