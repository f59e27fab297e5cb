// A table whose chairs are taken by clients over the wire, the rest by
// bots: each client takes the chair it entered (200110) as a player (never
// the chair a request's head names; a session that never entered takes
// none). A bot's chair, or a chair another client holds, is refused; a
// chair whose player dropped out is his alone to take back. Bots take the
// stand-in roster's ids, moved past any id a client at the table has, and
// a client may not enter under a bot's id. Once every client chair has
// started the hand is dealt and played on the rules model; a hand that
// cannot be dealt tells the table why. Clients draw and throw on their
// turns, lay concealed and added kongs, and answer each discard's claim
// window with a pass, a pong, a chow, a kong or a win; competing claims go
// by the rules' priority (a win, then a kong, a pong, a chow; nearer in
// turn first), and a claim that a better one may still beat is held
// (210050) until the others have answered or their time ran out. A
// window opens only for the chairs with an option and closes once they
// have all answered; a client whose turn to draw comes is told at once
// (229165), so nobody waits out a window nobody could use. An
// announced kong gives the others the chance to rob it. Bots play their
// chairs in-process between the clients' moves, and the chair of a client
// who drops out or leaves (201120) until he comes back (229500): the table
// is told he left, and while another client plays at the table the bot
// keeps his chair over the next hands too. A chair that lets its time run
// out is told (229165) and, after a grace period, played for. Watchers see
// the table as the watched chair does, without its hidden tiles unless the
// player lets them see the hand; a watcher's asks to see it reach the
// player one at a time (the next once he answered or his popup's time ran
// out) and at most one a pause, under the watcher's own name: the rest
// reach nobody, and the watcher is told so in a line of the server's own.
// Runs on the server's loop thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/rules/qorv_table_rule.h"
#include "mjrules/table/table_sources.h"
#include "peers/gameserver/server/allowance.h"
#include "peers/gameserver/server/game_module.h"
#include "peers/gameserver/table/game_requests.h"
#include "peers/gameserver/table/table_messages.h"
#include "peers/gameserver/table/table_moves.h"
#include "peers/gameserver/table/table_script.h"

namespace gameserver {

class GameServer;
class SeededTableRandom;

class SeatTable : public GameModule {
 public:
  using HandLogger = std::function<void(const std::string&)>;
  // Milliseconds of a steady clock; tests hand in their own.
  using MsClock = std::function<int64_t()>;

  struct Settings {
    int32_t bots = 3;   // chairs played by bots: those after the clients' chairs
    uint32_t seed = 0;
    int64_t hands = -1;  // < 0: no end
    HandLogger log;
    MsClock clock;  // empty: the steady clock
    TableScript script;
    // The room's seconds for a turn and a claim window: they reach the
    // clients in the hand data and set the table's own waits.
    int32_t throwSeconds = kQorvThrowSeconds;
    int32_t claimSeconds = kQorvClaimSeconds;
    // The first chair left to clients; the clients' chairs follow it round
    // the table, and the bots take the rest.
    int32_t clientChair = 0;
    // How long a client takes to show a new hand's deal: the first move
    // waits that long, so that nobody's first claim window runs unseen.
    int32_t dealShowMs = 0;
    // A slow table: its claim windows close this long after the clients'
    // clocks ran out, so that a client meets the time between the two.
    int32_t claimLagMs = 0;
    // Each throw a client asked for gets a log line: what its player threw;
    // so does each chow a client made.
    bool logThrows = false;
    // The room's least silver a player must have for a hand to start.
    int32_t leastSilver = kLeastSilver;
    // A client's self-drawn win: its answer comes before the hand's result
    // (or after it), `winAnswerGapMs` apart, so that a client meets either
    // order with any time between the two.
    bool winAnswerFirst = true;
    int32_t winAnswerGapMs = 0;
  };
  // Watchers a table takes at most, as many as a client keeps.
  static constexpr size_t kMaxWatchers = 64;
  // A watcher's ask to see the hand waits for the player's answer as long
  // as the player's popup stands; a pause passes between two asks.
  static constexpr int64_t kSeeHandOpenMs = 30 * 1000;
  static constexpr int64_t kSeeHandPauseMs = 5 * 1000;
  // What a watcher whose ask went nowhere is told (GBK).
  static constexpr std::string_view kSeeHandTooSoon = "请求看牌太频繁，这次没有发出，请稍候再试。";
  static constexpr int32_t kMaxSeconds = 3600;

  // Time a chair has for its move, and the grace after it was told, with
  // the room's default seconds.
  static constexpr int64_t kTurnMs = 1000 * int64_t(kQorvThrowSeconds);
  static constexpr int64_t kClaimMs = 1000 * int64_t(kQorvClaimSeconds);
  static constexpr int64_t kGraceMs = kClaimMs / 2;

  SeatTable(GameServer& server, Settings settings);
  SeatTable(GameServer& server, int32_t bots, uint32_t seed, int64_t hands = -1, HandLogger log = {});
  ~SeatTable() override;

  Admission Admit(Session& session, const EnterRecord& who) override;
  void OnEntered(Session& session, const EnterRecord& who) override;
  std::vector<EnterRecord> Bots() const override;
  bool PlaysOnFor(const EnterRecord& who) const override;
  bool OnRequest(Session& session, const Request& request) override;
  void OnSessionClosed(Session& session) override;
  void OnTick() override;

  // An all-bot table deals its next hand (it does on every tick too).
  void PlayOn();

  bool IsBot(int32_t chair) const {
    return chair >= 0 && chair < kQorvChairs &&
           (chair - client_chair_ + kQorvChairs) % kQorvChairs >= kQorvChairs - bots_;
  }
  const CQorvTableRule& rules() const { return table_; }
  int64_t turnMs() const { return turn_ms_; }
  int64_t dealShowMs() const { return deal_show_ms_; }
  int64_t claimMs() const { return claim_ms_; }
  int64_t graceMs() const { return grace_ms_; }
  int64_t handsPlayed() const { return hands_; }

 private:
  enum class Phase { kIdle, kAwaitThrow, kAwaitDraw, kAwaitClaims, kAwaitRob };
  struct Seat {
    int session = -1;  // -1: nobody connected; bots have none
    PlayerHead head;   // the client's own head
    bool started = false;
    bool away = false;  // dropped out of a running hand: a bot plays on
  };
  struct Watcher {
    int32_t chair = -1;
    uint32_t userId = 0;
    bool allowed = false;  // may see the chair's hand this hand
    Allowance asks;        // his asks to see it
    int64_t answerDue = 0;  // until then an ask of his waits for the player
  };
  // A claim a client made in a window, or a bot's wish.
  struct Wish {
    int32_t option = 0;  // kClaimPeng, kClaimChi, kClaimGang, kClaimHu or 0
    MJClaimRequest request{};
  };
  // What a held request's sender gets when he sends it again.
  struct Granted {
    uint32_t request = 0;  // 0: nothing granted
    int32_t tile = -1;     // the tile the request names
    uint32_t code = 0;
    std::vector<uint8_t> answer;
  };

  // Seating and the hand's frame (seat_table.cpp).
  bool Running() const { return phase_ != Phase::kIdle && !over_; }
  // A client at the table or a bot has the id.
  bool UserAtTable(uint32_t userId) const;
  bool BotHolds(uint32_t userId) const;
  // Bots take their ids and purses before the first hand.
  void SeatBots();
  // The chair's player in the rules model is `userId` now.
  void SeatInRules(int32_t chair, uint32_t userId);
  bool OnTableRequest(Session& session, const Request& request);
  void StartHandWhenReady();
  bool DealScripted(DealRefusal& refusal);
  // A hand that cannot be dealt: the table is told why.
  void TellCannotStart(const DealRefusal& refusal);
  void EndHand();
  bool BotPlays(int32_t chair) const { return IsBot(chair) || seats_[size_t(chair)].away; }
  // A client other than the chair's is connected at the table.
  bool OthersConnected(int32_t chair) const;
  // The chair's player has gone: he left, or his connection ended.
  void Vacate(int32_t chair);
  PlayerHead HeadOf(int32_t chair) const;
  int32_t ChairOf(const Session& session) const;
  void Tell(int32_t chair, uint32_t code, std::span<const uint8_t> body);
  // To every seated client but `except`, and to every watcher.
  void TellAll(uint32_t code, std::span<const uint8_t> body, int32_t except = -1);
  void TellWatchers(uint32_t code, std::span<const uint8_t> body);
  void TellDraw(int32_t chair, int32_t tile, int32_t position, bool drawerToo);
  void Await(Phase phase, int64_t ms);
  int64_t Now() const;
  // Watchers and see-hand.
  void SeeHandAsked(Session& session, const Request& request);
  void SeeHandAnswered(int32_t chair, uint32_t watcher, bool allowed);
  void PlayerBack(Session& session, const PlayerHead& head);

  // Play (seat_table_play.cpp).
  void Play(const GameRequest& q, Session& session, const Request& request);
  void Advance();
  void BotTurn(int32_t chair);
  void ThrowFor(int32_t chair);
  void Thrown(int32_t chair, int32_t tile);
  void DrawFor(int32_t chair, Session* client, const Request* request);
  void Win(const MJClaimRequest& hu);
  void WinClaim(int32_t chair, const MJClaimRequest& hu,
                const std::function<void(uint32_t, std::span<const uint8_t>)>& answer);
  // Claims on a discard. A pass from `source` on `tile` names the open
  // claim or robbing window.
  bool PassNamesOpenWindow(int32_t source, int32_t tile) const;
  void ClaimOnDiscard(int32_t chair, int32_t option, const MJClaimRequest& claim);
  Wish BotWish(int32_t chair);
  void TryResolve();
  void Perform(int32_t chair, const Wish& wish);
  void LayMeld(const MJClaimRequest& claim, uint32_t claimedCode, uint32_t meldCode);
  void NextDraw();
  // Kongs.
  void AnnounceKong(const MJClaimRequest& kong, int32_t kind);
  void CompleteKong(const MJClaimRequest& kong, int32_t kind);
  bool KongRequest(const GameRequest& q, int32_t chair, Session& session, const Request& request);
  void TimeRanOut();
  // A self-drawn win of a client: its answer and the hand's result, in the
  // table's order and gap; the later of the two waits for the table's tick.
  void SelfDrawnWin(Session& session, const Request& request, const MJClaimRequest& hu);
  void SendDueWinMessage();
  void Grant(int32_t chair, uint32_t request, int32_t tile, uint32_t code, std::vector<uint8_t> answer = {});

  GameServer& server_;
  int32_t bots_;
  int32_t client_chair_ = 0;
  int64_t max_hands_;
  HandLogger log_;
  MsClock clock_;
  TableScript script_;
  CQorvTableRule table_;
  // The waits of this table, from its seconds.
  int64_t turn_ms_ = kTurnMs, claim_ms_ = kClaimMs, grace_ms_ = kGraceMs;
  int64_t deal_show_ms_ = 0;
  int64_t claim_lag_ms_ = 0;
  bool log_throws_ = false;
  int32_t least_silver_ = kLeastSilver;
  // The chair whose draw request is being answered while its claim offer
  // closes: it needs no prompt to draw.
  int32_t drawing_ = -1;
  // No bot moves before this time: the clients still show the deal.
  int64_t dealt_until_ = 0;
  ManualTableClock* rules_clock_ = nullptr;
  SeededTableRandom* random_ = nullptr;
  std::array<Seat, kQorvChairs> seats_{};
  std::array<uint32_t, kQorvChairs> bot_ids_{};  // 0 until the bots are seated
  std::unordered_map<int, Watcher> watchers_;    // by session id
  // The room and table, from the first client that entered.
  int32_t room_ = 0, table_no_ = 0;
  bool placed_ = false;
  std::vector<int32_t> prev_;
  int64_t hands_ = 0;

  Phase phase_ = Phase::kIdle;
  int32_t actor_ = -1;      // the chair whose move is awaited or made
  int32_t drawn_ = -1;      // the tile the actor drew, -1 after a claim
  int32_t discarder_ = -1;  // during a claim window
  int32_t discard_ = -1;
  std::set<int32_t> waiting_;  // client chairs yet to answer the window
  std::array<Wish, kQorvChairs> wishes_{};
  std::array<Granted, kQorvChairs> granted_{};
  // The kong that waits for its robbers.
  MJClaimRequest kong_{};
  int32_t kong_kind_ = 0;
  int64_t deadline_ = 0;
  bool warned_ = false;
  bool over_ = false;
  int32_t winner_ = -1;  // of the hand that ended
  bool restart_ = false;
  // The chair whose request is being handled: a grant to it is answered
  // at once, to any other chair it is prompted with 229165.
  int32_t asking_ = -1;
  // The last claim window, so that a pass that comes after it closed is
  // still taken.
  int32_t closed_discarder_ = -1, closed_discard_ = -1;
  std::array<bool, kQorvChairs> robbers_{};
  // The order of a self-drawn win's answer and result, and what of the two
  // still waits: the answer (its session and request) or the win itself.
  bool win_answer_first_ = true;
  int64_t win_answer_gap_ms_ = 0;
  struct DueWin {
    int64_t due = 0;
    int session = -1;  // the answer's; -1: the result is due
    Request request;
    MJClaimRequest hu{};
  };
  std::optional<DueWin> due_win_;
};

}  // namespace gameserver
