// CMJMsgRouter: every game message of the server to the game-info holder,
// the panes, the seat painter and the one scene operation that serves it.
// Messages arrive on the user-interface thread one at a time; a body lives
// only during the call (the game-info holder copies what it keeps). A body
// shorter than what its handler reads, or whose count does not fit, is
// refused with a log line and reaches nobody.
#pragma once

#include <cstdint>
#include <span>

#include "framework/notify_sink.h"

class CMJGameApp;
class CMJSceneLink;

namespace mj_message {
inline constexpr DWORD kHandData = 211040;
inline constexpr DWORD kHandResult = 211080;
inline constexpr DWORD kPlayerStarted = 201160;
inline constexpr DWORD kTileThrown = 221170;
inline constexpr DWORD kTileDrawn = 229160;
inline constexpr DWORD kSeeHandAsk = 221050;
inline constexpr DWORD kSeeHandAnswer = 221160;
inline constexpr DWORD kTilesDealt = 221200;
inline constexpr DWORD kActionTimeout = 229165;
inline constexpr DWORD kPengClaimed = 229170;
inline constexpr DWORD kPengMeld = 229185;
inline constexpr DWORD kChiClaimed = 229175;
inline constexpr DWORD kChiMeld = 229190;
inline constexpr DWORD kGangClaimed = 229180;
inline constexpr DWORD kGangOnDiscardMeld = 229195;
inline constexpr DWORD kConcealedGangMeld = 229197;
inline constexpr DWORD kAddedGangMeld = 229199;
inline constexpr DWORD kFlowerReplaced = 229210;
inline constexpr DWORD kNetBroken = 229405;
inline constexpr DWORD kPlayerLeftOrBack = 229500;

inline constexpr size_t kHandDataBytes = 948;
inline constexpr size_t kHandResultBytes = 3224;
// The hand tiles message: chair, count, then up to this many tiles.
inline constexpr int32_t kDealtMaxTiles = 32;
}  // namespace mj_message

class CMJMsgRouter : public CGameNotifySink {
 public:
  void SetMJApp(CMJGameApp* app);

  void Dispatch(DWORD code, std::span<const uint8_t> body) override;
  void OnPlayerDataUpdate(std::span<const uint8_t> body) override;
  void OnSessionClosed(std::span<const uint8_t> body) override;

  virtual void OnHandData(std::span<const uint8_t> body);
  virtual void OnHandResult(std::span<const uint8_t> body);
  virtual void OnPlayerStarted(std::span<const uint8_t> body);
  virtual void OnTileThrown(std::span<const uint8_t> body);
  virtual void OnTileDrawn(std::span<const uint8_t> body);
  virtual void OnSeeHandAsk(std::span<const uint8_t> body);
  virtual void OnSeeHandAnswer(std::span<const uint8_t> body);
  virtual void OnTilesDealt(std::span<const uint8_t> body);
  virtual void OnActionTimeout(std::span<const uint8_t> body);
  virtual void OnPengClaimed(std::span<const uint8_t> body);
  virtual void OnPengMeld(std::span<const uint8_t> body);
  virtual void OnChiClaimed(std::span<const uint8_t> body);
  virtual void OnChiMeld(std::span<const uint8_t> body);
  virtual void OnGangClaimed(std::span<const uint8_t> body);
  virtual void OnGangMeld(DWORD message_id, std::span<const uint8_t> body);
  virtual void OnFlowerReplaced(std::span<const uint8_t> body);
  virtual void OnNetBroken(std::span<const uint8_t> body);
  virtual void OnPlayerLeftOrBack(std::span<const uint8_t> body);

  // The bytes a message must hold before its handler runs; -1 for ids the
  // router does not serve.
  static long MinimumBytes(DWORD code);

 protected:
  CMJGameApp* GetMJApp() { return m_pMJApp; }

 private:
  CMJSceneLink* Scene();

  CMJGameApp* m_pMJApp = nullptr;
  // A hand is settled once: a result sent again before the next hand's
  // data is dropped (and logged once), so a server that repeats it cannot
  // pile up tally columns, chat blocks and dialogs.
  bool m_bHandSettled = false;
  bool m_bRepeatLogged = false;
};
