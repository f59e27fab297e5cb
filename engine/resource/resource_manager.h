// The engine's registry of named resources: images, palettes, scripts and
// raw files, known by name (base name + category) and by a 32-bit id from
// the name's three hashes; plus managed memory blocks and window timer ids.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/image/image_record.h"
#include "engine/image/palette_record.h"
#include "engine/resource/categories.h"
#include "engine/resource/resource_record.h"
#include "engine/script_interface.h"
#include "platform/core/critical_section.h"

class FontObject;

class ResourceManager {
 public:
  static constexpr int kExitResourceMissing = 1;
  // What the manager does when the user must be told and the game end.
  // Tests replace them so the process goes on; when `endProcess` returns,
  // the failing call reports failure instead.
  struct Hooks {
    std::function<void(const std::string& text)> showMessage;
    // With kExitResourceMissing: a program that cannot load its own files
    // has failed, and says so to whoever started it.
    std::function<void(int code)> endProcess;
    std::function<void()> quitApplication;
  };

  // The engine reaches the one manager through GetInstance; a separate
  // instance is only for tests.
  ResourceManager();
  ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;
  static ResourceManager& GetInstance();

  // Registers `path` under `name` (or the file's base name) + `category`
  // and returns its id; 0 when the registration failed (after the
  // missing-resource report, which ends the program: an image or script
  // that cannot be loaded). A raw file that cannot be read gets an empty
  // payload and a log line instead. relative == 1 puts the base directory
  // first.
  uint32_t AddResource(const char* path, const char* name, const char* category, int loadNow, int relative);
  // Registers an image made in memory under `name` + ".imge"; its id, or 0.
  uint32_t AddImage(std::string_view name, ImageRecord image);
  // The engine's default font object, made on first use.
  FontObject& GetDefaultFont();
  uint32_t FindIdByName(std::string_view fullName);
  uint32_t GetImageId(std::string_view name);
  void* GetResource(uint32_t id);
  void* GetResourceByName(std::string_view fullName);
  ImageRecord* GetImageByName(std::string_view name);
  ImageRecord* GetImage(uint32_t id);
  void ReleasePayloadById(uint32_t id);
  void RemoveResource(uint32_t id);

  void AddUser() { ++users_; }
  void ReleaseAll();

  void* NewMemRes(uint32_t size, MemoryReleaseFunction release);
  // Blocks not made by NewMemRes must come from new uint8_t[].
  uint32_t FreeResource(void* block);
  uint32_t GetMemResBytes() const;
  uint32_t GetPaletteCount() const { return static_cast<uint32_t>(palettes_.size()); }
  size_t ResourceCount() const { return resources_.size(); }
  const PaletteRecord* FindPalette(std::string_view name) const;
  void* FindCursor(std::string_view name) const;

  uint32_t NewTimerId();
  void ClearTimerIds();

  void SetBaseDirectory(const char* dir);
  const char* GetBaseDirectory() const { return baseDirectory_.c_str(); }
  void SetScriptInterpreter(ScriptInterpreterInterface* p) { interpreter_ = p; }
  ScriptInterpreterInterface* GetScriptInterpreter() const { return interpreter_; }
  // The names the table client and the interpreter use.
  void SetScriptManager(ScriptInterpreterInterface* p) { SetScriptInterpreter(p); }
  ScriptInterpreterInterface* GetScriptManager() const { return interpreter_; }
  uint32_t GetSoundFlags() const { return soundFlags_; }
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  const ExtensionTable& Extensions() const { return extensions_; }
  uint32_t GetUserCount() const { return users_; }
  const ResourceRecord* FindRecord(uint32_t id) const;

  // Loaders, also used by the engine facade.
  int LoadPpsImage(std::vector<uint8_t> bytes, ImageRecord& image);
  int DecodeImageBytes(std::span<const uint8_t> bytes, std::string_view extension, ImageRecord& image);

 private:
  struct Keys {
    uint32_t k1, k2, k3;
  };
  static Keys KeysOf(std::string_view fullName);
  bool PickKeys(const Keys& keys, ResourceRecord& record);
  ResourceRecord* FindByKeys(const Keys& keys);
  ResourceRecord* FindRecordByName(std::string_view fullName);
  ResourceRecord* FindRecordById(uint32_t id);
  bool EnsureLoaded(ResourceRecord& record);
  bool LoadByCategory(ResourceRecord& record);
  bool LoadImageResource(ResourceRecord& record);
  bool ReadResourceBytes(const std::string& path, uint32_t flags, uint32_t offset, uint32_t& size,
                         std::vector<uint8_t>& bytes);
  void ReleasePayload(ResourceRecord& record);
  void ReportMissing(std::string text);
  void FreeBlocks();

  struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
  };

  std::map<uint32_t, ResourceRecord> resources_;
  ExtensionTable extensions_;
  std::map<std::string, std::unique_ptr<FILE, FileCloser>> packages_;
  std::list<ResourceListEntry> blocks_;  // newest first
  std::map<std::string, PaletteRecord> palettes_;
  std::map<std::string, void*> cursors_;
  std::unique_ptr<uint32_t[]> timerIds_;
  uint32_t timerCapacity_ = 10;
  uint32_t timerCount_ = 0;
  std::string baseDirectory_;
  ScriptInterpreterInterface* interpreter_ = nullptr;
  uint32_t users_ = 0;
  uint32_t soundFlags_ = 0;
  CRITICAL_SECTION nameLock_;
  bool nameLockHeld_ = false;
  Hooks hooks_;
  std::unique_ptr<FontObject> defaultFont_;
};
