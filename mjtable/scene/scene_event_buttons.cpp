// The operation buttons' records as the server events set them: the offer of
// each button and whether it is on.
#include <algorithm>

#include "mjtable/scene/mj_scene.h"

// Keeps the offer record and the on/off flag of each operation button, and clears them together
// with the operation state and the own hand's selection. An index outside kOfferPeng to kOfferPass
// does no harm: the setter drops it and the query answers 0. Flower records, the sort button, dice
// and chat go through here too.
MJOperationOffer& CMJScene::Offer(int index) {
  // Any other index reads the spare entry past the buttons.
  return m_eventOffers[index >= kOfferPeng && index <= kOfferPass ? index : kOfferPass + 1];
}

void CMJScene::SetOperationButton(int index, int on) {
  if (index >= kOfferPeng && index <= kOfferPass) m_eventButtonOn[index] = on != 0;
}

int CMJScene::IsOperationButtonOn(int index) const {
  return index >= kOfferPeng && index <= kOfferPass ? m_eventButtonOn[index] : 0;
}

void CMJScene::ResetOperationButtons() {
  CMJGameApp* app = GetApp();
  if (app && app->IsWatching()) return;
  for (int index : {kOfferPeng, kOfferGang, kOfferChi, kOfferPass, kOfferHu}) SetOperationButton(index, 0);
  // With the state already 0, the own hand keeps its selection and locks and is not redrawn.
  if (GetOperationState() == 0) return;
  SetOperationState(0);
  ResetHandSelection();
  UpdateHand(kMJViewOwn);
}

void CMJScene::AddFlowerTile(int view, int32_t tile) {
  if (!IsViewPos(view)) return;
  const int capacity = std::clamp(GetFlowerCapacity(), 0, kFlowerRecords);
  for (int i = 0; i < capacity; ++i) {
    MJTileRecord* r = GetTileRecord(kAreaFlowers, view, i);
    if (!r || r->bVisible) continue;
    r->nCode = tile;
    r->nFace = kFaceUp;
    r->bVisible = 1;
    return;
  }
  LogLine("花牌已满，不再显示");
}

void CMJScene::OnSortButton() {
  // Record 0 joins the sort while it shows a drawn tile; otherwise its leftover code must stay out
  // of the row.
  const int first = HasDrawnTile(kMJViewOwn) ? 0 : 1;
  SortHandRange(kMJViewOwn, first, CountHandRecords(kMJViewOwn));
}

void CMJScene::RollDiceAnimation() {
  ShowDice();
  AnimateDeal();
}

void CMJScene::AppendChat(const char* markup) {
  if (CMJGameApp* app = GetApp()) app->AppendChatLine(markup);
}
