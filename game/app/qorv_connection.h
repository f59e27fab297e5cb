// CQorvConnection: the game's connection. Beside the table's requests it
// carries the exit vote: a seated player's request to leave a running game
// (400006) and another player's answer to one (400007). Neither waits for
// an answer, so neither can start the recovery of a failed request.
#pragma once

#include <cstdint>
#include <string_view>

#include "mjtable/mj_connection.h"

namespace qorv_request {
inline constexpr DWORD kExitRequest = 400006;
inline constexpr DWORD kExitAnswer = 400007;
}  // namespace qorv_request

class CQorvConnection : public CMJConnection {
 public:
  static constexpr DWORD kGameRequestSeconds = 10;

  DWORD GetRequestTimeout(DWORD request_id) override;
  void GetErrorText(CString& text, DWORD reply_code) override;

  // The reason is cut to 63 bytes; the result is the request call's.
  virtual BOOL SendExitRequest(std::string_view reason);
  virtual BOOL SendExitAnswer(uint32_t requester_id, int agree);
};
