// The platform's requests of the game channel: fixed-size little-endian
// bodies built from the application's launch fields and table records.
#include <cstring>

#include "framework/game_channel.h"
#include "platform/core/le_bytes.h"
#include "messaging/ozl_log.h"
#include "platform/core/gbk.h"

using namespace platform_request;

namespace {

// Nothing checks the offset here, so each caller must size its body for the four bytes written.
void Put(uint8_t* body, size_t offset, uint32_t value) { StoreLe32(body + offset, value); }

}  // namespace

// Fills the first 16 bytes, so `body` must have room for them, and a request's own fields start at
// offset 16 or later.
void CGameChannel::WriteTableHead(uint8_t* body) {
  CGameAppServices* app = GetApp();
  Put(body, 0, app->GetMyUserId());
  Put(body, 4, app->GetRoomId());
  Put(body, 8, app->GetTableNo());
  Put(body, 12, uint32_t(app->GetMyChair()));
}

void CGameChannel::WriteMachineId(uint8_t* at) {
  // Zeroed first and copied whole, so bytes the application leaves unwritten go out as zeros.
  char id[CGameAppServices::kMachineIdBytes] = {};
  GetApp()->GetPlatformUniqueID(id);
  memcpy(at, id, sizeof id);
}

// Copies at most the record's size. A reply shorter than the record leaves the bytes behind it as
// they were, and a null or empty one changes nothing.
void CGameChannel::CopyToStartRecord(const BYTE* bytes, LONG length, const char* what) {
  if (!bytes || length <= 0) return;
  std::span<uint8_t> record = GetApp()->GetStartRecord();
  size_t n = size_t(length);
  if (n > record.size()) {
    OzlLog("%s of %ld bytes cut to the start record's %zu", what, long(length), record.size());
    n = record.size();
  }
  memcpy(record.data(), bytes, n);
}

// With an own version of 3.5, a reply of 4.0 sets `required_major` to 4, 3.7 sets `newer_minor` to
// 7, and 3.4 or 2.9 sets only the error text. An out-parameter that does not apply is left
// untouched, so the caller must initialise both.
BOOL CGameChannel::CheckVersion(CString& error, int& required_major, int& newer_minor) {
  CString ignored;
  LONG length = 0;
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  // `length` goes in as the body's size, zero here, and comes back as the reply's.
  BOOL ok = Request(ignored, kVersionCheck, length, nullptr, code, reply, TRUE);
  if (!ok || !reply || length <= 0) {
    error = "服务器繁忙，请稍候再试。";
    return FALSE;
  }
  // Checked before the loads below, which read the major number at offset 0 and the minor at
  // offset 4.
  if (size_t(length) < kVersionReplyBytes) {
    OzlLog("version reply of %ld bytes refused", long(length));
    error = "服务器繁忙，请稍候再试。";
    return FALSE;
  }
  const int major = int32_t(LoadLe32(reply.get()));
  const int minor = int32_t(LoadLe32(reply.get() + 4));
  const int own_major = GetApp()->GetVersionMajor();
  const int own_minor = GetApp()->GetVersionMinor();
  if (major == own_major && minor == own_minor) return TRUE;
  if (major > own_major) {
    error = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
    required_major = major;
  } else if (major == own_major && minor > own_minor) {
    error = "您的游戏程序需要更新。";
    newer_minor = minor;
  } else {
    error = "服务正在更新中，请稍候再试。";
  }
  return FALSE;
}

// Nothing is written to the record unless the own player is found; EnterGame relies on that. The
// machine id lies between offsets 24 and 56.
BOOL CGameChannel::FillEnterRecord(EnterGameRecord& record) {
  CGameAppServices* app = GetApp();
  const PlayerRecord* own = app->FindUserRecord(app->GetMyUserId());
  if (!own) return FALSE;
  const RoomRecord& room = app->GetTableState().Room();
  uint8_t* r = record.data();
  Put(r, 0, own->UserId());
  Put(r, 4, own->Flags());
  Put(r, 8, app->GetGameId());
  Put(r, 12, app->GetRoomId());
  Put(r, 16, app->GetTableNo());
  Put(r, 20, uint32_t(app->GetMyChair()));
  WriteMachineId(r + 24);
  Put(r, 56, uint32_t(app->IsWatching()));
  Put(r, 60, uint32_t(own->Score()));
  Put(r, 64, uint32_t(own->Silver()));
  Put(r, 68, own->SilverExtra());
  Put(r, 72, uint32_t(app->IsQuickCatch()));
  Put(r, 76, room.Flags());
  Put(r, 80, room.SettingB());
  Put(r, 84, room.SettingA());
  Put(r, 88, room.SettingC());
  Put(r, 92, room.SettingD());
  Put(r, 96, room.SettingE());
  Put(r, 100, room.SettingF());
  return TRUE;
}

void CGameChannel::StoreEnterReply(const BYTE* bytes, LONG length) {
  CopyToStartRecord(bytes, length, "enter reply");
}

BOOL CGameChannel::EnterGame(CString& error) {
  EnterGameRecord record{};
  FillEnterRecord(record);
  // The record starts zeroed and stays so for an unknown player, so a zero user id here catches
  // that case without looking at FillEnterRecord's result.
  if (LoadLe32(record.data()) == 0) {
    error = "对象不存在。";
    return FALSE;
  }
  LONG length = LONG(record.size());
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  if (!Request(error, kEnterGame, length, record.data(), code, reply, TRUE)) return FALSE;
  // The request went through but was not answered with the accepting code; no text is added to
  // `error` here.
  if (code != kReplyEntered) return FALSE;
  CGameAppServices* app = GetApp();
  // An accepted entry that brings a body counts as a rejoin unless the user is watching; the body
  // goes into the start record either way.
  if (reply && length > 0) {
    app->SetRejoined(app->IsWatching() == 0 ? 1 : 0);
    StoreEnterReply(reply.get(), length);
  } else {
    app->SetRejoined(0);
  }
  return TRUE;
}

// FALSE covers a failed request as well as any other reply code, so it does not prove that no game
// is running.
BOOL CGameChannel::IsGameRunning() {
  uint8_t body[kTableHeadBytes] = {};
  WriteTableHead(body);
  CString ignored;
  LONG length = sizeof body;
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  return Request(ignored, kGameRunning, length, body, code, reply, TRUE) && code == kReplyGameRunning;
}

// The stored start record is touched only after the request, the body and the reply code have all
// been checked.
BOOL CGameChannel::FetchStartRecord() {
  uint8_t body[kTableHeadBytes] = {};
  WriteTableHead(body);
  CString ignored;
  LONG length = sizeof body;
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  if (!Request(ignored, kStartRecord, length, body, code, reply, TRUE) || !reply || length <= 0 ||
      code != kReplyStartRecord)
    return FALSE;
  CopyToStartRecord(reply.get(), length, "start record");
  return TRUE;
}

namespace {

// Sends a body that awaits no reply.
BOOL SendOneWay(CGameChannel& channel, CString& error, DWORD id, const uint8_t* body, size_t size) {
  LONG length = LONG(size);
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  return channel.Request(error, id, length, body, code, reply, FALSE);
}

}  // namespace

BOOL CGameChannel::SendStart(CString& error) {
  // Clears text from an earlier call, so whatever is in `error` afterwards belongs to this send.
  error.Empty();
  uint8_t body[kTableHeadBytes] = {};
  WriteTableHead(body);
  return SendOneWay(*this, error, kStart, body, sizeof body);
}

// Offsets 0 to 12 describe who leaves, 20 to 28 who reports it. The word at 16 is 1 when the user
// reports somebody else and 0 for his own leaving.
BOOL CGameChannel::ReportLeave(uint32_t user_id, int32_t chair) {
  CGameAppServices* app = GetApp();
  uint8_t body[kLeaveBytes] = {};
  Put(body, 0, user_id);
  Put(body, 4, app->GetRoomId());
  Put(body, 8, app->GetTableNo());
  Put(body, 12, uint32_t(chair));
  Put(body, 16, user_id != app->GetMyUserId() ? 1 : 0);
  Put(body, 20, app->GetTableNo());
  Put(body, 24, uint32_t(app->GetMyChair()));
  Put(body, 28, app->GetMyUserId());
  WriteMachineId(body + 32);
  CString ignored;
  return SendOneWay(*this, ignored, kLeave, body, sizeof body);
}

BOOL CGameChannel::SendChat(const char* text) {
  uint8_t body[kChatBytes] = {};
  WriteTableHead(body);
  WriteMachineId(body + 16);
  // A null text is sent as an empty line.
  std::string_view line(text ? text : "");
  // Never cut inside a double-byte character; the zero byte follows.
  size_t n = GbkCutLength(line, kChatTextMax);
  memcpy(body + kChatTextOffset, line.data(), n);
  CString ignored;
  return SendOneWay(*this, ignored, kChat, body, sizeof body);
}

BOOL CGameChannel::SendCall(uint32_t user_id) {
  uint8_t body[kCallBytes] = {};
  WriteTableHead(body);
  Put(body, 16, user_id);
  Put(body, 20, uint32_t(GetApp()->GetChairByUserId(user_id)));
  CString ignored;
  return SendOneWay(*this, ignored, kCall, body, sizeof body);
}

BOOL CGameChannel::Request201180(uint32_t value) {
  uint8_t body[k201180Bytes] = {};
  WriteTableHead(body);
  Put(body, 16, value);
  CString ignored;
  return SendOneWay(*this, ignored, k201180, body, sizeof body);
}

// Carries the user id alone, without the table head the other short requests begin with.
BOOL CGameChannel::SendPulse() {
  uint8_t body[kPulseBytes] = {};
  Put(body, 0, GetApp()->GetMyUserId());
  CString ignored;
  return SendOneWay(*this, ignored, kPulse, body, sizeof body);
}
