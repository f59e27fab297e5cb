/*
 * Answers the request builders' questions from the scene, so that a request reflects the offers
 * and hand the scene holds.
 */
#include "mjtable/scene/scene_requests.h"

#include <algorithm>

#include "mjtable/scene/mj_scene.h"

const MJOperationOffer& MJSceneRequests::GetOperationOffer(int index) { return m_scene.Offer(index); }

BOOL MJSceneRequests::IsThrowWithHand() { return m_scene.GetAutoPlayParam(); }

int MJSceneRequests::CollectOwnTilesExcept(std::span<int32_t> list, int count, int32_t except) {
  // The scene's walk fills a tile list; the request's list is longer.
  MJTileList tiles;
  // Places beyond the caller's list are filled with kMJNoTile.
  for (int i = 0; i < kTileListSize; ++i) tiles[i] = i < int(list.size()) ? list[size_t(i)] : kMJNoTile;
  // Limited by both lists, so the copy back cannot overrun either.
  const int n = std::clamp(m_scene.CollectOwnTilesExcept(tiles, std::min(count, kTileListSize), except), 0,
                           std::min<int>(kTileListSize, int(list.size())));
  std::copy_n(tiles, n, list.begin());
  return n;
}

int MJSceneRequests::NextChair(int chair) { return m_scene.CMJSeatMap::NextChair(chair); }
