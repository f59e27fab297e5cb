/*
 * Converts room and player descriptions between structs and fixed-size byte records, and joins
 * them into one table message or splits such a message again. Tables of offsets and member
 * pointers drive two templates, Write and Read, so one table entry serves both directions. The
 * table record has no struct: the builder fills in its two counts and leaves the rest zero. The
 * parser checks those counts before it uses them to size the spans of its view.
 */
#include "messaging/hall_records.h"

#include <cstring>

#include "messaging/hall_messages.h"
#include "platform/core/gbk.h"
#include "platform/core/le_bytes.h"

namespace hall_link {
namespace {

// Offsets from the start of the table record, not of the message; in a whole message the two
// counts sit at 444 + 8 = 452 and 444 + 12 = 456.
constexpr size_t kPlayerCountAt = 8;  // in the table record
constexpr size_t kWatcherCountAt = 12;

// Each record's fields as offsets of members, so that writing and reading
// cannot disagree.
template <class Fields>
struct WordField {
  size_t at;
  uint32_t Fields::*member;
};
// Kept apart from WordField because a pointer to an int32_t member cannot stand in for one to a
// uint32_t member. The bytes on the wire are the same, and a negative value survives the casts
// both ways.
template <class Fields>
struct SignedField {
  size_t at;
  int32_t Fields::*member;
};
template <class Fields>
struct TextField {
  size_t at;
  size_t width;
  std::string Fields::*member;
};

// A field added here is written and read without further code. Its four bytes must not overlap
// another entry, the texts or the settings, as nothing checks the offsets.
constexpr WordField<RoomFields> kRoomWords[] = {
    {12, &RoomFields::noticeKey}, {16, &RoomFields::flags}, {280, &RoomFields::noticeInterval}};
// The word at 300 lies between the second and third settings and belongs to no field, so the
// offsets are listed rather than computed from the index.
constexpr size_t kRoomSettingsAt[6] = {292, 296, 304, 308, 312, 316};
constexpr TextField<RoomFields> kRoomTexts[] = {{20, 64, &RoomFields::areaName},
                                                {84, 64, &RoomFields::advertHost},
                                                {148, 64, &RoomFields::noticeHost},
                                                {212, 68, &RoomFields::roomName}};

constexpr WordField<PlayerFields> kPlayerWords[] = {
    {0, &PlayerFields::userId},          {4, &PlayerFields::flags},
    {68, &PlayerFields::voiceKind},      {72, &PlayerFields::portraitId},
    {84, &PlayerFields::silverExtra},    {108, &PlayerFields::experience},
    {112, &PlayerFields::disconnects},   {116, &PlayerFields::netSpeed},
    {120, &PlayerFields::wins},          {124, &PlayerFields::losses},
    {128, &PlayerFields::draws},         {148, &PlayerFields::watching},
    {160, &PlayerFields::friendMark},    {164, &PlayerFields::unwelcomeMark},
    {168, &PlayerFields::acquaintanceMark}};
constexpr SignedField<PlayerFields> kPlayerSigned[] = {
    {80, &PlayerFields::silver}, {104, &PlayerFields::score}, {144, &PlayerFields::chair}};
// The width of nickname ends at 52 + 16 = 68, where voiceKind starts. Texts are written after the
// words and zero their full width, so a width of 20 would erase the voice kind.
constexpr TextField<PlayerFields> kPlayerTexts[] = {{20, 32, &PlayerFields::name},
                                                    {52, 16, &PlayerFields::nickname},
                                                    {88, 16, &PlayerFields::levelTitle},
                                                    {192, 128, &PlayerFields::watchingText}};

// Text cut to width - 1 bytes on a character boundary; the rest of the field zero.
void PutText(uint8_t* field, size_t width, std::string_view text) {
  std::memset(field, 0, width);
  // A 32-byte field takes at most 31 bytes, which leaves a terminating zero. If byte 31 would be
  // the first half of a two-byte character, only 30 are copied.
  std::memcpy(field, text.data(), GbkCutLength(text, width - 1));
}

// An unterminated field ends at its width.
std::string GetText(const uint8_t* field, size_t width) {
  const char* text = reinterpret_cast<const char*>(field);
  // The bound stops the scan from running into the next field: 16 nonzero bytes in a 16-byte field
  // give a 16-character string, which a later write would shorten.
  return std::string(text, strnlen(text, width));
}

template <class Fields, size_t N, class Words, class Signed, class Texts>
std::array<uint8_t, N> Write(const Fields& f, const Words& words, const Signed& signed_words, const Texts& texts) {
  // Starting from zeros is what leaves the bytes no table names at zero.
  std::array<uint8_t, N> bytes{};
  for (const auto& w : words) StoreLe32(bytes.data() + w.at, f.*w.member);
  for (const auto& w : signed_words) StoreLe32(bytes.data() + w.at, static_cast<uint32_t>(f.*w.member));
  for (const auto& t : texts) PutText(bytes.data() + t.at, t.width, f.*t.member);
  return bytes;
}

template <class Fields, size_t N, class Words, class Signed, class Texts>
Fields Read(const std::array<uint8_t, N>& bytes, const Words& words, const Signed& signed_words, const Texts& texts) {
  Fields f;
  for (const auto& w : words) f.*w.member = LoadLe32(bytes.data() + w.at);
  for (const auto& w : signed_words) f.*w.member = static_cast<int32_t>(LoadLe32(bytes.data() + w.at));
  for (const auto& t : texts) f.*t.member = GetText(bytes.data() + t.at, t.width);
  return f;
}

}  // namespace

RoomRecordBytes RoomFields::Bytes() const {
  RoomRecordBytes bytes = Write<RoomFields, kRoomRecordSize>(*this, kRoomWords,
                                                              std::span<const SignedField<RoomFields>>(), kRoomTexts);
  // The settings are elements of one array, which a member pointer to a single word cannot name,
  // so they get a loop of their own here and in Read.
  for (size_t i = 0; i < settings.size(); ++i) StoreLe32(bytes.data() + kRoomSettingsAt[i], settings[i]);
  return bytes;
}

RoomFields RoomFields::Read(const RoomRecordBytes& bytes) {
  // The namespace is spelled out because inside this member function a plain Read would find the
  // member and not the template.
  RoomFields f = hall_link::Read<RoomFields>(bytes, kRoomWords, std::span<const SignedField<RoomFields>>(),
                                             kRoomTexts);
  for (size_t i = 0; i < f.settings.size(); ++i) f.settings[i] = LoadLe32(bytes.data() + kRoomSettingsAt[i]);
  return f;
}

PlayerRecordBytes PlayerFields::Bytes() const {
  return Write<PlayerFields, kPlayerRecordSize>(*this, kPlayerWords, kPlayerSigned, kPlayerTexts);
}

PlayerFields PlayerFields::Read(const PlayerRecordBytes& bytes) {
  return hall_link::Read<PlayerFields>(bytes, kPlayerWords, kPlayerSigned, kPlayerTexts);
}

std::optional<PlayerFields> PlayerFields::Parse(std::span<const uint8_t> payload, std::string* error) {
  if (payload.size() < kPlayerRecordSize) {
    if (error) *error = ShortRecordError("player record", payload.size(), kPlayerRecordSize);
    return std::nullopt;
  }
  // Exactly 320 bytes are copied into an array of the record's size, so cipher padding behind the
  // record is dropped and the result does not depend on the payload's lifetime.
  PlayerRecordBytes bytes;
  std::memcpy(bytes.data(), payload.data(), bytes.size());
  return Read(bytes);
}

std::vector<uint8_t> BuildTableInfo(const RoomFields& room, std::span<const PlayerFields> players,
                                    std::span<const PlayerFields> watchers) {
  std::vector<uint8_t> out;
  // Two players and one watcher take 620 + 3 * 320 = 1580 bytes. The lists should keep to
  // kMaxTablePlayers and kMaxTableWatchers, since ParseTableInfo refuses larger counts.
  out.reserve(kTableInfoHeadSize + kPlayerRecordSize * (players.size() + watchers.size()));
  LeWriter writer(out);
  writer.Bytes(room.Bytes());
  // Kept as an offset, which stays valid when the vector grows, so the counts can be patched into
  // the zeroed table record.
  const size_t table_at = out.size();
  writer.Zeros(kTableRecordSize);
  writer.U32At(table_at + kPlayerCountAt, uint32_t(players.size()));
  writer.U32At(table_at + kWatcherCountAt, uint32_t(watchers.size()));
  for (const PlayerFields& p : players) writer.Bytes(p.Bytes());
  for (const PlayerFields& w : watchers) writer.Bytes(w.Bytes());
  return out;
}

std::optional<TableInfoView> ParseTableInfo(std::span<const uint8_t> payload, std::string* error) {
  // Sets the reason only if the caller asked for one; the returned nullopt becomes the empty
  // result.
  auto refuse = [error](std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (payload.size() < kTableInfoHeadSize)
    return refuse(ShortRecordError("table information", payload.size(), kTableInfoHeadSize));
  TableInfoView view;
  view.room = payload.first(kRoomRecordSize);
  view.table = payload.subspan(kRoomRecordSize, kTableRecordSize);
  view.playerCount = LoadLe32(view.table, kPlayerCountAt);
  view.watcherCount = LoadLe32(view.table, kWatcherCountAt);
  // Both counts are limited before they are multiplied, so need is at most 620 + 72 * 320 = 23660
  // and cannot overflow.
  if (view.playerCount > kMaxTablePlayers)
    return refuse("table record counts " + std::to_string(view.playerCount) + " players, at most " +
                  std::to_string(kMaxTablePlayers) + " fit");
  if (view.watcherCount > kMaxTableWatchers)
    return refuse("table record counts " + std::to_string(view.watcherCount) + " watchers, at most " +
                  std::to_string(kMaxTableWatchers) + " fit");
  const size_t players_size = view.playerCount * kPlayerRecordSize;
  const size_t watchers_size = view.watcherCount * kPlayerRecordSize;
  const size_t need = kTableInfoHeadSize + players_size + watchers_size;
  if (payload.size() < need) return refuse(ShortRecordError("table information", payload.size(), need));
  // Both spans are cut to the counted records, so Player(i) and Watcher(i) stay inside the payload
  // for any i below the matching count.
  view.players = payload.subspan(kTableInfoHeadSize, players_size);
  view.watchers = payload.subspan(kTableInfoHeadSize + players_size, watchers_size);
  return view;
}

}  // namespace hall_link
