#include "game/scene/qorv_table_scene.h"

int CQorvTableScene::ChooseAiTile() { return 0; }
int CQorvTableScene::ScoreAiCandidate(const int*, const int*, const int*, int) { return 0; }
