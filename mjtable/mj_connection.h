// CMJConnection: the table's game requests on the game channel. Each sender
// takes a finished record, sends it, reads the answer, writes successful
// moves to the scene's history and reports as the table expects: 10 is
// success, any other code a refusal (229101 on a draw or a flower also
// marks the answer's tile as none). A waited game request that fails
// (not connected, timed out, not sent) runs the application's recovery.
#pragma once

#include <cstdint>
#include <span>

#include "framework/game_channel.h"
#include "mjtable/game_requests.h"

class CMJGameApp;

class CMJConnection : public CGameChannel {
 public:
  CMJConnection();

  // The application the requests' heads and the recovery come from.
  void SetMJApp(CMJGameApp* app);

  BOOL Request(CString& error, DWORD request_id, LONG& length, const BYTE* body, DWORD& reply_code,
               std::unique_ptr<BYTE[]>& reply_body, BOOL need_reply) override;
  DWORD GetRequestTimeout(DWORD request_id) override;

  virtual BOOL SendSeeHandAsk();
  virtual BOOL SendSeeHandReply(uint32_t watcher_id, int allow);
  virtual BOOL SendPass(CString& error, std::span<const uint8_t> record);
  virtual DWORD SendHu(CString& error, std::span<const uint8_t> record);
  virtual BOOL SendGangRequest(CString& error, DWORD request_id, std::span<const uint8_t> record,
                               MJTileAnswer& answer, DWORD& reply_code);
  virtual BOOL SendPeng(CString& error, DWORD& reply_code, std::span<const uint8_t> record);
  virtual BOOL SendChi(CString& error, std::span<const uint8_t> record, DWORD& reply_code);
  virtual BOOL SendChiClaim(CString& error, std::span<const uint8_t> record);
  virtual BOOL SendPengClaim(CString& error, std::span<const uint8_t> record);
  virtual BOOL SendGangClaim(CString& error, std::span<const uint8_t> record, MJGangClaimAnswer& answer);
  virtual BOOL SendThrow(CString& error, std::span<const uint8_t> record);
  virtual DWORD SendThrowNoRecord(CString& error, std::span<const uint8_t> record);
  virtual BOOL SendThrowNoWait(CString& error, std::span<const uint8_t> record);
  virtual BOOL SendDraw(CString& error, std::span<const uint8_t> record, MJTileAnswer& answer);
  virtual BOOL SendDrawNoWait(CString& error, std::span<const uint8_t> record);
  virtual BOOL SendFlower(CString& error, std::span<const uint8_t> record, MJTileAnswer& answer);
  virtual BOOL SendIdleCheck();
  virtual BOOL SendReturnNotice(int32_t value);
  virtual BOOL SendStateNotice();

 private:
  struct Answer {
    BOOL sent = FALSE;
    DWORD code = 0;
    std::unique_ptr<BYTE[]> body;
    LONG length = 0;
  };
  // One request; the record's size is the byte count, except a throw's,
  // which is its head and the tiles its count names.
  Answer Send(CString& error, DWORD id, std::span<const uint8_t> record, BOOL wait);
  // The record as it goes out, or empty when it is malformed (logged).
  std::span<const uint8_t> Outgoing(DWORD id, std::span<const uint8_t> record);
  // Copies an answer of exactly the expected size or larger; false (logged) when shorter.
  static bool CopyAnswer(DWORD id, const Answer& answer, std::span<uint8_t> out);
  BOOL SendTileRequest(CString& error, DWORD id, DWORD move_id, std::span<const uint8_t> record,
                       MJTileAnswer& answer);
  BOOL SendHeadOnly(DWORD id, size_t size, int32_t value16, bool has_value);
  void RecordMove(DWORD move_id, std::span<const uint8_t> record);

  CMJGameApp* m_pMJApp = nullptr;
};
