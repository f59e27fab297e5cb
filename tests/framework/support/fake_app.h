// An application double for the framework's tests: launch fields, a table
// with the own player seated, and a record of what the framework asked of it.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app_services.h"
#include "framework/frame_link.h"

namespace fw_test {

// On `Base`, CGameAppServices or an interface derived from it.
template <class Base = CGameAppServices>
class FakeAppOn : public Base {
 public:
  // Repeated here because names from a base that depends on a template parameter are not found
  // unqualified inside the class.
  static constexpr size_t kMachineIdBytes = CGameAppServices::kMachineIdBytes;

  // The member initialisers have run by now, so chair is 2 and user is 1001. Changing either field
  // later does not move the seated record; the test has to call Seat again.
  FakeAppOn() { Seat(0, 501, "east"); Seat(chair, user, "self"); }

  // Slot index and chair number are kept equal. The reference points into state, so a caller can
  // go on filling the record.
  PlayerRecord& Seat(int32_t at, uint32_t id, const char* name) {
    PlayerRecord& r = state.Player(at);
    r.SetUserId(id);
    r.SetName(name);
    r.SetChair(at);
    return r;
  }

  uint32_t GetGameId() override { return game; }
  uint32_t GetMyUserId() override { return user; }
  uint32_t GetRoomId() override { return room; }
  uint32_t GetTableNo() override { return table; }
  int32_t GetMyChair() override { return chair; }
  int IsWatching() override { return watching; }
  HWND GetHallWnd() override { return hall; }
  int GetVersionMajor() override { return major; }
  int GetVersionMinor() override { return minor; }
  int IsQuickCatch() override { return quick; }
  void SetRejoined(int value) override { rejoined = value; }
  std::span<uint8_t> GetStartRecord() override { return start; }
  TableState& GetTableState() override { return state; }
  // `id` is a reference to an array, so sizeof gives its full length and not that of a pointer.
  void GetPlatformUniqueID(char (&id)[kMachineIdBytes]) override { memcpy(id, machine, sizeof id); }
  void PlaySoundEffect(UINT id, DWORD flags) override { sounds.push_back({id, flags}); }
  void CloseConnection() override { ++closes; }
  // A null text is noted as "<hide>", because a std::string cannot be made from a null pointer and
  // an empty text should stay distinguishable.
  void ShowWaitText(const char* text) override { wait_texts.push_back(text ? text : "<hide>"); }
  int CountdownMessageBox(const CString& text, const char* ok, const char* cancel, int seconds,
                          int icon) override {
    // Joins the arguments with bars so that a test can compare one string, such as
    // "text|ok|cancel|5|0".
    countdowns.push_back(text.str() + "|" + ok + "|" + cancel + "|" + std::to_string(seconds) + "|" +
                         std::to_string(icon));
    return 2;
  }
  CGameFrameLink* GetMainFrame() override { return frame; }

  uint32_t game = 36, user = 1001, room = 7, table = 12;
  int32_t chair = 2;
  // rejoined starts at -1 so that a test can tell a call with 0 from no call at all.
  int watching = 0, major = 2, minor = 1, quick = 1, rejoined = -1;
  HWND hall = nullptr;
  std::array<uint8_t, 196> start{};
  TableState state;
  char machine[kMachineIdBytes] = "a1b2c3d4e5f60718293a4b5c6d7e8f9";
  std::vector<std::pair<UINT, DWORD>> sounds;
  int closes = 0;
  std::vector<std::string> wait_texts;
  std::vector<std::string> countdowns;
  // Not owned, and null until a test sets it.
  CGameFrameLink* frame = nullptr;
};

using FakeApp = FakeAppOn<>;

// at() throws when the four bytes run past the end. Each byte is widened before the shift, since
// one of 0x80 or more moved up by 24 would not fit a signed int.
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
         uint32_t(b.at(at + 3)) << 24;
}

}  // namespace fw_test
