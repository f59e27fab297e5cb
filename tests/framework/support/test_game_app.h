// A small CGameApp for the framework's tests: its program folder and system
// folder are a temp folder, its launch record, message boxes, program starts
// and pauses are the test's, and its wait window records the texts shown.
#pragma once

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_skin.h"
#include "framework/support/server_fixture.h"
#include "support/temp_folder.h"

namespace fw_test {

// The texts the communication thread showed ("<hide>" for a hide), read
// after the thread has stopped.
class RecordingWaitView : public CCommWaitView {
 public:
  explicit RecordingWaitView(std::vector<std::string>* out, std::mutex* lock) : out_(out), lock_(lock) {}
  BOOL Create(HWND) override { return TRUE; }
  void ShowText(const char* text, int seconds) override {
    Add(std::string(text) + (seconds ? "@" + std::to_string(seconds) : ""));
  }
  void Hide() override { Add("<hide>"); }
  void Destroy() override {}

 private:
  void Add(std::string s) {
    std::lock_guard<std::mutex> hold(*lock_);
    out_->push_back(std::move(s));
  }
  std::vector<std::string>* out_;
  std::mutex* lock_;
};

// Points the program folder and the platform's system folder at `folder`.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& folder) {
    setenv("MJ_MODULE_DIR", folder.c_str(), 1);
    setenv("MJ_SYSTEM_DIR", (folder + "/system").c_str(), 1);
  }
  ~ProgramFolder() {
    unsetenv("MJ_MODULE_DIR");
    unsetenv("MJ_SYSTEM_DIR");
  }
};

class TestGameApp : public CGameApp {
 public:
  TestGameApp() : CGameApp("Qorv", 21394, 2, 1) { channel.SetApp(this); }

  CGameChannel* GetChannel() override { return &channel; }
  CGameSkin* GetSkin() override { return &skin; }

  std::vector<std::string> WaitTexts() {
    std::lock_guard<std::mutex> hold(wait_lock);
    return wait_texts;
  }

  std::string command_line;
  int box_answer = IDNO;
  std::vector<std::string> boxes;  // "text|type"
  std::vector<std::string> launches;  // "program|command line"
  std::vector<DWORD> pauses;
  int countdown_answer = IDOK;
  std::vector<std::string> countdowns;  // "text|seconds|icon"
  TestChannel channel;
  CGameSkin skin;

 protected:
  void StartPlatform() override {}
  std::unique_ptr<CCommWaitView> MakeWaitView() override {
    return std::make_unique<RecordingWaitView>(&wait_texts, &wait_lock);
  }
  CString GetCommandLineText() override { return CString(command_line); }
  int StartupMessageBox(const char* text, UINT type) override {
    boxes.push_back(std::string(text) + "|" + std::to_string(type));
    return box_answer;
  }
  BOOL LaunchProgram(const CString& program, const CString& line) override {
    launches.push_back(program.str() + "|" + line.str());
    return TRUE;
  }

 public:
  void PauseMs(DWORD ms) override { pauses.push_back(ms); }
  int CountdownMessageBox(const CString& text, const char*, const char*, int seconds, int icon) override {
    countdowns.push_back(text.str() + "|" + std::to_string(seconds) + "|" + std::to_string(icon));
    return countdown_answer;
  }

 private:
  std::mutex wait_lock;
  std::vector<std::string> wait_texts;
};

}  // namespace fw_test
