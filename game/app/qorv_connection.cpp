/*
 * Sends the exit vote's two messages over the table's connection and sets the time limit for
 * throwing and drawing a tile. Both senders fill a fixed-size record, table head first, and hand
 * it to the common request call.
 */
#include "game/app/qorv_connection.h"

#include "game/rules/game_records.h"

using namespace qorv_request;

DWORD CQorvConnection::GetRequestTimeout(DWORD request_id) {
  if (request_id == mj_request::kThrowTile || request_id == mj_request::kDrawTile) return kGameRequestSeconds;
  return CMJConnection::GetRequestTimeout(request_id);
}

// Names CGameChannel directly, so an override in CMJConnection is passed over.
void CQorvConnection::GetErrorText(CString& text, DWORD reply_code) { CGameChannel::GetErrorText(text, reply_code); }

BOOL CQorvConnection::SendExitRequest(std::string_view reason) {
  if (!GetApp()) return FALSE;
  ExitRequestRecord record;
  WriteTableHead(record.bytes().data());
  record.SetReason(reason);
  CString error;
  LONG length = LONG(record.bytes().size());
  DWORD reply_code = 0;
  std::unique_ptr<BYTE[]> reply;
  // The reply variables are there because the call takes them; their contents are dropped.
  return Request(error, kExitRequest, length, record.bytes().data(), reply_code, reply, FALSE);
}

BOOL CQorvConnection::SendExitAnswer(uint32_t requester_id, int agree) {
  if (!GetApp()) return FALSE;
  ExitAnswerRecord record;
  WriteTableHead(record.bytes().data());
  record.SetAnswer(requester_id, agree);
  CString error;
  LONG length = LONG(record.bytes().size());
  DWORD reply_code = 0;
  std::unique_ptr<BYTE[]> reply;
  return Request(error, kExitAnswer, length, record.bytes().data(), reply_code, reply, FALSE);
}
