/*
 * Sends finished request records over the game channel and unpacks what comes back. The senders go
 * through Send, which has Outgoing check and trim the record and then calls Request; when a waited
 * game request fails, Request runs the application's recovery before the sender sees the failure.
 * Waiting senders then look at the reply, and some file the move with the scene or copy the answer
 * out. SetMJApp has to come first: without an application the heads built here stay zero, recovery
 * is skipped and no move is recorded.
 */
#include "mjtable/mj_connection.h"

#include <cstring>

#include "messaging/ozl_log.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene_link.h"

using namespace mj_request;

CMJConnection::CMJConnection() : CGameChannel(kGameChannelKey, kGameChannelKeyBits, kGameChannelCipher, 0) {}

void CMJConnection::SetMJApp(CMJGameApp* app) {
  m_pMJApp = app;
  SetApp(app);
}

// Platform ids, up to 220000, return the channel's own result and never start the recovery. For
// game ids the recovery runs inside this call, so by the time a sender gets FALSE the table may
// already have been rebuilt or the window told to close.
BOOL CMJConnection::Request(CString& error, DWORD request_id, LONG& length, const BYTE* body,
                            DWORD& reply_code, std::unique_ptr<BYTE[]>& reply_body, BOOL need_reply) {
  const BOOL ok = CGameChannel::Request(error, request_id, length, body, reply_code, reply_body, need_reply);
  if (request_id <= kLastPlatformRequest) return ok;
  if (need_reply && !ok) {
    if (m_pMJApp) m_pMJApp->OnNetworkFailure();
    return FALSE;
  }
  return TRUE;  // a request that does not wait counts as sent
}

// The limit goes by id, so SendThrow and SendThrowNoRecord share it, while a flower keeps the
// channel's own limit although it runs through the same SendTileRequest as a draw.
DWORD CMJConnection::GetRequestTimeout(DWORD request_id) {
  if (request_id == kThrowTile || request_id == kDrawTile) return 10;
  return CGameChannel::GetRequestTimeout(request_id);
}

// Cuts a throw to the tiles it names: a 360-byte record with a count of 1 goes out as 104 + 4 =
// 108 bytes, and a count of 0 as the bare head. Other records pass whole.
std::span<const uint8_t> CMJConnection::Outgoing(DWORD id, std::span<const uint8_t> record) {
  if (id != kThrowTile) return record;
  // Must come before the count is read, which lies at bytes 100 to 103 of the head.
  if (record.size() < kThrowHeadBytes) {
    OzlLog("game request %u: a throw record of %zu bytes is shorter than its head", unsigned(id),
           record.size());
    return {};
  }
  const int32_t count = int32_t(LoadLe32(record.data() + kThrowCount));
  // The negative test has to stand before the cast to size_t, which would turn -1 into a huge
  // number.
  if (count < 0 || count > kThrowMaxTiles || kThrowHeadBytes + 4 * size_t(count) > record.size()) {
    OzlLog("game request %u: tile count %d does not fit the record", unsigned(id), int(count));
    return {};
  }
  return record.first(kThrowHeadBytes + 4 * size_t(count));
}

CMJConnection::Answer CMJConnection::Send(CString& error, DWORD id, std::span<const uint8_t> record,
                                          BOOL wait) {
  Answer answer;
  error = "";
  std::span<const uint8_t> out = Outgoing(id, record);
  // A rejected or empty record ends here with sent FALSE and code 0; Request is not called, so no
  // recovery starts either.
  if (out.empty()) return answer;
  // The length goes in as the record's byte count; after the call CopyAnswer reads it as the size
  // of the answer.
  answer.length = LONG(out.size());
  answer.sent = Request(error, id, answer.length, out.data(), answer.code, answer.body, wait);
  return answer;
}

// Copies just out.size() bytes, so anything after them in a longer answer is dropped. On failure,
// a missing body included, the caller's buffer is untouched.
bool CMJConnection::CopyAnswer(DWORD id, const Answer& answer, std::span<uint8_t> out) {
  if (!answer.body || answer.length < LONG(out.size())) {
    OzlLog("game request %u: answer of %ld bytes, %zu expected", unsigned(id), long(answer.length),
           out.size());
    return false;
  }
  memcpy(out.data(), answer.body.get(), out.size());
  return true;
}

void CMJConnection::RecordMove(DWORD move_id, std::span<const uint8_t> record) {
  if (!m_pMJApp) return;
  if (CMJSceneLink* scene = m_pMJApp->GetGameScene()) scene->RecordMove(move_id, record);
}

// The record starts zero-filled, so whatever is not set here goes out as 0. The value, when there
// is one, takes the first word after the 16-byte head.
BOOL CMJConnection::SendHeadOnly(DWORD id, size_t size, int32_t value16, bool has_value) {
  MJRequestRecord record(size);
  if (m_pMJApp)
    record.SetHead(m_pMJApp->GetMyUserId(), m_pMJApp->GetRoomId(), m_pMJApp->GetTableNo(),
                   m_pMJApp->GetMyChair());
  if (has_value) record.Set(kField16, value16);
  CString error;
  return Send(error, id, record.Bytes(), FALSE).sent;
}

BOOL CMJConnection::SendSeeHandAsk() { return SendHeadOnly(kSeeHandAsk, kSmallBytes, 0, false); }

// Any nonzero allow is sent as 1. Bytes 24 to 39 of the record stay zero.
BOOL CMJConnection::SendSeeHandReply(uint32_t watcher_id, int allow) {
  MJRequestRecord record(kSeeHandReplyBytes);
  if (m_pMJApp)
    record.SetHead(m_pMJApp->GetMyUserId(), m_pMJApp->GetRoomId(), m_pMJApp->GetTableNo(),
                   m_pMJApp->GetMyChair());
  record.Set(kField16, int32_t(watcher_id));
  record.Set(kField20, allow ? 1 : 0);
  CString error;
  return Send(error, kSeeHandReply, record.Bytes(), FALSE).sent;
}

BOOL CMJConnection::SendIdleCheck() { return SendHeadOnly(kIdleCheck, kSmallBytes, 0, false); }

BOOL CMJConnection::SendReturnNotice(int32_t value) { return SendHeadOnly(kReturn, kSmallBytes, value, true); }

BOOL CMJConnection::SendStateNotice() { return SendHeadOnly(kStateNotice, kSmallBytes, 0, false); }

// Not waited for, so TRUE does not mean the server got it: Request answers TRUE for such game ids
// even if the channel failed. FALSE comes only from an empty record. The two claims below work the
// same way.
BOOL CMJConnection::SendPass(CString& error, std::span<const uint8_t> record) {
  return Send(error, kPass, record, FALSE).sent;
}

BOOL CMJConnection::SendChiClaim(CString& error, std::span<const uint8_t> record) {
  return Send(error, kChiClaim, record, FALSE).sent;
}

BOOL CMJConnection::SendPengClaim(CString& error, std::span<const uint8_t> record) {
  return Send(error, kPengClaim, record, FALSE).sent;
}

// FALSE here means that Outgoing rejected the record. Unlike SendThrow, this files nothing in the
// history.
BOOL CMJConnection::SendThrowNoWait(CString& error, std::span<const uint8_t> record) {
  return Send(error, kThrowTile, record, FALSE).sent;
}

BOOL CMJConnection::SendDrawNoWait(CString& error, std::span<const uint8_t> record) {
  return Send(error, kDrawTile, record, FALSE).sent;
}

// Answers the server's code, or 0 when the request failed; 0 differs from kReplyOk, so a caller
// testing for success needs no extra check.
DWORD CMJConnection::SendHu(CString& error, std::span<const uint8_t> record) {
  const Answer answer = Send(error, kHu, record, TRUE);
  if (!answer.sent) return 0;
  RecordMove(kHu, record);
  return answer.code;
}

BOOL CMJConnection::SendGangRequest(CString& error, DWORD request_id, std::span<const uint8_t> record,
                                    MJTileAnswer& answer_out, DWORD& reply_code) {
  if (request_id != kGangOnDiscard && request_id != kConcealedGang && request_id != kAddedGang) {
    OzlLog("game request %u is no kong request", unsigned(request_id));
    return FALSE;
  }
  const Answer answer = Send(error, request_id, record, TRUE);
  // Set before the checks so that a refusal's code reaches the caller along with FALSE. FALSE with
  // code 10 can still come from an answer shorter than 32 bytes. An id turned away above leaves
  // reply_code as it was.
  reply_code = answer.code;
  if (!answer.sent || answer.code != kReplyOk) return FALSE;
  return CopyAnswer(request_id, answer, answer_out);
}

BOOL CMJConnection::SendPeng(CString& error, DWORD& reply_code, std::span<const uint8_t> record) {
  const Answer answer = Send(error, kPeng, record, TRUE);
  // A failed request leaves the caller's reply_code unchanged, whereas SendChi overwrites it in
  // that case too.
  if (!answer.sent) return FALSE;
  reply_code = answer.code;
  RecordMove(kMovePengLaid, record);
  return answer.code == kReplyOk;
}

BOOL CMJConnection::SendChi(CString& error, std::span<const uint8_t> record, DWORD& reply_code) {
  const Answer answer = Send(error, kChi, record, TRUE);
  reply_code = answer.code;
  if (!answer.sent) return FALSE;
  RecordMove(kMoveChiLaid, record);
  return answer.code == kReplyOk;
}

BOOL CMJConnection::SendGangClaim(CString& error, std::span<const uint8_t> record,
                                  MJGangClaimAnswer& answer_out) {
  const Answer answer = Send(error, kGangClaim, record, TRUE);
  if (!answer.sent || answer.code != kReplyOk) return FALSE;
  return CopyAnswer(kGangClaim, answer, answer_out);
}

BOOL CMJConnection::SendThrow(CString& error, std::span<const uint8_t> record) {
  const Answer answer = Send(error, kThrowTile, record, TRUE);
  if (!answer.sent) return FALSE;
  RecordMove(kMoveThrown, record);
  return TRUE;
}

// Hands the server's code back and files no move. A request that failed, or a record that was
// malformed, reads as kReplyNotThrough.
DWORD CMJConnection::SendThrowNoRecord(CString& error, std::span<const uint8_t> record) {
  const Answer answer = Send(error, kThrowTile, record, TRUE);
  return answer.sent ? answer.code : kReplyNotThrough;
}

// Shared by draw and flower, which differ only in the request id and the move id. The answer
// buffer is filled on kReplyOk alone; other refusals than the one marked below leave it untouched.
BOOL CMJConnection::SendTileRequest(CString& error, DWORD id, DWORD move_id,
                                    std::span<const uint8_t> record, MJTileAnswer& answer_out) {
  const Answer answer = Send(error, id, record, TRUE);
  if (!answer.sent) return FALSE;
  RecordMove(move_id, record);
  if (answer.code == kReplyDrawRefused) {
    // Only the tile word is written, as -1; the other bytes of the answer keep what the caller had
    // in them.
    StoreLe32(answer_out.data() + kAnswerTile, uint32_t(-1));
    return FALSE;
  }
  if (answer.code != kReplyOk) return FALSE;
  return CopyAnswer(id, answer, answer_out);
}

BOOL CMJConnection::SendDraw(CString& error, std::span<const uint8_t> record, MJTileAnswer& answer) {
  return SendTileRequest(error, kDrawTile, kMoveDrawn, record, answer);
}

BOOL CMJConnection::SendFlower(CString& error, std::span<const uint8_t> record, MJTileAnswer& answer) {
  return SendTileRequest(error, kFlower, kMoveFlower, record, answer);
}
