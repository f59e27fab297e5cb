/*
 * Builds the byte records for a player's moves and sends them through the app's connection. A
 * request starts from OwnRecord, or from NextChairRecord when it acts for the next player, and so
 * gets a head of user, room, table and chair. The Write helpers and direct Set calls then fill the
 * body from the arguments and the current operation offer. Without an app there is no connection
 * either, so a record whose head was never set is not sent.
 */
#include "mjtable/request_builders.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "messaging/ozl_log.h"
#include "mjtable/mj_connection.h"
#include "mjtable/mj_game_app.h"

using namespace mj_request;

namespace {
constexpr int32_t kSuitTiles = 108;  // three suits of 9 faces x 4 copies
constexpr int32_t kAllTiles = 136;
constexpr int32_t kSuitFaces = 9;
constexpr int32_t kHonourFaces = 7;
}  // namespace

// A suit takes 36 numbers and repeats its faces every 9; the honours start at 108 and repeat every
// 7. Tile 50 has base 50 - 14 + 5 = 41, its family is 41, 50, 59 and 68, and copies gets 41, 59
// and 68. Tile 120 has base 108 + 5 = 113, so copies gets 113, 127 and 134. A tile out of range
// returns false and leaves copies untouched.
bool CMJRequestBuilders::OtherCopies(int32_t tile, int32_t (&copies)[3]) {
  if (tile < 0 || tile >= kAllTiles) return false;
  const int32_t faces = tile < kSuitTiles ? kSuitFaces : kHonourFaces;
  const int32_t base = tile < kSuitTiles ? tile - tile % (4 * kSuitFaces) + tile % kSuitFaces
                                         : kSuitTiles + (tile - kSuitTiles) % kHonourFaces;
  int n = 0;
  for (int32_t k = 0; k < 4; ++k)
    if (base + faces * k != tile) copies[n++] = base + faces * k;
  return n == 3;
}

int32_t CMJRequestBuilders::OwnChair() { return m_pBuilderApp ? m_pBuilderApp->GetMyChair() : -1; }

CMJConnection* CMJRequestBuilders::Connection() {
  return m_pBuilderApp ? m_pBuilderApp->GetConnection() : nullptr;
}

MJRequestRecord CMJRequestBuilders::OwnRecord(size_t size) {
  MJRequestRecord record(size);
  if (m_pBuilderApp)
    record.SetHead(m_pBuilderApp->GetMyUserId(), m_pBuilderApp->GetRoomId(), m_pBuilderApp->GetTableNo(),
                   m_pBuilderApp->GetMyChair());
  return record;
}

// The head names the next chair and its user, for whom the move is made. Callers add the sender
// fields, so the record also tells whose client sent it.
MJRequestRecord CMJRequestBuilders::NextChairRecord(size_t size) {
  MJRequestRecord record(size);
  if (!m_pBuilderApp) return record;
  const int next = NextChair(m_pBuilderApp->GetMyChair());
  record.SetHead(m_pBuilderApp->GetUserIdByChair(next), m_pBuilderApp->GetRoomId(),
                 m_pBuilderApp->GetTableNo(), next);
  return record;
}

void CMJRequestBuilders::WriteSender(MJRequestRecord& record) {
  if (!m_pBuilderApp) return;
  record.Set(kSenderTable, int32_t(m_pBuilderApp->GetTableNo()));
  record.Set(kSenderChair, m_pBuilderApp->GetMyChair());
  record.Set(kSenderUser, int32_t(m_pBuilderApp->GetMyUserId()));
}

// The record must have room for the id at kThrowMachineId, since memcpy checks nothing; the
// callers build it with kThrowMaxBytes.
void CMJRequestBuilders::WriteThrowSender(MJRequestRecord& record) {
  WriteSender(record);
  if (!m_pBuilderApp) return;
  char id[CGameAppServices::kMachineIdBytes] = {};
  m_pBuilderApp->GetPlatformUniqueID(id);
  // Ends the string even if the id fills the buffer, so strlen stays inside it. The terminator
  // itself is not copied.
  id[sizeof id - 1] = '\0';
  std::span<uint8_t> bytes = record.Writable();
  memcpy(bytes.data() + kThrowMachineId, id, strlen(id));
}

// Offsets count bytes and each own tile takes four, so {a, b, -1} fills kField24 and the two words
// after it.
void CMJRequestBuilders::WriteMeld(MJRequestRecord& record, int32_t chair, int32_t tile,
                                   std::initializer_list<int32_t> own_tiles) {
  record.Set(kField16, chair);
  record.Set(kField20, tile);
  size_t at = kField24;
  for (int32_t own : own_tiles) {
    record.Set(at, own);
    at += 4;
  }
}

// Copies the first list_entries tiles of the offer. Chi and peng pass 2 and a closing -1, which
// marks the third slot as empty; gang passes 3 and fills all the slots.
void CMJRequestBuilders::WriteOfferTiles(MJRequestRecord& record, int offer, int list_entries,
                                         bool closing_minus_one) {
  const MJOperationOffer& o = GetOperationOffer(offer);
  WriteMeld(record, o.nChair, o.nTile, {});
  for (int i = 0; i < list_entries; ++i) record.Set(kField24 + 4 * size_t(i), o.nList[i]);
  if (closing_minus_one) record.Set(kField24 + 4 * size_t(list_entries), -1);
}

BOOL CMJRequestBuilders::SendFlowerRequest(int32_t tile, MJTileAnswer& answer) {
  MJRequestRecord record = OwnRecord(kFlowerBytes);
  record.Set(kField16, tile);
  CString error;
  CMJConnection* c = Connection();
  return c && c->SendFlower(error, record.Bytes(), answer) ? TRUE : FALSE;
}

BOOL CMJRequestBuilders::SendThrowRequest(int32_t tile) {
  MJRequestRecord record = OwnRecord(kThrowMaxBytes);
  WriteThrowSender(record);
  record.Set(kThrowOwnMark, 1);
  record.Set(kThrowCount, 1);
  record.Set(kThrowTiles, tile);
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendThrow(error, record.Bytes()) : FALSE;
}

BOOL CMJRequestBuilders::SendChiClaim() {
  MJRequestRecord record = OwnRecord(kMeldBytes);
  WriteOfferTiles(record, kOfferChi, 2, true);
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendChiClaim(error, record.Bytes()) : FALSE;
}

BOOL CMJRequestBuilders::SendGangClaim(MJGangClaimAnswer& answer) {
  MJRequestRecord record = OwnRecord(kMeldBytes);
  WriteOfferTiles(record, kOfferGang, 3, false);
  // Tells this claim from that of SendGangClaimEx, which uses the same connection call with
  // kGangAddedKind.
  record.Set(kField36, kGangOnDiscardKind);
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendGangClaim(error, record.Bytes(), answer) : FALSE;
}

BOOL CMJRequestBuilders::SendGangClaimEx(int32_t a, int32_t b, int32_t c3, MJGangClaimAnswer& answer) {
  MJRequestRecord record = OwnRecord(kMeldBytes);
  const MJOperationOffer& o = GetOperationOffer(kOfferGang);
  WriteMeld(record, o.nChair, o.nTile, {a, b, c3});
  record.Set(kField36, kGangAddedKind);
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendGangClaim(error, record.Bytes(), answer) : FALSE;
}

DWORD CMJRequestBuilders::SendHuRequest() {
  MJRequestRecord record = OwnRecord(kHuBytes);
  // The tile is self-drawn, so the chair is the player's own and the offer gives only the tile.
  WriteMeld(record, OwnChair(), GetOperationOffer(kOfferHu).nTile, {kHuSelfDrawn});
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendHu(error, record.Bytes()) : 0;
}

DWORD CMJRequestBuilders::SendHuRequestEx() {
  MJRequestRecord record = OwnRecord(kHuBytes);
  const MJOperationOffer& o = GetOperationOffer(kOfferHu);
  WriteMeld(record, o.nChair, o.nTile, {});
  // A non-zero gang kind means the winning tile is taken from a kong, and the kind follows in the
  // next word. For a plain discard kField28 is not written.
  if (o.nGangKind) {
    record.Set(kField24, kHuRobbedGang);
    record.Set(kField28, o.nGangKind);
  } else {
    record.Set(kField24, kHuOnDiscard);
  }
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendHu(error, record.Bytes()) : 0;
}

BOOL CMJRequestBuilders::SendPassRequest() {
  MJRequestRecord record = OwnRecord(kPassBytes);
  const MJOperationOffer& o = GetOperationOffer(kOfferPass);
  WriteMeld(record, o.nChair, o.nTile, {});
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendPass(error, record.Bytes()) : FALSE;
}

DWORD CMJRequestBuilders::SendPengRequest(MJMeldRecord& record_out) {
  MJRequestRecord record = OwnRecord(kMeldBytes);
  WriteOfferTiles(record, kOfferPeng, 2, true);
  // Copied before the send, so the caller has the meld even when the send fails. The kong and chi
  // requests below that fill record_out keep the same order.
  record.CopyTo(record_out);
  CString error;
  DWORD code = 0;
  CMJConnection* c = Connection();
  if (c) c->SendPeng(error, code, record.Bytes());
  return code;
}

BOOL CMJRequestBuilders::SendConcealedGangQuery(int32_t tile, MJMeldRecord& record_out, MJTileAnswer& answer) {
  MJRequestRecord record = OwnRecord(kMeldBytes);
  // These values remain if OtherCopies rejects the tile. For tile 50 the record carries 50, then
  // 41, 59 and 68.
  int32_t copies[3] = {-1, -1, -1};
  if (!OtherCopies(tile, copies)) OzlLog("concealed kong of tile %d: no such tile", int(tile));
  WriteMeld(record, OwnChair(), tile, {copies[0], copies[1], copies[2]});
  record.CopyTo(record_out);
  CString error;
  DWORD code = 0;
  CMJConnection* c = Connection();
  return c ? c->SendGangRequest(error, kConcealedGang, record.Bytes(), answer, code) : FALSE;
}

// Builds the same record as SendPengRequest, but gives the caller neither the record nor a reply
// code.
BOOL CMJRequestBuilders::SendPengClaim() {
  MJRequestRecord record = OwnRecord(kMeldBytes);
  WriteOfferTiles(record, kOfferPeng, 2, true);
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendPengClaim(error, record.Bytes()) : FALSE;
}

BOOL CMJRequestBuilders::SendDrawRequest(MJTileAnswer& answer) {
  MJRequestRecord record = OwnRecord(kDrawBytes);
  WriteSender(record);
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendDraw(error, record.Bytes(), answer) : FALSE;
}

// Draws for the next chair: the head names that chair, the sender fields name this player.
BOOL CMJRequestBuilders::SendAutoDrawRequest() {
  MJRequestRecord record = NextChairRecord(kDrawBytes);
  WriteSender(record);
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendDrawNoWait(error, record.Bytes()) : FALSE;
}

BOOL CMJRequestBuilders::SendAutoThrowRequest() {
  MJRequestRecord record = NextChairRecord(kThrowMaxBytes);
  WriteThrowSender(record);
  record.Set(kThrowOnBehalf, 1);
  // The count of 0 goes with an unwritten tile list: this request names no tile to throw.
  record.Set(kThrowCount, 0);
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendThrowNoWait(error, record.Bytes()) : FALSE;
}

DWORD CMJRequestBuilders::SendThrowRequestNoRecord(int32_t tile) {
  MJRequestRecord record = OwnRecord(kThrowMaxBytes);
  WriteThrowSender(record);
  record.Set(kThrowOwnMark, 1);
  int32_t list[kThrowMaxTiles];
  // All kThrowMaxTiles slots are written whatever the count, so those without a tile go out as -1.
  // The thrown tile sits in slot 0, which a count reset to 1 still covers.
  std::fill(std::begin(list), std::end(list), -1);
  list[0] = tile;
  int count = 1;
  if (IsThrowWithHand()) count = CollectOwnTilesExcept(list, 1, tile);
  if (count < 1 || count > kThrowMaxTiles) {
    OzlLog("throw of tile %d: %d tiles collected", int(tile), count);
    count = 1;
  }
  for (int i = 0; i < kThrowMaxTiles; ++i) record.Set(kThrowTiles + 4 * size_t(i), list[i]);
  record.Set(kThrowCount, count);
  CString error;
  CMJConnection* c = Connection();
  return c ? c->SendThrowNoRecord(error, record.Bytes()) : kReplyNotThrough;
}

DWORD CMJRequestBuilders::SendGangOnDiscardQueryEx(MJMeldRecord& record_out, MJTileAnswer& answer) {
  MJRequestRecord record = OwnRecord(kMeldBytes);
  // The kind goes to SendGangRequest as an argument, so kField36 is not set here as it is in
  // SendGangClaim.
  WriteOfferTiles(record, kOfferGang, 3, false);
  record.CopyTo(record_out);
  CString error;
  DWORD code = 0;
  CMJConnection* c = Connection();
  if (c) c->SendGangRequest(error, kGangOnDiscard, record.Bytes(), answer, code);
  return code;
}

DWORD CMJRequestBuilders::SendAddedGangQueryEx(int32_t a, int32_t b, int32_t c3, MJMeldRecord& record_out,
                                               MJTileAnswer& answer) {
  MJRequestRecord record = OwnRecord(kMeldBytes);
  WriteMeld(record, OwnChair(), GetOperationOffer(kOfferGang).nTile, {a, b, c3});
  record.CopyTo(record_out);
  CString error;
  DWORD code = 0;
  CMJConnection* c = Connection();
  if (c) c->SendGangRequest(error, kAddedGang, record.Bytes(), answer, code);
  return code;
}

DWORD CMJRequestBuilders::SendChiRequestEx(int32_t a, int32_t b, MJMeldRecord& record_out) {
  MJRequestRecord record = OwnRecord(kMeldBytes);
  const MJOperationOffer& o = GetOperationOffer(kOfferChi);
  // The explicit -1 gives the same layout as SendChiClaim, but with the two tiles the caller chose
  // instead of the offer's first two.
  WriteMeld(record, o.nChair, o.nTile, {a, b, -1});
  record.CopyTo(record_out);
  CString error;
  DWORD code = 0;
  CMJConnection* c = Connection();
  if (c) c->SendChi(error, record.Bytes(), code);
  return code;
}

BOOL CMJRequestBuilders::SendChiRequest(int32_t a, int32_t b, MJMeldRecord& record_out) {
  // Keeps only whether the reply was kReplyOk; a caller that must tell other replies apart uses
  // the Ex form. The two wrappers below work the same way.
  return SendChiRequestEx(a, b, record_out) == kReplyOk;
}

BOOL CMJRequestBuilders::SendGangOnDiscardQuery(MJMeldRecord& record_out, MJTileAnswer& answer) {
  return SendGangOnDiscardQueryEx(record_out, answer) == kReplyOk;
}

BOOL CMJRequestBuilders::SendAddedGangQuery(int32_t a, int32_t b, int32_t c, MJMeldRecord& record_out,
                                            MJTileAnswer& answer) {
  return SendAddedGangQueryEx(a, b, c, record_out, answer) == kReplyOk;
}
