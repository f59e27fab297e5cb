#include "game/scene/qorv_table_scene.h"

#include "game/dialogs/result_dlg.h"

CQorvTableScene::CQorvTableScene() = default;
CQorvTableScene::~CQorvTableScene() = default;
