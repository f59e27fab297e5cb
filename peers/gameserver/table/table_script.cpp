/*
 * Reads the text of a hand script into one record per hand and turns such a record into a wall
 * order that makes the deal come out as scripted. The parser goes line by line, and each directive
 * after a 'hand' line fills the newest record. The planner deals a probe table from a wall whose
 * tile ids equal their positions, so the tiles the probe hands out name the wall positions to
 * fill. The scripted tiles are then swapped into those positions of the caller's base order. Both
 * steps return nothing and set the error text when the script cannot be used.
 */
#include "peers/gameserver/table/table_script.h"

#include <cstdlib>
#include <numeric>
#include <set>
#include <sstream>

#include "peers/gameserver/table/seeded_random.h"
#include "peers/gameserver/table/table_moves.h"

namespace gameserver {

namespace {

constexpr int32_t kTiles = 136;

// Base 0 lets a script write decimal, 0x hex or octal with a leading zero, so "010" is 8. The
// whole text has to be a number, and `out` may be overwritten even when the result is false.
bool ParseInt(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 0);
  return !*end && out >= lo && out <= hi;
}

// Each pair of digits makes one byte: "0aff" gives 10 and 255. A pair such as "zz" fails because
// the number stops at the "x" of the prefix put before it. Bytes ahead of a bad pair stay in
// `out`, so callers drop it on failure.
bool ParseHexBody(const std::string& text, std::vector<uint8_t>& out) {
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    long long v = 0;
    if (!ParseInt("0x" + text.substr(i, 2), 0, 255, v)) return false;
    out.push_back(uint8_t(v));
  }
  return true;
}

}  // namespace

std::optional<TableScript> ParseTableScript(std::string_view text, std::string& error) {
  TableScript script;
  std::set<int32_t> named;  // tiles the current hand names
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Cutting the remark first leaves a line that holds nothing else without a verb; it is skipped
    // but still counted, so error numbers match the script text.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string verb;
    if (!(in >> verb)) continue;
    std::vector<std::string> args;
    for (std::string a; in >> a;) args.push_back(a);
    auto fail = [&](const std::string& why) {
      error = "script line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    if (verb == "hand") {
      if (!args.empty()) return fail("'hand' takes nothing");
      script.hands.emplace_back();
      named.clear();
      continue;
    }
    // Without this check the call to back() below would run on an empty vector.
    if (script.hands.empty()) return fail("'" + verb + "' before the first 'hand'");
    ScriptedHand& hand = script.hands.back();
    // The tiles from argument `first` on, each new to the hand.
    auto tiles = [&](size_t first, std::vector<int32_t>& out) {
      for (size_t i = first; i < args.size(); ++i) {
        long long id = 0;
        if (!ParseInt(args[i], 0, kTiles - 1, id)) return false;
        // insert() reports false for a tile that any earlier directive of this hand named, so a
        // tile cannot be asked for in two places.
        if (!named.insert(int32_t(id)).second) return false;
        out.push_back(int32_t(id));
      }
      return true;
    };
    long long a = 0, b = 0;
    if (verb == "dice") {
      if (args.size() != 2 || !ParseInt(args[0], 1, 6, a) || !ParseInt(args[1], 1, 6, b))
        return fail("'dice' takes two numbers 1-6");
      hand.die1 = int32_t(a);
      hand.die2 = int32_t(b);
    } else if (verb == "banker") {
      if (args.size() != 1 || !ParseInt(args[0], 0, 3, a)) return fail("'banker' takes a chair 0-3");
      hand.banker = int32_t(a);
    } else if (verb == "chair") {
      if (args.empty() || !ParseInt(args[0], 0, 3, a)) return fail("'chair' takes a chair 0-3 and tiles");
      // A second 'chair' line for the same chair appends to its tiles.
      if (!tiles(1, hand.hands[size_t(a)])) return fail("a tile outside 0-135 or named twice");
    } else if (verb == "draws") {
      if (!tiles(0, hand.draws)) return fail("a tile outside 0-135 or named twice");
    } else if (verb == "replacements") {
      if (!tiles(0, hand.replacements)) return fail("a tile outside 0-135 or named twice");
    } else if (verb == "wild") {
      // The tile goes through the shared helper so that the duplicate check covers it as well.
      std::vector<int32_t> one;
      if (args.size() != 1 || !tiles(0, one)) return fail("'wild' takes one tile not named before");
      hand.wild = one[0];
    } else if (verb == "notify") {
      ScriptedNotice notice;
      if (args.empty() || args.size() > 2 || !ParseInt(args[0], 0, UINT32_MAX, a) ||
          (args.size() == 2 && !ParseHexBody(args[1], notice.body)))
        return fail("'notify' takes a code and a hex body");
      notice.code = uint32_t(a);
      hand.notices.push_back(std::move(notice));
    } else {
      return fail("unknown directive '" + verb + "'");
    }
  }
  return script;
}

std::optional<std::vector<int32_t>> PlanScriptedWall(const ScriptedHand& hand, int32_t banker, std::vector<int32_t> base, std::string& error) {
  // The probe deals the wall whose tile ids are their own positions.
  CQorvTableRule probe;
  auto random = std::make_unique<SeededTableRandom>(0);
  std::vector<int32_t> identity(kTiles);
  std::iota(identity.begin(), identity.end(), 0);
  // The positions learned below hold only for a deal with these dice and this banker, so the probe
  // gets both.
  random->Arm(identity, hand.die1, hand.die2);
  random->ArmValue(banker);
  probe.SetRandom(std::move(random));
  probe.SetClock(std::make_unique<ManualTableClock>());
  probe.SetLogSink([](const std::string&) {});
  SeatStandIns(probe);
  if (!DealHand(probe, {}) || probe.GetBanker() != banker || base.size() != size_t(kTiles)) {
    error = "the scripted hand cannot be dealt";
    return std::nullopt;
  }
  std::vector<std::pair<int32_t, int32_t>> wanted;  // wall position, tile
  for (int32_t c = 0; c < kQorvChairs; ++c) {
    std::array<int32_t, 64> held{};
    // With the identity wall a held tile's id is the position it was dealt from.
    const int32_t n = probe.CollectHandIds(c, held);
    const auto& tiles = hand.hands[size_t(c)];
    // Only the first n entries of `held` are filled, so a longer list would pair tiles with
    // unfilled entries. A shorter one leaves the rest of the share to the base order.
    if (int32_t(tiles.size()) > n) {
      error = "chair " + std::to_string(c) + " is dealt " + std::to_string(n) + " tiles, the script names more";
      return std::nullopt;
    }
    for (size_t i = 0; i < tiles.size(); ++i) wanted.emplace_back(held[i], tiles[i]);
  }
  if (hand.wild >= 0) wanted.emplace_back(probe.GetJokerPosition(), hand.wild);
  // One chair takes all the probe's draws, since only the wall positions they come from matter
  // here.
  const int32_t drawer = probe.GetCurrentChair();
  // Replacements come from the wall's far end, draws from its near one.
  auto take = [&](const std::vector<int32_t>& tiles, auto next, const char* what) {
    for (int32_t tile : tiles) {
      const int32_t position = next();
      if (position < 0) {
        error = std::string("more ") + what + " than the wall gives";
        return false;
      }
      wanted.emplace_back(position, tile);
    }
    return true;
  };
  if (!take(hand.replacements, [&] { return probe.DrawGangTile(drawer); }, "replacement tiles") ||
      !take(hand.draws, [&] { return probe.DrawTile(drawer); }, "draws"))
    return std::nullopt;
  // The inverse of the base order, tile to position: a base starting 2, 0, 1 gives where[2] = 0,
  // where[0] = 1 and where[1] = 2. A tile the base lacks keeps -1 and is refused if wanted.
  std::vector<int32_t> where(kTiles, -1);
  for (int32_t p = 0; p < kTiles; ++p)
    if (base[size_t(p)] >= 0 && base[size_t(p)] < kTiles) where[size_t(base[size_t(p)])] = p;
  for (const auto& [position, tile] : wanted) {
    const int32_t from = where[size_t(tile)];
    if (position < 0 || position >= kTiles || from < 0) {
      error = "the scripted hand does not fit the wall";
      return std::nullopt;
    }
    // Swapping keeps every tile in the wall once. With a base starting 5, 9 and tile 9 wanted at
    // position 0, the wall becomes 9, 5; where[5] is then 1 and where[9] is 0. The displaced tile
    // is read back from `from`, so its entry has to be updated after the swap.
    std::swap(base[size_t(position)], base[size_t(from)]);
    where[size_t(base[size_t(from)])] = from;
    where[size_t(tile)] = position;
  }
  // When two requests share a position, the later swap pushes the earlier tile out again; only a
  // second pass over the finished wall shows it.
  for (const auto& [position, tile] : wanted)
    if (base[size_t(position)] != tile) {
      error = "the scripted hand asks one wall position twice";
      return std::nullopt;
    }
  return base;
}

}  // namespace gameserver
