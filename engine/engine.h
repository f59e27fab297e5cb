// What the 2-D engine offers: the facade and its frame loop (GameBase),
// the entity manager with entities, controls and events, the render surface
// with its five layers and dirty rectangles, the entity kinds (images, frame
// animations, planes, particle emitters, mirrors, lists), tagged text;
// resource-name hashes and engine utilities, the ImageRecord and its formats
// (.pps, .quad and the common image formats through the image adapter), the
// resource manager with its script-interpreter seam, and the image
// transforms; the widgets (button bar, plane and image buttons), the
// console, debug overlay and popup texts, and the host view the engine runs
// in. The timed actions and the input controller plug in through
// TimedActions and InputController.
#pragma once

#include "engine/codec/decoded_image.h"
#include "engine/core/control.h"
#include "engine/core/engine_clock.h"
#include "engine/core/engine_event.h"
#include "engine/core/engine_host.h"
#include "engine/core/engine_object.h"
#include "engine/core/engine_result.h"
#include "engine/core/entity.h"
#include "engine/core/entity_manager.h"
#include "engine/core/game_base.h"
#include "engine/core/input_controller.h"
#include "engine/core/input_state.h"
#include "engine/core/plane_geometry.h"
#include "engine/core/timed_actions.h"
#include "engine/host/engine_host_view.h"
#include "engine/image/image_decode.h"
#include "engine/image/image_record.h"
#include "engine/image/palette_ops.h"
#include "engine/image/palette_record.h"
#include "engine/image/pps_reader.h"
#include "engine/image/quad_reader.h"
#include "engine/kinds/frame_anim_entity.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/list_entities.h"
#include "engine/kinds/mirror_entity.h"
#include "engine/kinds/particle_entity.h"
#include "engine/kinds/plane_entity.h"
#include "engine/render/render_layer.h"
#include "engine/render/render_surface.h"
#include "engine/resource/categories.h"
#include "engine/resource/resource_manager.h"
#include "engine/script_interface.h"
#include "engine/text/fit_text.h"
#include "engine/text/font_object.h"
#include "engine/util/copy_buffer.h"
#include "engine/util/game_log_line.h"
#include "engine/util/hashes.h"
#include "engine/util/memory_pool.h"
#include "engine/util/path_split.h"
#include "engine/util/program_files.h"
#include "engine/util/text.h"
#include "engine/transform/pixel_target.h"
#include "engine/transform/pixel_transform.h"
#include "engine/widgets/advanced_button.h"
#include "engine/widgets/button_frame.h"
#include "engine/widgets/image_button.h"
#include "engine/widgets/widget.h"
