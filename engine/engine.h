// What the engine's resource side offers: resource-name hashes and engine
// utilities, the ImageRecord and its formats (.pps, .quad and the common
// image formats through the image adapter), the resource manager with its
// script-interpreter seam, and the image transforms.
#pragma once

#include "engine/codec/decoded_image.h"
#include "engine/image/image_decode.h"
#include "engine/image/image_record.h"
#include "engine/image/palette_ops.h"
#include "engine/image/palette_record.h"
#include "engine/image/pps_reader.h"
#include "engine/image/quad_reader.h"
#include "engine/resource/categories.h"
#include "engine/resource/resource_manager.h"
#include "engine/script_interface.h"
#include "engine/util/copy_buffer.h"
#include "engine/util/game_log_line.h"
#include "engine/util/hashes.h"
#include "engine/util/memory_pool.h"
#include "engine/util/path_split.h"
#include "engine/util/program_files.h"
#include "engine/util/text.h"
#include "engine/transform/pixel_target.h"
#include "engine/transform/pixel_transform.h"

// Engine operations that succeed without a useful value return this.
constexpr uint32_t kEngineSuccess = 999999;
