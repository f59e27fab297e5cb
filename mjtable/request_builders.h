// CMJRequestBuilders: the scene's own actions as game requests. Each
// builder fills one record from the application's launch fields, its
// arguments and the scene's operation offers, and hands it to one sender
// of the game connection. The table scene derives from this class and
// supplies the offers, the throw-with-hand flag and its own hand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "mjtable/game_requests.h"
#include "mjtable/scene_link.h"

class CMJGameApp;
class CMJConnection;

class CMJRequestBuilders {
 public:
  virtual ~CMJRequestBuilders() = default;

  void SetBuilderApp(CMJGameApp* app) { m_pBuilderApp = app; }

  virtual BOOL SendFlowerRequest(int32_t tile, MJTileAnswer& answer);
  virtual BOOL SendThrowRequest(int32_t tile);
  virtual BOOL SendChiClaim();
  virtual BOOL SendGangClaim(MJGangClaimAnswer& answer);
  virtual BOOL SendGangClaimEx(int32_t a, int32_t b, int32_t c, MJGangClaimAnswer& answer);
  virtual DWORD SendHuRequest();
  virtual DWORD SendHuRequestEx();
  virtual BOOL SendPassRequest();
  virtual DWORD SendPengRequest(MJMeldRecord& record_out);
  virtual BOOL SendConcealedGangQuery(int32_t tile, MJMeldRecord& record_out, MJTileAnswer& answer);
  virtual BOOL SendPengClaim();
  virtual BOOL SendDrawRequest(MJTileAnswer& answer);
  virtual BOOL SendAutoDrawRequest();
  virtual BOOL SendAutoThrowRequest();
  virtual DWORD SendThrowRequestNoRecord(int32_t tile);
  virtual DWORD SendGangOnDiscardQueryEx(MJMeldRecord& record_out, MJTileAnswer& answer);
  virtual DWORD SendAddedGangQueryEx(int32_t a, int32_t b, int32_t c, MJMeldRecord& record_out,
                                     MJTileAnswer& answer);
  virtual DWORD SendChiRequestEx(int32_t a, int32_t b, MJMeldRecord& record_out);
  // The GDI table's forms of the three: the same records, answering 1 only
  // when the server took the move (reply 10), so nothing is ever held.
  virtual BOOL SendChiRequest(int32_t a, int32_t b, MJMeldRecord& record_out);
  virtual BOOL SendGangOnDiscardQuery(MJMeldRecord& record_out, MJTileAnswer& answer);
  virtual BOOL SendAddedGangQuery(int32_t a, int32_t b, int32_t c, MJMeldRecord& record_out, MJTileAnswer& answer);

  // The other three copies of a tile code, ascending; false for a code
  // that is no suit or honour tile.
  static bool OtherCopies(int32_t tile, int32_t (&copies)[3]);

 protected:
  // What the scene supplies.
  virtual const MJOperationOffer& GetOperationOffer(int index) = 0;
  virtual BOOL IsThrowWithHand() = 0;
  // Appends the own standing hand to `list` (from entry `count`), skipping
  // the first copy of `except`; the new count.
  virtual int CollectOwnTilesExcept(std::span<int32_t> list, int count, int32_t except) = 0;
  virtual int NextChair(int chair) = 0;

 private:
  MJRequestRecord OwnRecord(size_t size);
  // A draw or throw sent for the next chair: its player in the head.
  MJRequestRecord NextChairRecord(size_t size);
  void WriteSender(MJRequestRecord& record);
  void WriteThrowSender(MJRequestRecord& record);
  // Chair at 16, tile at 20, then the own tiles from 24.
  static void WriteMeld(MJRequestRecord& record, int32_t chair, int32_t tile,
                        std::initializer_list<int32_t> own_tiles);
  void WriteOfferTiles(MJRequestRecord& record, int offer, int list_entries, bool closing_minus_one);
  CMJConnection* Connection();
  int32_t OwnChair();

  CMJGameApp* m_pBuilderApp = nullptr;
};
