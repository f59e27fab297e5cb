/*
 * Runs the resource manager against real files in a temporary program folder. Each test writes its
 * files, registers them with AddResource and then looks them up by id or name; the payload is read
 * either during registration or at first use. Hooks collect the messages and exit codes that a
 * failed load produces, so failures can be compared instead of ending the program. The folder and
 * its game log are shared by all tests, while the manager is new for each one.
 */
#include "engine/resource/resource_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/util/game_log_line.h"
#include "engine/util/hashes.h"
#include "engine/util/program_files.h"
#include "engine/util/text.h"
#include "engine/support/image_writers.h"
#include "engine/support/pps_writer.h"
#include "platform/core/gbk.h"
#include "platform/core/time.h"

namespace {

// The program folder of this test: a temporary folder, set before the
// engine first asks for it.
const std::string& TestFolder() {
  // Runs once, on the first call. mkdtemp writes the final name into its argument, which therefore
  // has to be a writable array. The slash added at the end lets callers append relative names
  // directly.
  static const std::string folder = [] {
    char pattern[] = "/tmp/engine_res_XXXXXX";
    std::string dir = mkdtemp(pattern);
    setenv("MJ_MODULE_DIR", dir.c_str(), 1);
    return dir + "/";
  }();
  return folder;
}
// Forces the folder to be made during static initialisation, before a test can run and make the
// engine read the variable.
const bool kFolderSet = !TestFolder().empty();

// Removes the folder when the test program ends.
struct FolderRemover {
  // The folder string was completed before this object was constructed, so it is destroyed after
  // it and can still be used here.
  ~FolderRemover() { std::filesystem::remove_all(TestFolder()); }
} const kRemoveFolder;

// Registration lower-cases the stored path, base directory included.
std::string LowerFolder() {
  // Only ASCII letters change; the bytes of GBK characters stay as they are.
  std::string folder = TestFolder();
  ToLowerAscii(folder);
  return folder;
}

// Writes a file under the test folder; `gbkPath` uses backslashes.
void WriteFile(const std::string& gbkPath, const std::vector<uint8_t>& bytes) {
  // The conversion comes before the replacement of backslashes: the second byte of a GBK character
  // can itself be 0x5C and must not become a slash.
  std::string native = GbkToUtf8(gbkPath);
  for (char& c : native)
    if (c == '\\') c = '/';
  const std::string full = TestFolder() + native;
  std::system(("mkdir -p \"" + full.substr(0, full.rfind('/')) + "\"").c_str());
  std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Today's game log in the test folder.
std::string ReadGameLog() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::ifstream in(TestFolder() + GameLogFileName(now), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FakeInterpreter : public ScriptInterpreterInterface {
 public:
  // Records each source and fails with -1 when it contains "bad", so a test picks the outcome
  // through the file's contents.
  int32_t Compile(std::string_view source) override {
    sources.emplace_back(source);
    return source.find("bad") != std::string_view::npos ? -1 : 2;
  }
  void EnableCreateFunctions() override {}
  void EnableEntityFunctions() override {}
  void EnableResourceFunctions() override {}
  uint32_t GetLoadedScriptCount() const override { return uint32_t(sources.size()); }
  uint32_t GetRunningScriptCount() const override { return 0; }
  std::vector<std::string> sources;
};

class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.SetBaseDirectory(TestFolder().c_str());
    ResourceManager::Hooks hooks;
    // The hooks only record. A load failure leaves one entry in each list and the test goes on.
    hooks.showMessage = [this](const std::string& text) { messages.push_back(text); };
    hooks.endProcess = [this](int code) { exitCodes.push_back(code); };
    hooks.quitApplication = [] {};
    manager.SetHooks(hooks);
  }
  ResourceManager manager;
  std::vector<std::string> messages;
  std::vector<int> exitCodes;
};

// A 2 x 1 image; tests recognise it by its width of 2.
std::vector<uint8_t> SmallPng() { return imagefixture::PngRgba(2, 1, {1, 2, 3, 255, 4, 5, 6, 0}); }

}  // namespace

TEST_F(ResourceManagerTest, LooseFilesByRelativePathNameAndId) {
  WriteFile("Res\\Dice\\骰子.PNG", SmallPng());
  WriteFile("Docs\\notes.txt", {'h', 'i'});
  // With no name given, the file's stem is used and the category takes the place of the extension,
  // which yields the name hashed below.
  const uint32_t id = manager.AddResource("Res\\Dice\\骰子.PNG", nullptr, ".imge", 0, 1);
  EXPECT_EQ(id, 684549244u);  // RSHash of the GBK name "骰子.imge"
  const ResourceRecord* record = manager.FindRecord(id);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->path, LowerFolder() + "res\\dice\\骰子.png");  // lower-cased, the GBK bytes kept
  EXPECT_EQ(record->key2, 566490607u);
  EXPECT_EQ(record->key3, 3349596592u);
  // The id matches the extension as it was passed, in upper case, although the stored path is
  // lower-case.
  EXPECT_EQ(record->extensionId, RSHash(".PNG"));
  EXPECT_FALSE(record->HasPayload());  // read at first use

  // The image functions take the bare name and supply ".imge" themselves; FindIdByName and
  // GetResourceByName need the full name.
  EXPECT_EQ(manager.GetImageId("骰子"), id);
  ImageRecord* image = manager.GetImageByName("骰子");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->id, id);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(manager.GetResource(id), image);

  const uint32_t text = manager.AddResource("Docs\\notes.txt", "notes", ".text", 1, 1);
  const auto* bytes = static_cast<const char*>(manager.GetResourceByName("notes.text"));
  ASSERT_NE(bytes, nullptr);
  // Reading the payload as a C string relies on a 0 byte after the data, which the size of 2 does
  // not count.
  EXPECT_STREQ(bytes, "hi");
  EXPECT_EQ(manager.FindRecord(text)->size, 2u);

  // An unknown id or name just gives null. Only a registered resource that fails to load is
  // reported.
  EXPECT_EQ(manager.GetResource(12345), nullptr);
  EXPECT_EQ(manager.GetResourceByName("nothing.imge"), nullptr);
  EXPECT_TRUE(messages.empty());

  manager.RemoveResource(id);
  EXPECT_EQ(manager.FindIdByName("骰子.imge"), 0u);
}

TEST_F(ResourceManagerTest, ReleasedPayloadLoadsAgainFromTheFile) {
  WriteFile("again.png", SmallPng());
  const uint32_t id = manager.AddResource("again.png", nullptr, ".imge", 1, 1);
  ASSERT_EQ(manager.GetImage(id)->width, 2);
  // Three pixels of four bytes each. The new width shows which version of the file was read.
  WriteFile("again.png", imagefixture::PngRgba(3, 1, std::vector<uint8_t>(12, 9)));
  EXPECT_EQ(manager.GetImage(id)->width, 2);  // still the loaded payload
  // Drops the payload but keeps the record, so the id stays valid and the next access reads the
  // file again.
  manager.ReleasePayloadById(id);
  EXPECT_FALSE(manager.FindRecord(id)->HasPayload());
  EXPECT_EQ(manager.GetImage(id)->width, 3);
}

TEST_F(ResourceManagerTest, SameNameReplacesAndCollidingNameTakesItsSecondKey) {
  WriteFile("a.png", SmallPng());
  const uint32_t first = manager.AddResource("a.png", "same", ".imge", 1, 1);
  // Registered without loading this time, so a payload seen afterwards could only be the old one.
  const uint32_t again = manager.AddResource("a.png", "same", ".imge", 0, 1);
  EXPECT_EQ(first, again);
  EXPECT_FALSE(manager.FindRecord(again)->HasPayload());  // the first payload was released

  // Two names with one RSHash: the second is stored under its JSHash.
  ASSERT_EQ(RSHash("n43836.imge"), RSHash("n168548.imge"));
  const uint32_t one = manager.AddResource("a.png", "n43836", ".imge", 0, 1);
  const uint32_t two = manager.AddResource("a.png", "n168548", ".imge", 0, 1);
  EXPECT_EQ(one, RSHash("n43836.imge"));
  EXPECT_EQ(two, JSHash("n168548.imge"));
  EXPECT_EQ(manager.FindRecord(two)->key2, HashTimes31("n168548.imge"));
  // The hash that normally serves as the id moves to key3 when the second key takes its place.
  EXPECT_EQ(manager.FindRecord(two)->key3, RSHash("n168548.imge"));
  // Both names share the RSHash, so a lookup has to compare more than that to tell the records
  // apart.
  EXPECT_EQ(manager.FindIdByName("n43836.imge"), one);
  EXPECT_EQ(manager.FindIdByName("n168548.imge"), two);
  // Registering the second again replaces it in place.
  EXPECT_EQ(manager.AddResource("a.png", "n168548", ".imge", 0, 1), two);
  ASSERT_NE(manager.GetImageByName("n168548"), nullptr);
}

// An image or script that cannot be loaded at once yields id 0, one message naming the full path
// and one request to end the process. The paths in the table are lower-case already, so they match
// the lower-cased path in the message.
TEST_F(ResourceManagerTest, FailedLoadsReportTheMissingResource) {
  struct Case {
    const char* what;
    const char* path;
    const char* category;
    int loadNow;
  } cases[] = {
      {"missing image at once", "gone.png", ".imge", 1},
      {"broken image at once", "broken.png", ".imge", 1},
      {"script before the interpreter", "start.xys", ".script", 1},
  };
  // Starts like a PNG file but breaks off inside the signature, so the file opens and decoding
  // fails.
  WriteFile("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  // This file can be read; the load fails because no interpreter was set.
  WriteFile("start.xys", {'x'});
  for (const Case& c : cases) {
    messages.clear();
    exitCodes.clear();
    EXPECT_EQ(manager.AddResource(c.path, nullptr, c.category, c.loadNow, 1), 0u) << c.what;
    ASSERT_EQ(messages.size(), 1u) << c.what;
    EXPECT_EQ(messages[0], "资源:" + LowerFolder() + c.path + "未能正确的载入,请重新下载游戏!") << c.what;
    EXPECT_EQ(exitCodes, std::vector<int>{ResourceManager::kExitResourceMissing}) << c.what;
  }
  // Registered without loading: the report comes at first use.
  messages.clear();
  // Registering without loading does not look at the file, so a missing one still gets an id.
  const uint32_t later = manager.AddResource("gone.png", nullptr, ".imge", 0, 1);
  EXPECT_NE(later, 0u);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(manager.GetResource(later), nullptr);
  EXPECT_EQ(messages.size(), 1u);
}

// A sound or text file that cannot be read must not end the game: its
// resource gets an empty payload and the game log says why.
TEST_F(ResourceManagerTest, UnreadableRawResourceGetsAnEmptyPayloadAndALogLine) {
  WriteFile("sized.txt", std::vector<uint8_t>(100, 'a'));
  const uint32_t sized = manager.AddResource("sized.txt", nullptr, ".text", 1, 1);
  ASSERT_EQ(manager.FindRecord(sized)->size, 100u);
  // The record keeps its size of 100, which the next load compares with the shortened file.
  manager.ReleasePayloadById(sized);
  WriteFile("sized.txt", std::vector<uint8_t>(10, 'a'));  // the record still expects 100

  // The registrations run while the table is built, so the first case has already failed to load
  // before the loop starts.
  struct Case {
    const char* what;
    uint32_t id;
    const char* logged;
  } cases[] = {
      {"missing at registration", manager.AddResource("gone.wav", nullptr, ".sound", 1, 1), "打开失败"},
      {"missing at first use", manager.AddResource("gone.txt", nullptr, ".text", 0, 1), "打开失败"},
      {"shorter than its size", sized, "读取失败"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.id, 0u) << c.what;
    // The second and third cases first try to read here, so the log can only be examined after
    // this call. Callers get a valid empty string, not null.
    const auto* payload = static_cast<const char*>(manager.GetResource(c.id));
    ASSERT_NE(payload, nullptr) << c.what;
    EXPECT_STREQ(payload, "") << c.what;
    const std::string log = ReadGameLog();
    // Searches for path and reason together, as the daily file also holds lines from the other
    // cases and tests.
    EXPECT_NE(log.find(manager.FindRecord(c.id)->path + " " + c.logged), std::string::npos) << c.what;
  }
  // The failed read must not overwrite the recorded size.
  EXPECT_EQ(manager.FindRecord(sized)->size, 100u);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(exitCodes.empty());
}

TEST_F(ResourceManagerTest, OverlongNamesAndPathsAreRefused) {
  const std::string longName(300, 'n');
  EXPECT_EQ(manager.AddResource("a.png", longName.c_str(), ".imge", 0, 0), 0u);
  const std::string longPath(300, 'p');
  EXPECT_EQ(manager.AddResource((longPath + ".png").c_str(), "x", ".imge", 0, 1), 0u);
  // Both refusals are reported, also the first, whose last argument is 0.
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(ResourceManagerTest, ScriptsGoToTheInterpreter) {
  FakeInterpreter interpreter;
  manager.SetScriptInterpreter(&interpreter);
  WriteFile("scripts\\start.xys", {'g', 'o'});
  WriteFile("scripts\\bad.xys", {'b', 'a', 'd'});
  const uint32_t id = manager.AddResource("scripts\\start.xys", nullptr, ".script", 1, 1);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(interpreter.sources, std::vector<std::string>{"go"});
  // The text is handed to the interpreter and not kept as a payload.
  EXPECT_FALSE(manager.FindRecord(id)->HasPayload());
  // Here the file is read and Compile returns -1, which counts as a failed load.
  EXPECT_EQ(manager.AddResource("scripts\\bad.xys", nullptr, ".script", 1, 1), 0u);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ResourceManagerTest, PpsWithGlobalPaletteFromAQuadOfAnotherName) {
  // The image stores palette indices and refers to its palette by name. That name has to match the
  // one inside a .quad file, whose own file name plays no part.
  ppsfixture::Image pps;
  pps.encoding = 3;
  pps.flags = 2;
  pps.globalPalette = "tiles";
  pps.paletteCount = 3;
  pps.width = 2;
  pps.height = 1;
  pps.frames.push_back({{2, 1}, 1, 0});
  WriteFile("img\\tile.pps", ppsfixture::Encode(pps));
  WriteFile("img\\whatever.quad", ppsfixture::EncodeQuad("tiles", {1, 1, 1, 2, 2, 2, 3, 3, 3}, 3));
  WriteFile("img\\short.quad", ppsfixture::EncodeQuad("short", {1, 1, 1}, 1));

  // Before its palette is loaded the image fails.
  EXPECT_EQ(manager.AddResource("img\\tile.pps", nullptr, ".imge", 1, 1), 0u);
  // Registering the .quad file at once makes its palette available under its inner name.
  ASSERT_NE(manager.AddResource("img\\whatever.quad", nullptr, ".quad", 1, 1), 0u);
  EXPECT_EQ(manager.GetPaletteCount(), 1u);
  ASSERT_NE(manager.FindPalette("tiles"), nullptr);
  const uint32_t id = manager.AddResource("img\\tile.pps", nullptr, ".imge", 1, 1);
  ASSERT_NE(id, 0u);
  const ImageRecord* image = manager.GetImage(id);
  EXPECT_EQ(image->palette, manager.FindPalette("tiles")->entries);
  // The pixels remain indices; the colours are looked up in the palette.
  EXPECT_EQ(image->pixels, (std::vector<uint8_t>{2, 1}));
  EXPECT_EQ(image->colourKey, kNoKeyIndex);

  // A palette shorter than the image's count fails too.
  pps.globalPalette = "short";
  // The image still asks for 3 colours and "short" holds just 1.
  WriteFile("img\\tile2.pps", ppsfixture::Encode(pps));
  manager.AddResource("img\\short.quad", nullptr, ".quad", 1, 1);
  // Clears the report of the first, palette-less attempt, so that only the new failure is counted.
  messages.clear();
  EXPECT_EQ(manager.AddResource("img\\tile2.pps", nullptr, ".imge", 1, 1), 0u);
  EXPECT_EQ(messages.size(), 1u);
}

// A palette name may fill its whole 32-byte field, without a 0 byte.
TEST_F(ResourceManagerTest, PaletteNameOfAFullFieldIsFound) {
  // Both file formats must take the name by its field length: reading on to a 0 byte would run
  // into the data that follows.
  const std::string name(32, 'p');
  WriteFile("img\\full.quad", ppsfixture::EncodeQuad(name, {1, 1, 1, 2, 2, 2}, 2));
  ppsfixture::Image pps;
  pps.encoding = 1;
  pps.flags = 2;
  pps.globalPalette = name;
  pps.paletteCount = 2;
  pps.width = 2;
  pps.height = 1;
  pps.frames.push_back({{1, 0}, 1, 0});
  WriteFile("img\\full.pps", ppsfixture::Encode(pps));
  ASSERT_NE(manager.AddResource("img\\full.quad", nullptr, ".quad", 1, 1), 0u);
  ASSERT_NE(manager.FindPalette(name), nullptr);
  const uint32_t id = manager.AddResource("img\\full.pps", nullptr, ".imge", 1, 1);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(manager.GetImage(id)->palette, manager.FindPalette(name)->entries);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ResourceManagerTest, UsersTimersAndMemoryBlocks) {
  WriteFile("kept.png", SmallPng());
  const uint32_t id = manager.AddResource("kept.png", nullptr, ".imge", 1, 1);
  manager.AddUser();
  manager.AddUser();
  // Takes away one of the two users. As long as one remains, records and payloads are kept.
  manager.ReleaseAll();
  EXPECT_EQ(manager.GetUserCount(), 1u);
  EXPECT_TRUE(manager.FindRecord(id)->HasPayload());

  EXPECT_EQ(manager.NewTimerId(), 19840323u);
  EXPECT_EQ(manager.NewTimerId(), 19840324u);
  uint32_t last = 0;
  for (int i = 0; i < 20; ++i) last = manager.NewTimerId();  // past the first capacity of 10
  // Two ids were taken before the loop and 20 in it, so the 22nd is the first plus 21.
  EXPECT_EQ(last, 19840323u + 21);
  manager.ClearTimerIds();
  EXPECT_EQ(manager.NewTimerId(), 19840323u);

  // Static, so that the deleters can count without capturing anything.
  static int released = 0;
  void* a = manager.NewMemRes(100, [](void* p) { ++released; delete[] static_cast<uint8_t*>(p); });
  void* b = manager.NewMemRes(28, nullptr);
  ASSERT_TRUE(a && b);
  // 100 + 28; the block without a deleter is counted as well.
  EXPECT_EQ(manager.GetMemResBytes(), 128u);
  // Returns the size of the block it freed, after calling the block's own deleter.
  EXPECT_EQ(manager.FreeResource(a), 100u);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(manager.FreeResource(new uint8_t[4]), 0u);  // foreign: deleted, 0
  // Left in place on purpose, so that the final ReleaseAll has a deleter to call.
  manager.NewMemRes(7, [](void* p) { ++released; delete[] static_cast<uint8_t*>(p); });

  manager.ReleaseAll();  // the last user
  EXPECT_EQ(manager.GetUserCount(), 0u);
  EXPECT_EQ(manager.FindRecord(id), nullptr);
  EXPECT_EQ(manager.GetMemResBytes(), 0u);
  // One call for the block freed above and one for the 7-byte block; the 28-byte block has no
  // deleter to count.
  EXPECT_EQ(released, 2);
  EXPECT_EQ(manager.NewTimerId(), 19840323u);
}

TEST_F(ResourceManagerTest, ExtensionTableKeepsFirstCategory) {
  const ExtensionTable& table = manager.Extensions();
  EXPECT_EQ(table.at(RSHash(".pps")), RSHash(".imge"));
  EXPECT_EQ(table.at(RSHash(".wav")), RSHash(".sound"));
  EXPECT_EQ(table.at(RSHash(".lua")), RSHash(".script"));
  EXPECT_EQ(table.at(RSHash(".ini")), RSHash(".ini"));
  EXPECT_EQ(table.at(RSHash(".cgi")), RSHash(".http"));
  // Pins the number of entries, so adding an extension to the table means changing this line too.
  EXPECT_EQ(table.size(), 35u);
  EXPECT_EQ(KnownCategories().pps, RSHash(".pps"));
  // The id is the hash of exactly this spelling; correcting the word would change the id.
  EXPECT_EQ(KnownCategories().unknown, RSHash(".unkown"));
}

TEST(GameLog, AppendsToTheDailyFileInTheProgramFolder) {
  // Guards the rest of the test: in any other folder the log would be written and searched in the
  // wrong place.
  ASSERT_EQ(std::string(GetProgramFolder()), TestFolder());
  const std::string longMessage(3000, 'z');
  WriteGameLog("first %d", 1);
  WriteGameLog("%s", longMessage.c_str());
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[64];
  // Builds the name by hand instead of calling GameLogFileName, which pins the format: month and
  // day are padded to two digits.
  std::snprintf(name, sizeof name, "Game%d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
  std::ifstream in(TestFolder() + name, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A text-mode file, shared with the messaging library's writer: the line
  // end "\r\n" is stored as 0D 0D 0A by both.
  EXPECT_NE(content.find("      first 1\r\r\n"), std::string::npos);
  // A message is cut to 1023 characters and still gets its line end; the next check rules out even
  // one character more.
  EXPECT_NE(content.find(std::string(1023, 'z') + "\r\r\n"), std::string::npos);
  EXPECT_EQ(content.find(std::string(1024, 'z')), std::string::npos);
}
