// What the server events fill beside the operation buttons: a seat's next
// flower record.
#include <algorithm>

#include "mjtable/scene/mj_scene.h"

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
