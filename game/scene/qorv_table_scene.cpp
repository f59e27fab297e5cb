#include "game/scene/qorv_table_scene.h"

CQorvTableScene::~CQorvTableScene() = default;

int CQorvTableScene::RestartTable() { return 0; }
void CQorvTableScene::RedrawSeat(int) {}
void CQorvTableScene::DrawSettlement() {}
