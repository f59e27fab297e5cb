/*
 * Defines the scene's destructor out of line; members release what they own.
 */
#include "game/scene/qorv_table_scene.h"

CQorvTableScene::~CQorvTableScene() = default;
