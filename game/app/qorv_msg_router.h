// CQorvMsgRouter: the game's message router. It adds the exit vote (another
// player's request to leave, 400006, and each answer to one, 400007), the
// tally's column per hand result and the ready mark of a started chair.
#pragma once

#include <cstdint>
#include <span>

#include "mjtable/msg_router.h"

class CQorvRunHooks;

namespace qorv_message {
inline constexpr DWORD kExitRequest = 400006;
inline constexpr DWORD kExitAnswer = 400007;
// The chat's colour of the exit vote's lines.
inline constexpr COLORREF kExitVoteColour = 0x2C5858;
}  // namespace qorv_message

class CQorvMsgRouter : public CMJMsgRouter {
 public:
  void Dispatch(DWORD code, std::span<const uint8_t> body) override;
  void OnSessionClosed(std::span<const uint8_t> body) override;
  void OnHandData(std::span<const uint8_t> body) override;
  void OnHandResult(std::span<const uint8_t> body) override;
  void OnPlayerStarted(std::span<const uint8_t> body) override;
  void OnTileThrown(std::span<const uint8_t> body) override;
  void OnSeeHandAsk(std::span<const uint8_t> body) override;
  void OnSeeHandAnswer(std::span<const uint8_t> body) override;
  void OnTilesDealt(std::span<const uint8_t> body) override;

  virtual void OnExitRequest(std::span<const uint8_t> body);
  virtual void OnExitAnswer(std::span<const uint8_t> body);

  // A line of the chat pane (the application's chat line).
  virtual void AppendChat(const char* markup);

  // Who hears of hands for an unattended run; null for none.
  void SetRunHooks(CQorvRunHooks* hooks) { m_pHooks = hooks; }

 private:
  CQorvRunHooks* m_pHooks = nullptr;
};
