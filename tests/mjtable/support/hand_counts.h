// How many of a seat's hand records show, standing or laid down.
#pragma once

#include "mjtable/scene/scene_base.h"

namespace mj_test {

inline int CountHandRecords(CMJSceneBase& scene, int view, bool standing) {
  int n = 0;
  for (int i = 0; i < scene.GetHandCapacity(); ++i) {
    const MJTileRecord& r = *scene.GetTileRecord(kAreaHandStanding, view, i);
    n += r.bVisible && (r.bStanding != 0) == standing;
  }
  return n;
}
inline int StandingTiles(CMJSceneBase& scene, int view) { return CountHandRecords(scene, view, true); }
inline int LaidTiles(CMJSceneBase& scene, int view) { return CountHandRecords(scene, view, false); }

}  // namespace mj_test
