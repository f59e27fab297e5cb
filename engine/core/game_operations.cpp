// The facade's operations for the derived scene: entities of each kind,
// controls, showing and moving with the hover kept right, drawing into
// planes, the view, the input controller and the resources. Failed
// look-ups log their text (only while logging is on) and change nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/game_base.h"
#include "engine/core/input_controller.h"
#include "engine/core/input_state.h"
#include "engine/core/plane_geometry.h"
#include "engine/kinds/frame_anim_entity.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/particle_entity.h"
#include "engine/kinds/plane_entity.h"
#include "engine/render/render_surface.h"
#include "engine/resource/resource_manager.h"
#include "engine/text/font_object.h"
#include "engine/transform/pixel_transform.h"
#include "engine/util/path_split.h"
#include "engine/util/program_files.h"
#include "engine/util/text.h"
#include "platform/core/files.h"
#include "engine/widgets/widget.h"

namespace {

constexpr double kHighlightStep = 0.2;
constexpr int32_t kNewZOrder = 1;
constexpr uint32_t kDefaultFrameSpeedFlags = 20;
constexpr int kTrackedCancelLevel = 3, kTrackedCancelMode = 1;

// The resource's frame cell of an image, or all zeros.
ImageFrame FrameOf(uint32_t imageId, uint32_t index) {
  // Id 0 skips both look-ups, and the record as well as its image must exist, because the result
  // mixes fields of the two.
  ResourceManager& resources = ResourceManager::GetInstance();
  const ImageRecord* image = imageId ? resources.GetImage(imageId) : nullptr;
  const ResourceRecord* record = imageId ? resources.FindRecord(imageId) : nullptr;
  if (!image || !record) return {};
  const uint32_t frames = image->frameCount > 0 ? image->frameCount : 1;
  // Frames are stacked vertically, so the index picks a row of the image and wraps past the end:
  // with 4 frames of height 32, index 6 becomes frame 2 and starts at y 64.
  return {record->id, 0, int32_t(index % frames) * image->height, image->width, image->height, record->key3};
}

// A true-colour image's key pixels become transparent, every other
// transparent pixel opaque; a paletted one with alpha does the same with
// the palette index nearest the key.
void ApplyColourKey(ImageRecord& image, COLORREF key) {
  const uint8_t red = GetRValue(key), green = GetGValue(key), blue = GetBValue(key);
  if (!image.IsPaletted()) {
    // True-colour pixels take four bytes in the order blue, green, red, alpha. The bound i + 3
    // keeps a trailing partial pixel from being read.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
      uint8_t* p = &image.pixels[i];
      if (p[0] == blue && p[1] == green && p[2] == red) p[3] = 0;
      else if (p[3] == 0) p[3] = 255;
    }
    return;
  }
  // The paletted branch writes alpha bytes, so it needs an image that carries its own alpha and a
  // non-empty palette; other paletted images are left unchanged.
  if (!(image.flags & kImageOwnAlpha) || !image.palette || image.paletteCount == 0) return;
  int nearest = 0;
  int best = INT32_MAX;
  for (int i = 0; i < image.paletteCount; ++i) {
    const uint8_t* c = image.palette + 3 * i;
    // Squared distance in RGB space; palette entries are three bytes in the order red, green,
    // blue, unlike the pixels above. With the strict comparison below, the lowest index wins a
    // tie.
    const int d = (c[0] - red) * (c[0] - red) + (c[1] - green) * (c[1] - green) + (c[2] - blue) * (c[2] - blue);
    if (d < best) best = d, nearest = i;
  }
  // Each paletted pixel is a pair of bytes, the palette index followed by its alpha. Every pixel
  // using the nearest index turns transparent, even when that entry does not match the key
  // exactly.
  for (size_t i = 0; i + 1 < image.pixels.size(); i += 2) {
    if (image.pixels[i] == nearest) image.pixels[i + 1] = 0;
    else if (image.pixels[i + 1] == 0) image.pixels[i + 1] = 255;
  }
}

}  // namespace

// Entities ------------------------------------------------------------------

template <class Kind>
static Kind* NewHidden(EntityManager& m, uint32_t type, uint32_t tag, int32_t x, int32_t y, int32_t width,
                       int32_t height) {
  // The cast is unchecked, so the type passed in must be the one that belongs to Kind. A failed
  // creation comes through as null, which the callers test.
  return static_cast<Kind*>(m.CreateEntity(type, tag, x, y, width, height, 0, kNewZOrder, 0, 1.0));
}

// A width or height below 1 is replaced by that of the whole image, each on its own: width 0 and
// height 20 on a 64 by 48 image give 64 by 20. If the image is not found the missing size becomes
// 0, and the entity is still created.
ImageEntity* GameBase::CreateImageEntity(int32_t layer, int32_t x, int32_t y, uint32_t imageId, int32_t sourceX,
                                         int32_t sourceY, int32_t width, int32_t height, uint32_t tag,
                                         COLORREF drawValue) {
  if (width < 1 || height < 1) {
    const ImageRecord* image = ResourceManager::GetInstance().GetImage(imageId);
    if (width < 1) width = image ? image->width : 0;
    if (height < 1) height = image ? image->height : 0;
  }
  auto* entity = NewHidden<ImageEntity>(entities_, entity_type::kImage, tag, x, y, width, height);
  if (!entity) return nullptr;
  entity->SetImage(imageId, sourceX, sourceY, width, height, drawValue);
  entity->AttachToRenderer(Surface(), layer);
  return entity;
}

ImageEntity* GameBase::CreateImageEntityEx(int32_t layer, int32_t x, int32_t y, const ImageFrame& frame,
                                           uint32_t tag, COLORREF drawValue) {
  // The frame's size goes through the same fallback, so an all-zero frame from a failed look-up
  // asks for image 0 with size 0.
  return CreateImageEntity(layer, x, y, frame.imageId, frame.sourceX, frame.sourceY, frame.width, frame.height, tag,
                           drawValue);
}

PlaneEntity* GameBase::CreatePlaneEntity(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                         COLORREF backColour, uint32_t tag) {
  auto* plane = NewHidden<PlaneEntity>(entities_, entity_type::kPlane, tag, x, y, width, height);
  if (!plane) return nullptr;
  // Setup can refuse the size, so it runs before the font is set and before the plane is attached
  // to the renderer; a refused plane only has to be deleted from the manager.
  if (!plane->Setup(width, height, 0, backColour)) {
    // A size no plane can hold: no entity without pixels is left behind.
    entities_.DeleteEntity(plane->GetId());
    return nullptr;
  }
  plane->SetFont(&ResourceManager::GetInstance().GetDefaultFont(), 1);
  plane->AttachToRenderer(Surface(), layer);
  return plane;
}

ParticleEntity* GameBase::CreateParticleEntity(int32_t layer, int32_t x, int32_t y, uint32_t imageId,
                                               int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                                               ParticleCreate create, ParticleStep step, uint32_t tag) {
  auto* particles = NewHidden<ParticleEntity>(entities_, entity_type::kParticle, tag, x, y, width, height);
  if (!particles) return nullptr;
  particles->Setup(imageId, sourceX, sourceY, width, height);
  // The callbacks are installed as a pair; if just one is given, neither is set.
  if (create && step) particles->SetCallbacks(create, step);
  particles->AttachToRenderer(Surface(), layer);
  return particles;
}

FrameAnimEntity* GameBase::CreateFrameAnimEntity(int32_t layer, int32_t x, int32_t y, FrameSequence* sequence,
                                                 uint32_t tag) {
  // A null sequence is accepted: the entity gets size 0 by 0 and Setup receives the null pointer.
  const int32_t width = sequence ? sequence->frameWidth : 0, height = sequence ? sequence->frameHeight : 0;
  auto* anim = NewHidden<FrameAnimEntity>(entities_, entity_type::kFrameAnim, tag, x, y, width, height);
  if (!anim) return nullptr;
  anim->Setup(sequence, 1.0, kDefaultFrameSpeedFlags);
  anim->AttachToRenderer(Surface(), layer);
  return anim;
}

// Controls ------------------------------------------------------------------

void GameBase::ShowControl(Control* control, int show) {
  if (!control) return Log("控件操作（显示）错误，控件不存在");
  // A control holds only its entity's id, so the entity is looked up on each call, and one that
  // has been deleted is reported instead of being used.
  Entity* entity = entities_.GetEntity(control->GetEntityId());
  if (!entity) return Log("控件操作（显示）错误，控件未与实体绑定");
  ShowEntity(entity, show);
}

int GameBase::MoveControl(Control* control, int32_t x, int32_t y) {
  if (!control) {
    Log("控件移动错误，控件不存在");
    return 0;
  }
  // A control without a live entity is not checked here; MoveEntity receives the null, logs it and
  // returns 0.
  return MoveEntity(entities_.GetEntity(control->GetEntityId()), x, y);
}

void GameBase::HighlightControl(Control* control, int on) {
  using namespace control_event;
  Entity* entity = control ? entities_.GetEntity(control->GetEntityId()) : nullptr;
  if (!entity) return;
  if (on) {
    // The step is added without an upper limit, so two calls in a row with on set raise the factor
    // by 0.4.
    entity->SetDisplayFactor(entity->GetDisplayFactor() + kHighlightStep);
    entity->Commit();
    for (uint32_t index : {kLeftClick, kLeftDown, kLeftUp})
      Control::SetEventActionOffset(control, index, engine_event::kDefaultActionBase);
    return;
  }
  // Clears the actions of the same three left-button events that switching on had set, so the two
  // lists have to stay in step.
  for (uint32_t index : {kLeftClick, kLeftDown, kLeftUp}) Control::SetEventActionPlain(control, index, 0);
  // The factor is capped at 1.0 before the step is taken off, so the result is at most 0.8: 1.2
  // gives 0.8, and 0.9 gives 0.7.
  const double factor = entity->GetDisplayFactor() > 1.0 ? 1.0 : entity->GetDisplayFactor();
  entity->SetDisplayFactor(factor - kHighlightStep);
  entity->Commit();
}

void GameBase::BT_SetBackColor(Control* control, COLORREF value) {
  if (!control) return Log("BT_SetBackColor::error，控件不存在");
  Entity* entity = entities_.GetEntity(control->GetEntityId());
  // The type test guards the cast below; only an image entity has the draw value being set.
  if (!entity || entity->GetType() != entity_type::kImage)
    return Log("BT_SetBackColor::error,Object is not a BIT_SINGLE");
  static_cast<ImageEntity*>(entity)->SetDrawValue(value);
  entity->Commit();
}

void GameBase::SetMouseControlState(uint32_t index, uint32_t actionId, uint32_t target) {
  if (index >= kControlEventCount) return Log("鼠标控件设置错误，不合理的状态值");
  // The setting goes to the root control's event table. Without a root control the call does
  // nothing and logs nothing.
  if (Control* root = entities_.GetControl(entities_.GetRootControl()))
    root->SetEventAction(index, actionId, target, nullptr);
}

// Entities ------------------------------------------------------------------

int GameBase::IsPointerOverEntity(const Entity* entity) const {
  return entity && PointerInside(*entity, GetRootEntityInfo()) ? 1 : 0;
}

static void Redispatch(GameBase& game) {
  if (InputController* input = game.GetInputController()) input->Dispatch();
}

void GameBase::ShowEntity(Entity* entity, int show) {
  if (!entity) return Log("物体隐藏错误，一个不存在的物体");
  // The input state is copied before visibility changes, so words[0] still names the entity that
  // was hovered beforehand.
  const InputState state = GetRootEntityInfo();
  if (show) {
    entity->Show();
    entity->Commit();
    // Shown under the pointer, or shown elsewhere while it was the hovered
    // one: the pointer's entity is looked up again.
    const bool hovered = uint32_t(state.words[0]) == entity->GetId();
    if (entity->GetInputState() && (hovered || PointerInside(*entity, state))) Redispatch(*this);
    return;
  }
  // The entity is hidden and committed before dispatching, so the new look-up runs against the
  // changed scene. Hiding an entity that was not hovered needs no dispatch.
  entity->Hide();
  entity->Commit();
  if (entity->GetInputState() && uint32_t(state.words[0]) == entity->GetId()) Redispatch(*this);
}

static int MoveAndKeepHover(GameBase& game, Entity* entity, int32_t dx, int32_t dy) {
  // Shared by both move functions. The move is committed first, because the pointer test below
  // must see the new position.
  entity->MoveBy(dx, dy);
  entity->Commit();
  if (entity->GetInputState() && !PointerInside(*entity, game.GetRootEntityInfo())) Redispatch(game);
  // The state is read afresh because Dispatch may have changed it. The result is 1 if this entity
  // is the hovered one after the move, not a sign that the move succeeded.
  return uint32_t(game.GetRootEntityInfo().words[0]) == entity->GetId() ? 1 : 0;
}

int GameBase::MoveEntity(Entity* entity, int32_t x, int32_t y) {
  if (!entity) {
    Log("物体移动错误，一个不存在的物体");
    return 0;
  }
  // The absolute target is turned into an offset: from x 30 to x 50 is a move by 20.
  return MoveAndKeepHover(*this, entity, x - entity->GetX(), y - entity->GetY());
}

int GameBase::MoveEntityBy(Entity* entity, int32_t dx, int32_t dy) {
  if (!entity) {
    Log("物体移动错误，一个不存在的物体");
    return 0;
  }
  return MoveAndKeepHover(*this, entity, dx, dy);
}

void GameBase::ClearTrackedIds() {
  // The cancel request is queued for every id, even if its entity is already gone, while the
  // delete request needs a live entity. The list is emptied only after the loop, since clearing it
  // inside would invalidate the iteration.
  for (uint32_t id : trackedIds_) {
    QueueCancelApplies(id, kTrackedCancelLevel, kTrackedCancelMode);
    if (Entity* entity = entities_.GetEntity(id)) AddDeleteEntityApply(entity, 0, 0, 0, nullptr);
  }
  trackedIds_.clear();
}

// Deletes at once through the entity manager, where ClearTrackedIds files requests. The span must
// not view trackedIds_ itself, because the erase shifts that list while the span is being read.
void GameBase::DeleteTrackedIds(std::span<const uint32_t> ids) {
  for (uint32_t id : ids) {
    entities_.DeleteEntity(id);
    std::erase(trackedIds_, id);
  }
}

// Drawing into planes -------------------------------------------------------

static PlaneEntity* PlaneById(const EntityManager& m, uint32_t id) {
  // A missing entity and one of another kind both give null, so callers need a single test before
  // using plane members.
  Entity* entity = m.GetEntity(id);
  return entity && entity->GetType() == entity_type::kPlane ? static_cast<PlaneEntity*>(entity) : nullptr;
}

uint32_t GameBase::WriteTextOnPlane(uint32_t planeId, int32_t x, int32_t y, std::string_view text, FontObject* font) {
  PlaneEntity* plane = PlaneById(entities_, planeId);
  if (!plane || !plane->GetPixels()) {
    Log("写平面错误,目标不存在!");
    return 0;
  }
  // Without a font the shared default font is used, not one set on the plane.
  FontObject& writer = font ? *font : ResourceManager::GetInstance().GetDefaultFont();
  const PlanePayload* payload = plane->Payload();
  writer.DrawText(plane->GetPixels(), payload->Width(), payload->Height(), x, y, text);
  return kGameOpDone;
}

uint32_t GameBase::DrawImageOnPlane(uint32_t planeId, int32_t x, int32_t y, int32_t width, int32_t height,
                                    const ImageFrame& source, double angle, double factor, COLORREF blend) {
  PlaneEntity* plane = PlaneById(entities_, planeId);
  if (!plane || !plane->GetPixels()) {
    Log("画平面错误,目标不存在!");
    return 0;
  }
  const ImageRecord* image = ResourceManager::GetInstance().GetImage(source.imageId);
  if (!image) return 0;
  const PlanePayload* payload = plane->Payload();
  EntityGeometry g;
  g.angle = angle;
  g.x = g.worldX = x;
  g.y = g.worldY = y;
  // A zero width or height takes the source frame's size; any other value asks for that drawn
  // size. The point x, y is the centre of the drawn image, as the bounds test below shows.
  g.width = width ? width : source.width;
  g.height = height ? height : source.height;
  g.radius = BoundingRadius(g.width, g.height);
  // A rotated image can reach beyond half its width or height, so the bounding radius is used for
  // both directions once there is an angle.
  const int32_t halfW = angle != 0 ? int32_t(g.radius) : g.width / 2;
  const int32_t halfH = angle != 0 ? int32_t(g.radius) : g.height / 2;
  // Skips an image wholly outside the plane, returning 0 without a log. A 40 wide unrotated image
  // at x -20 ends at 0 and is skipped; at x -19 it is drawn.
  if (x + halfW <= 0 || y + halfH <= 0 || x - halfW >= payload->Width() || y - halfH >= payload->Height()) return 0;
  PixelTarget target{plane->GetPixels(), payload->Width(), payload->Height(), 4, kNoColourKey};
  PixelTransform(target, g, *image, source.sourceX, source.sourceY, source.width, source.height, factor, blend);
  return kGameOpDone;
}

// The view ------------------------------------------------------------------

ViewState GameBase::GetViewInfo() const { return Surface()->GetViewState(); }
// This and the other single-call view functions use Surface() without a test, so the surface must
// exist before they are called.
void GameBase::ScrollViewTo(int32_t x, int32_t y) { Surface()->SetViewCentre(x, y, 1); }
void GameBase::RefreshBackground() { Surface()->RefreshBackground(); }
void GameBase::InvalidateFrame() { Surface()->InvalidateAll(); }
void GameBase::InvalidateAll() {
  // Unlike the functions it calls, this one may be used while there is no surface.
  if (!Surface()) return;
  RefreshBackground();
  InvalidateFrame();
}
void GameBase::SetInvalidateMode(int mode) { Surface()->SetFullScreenMode(mode); }

// Input ---------------------------------------------------------------------

EngineObject* GameBase::GetRootHandler() const {
  // The const_cast is there because this method is const while the look-up is made on a non-const
  // manager; nothing is modified here.
  const Control* root = const_cast<EntityManager&>(entities_).GetControl(entities_.GetRootControl());
  return root ? root->GetHandler() : nullptr;
}

// Returns a copy, so a caller can compare it with later states. Without a controller or state it
// is a default InputState, which lets the hover code run without its own null checks.
InputState GameBase::GetRootEntityInfo() const {
  const InputController* input = GetInputController();
  const InputState* state = input ? input->GetState() : nullptr;
  return state ? *state : InputState{};
}

POINT GameBase::GetRootPosition() const {
  const InputState state = GetRootEntityInfo();
  return {state.words[InputState::kPointerX], state.words[InputState::kPointerY]};
}

void GameBase::SetInputControllerValue(int32_t ms) {
  if (InputController* input = GetInputController()) input->SetHoverDelay(ms);
}

// Resources and fonts -------------------------------------------------------

ResourceManager& GameBase::GetResourceManager() { return ResourceManager::GetInstance(); }

ScriptInterpreterInterface* GameBase::GetScriptManager() {
  return ResourceManager::GetInstance().GetScriptInterpreter();
}

const ResourceRecord* GameBase::GetResourceRecord(uint32_t id) { return ResourceManager::GetInstance().FindRecord(id); }

const ImageRecord* GameBase::GetImageRecord(uint32_t id) { return ResourceManager::GetInstance().GetImage(id); }

uint32_t* GameBase::NewIntBuffer(uint32_t value) {
  constexpr uint32_t kWords = 4;
  auto* block = static_cast<uint32_t*>(ResourceManager::GetInstance().NewMemRes(kWords * sizeof(uint32_t), nullptr));
  if (!block) return nullptr;
  std::fill_n(block, kWords, 0u);
  // The value goes in the last of four words and the rest are zero: 7 gives 0, 0, 0, 7.
  block[kWords - 1] = value;
  return block;
}

// Grows a pool buffer by extra elements, or doubles it when extra is 0: a count of 10 becomes 15
// with extra 5 and 20 with extra 0. On success the old block is freed and count holds the new
// capacity. On failure null is returned, and both data and count are unchanged, so the caller
// still owns the old block.
void* CopyToPoolBuffer(void* data, uint32_t elementSize, uint32_t& count, uint32_t extra) {
  const uint64_t capacity = extra ? uint64_t(count) + extra : uint64_t(count) * 2;
  // The sizes are computed in 64 bits, so a product too large for the 32-bit allocation size is
  // caught below instead of wrapping to a small block.
  const uint64_t bytes = capacity * elementSize;
  if (capacity == 0 || elementSize == 0 || bytes > UINT32_MAX) return nullptr;
  ResourceManager& resources = ResourceManager::GetInstance();
  auto* fresh = static_cast<uint8_t*>(resources.NewMemRes(uint32_t(bytes), nullptr));
  if (!fresh) return nullptr;
  std::fill_n(fresh, size_t(bytes), uint8_t(0));
  if (data) {
    std::memcpy(fresh, data, size_t(count) * elementSize);
    // The old block goes back to the resource manager, so data must have come from it. The pointer
    // must not be used afterwards.
    resources.FreeResource(data);
  }
  count = uint32_t(capacity);
  return fresh;
}

ImageFrame GameBase::GetImageFrameById(uint32_t imageId, uint32_t frameIndex) { return FrameOf(imageId, frameIndex); }

ImageFrame GameBase::GetImageFrameByName(std::string_view name, uint32_t frameIndex) {
  return FrameOf(ResourceManager::GetInstance().GetImageId(name), frameIndex);
}

void GameBase::SetResourceDirectory(std::string_view name) {
  std::string folder = GetProgramFolder();
  // The name is joined directly to the program folder; only the closing backslash is added here.
  folder.append(name);
  folder += '\\';
  ResourceManager::GetInstance().SetBaseDirectory(folder.c_str());
}

void GameBase::LoadResourceFile(std::string_view path) {
  std::string full = GetProgramFolder();
  full.append(path);
  const DWORD attributes = GetFileAttributes(full.c_str());
  // A path that does not exist is handled like a directory: it becomes the resource base directory
  // and nothing is loaded.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetResourceDirectory(path);
    return;
  }
  std::string extension = SplitPathExtension(path);
  // Lower-casing comes before the category look-up, so an extension in capitals selects the same
  // category.
  ToLowerAscii(extension);
  ResourceManager::GetInstance().AddResource(full.c_str(), nullptr, CategoryForExtension(extension), 1, 0);
}

void GameBase::ReleaseResources(const uint32_t* ids, int32_t from, int32_t to) {
  if (!ids) return;
  // The range excludes to, and a negative from starts at 0: from -2 to 3 covers entries 0, 1 and
  // 2. The array must hold at least to entries; zero ids are skipped.
  for (int32_t i = from < 0 ? 0 : from; i < to; ++i)
    if (ids[i]) ResourceManager::GetInstance().RemoveResource(ids[i]);
}

uint32_t GameBase::LoadImageResource(const char* source, int relative, const char* name, COLORREF colourKey) {
  ResourceManager& resources = ResourceManager::GetInstance();
  const uint32_t id = resources.AddResource(source, name, ".imge", 1, relative);
  // The key is applied in place to the stored image, so everything drawing this id sees the
  // changed alpha.
  if (id && colourKey != kNoColourKey)
    if (ImageRecord* image = resources.GetImage(id)) ApplyColourKey(*image, colourKey);
  return id;
}

uint32_t GameBase::FindImageResource(const char* path, const char* name, int relative) {
  ResourceManager& resources = ResourceManager::GetInstance();
  // Without a name, the file name part of the path is the key. With neither, the key is empty and
  // a miss returns 0.
  const std::string key = name ? std::string(name) : SplitPathFileName(path ? path : "");
  if (const uint32_t id = resources.GetImageId(key)) return id;
  // Loads only after a miss, and passes the same key as the name so that a later call can find the
  // image.
  return path ? resources.AddResource(path, key.c_str(), ".imge", 0, relative) : 0;
}

// Changes the one shared default font, which affects text written without a font and the planes
// that CreatePlaneEntity gave a pointer to it.
void GameBase::CreateFont(int32_t size, int32_t weight, std::string_view face) {
  ResourceManager::GetInstance().GetDefaultFont().SelectFont(size, weight, face, 0, 0);
}

void GameBase::SetFontColor(COLORREF colour) { ResourceManager::GetInstance().GetDefaultFont().SetColor(colour); }

int32_t GameBase::GetFontHeight() { return ResourceManager::GetInstance().GetDefaultFont().Attributes().size; }
