// The mahjong table scene:
//
//   tile_record.h   MJTileRecord, the area kinds and the record array sizes
//   tile_codes.h    the scene's tile code: shape, value, index, image cell, tile lists
//   tile_metrics.h  the tile and wall sizes every layout is written in
//   meld_fields.h   MJMeldFields: a meld message's fields by name
//   scene_base.h    CMJSceneBase: every tile on the table as records (hands,
//                   melds, discards, thrown marks, flowers, the wall, the sort,
//                   the turn clock), exercised without a screen
//   mj_scene.h      CMJScene: the engine-drawn table (skins, the fixed pool of
//                   tile bindings and controls, drawing by area, the deal, the
//                   clock, the label box, own tiles under the mouse, the scene's life,
//                   the operation buttons, the own seat's actions and claims, the
//                   turn clock's default and auto-play, the toolbar's actions)
//   scene_requests.h  the scene's request builders over its offers and own hand
//   jpeg_file.h     screen pixels to RGB and RGB to a JPEG file (the screenshot)
//   gdi_scene.h     CMJGdiScene: the GDI-drawn table (view type 1): its hand
//                   areas, painting from the skin's tile strips, and the own
//                   hand's hover, drag and clicks
//   gdi_table_view.h CMJGameTableView: the double-buffered view it paints into
#pragma once

#include "mjtable/scene/gdi_scene.h"
#include "mjtable/scene/gdi_table_view.h"
#include "mjtable/scene/jpeg_file.h"
#include "mjtable/scene/meld_fields.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/scene/scene_base.h"
#include "mjtable/scene/scene_requests.h"
#include "mjtable/scene/tile_codes.h"
#include "mjtable/scene/tile_metrics.h"
#include "mjtable/scene/tile_record.h"
