/*
 * Keeps the table of resources, found by three hashes of name plus category, along with palettes,
 * cursors, timer ids and tracked memory blocks. PickKeys gives a new record an unused id; lookups
 * by name go through FindByKeys and then EnsureLoaded, which loads a payload that is not there
 * yet. A failed load ends in ReportMissing, which can empty the whole table, so a record pointer
 * held across a load must be looked up again by id.
 */
#include "engine/resource/resource_manager.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/util/copy_buffer.h"
#include "engine/util/hashes.h"
#include "engine/util/path_split.h"
#include "engine/util/program_files.h"
#include "engine/util/text.h"
#include "engine/text/font_object.h"
#include "platform/core/gbk.h"
#include "platform/win/message_box.h"
#include "platform/win/queue.h"

namespace {

constexpr uint32_t kFirstTimerId = 19840323;
constexpr size_t kMaxNameBytes = MAX_PATH - 1;

// The program tells the player once and ends through its message loop
// (WM_QUIT with the code), so that its windows and threads go as at any
// other end; until the loop sees it, the failing call reports failure and
// a further missing resource is only logged. Tests install their own hooks.
ResourceManager::Hooks DefaultHooks() {
  // The three hooks share this flag, so the first one to end the program fixes the exit code and
  // silences later message boxes.
  auto ending = std::make_shared<bool>(false);
  ResourceManager::Hooks hooks;
  hooks.showMessage = [ending](const std::string& text) {
    if (*ending) return;
    std::fprintf(stderr, "%s\n", GbkToUtf8(text).c_str());
    MessageBox(nullptr, text.c_str(), "错误", MB_OK | MB_ICONERROR);
  };
  hooks.endProcess = [ending](int code) {
    if (!*ending) PostQuitMessage(code);
    *ending = true;
  };
  hooks.quitApplication = [ending] {
    if (!*ending) PostQuitMessage(0);
    *ending = true;
  };
  return hooks;
}

}  // namespace

ResourceManager::ResourceManager() : timerIds_(new uint32_t[10]()), hooks_(DefaultHooks()) {
  FillExtensionTable(extensions_);
  baseDirectory_ = GetProgramFolder();
  InitializeCriticalSection(&nameLock_);
}

ResourceManager::~ResourceManager() {
  // If the manager is destroyed while FindRecordByName is still inside the section, it has to be
  // left before it is deleted.
  if (nameLockHeld_) LeaveCriticalSection(&nameLock_);
  DeleteCriticalSection(&nameLock_);
  FreeBlocks();
}

ResourceManager& ResourceManager::GetInstance() {
  static ResourceManager instance;
  return instance;
}

ResourceManager::Keys ResourceManager::KeysOf(std::string_view fullName) {
  return {RSHash(fullName), JSHash(fullName), HashTimes31(fullName)};
}

// The three hashes are tried in turn as the id, and the other two are kept for checking. With keys
// 7, 9, 4 and 7 taken by another name, the record gets id 9, key2 4 and key3 7. A 0 is skipped
// because it means no resource. On false no rotation was free, and a former record of the same
// name is already gone.
bool ResourceManager::PickKeys(const Keys& keys, ResourceRecord& record) {
  // Registering a name again replaces it, under whichever key it was stored.
  if (ResourceRecord* same = FindByKeys(keys)) RemoveResource(same->id);
  const uint32_t order[3][3] = {{keys.k1, keys.k2, keys.k3}, {keys.k2, keys.k3, keys.k1}, {keys.k3, keys.k1, keys.k2}};
  for (const auto& rotation : order)
    if (rotation[0] != 0 && !resources_.count(rotation[0])) {
      record.id = rotation[0];
      record.key2 = rotation[1];
      record.key3 = rotation[2];
      return true;
    }
  return false;
}

uint32_t ResourceManager::AddImage(std::string_view name, ImageRecord image) {
  const std::string fullName = std::string(name) + kCategoryImage;
  if (fullName.size() > kMaxNameBytes) return 0;
  ResourceRecord record;
  if (!PickKeys(KeysOf(fullName), record)) return 0;
  record.categoryId = RSHash(kCategoryImage);
  // The image has no file behind it, so it is marked as loaded and EnsureLoaded does not try to
  // read one.
  record.flags = kResourceLoadNow;
  image.id = record.id;
  record.image = std::make_unique<ImageRecord>(std::move(image));
  const uint32_t id = record.id;
  resources_.emplace(id, std::move(record));
  return id;
}

FontObject& ResourceManager::GetDefaultFont() {
  if (!defaultFont_) defaultFont_ = std::make_unique<FontObject>();
  return *defaultFont_;
}

// The text is taken by value because callers pass a record's own path, and ReleaseAll can destroy
// that record. The message comes before the end is requested, since the default hook is silent
// afterwards.
void ResourceManager::ReportMissing(std::string text) {
  WriteGameLog("资源载入错误:%s未找到", text.c_str());
  char box[MAX_PATH * 2 + 128];
  std::snprintf(box, sizeof box, "资源:%s未能正确的载入,请重新下载游戏!", text.c_str());
  if (hooks_.showMessage) hooks_.showMessage(box);
  ReleaseAll();
  if (hooks_.endProcess) hooks_.endProcess(kExitResourceMissing);
}

uint32_t ResourceManager::AddResource(const char* path, const char* name, const char* category, int loadNow,
                                      int relative) {
  if (!path || !category) return 0;
  const uint32_t flags = loadNow ? kResourceLoadNow : 0;
  const uint32_t extensionId = RSHash(SplitPathExtension(path));
  // The name hero with category .imge becomes hero.imge, the same text that GetImageId builds from
  // hero.
  const std::string fullName = (name ? std::string(name) : SplitPathFileName(path)) + category;
  std::string storedPath = path;
  if (relative == 1) {
    storedPath = baseDirectory_ + path;
    ToLowerAscii(storedPath);
  }
  // Names and paths live in 260-byte buffers in the stored data's world.
  if (fullName.size() > kMaxNameBytes || storedPath.size() > kMaxNameBytes) {
    WriteGameLog("资源名或路径过长:%.200s", fullName.size() > kMaxNameBytes ? fullName.c_str() : storedPath.c_str());
    ReportMissing(std::string(storedPath, 0, GbkCutLength(storedPath, 200)));
    return 0;
  }
  const Keys keys = KeysOf(fullName);
  ResourceRecord record;
  if (!PickKeys(keys, record)) {
    char text[MAX_PATH + 128];
    std::snprintf(text, sizeof text, "资源名哈希冲突%s,resID:%d,key1:%d,key2:%d", storedPath.c_str(), int(keys.k1),
                  int(keys.k2), int(keys.k3));
    WriteGameLog("%s", text);
    ReportMissing(text);
    return 0;
  }
  record.extensionId = extensionId;
  record.categoryId = RSHash(category);
  record.flags = flags;
  record.path = storedPath;
  // Loading comes before the record enters the table, so a failed one is never stored, and this
  // local record outlives the ReleaseAll inside ReportMissing.
  if ((flags & kResourceLoadNow) && !LoadByCategory(record)) {
    ReleasePayload(record);
    ReportMissing(record.path);
    return 0;
  }
  const uint32_t id = record.id;
  resources_.emplace(id, std::move(record));
  return id;
}

// Tries the same rotations as PickKeys. All three keys must agree: in the example there, id 7
// belongs to another name whose other keys differ, so the search goes on to 9.
ResourceRecord* ResourceManager::FindByKeys(const Keys& keys) {
  auto match = [&](uint32_t key, uint32_t second, uint32_t third) -> ResourceRecord* {
    auto it = resources_.find(key);
    if (it == resources_.end() || it->second.key2 != second || it->second.key3 != third) return nullptr;
    return &it->second;
  };
  ResourceRecord* r = match(keys.k1, keys.k2, keys.k3);
  if (!r) r = match(keys.k2, keys.k3, keys.k1);
  if (!r) r = match(keys.k3, keys.k1, keys.k2);
  return r && r->id != 0 ? r : nullptr;
}

bool ResourceManager::EnsureLoaded(ResourceRecord& record) {
  // The flag is trusted without a look at the payload, so code that drops a payload must clear it
  // too. After a false result the record may no longer exist.
  if (record.flags & kResourceLoadNow) return true;
  if (LoadByCategory(record)) return true;
  ReleasePayload(record);
  ReportMissing(record.path);
  return false;
}

ResourceRecord* ResourceManager::FindRecordByName(std::string_view fullName) {
  EnterCriticalSection(&nameLock_);
  nameLockHeld_ = true;
  ResourceRecord* record = FindByKeys(KeysOf(fullName));
  // The id is copied now, since the record may not outlive EnsureLoaded.
  const uint32_t id = record ? record->id : 0;
  const bool loaded = record && EnsureLoaded(*record);
  nameLockHeld_ = false;
  LeaveCriticalSection(&nameLock_);
  // A failed load may have emptied the table; look again rather than trust it.
  return loaded ? FindRecordById(id) : nullptr;
}

ResourceRecord* ResourceManager::FindRecordById(uint32_t id) {
  auto it = resources_.find(id);
  return it == resources_.end() ? nullptr : &it->second;
}

const ResourceRecord* ResourceManager::FindRecord(uint32_t id) const {
  auto it = resources_.find(id);
  return it == resources_.end() ? nullptr : &it->second;
}

uint32_t ResourceManager::FindIdByName(std::string_view fullName) {
  const ResourceRecord* record = FindByKeys(KeysOf(fullName));
  return record ? record->id : 0;
}

uint32_t ResourceManager::GetImageId(std::string_view name) {
  return FindIdByName(std::string(name) + kCategoryImage);
}

void* ResourceManager::GetResource(uint32_t id) {
  ResourceRecord* record = FindRecordById(id);
  if (!record || !EnsureLoaded(*record)) return nullptr;
  record = FindRecordById(id);
  return record ? record->Payload() : nullptr;
}

void* ResourceManager::GetResourceByName(std::string_view fullName) {
  ResourceRecord* record = FindRecordByName(fullName);
  return record ? record->Payload() : nullptr;
}

ImageRecord* ResourceManager::GetImageByName(std::string_view name) {
  ResourceRecord* record = FindRecordByName(std::string(name) + kCategoryImage);
  return record ? record->image.get() : nullptr;
}

ImageRecord* ResourceManager::GetImage(uint32_t id) {
  if (!GetResource(id)) return nullptr;
  // A payload was found, so the record exists; the result is still null when that payload is raw
  // bytes.
  return FindRecordById(id)->image.get();
}

// The record stays with its path and keys, and with the flag cleared EnsureLoaded loads it again
// on the next use.
void ResourceManager::ReleasePayload(ResourceRecord& record) {
  record.image.reset();
  record.bytes.reset();
  record.flags &= ~kResourceLoadNow;
}

void ResourceManager::ReleasePayloadById(uint32_t id) {
  if (ResourceRecord* record = FindRecordById(id)) ReleasePayload(*record);
}

void ResourceManager::RemoveResource(uint32_t id) {
  auto it = resources_.find(id);
  if (it == resources_.end()) return;
  ReleasePayload(it->second);
  resources_.erase(it);
}

void ResourceManager::ReleaseAll() {
  // With several users a call gives up one share: at 3 the count falls to 2 and nothing is freed.
  // The call made at 1 frees everything.
  if (users_ > 1) {
    --users_;
    return;
  }
  users_ = 0;
  ClearTimerIds();
  for (auto& [id, record] : resources_) ReleasePayload(record);
  packages_.clear();
  resources_.clear();
  palettes_.clear();
  cursors_.clear();
  FreeBlocks();
}

void ResourceManager::FreeBlocks() {
  for (ResourceListEntry& entry : blocks_) {
    // Blocks without a release function came from new uint8_t[] in NewMemRes and need the matching
    // delete[].
    if (entry.release) entry.release(entry.block);
    else delete[] static_cast<uint8_t*>(entry.block);
  }
  blocks_.clear();
}

void* ResourceManager::NewMemRes(uint32_t size, MemoryReleaseFunction release) {
  // The entry is made first, so a throw from the list cannot leak the block. The bytes handed out
  // are not cleared.
  blocks_.emplace_front();
  auto* block = new (std::nothrow) uint8_t[size];
  if (!block) {
    WriteGameLog("ResourceManager::NewMemRes,内存申请失败");
    if (hooks_.showMessage) hooks_.showMessage("系统内存不足!请重新启动您的电脑。");
    if (hooks_.quitApplication) hooks_.quitApplication();
    return nullptr;
  }
  blocks_.front() = {block, size, release};
  return block;
}

uint32_t ResourceManager::FreeResource(void* block) {
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
    if (it->block != block || !block) continue;
    // Copied because erase destroys the entry, which is unlisted before its release function runs.
    const ResourceListEntry entry = *it;
    blocks_.erase(it);
    if (entry.release) entry.release(entry.block);
    else delete[] static_cast<uint8_t*>(entry.block);
    return entry.size;
  }
  // A block that is not listed must still come from new uint8_t[] or be null; the 0 says that no
  // size was recorded.
  delete[] static_cast<uint8_t*>(block);
  return 0;
}

uint32_t ResourceManager::GetMemResBytes() const {
  uint32_t total = 0;
  for (const ResourceListEntry& entry : blocks_) total += entry.size;
  return total;
}

const PaletteRecord* ResourceManager::FindPalette(std::string_view name) const {
  auto it = palettes_.find(std::string(name));
  return it == palettes_.end() ? nullptr : &it->second;
}

void* ResourceManager::FindCursor(std::string_view name) const {
  auto it = cursors_.find(std::string(name));
  return it == cursors_.end() ? nullptr : it->second;
}

uint32_t ResourceManager::NewTimerId() {
  // Ids run on from the last one kept: 19840323, then 19840324. After ClearTimerIds they start
  // over, so older ids can be given out again.
  const uint32_t id = timerCount_ == 0 ? kFirstTimerId : timerIds_[timerCount_ - 1] + 1;
  if (timerCount_ == timerCapacity_) {
    auto grown = CopyBuffer(timerIds_.get(), timerCapacity_, 0);
    if (!grown) return id;  // out of memory: the id is still new, just not kept
    timerIds_ = std::move(grown);
  }
  timerIds_[timerCount_++] = id;
  return id;
}

void ResourceManager::ClearTimerIds() { timerCount_ = 0; }

// AddResource puts the path straight after this text, so the directory must end in its own
// separator unless the path begins with one.
void ResourceManager::SetBaseDirectory(const char* dir) { baseDirectory_ = dir ? dir : ""; }
