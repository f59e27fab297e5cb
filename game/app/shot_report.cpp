#include "game/app/shot_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

// The web pane's page library first: the socket headers define a macro it uses as a name.
#include "game/frame/ad_combat_info_view.h"

#include "engine/core/control.h"
#include "engine/core/entity.h"
#include "engine/core/game_base.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/particle_entity.h"
#include "engine/render/render_layer.h"
#include "engine/render/render_surface.h"
#include "framework/panes/game_chat_view.h"
#include "framework/uikit/bitmap_btn_dlg.h"
#include "game/app/qorv_app.h"
#include "game/dialogs/result_dlg.h"
#include "game/frame/main_frame.h"
#include "mjtable/panes/mj_operate_view.h"
#include "mjtable/panes/mj_player_view.h"
#include "mjtable/seat_painter.h"
#include "platform/core/gbk.h"
#include "platform/display/png_writer.h"
#include "platform/gdi/text.h"

namespace shot_report {
namespace {

constexpr int kViews = 4;
constexpr double kPi = 3.14159265358979323846;

// A small JSON writer: enough for objects, lists, numbers and texts.
class Json {
 public:
  const std::string& text() const { return out_; }
  void Key(const char* key) {
    Comma();
    Quoted(key);
    out_ += ':';
  }
  void Open(char bracket) {
    Comma();
    out_ += bracket;
  }
  void Close(char bracket) { out_ += bracket; }
  void Number(long long value) {
    Comma();
    out_ += std::to_string(value);
  }
  void Null() {
    Comma();
    out_ += "null";
  }
  void Text(std::string_view utf8) {
    Comma();
    Quoted(utf8);
  }
  void Gbk(const CString& gbk) { Text(GbkToUtf8(std::string_view(gbk.GetString(), size_t(gbk.GetLength())))); }
  void Rect(const RECT& r) {
    Open('[');
    for (LONG v : {r.left, r.top, r.right, r.bottom}) Number(v);
    Close(']');
  }

 private:
  // A value follows another one in its list or object.
  void Comma() {
    if (!out_.empty() && out_.back() != '[' && out_.back() != '{' && out_.back() != ':') out_ += ',';
  }
  void Quoted(std::string_view utf8) {
    out_ += '"';
    for (const char c : utf8) {
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
        out_ += escaped;
      } else {
        out_ += c;
      }
    }
    out_ += '"';
  }
  std::string out_;
};

// A rectangle of `from`'s client area in the client area of `to`.
RECT Mapped(HWND from, HWND to, RECT r) {
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ::MapWindowPoints(from, to, corners, 2);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// What a drawn item covers on the screen: its box turned by its angle.
RECT ItemRect(const RenderLayer& layer, const RenderItem& item) {
  EntityGeometry g = item.copy;
  if (g.angle == 0) return layer.DirtyRectOf(g);
  const double a = g.angle * kPi / 180.0;
  const double w = g.width, h = g.height;
  const LONG half_w = LONG(std::ceil((std::abs(w * std::cos(a)) + std::abs(h * std::sin(a))) / 2));
  const LONG half_h = LONG(std::ceil((std::abs(w * std::sin(a)) + std::abs(h * std::cos(a))) / 2));
  return {g.x - half_w, g.y - half_h, g.x + half_w, g.y + half_h};
}

// An entity's place on the screen, turned by its angle.
RECT EntityRect(const Entity& e) {
  const double a = e.GetAngle() * kPi / 180.0;
  const double w = e.GetWidth(), h = e.GetHeight();
  const LONG half_w = LONG(std::ceil((std::abs(w * std::cos(a)) + std::abs(h * std::sin(a))) / 2));
  const LONG half_h = LONG(std::ceil((std::abs(w * std::sin(a)) + std::abs(h * std::cos(a))) / 2));
  RECT r{e.GetX() - half_w, e.GetY() - half_h, e.GetX() + half_w, e.GetY() + half_h};
  if (RenderSurface* surface = e.GetRenderer()) surface->LayerRectToScreen(e.GetLayer(), r);
  return r;
}

// What a particle emitter covers: its particles, each a cut-out about its
// place, rather than the emitter's own small box.
bool SprayRect(const Entity* e, RECT& r) {
  const auto* emitter = dynamic_cast<const ParticleEntity*>(e);
  const ParticlePayload* p = emitter ? emitter->Payload() : nullptr;
  if (!p || p->particles.empty()) return false;
  const LONG hw = (p->cutout.width + 1) / 2, hh = (p->cutout.height + 1) / 2;
  constexpr LONG kFar = std::numeric_limits<LONG>::max();
  r = {kFar, kFar, -kFar, -kFar};
  for (const Particle& particle : p->particles) {
    const LONG x = particle.baseX + particle.xOffset, y = particle.baseY + particle.yOffset;
    r = {std::min(r.left, x - hw), std::min(r.top, y - hh), std::max(r.right, x + hw), std::max(r.bottom, y + hh)};
  }
  if (RenderSurface* surface = e->GetRenderer()) surface->LayerRectToScreen(e->GetLayer(), r);
  return true;
}

// The part of an image entity's frame that its picture covers, relative
// to the frame: the pixels that are not see-through.
RECT DrawnPart(const ImagePayload& p) {
  const ImageRecord* image = GameBase::GetImageRecord(p.imageId);
  if (!image || image->IsPaletted() || !(image->flags & kImageOwnAlpha)) return {0, 0, p.width, p.height};
  const int32_t w = image->width, rows = int32_t(image->pixels.size() / 4) / std::max<int32_t>(1, w);
  RECT r{p.width, p.height, 0, 0};
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t sx = p.sourceX + x, sy = p.sourceY + y;
      if (sx < 0 || sy < 0 || sx >= w || sy >= rows) continue;
      if (image->pixels[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + 3] == 0) continue;
      r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
           std::max<LONG>(r.bottom, y + 1)};
    }
  return r.left < r.right ? r : RECT{0, 0, 0, 0};
}

// The wall's face-down tiles that nothing else is drawn over, by side: of
// each stack the top tile, the part of it the stack beside it leaves. One
// picture draws them all, so each side's look alike.
void WallTiles(Json& json, CQorvTableScene& scene, HWND table, HWND picture) {
  json.Key("wall");
  json.Open('[');
  RenderSurface* surface = scene.Surface();
  // Every drawn item in the order it is drawn: what comes later lies over.
  std::vector<std::pair<uint32_t, RECT>> drawn;
  for (int32_t layer = 0; surface && layer < kLayerCount; ++layer) {
    const RenderLayer* items = surface->GetLayer(layer);
    if (!items) continue;
    for (const RenderItem* item : items->ZList())
      if (item && item->shown) drawn.emplace_back(item->entityId, ItemRect(*items, *item));
  }
  const int count = std::min(scene.GetTileCount(), kWallRecords);
  for (int p = 0; surface && p < count; p += 2) {
    const MJTileRecord* r = scene.GetTileRecord(kAreaWall, 0, p);
    if (!r || !r->bVisible || r->nFace != kFaceDown) continue;
    const Entity* e = scene.Entities().GetEntity(scene.TileEntityId(r->nObject));
    if (!e || !e->IsVisible()) continue;
    RECT at = scene.GetWallTileRect(p);
    surface->LayerRectToScreen(e->GetLayer(), at);
    const auto own = std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.first == e->GetId(); });
    if (own == drawn.end()) continue;
    RECT overlap{};
    if (std::any_of(own + 1, drawn.end(), [&](const auto& d) { return ::IntersectRect(&overlap, &d.second, &at); }))
      continue;
    json.Open('{');
    json.Key("side");
    json.Number(r->nView);
    json.Key("rect");
    json.Rect(Mapped(table, picture, at));
    json.Close('}');
  }
  json.Close(']');
}

// The width of `text` in `font`, or in the window's own font.
int TextWidth(HWND window, const CString& text, HGDIOBJ font = nullptr) {
  HDC dc = ::GetDC(window);
  if (!dc) return 0;
  if (!font) font = reinterpret_cast<HGDIOBJ>(::SendMessage(window, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  SIZE size{};
  ::GetTextExtentPoint32(dc, text.GetString(), text.GetLength(), &size);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return int(size.cx);
}

// Each cell of a list's column: its text, the room the text needs (in the
// face its row is drawn in, when `row_font` tells it), the cell (in the
// first column the label beside the row's picture) and the list's visible
// area, in `picture`'s pixels.
void ListFigures(Json& json, const char* what, CListCtrl& list, int column, HWND picture,
                 const std::function<HGDIOBJ(int)>& row_font = {}) {
  HWND window = list.GetSafeHwnd();
  if (!window || !::IsWindowVisible(window) || column < 0) return;
  RECT client{};
  ::GetClientRect(window, &client);
  int left = 0;
  for (int c = 0; c < column; ++c) left += list.GetColumnWidth(c);
  const int width = list.GetColumnWidth(column);
  for (int row = 0; row < list.GetItemCount(); ++row) {
    RECT bounds{}, label{};
    if (!list.GetItemRect(row, &bounds, LVIR_BOUNDS) || !list.GetItemRect(row, &label, LVIR_LABEL)) continue;
    const LONG start = column == 0 ? label.left : bounds.left + left;
    const RECT cell{start, bounds.top, bounds.left + left + width, bounds.bottom};
    const CString text = list.GetItemText(row, column);
    json.Open('{');
    json.Key("what");
    json.Text(what);
    json.Key("text");
    json.Gbk(text);
    json.Key("width");
    json.Number(TextWidth(window, text, row_font ? row_font(row) : nullptr));
    json.Key("cell");
    json.Rect(Mapped(window, picture, cell));
    json.Key("client");
    json.Rect(Mapped(window, picture, client));
    json.Close('}');
  }
}

int ColumnTitled(CListCtrl& list, const char* title) {
  const int count = list.GetHeaderCtrl() ? list.GetHeaderCtrl()->GetItemCount() : 0;
  for (int c = 0; c < count; ++c) {
    char text[64] = {};
    LVCOLUMN info{};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    if (list.GetColumn(c, &info) && std::strcmp(text, title) == 0) return c;
  }
  return -1;
}

// Each name as the plate writes it: the name's width from its bytes, a
// line of the engine font high, along the plate.
void SeatNames(Json& json, CQorvApp& app, CQorvTableScene& scene, HWND table, HWND picture) {
  json.Key("names");
  json.Open('[');
  CMJSeatPainter* painter = app.GetPlayerTable();
  for (int v = 0; painter && v < kViews; ++v) {
    const Entity* plate = scene.Entities().GetEntity(scene.SeatPlate(v).nPlate);
    const std::string& name = painter->Block(v).strName;
    if (!plate || !plate->IsVisible() || name.empty()) continue;
    const int32_t h = scene.GetFontHeight(), w = h * int32_t(name.size()) / 2;
    const bool along_y = std::lround(plate->GetAngle()) % 180 != 0;
    const int32_t half_x = (along_y ? h : w) / 2 + 1, half_y = (along_y ? w : h) / 2 + 1;
    RECT band{plate->GetX() - half_x, plate->GetY() - half_y, plate->GetX() + half_x, plate->GetY() + half_y};
    if (RenderSurface* surface = plate->GetRenderer()) surface->LayerRectToScreen(plate->GetLayer(), band);
    json.Open('{');
    json.Key("text");
    json.Text(GbkToUtf8(name));
    json.Key("band");
    json.Rect(Mapped(table, picture, band));
    json.Close('}');
  }
  json.Close(']');
}

// The described picture's size: the window's client area, which it returns.
RECT PictureSize(Json& json, HWND picture) {
  RECT window{};
  ::GetClientRect(picture, &window);
  json.Key("picture");
  json.Open('[');
  json.Number(window.right);
  json.Number(window.bottom);
  json.Close(']');
  return window;
}

}  // namespace

std::string DescribeMainWindow(CQorvApp& app, uint32_t own_entity_mark) {
  auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
  CWnd* pane = frame ? frame->GetTablePane() : nullptr;
  if (!pane || !pane->GetSafeHwnd()) return {};
  HWND picture = frame->GetSafeHwnd(), table = pane->GetSafeHwnd();
  CQorvTableScene& scene = app.Scene();
  Json json;
  json.Open('{');
  const RECT window = PictureSize(json, picture);
  RECT table_area{};
  ::GetClientRect(table, &table_area);
  json.Key("table");
  json.Rect(Mapped(table, picture, table_area));
  json.Key("watching");
  json.Number(app.IsWatching() ? 1 : 0);

  // What the table set up shows; anything else on it is left over.
  // As the renderer draws them: every shown item of every layer.
  for (const bool own : {true, false}) {
    // The others are told too, so that a check can name what is left over.
    json.Key(own ? "own" : "others");
    json.Open('[');
    RenderSurface* surface = scene.Surface();
    for (int32_t layer = 0; surface && layer < kLayerCount; ++layer) {
      const RenderLayer* items = surface->GetLayer(layer);
      if (!items) continue;
      for (const RenderItem* item : items->ZList()) {
        if (!item || !item->shown || (item->entityId <= own_entity_mark) != own) continue;
        RECT at = ItemRect(*items, *item);
        SprayRect(scene.Entities().GetEntity(item->entityId), at);
        json.Rect(Mapped(table, picture, at));
      }
    }
    json.Close(']');
  }

  json.Key("hands");
  json.Open('[');
  for (int v = 0; v < kViews; ++v) json.Rect(Mapped(table, picture, scene.GetHandAreaRect(v)));
  json.Close(']');
  auto shown_entity = [&](const char* key, uint32_t id) {
    json.Key(key);
    const Entity* e = scene.Entities().GetEntity(id);
    if (e && e->IsVisible())
      json.Rect(Mapped(table, picture, EntityRect(*e)));
    else
      json.Null();
  };
  shown_entity("wild", scene.WildTilePlaneEntity());
  shown_entity("clock", scene.ClockFaceEntity());
  shown_entity("stake", scene.LabelPlaneEntity());
  // While auto-play runs its indicator lies over the centre label and
  // changes colour, so a check of the stake must look around it.
  shown_entity("autoplay", scene.AutoPlayIndicatorEntity());
  // A watcher's see-hand control, and whether a click on it asks now.
  const Control* see = scene.Entities().GetControl(scene.SeeHandControlId());
  shown_entity("seehand", see ? see->GetEntityId() : 0);
  json.Key("seehand_clicks");
  json.Number(see && see->GetEventAction(control_event::kLeftClick) ? 1 : 0);
  const Control* start = scene.Entities().GetControl(scene.StartControlId());
  shown_entity("start", start ? start->GetEntityId() : 0);
  WallTiles(json, scene, table, picture);
  SeatNames(json, app, scene, table, picture);

  // The seats' wind badges: each one's box and the part of it its picture
  // covers (its pixels that are not see-through).
  json.Key("winds");
  json.Open('[');
  for (int k = 0; k < kViews; ++k) {
    const auto* mark = dynamic_cast<const ImageEntity*>(scene.Entities().GetEntity(scene.WindMarkEntity(k)));
    if (!mark || !mark->IsVisible() || !mark->Payload()) continue;
    const RECT box = EntityRect(*mark);
    json.Open('{');
    json.Key("rect");
    json.Rect(Mapped(table, picture, box));
    json.Key("drawn");
    const RECT drawn = DrawnPart(*mark->Payload());
    json.Rect(Mapped(table, picture, {box.left + drawn.left, box.top + drawn.top, box.left + drawn.right,
                                      box.top + drawn.bottom}));
    json.Close('}');
  }
  json.Close(']');

  // The dialog bar across the top and the buttons on it.
  json.Key("dialog_bar");
  CWnd* bar = frame->GetDialogBar();
  RECT bar_area{};
  if (bar && bar->GetSafeHwnd() && ::IsWindowVisible(bar->GetSafeHwnd()) && ::GetClientRect(bar->GetSafeHwnd(), &bar_area)) {
    json.Open('{');
    json.Key("rect");
    json.Rect(Mapped(bar->GetSafeHwnd(), picture, bar_area));
    json.Key("buttons");
    json.Open('[');
    for (HWND c = ::GetWindow(bar->GetSafeHwnd(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      RECT r{};
      if (::IsWindowVisible(c) && ::GetClientRect(c, &r)) json.Rect(Mapped(c, picture, r));
    }
    json.Close(']');
    json.Close('}');
  } else {
    json.Null();
  }

  json.Key("buttons");
  json.Open('[');
  if (CMJOperateView* operate = frame->GetOperateView())
    for (UINT id : {CMJOperateView::kRulesButton, CMJOperateView::kSettingsButton, CMJOperateView::kSpareButton,
                    CMJOperateView::kCloseButton}) {
      HWND button = operate->Button(id).GetSafeHwnd();
      RECT r{};
      if (!button || !::IsWindowVisible(button) || !::GetClientRect(button, &r)) continue;
      const RECT at = Mapped(button, picture, r);
      if (at.left >= window.right || at.right <= 0) continue;  // laid past the pane's edge
      json.Rect(at);
    }
  json.Close(']');

  json.Key("figures");
  json.Open('[');
  if (CMJGamePlayerView* players = frame->GetMJPlayerView()) {
    CListCtrl& list = players->List();
    const auto row_font = [players](int row) { return players->RowFont(row); };
    ListFigures(json, "silver", list, ColumnTitled(list, CGamePlayerView::kColSilver), picture, row_font);
    ListFigures(json, "level", list, ColumnTitled(list, CGamePlayerView::kColLevel), picture, row_font);
    ListFigures(json, "score", list, ColumnTitled(list, CGamePlayerView::kColScore), picture, row_font);
    ListFigures(json, "name", list, ColumnTitled(list, CGamePlayerView::kColName), picture, row_font);
  }
  if (CAdCombatInfoView* tally = frame->GetCombatInfoView()) {
    CListCtrl& list = tally->TallyList();
    const int columns = list.GetHeaderCtrl() ? list.GetHeaderCtrl()->GetItemCount() : 0;
    for (int c = 1; c < columns; ++c) ListFigures(json, "silver", list, c, picture);
  }
  json.Close(']');
  json.Close('}');
  return json.text();
}

std::string DescribePlay(CQorvApp& app) {
  auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
  CWnd* pane = frame ? frame->GetTablePane() : nullptr;
  if (!pane || !pane->GetSafeHwnd()) return {};
  HWND table = pane->GetSafeHwnd();
  CQorvTableScene& scene = app.Scene();
  const auto on_screen = [&](const Entity* e) { return Mapped(table, nullptr, EntityRect(*e)); };
  Json json;
  json.Open('{');
  json.Key("hand");
  json.Open('[');
  for (int i = 0; i < scene.GetHandCapacity(); ++i) {
    const MJTileRecord* r = scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    const Entity* e = r && r->bVisible ? scene.Entities().GetEntity(scene.TileEntityId(r->nObject)) : nullptr;
    if (!e || !e->IsVisible()) continue;
    json.Open('{');
    json.Key("code");
    json.Number(r->nCode);
    json.Key("rect");
    json.Rect(on_screen(e));
    json.Key("picked");
    json.Number(r->bSelected ? 1 : 0);
    json.Close('}');
  }
  json.Close(']');
  // A click on a tile throws it: the own turn, a tile to throw, no choice
  // open, and the automatic play off.
  json.Key("throw");
  json.Number(scene.ZQ_GetPointTo() == 2 * kMJViewOwn && scene.HasDrawnTile(kMJViewOwn) &&
                      scene.GetOperationState() == 0 && !scene.IsAutoPlayOn() && !app.IsWatching()
                  ? 1
                  : 0);
  // The automatic play's mark on the table: the table plays for him.
  json.Key("autoplay");
  json.Number(scene.IsAutoPlayOn() ? 1 : 0);
  json.Key("clock");
  if (scene.Clock().bVisible)
    json.Number(scene.GetClockSeconds());
  else
    json.Null();
  const auto control_entity = [&](const char* key, uint32_t control) {
    json.Key(key);
    const Control* c = scene.Entities().GetControl(control);
    const Entity* e = c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
    if (e && e->IsVisible())
      json.Rect(on_screen(e));
    else
      json.Null();
  };
  control_entity("start", scene.StartControlId());
  SeatNames(json, app, scene, table, nullptr);
  json.Key("tools");
  json.Open('[');
  for (int slot = 0; slot < CMJScene::kToolButtonCount; ++slot) {
    const Control* c = scene.Entities().GetControl(scene.ToolControlId(slot));
    const Entity* e = c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
    if (e && e->IsVisible()) json.Rect(on_screen(e));
  }
  json.Close(']');
  // A tool button's tip, while it shows.
  json.Key("tip");
  const Entity* tip = scene.Entities().GetEntity(scene.TooltipEntity());
  if (tip && tip->IsVisible())
    json.Rect(on_screen(tip));
  else
    json.Null();
  json.Key("music");
  json.Number(scene.IsMusicOn() ? 1 : 0);
  // The claim offers shown and the choice a click on an offer opened (a
  // chow's tiles to pick), 0 when none is open.
  json.Key("offers");
  json.Open('{');
  for (int offer = kOfferPeng; offer <= kOfferPass; ++offer) {
    const Control* c = scene.Entities().GetControl(scene.OperationControlId(offer));
    const Entity* e = c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
    if (!e || !e->IsVisible()) continue;
    json.Key(std::to_string(offer).c_str());
    json.Rect(on_screen(e));
  }
  json.Close('}');
  json.Key("choice");
  json.Number(scene.GetOperationState());
  // The chat as this program shows it, and where its input box is.
  auto* chat = frame ? dynamic_cast<CGameChatView*>(frame->GetChatView()) : nullptr;
  json.Key("chat");
  if (chat && chat->ChatText().GetSafeHwnd()) {
    CString text;
    chat->ChatText().GetWindowText(text);
    json.Gbk(text);
  } else {
    json.Null();
  }
  json.Key("input");
  RECT input{};
  HWND box = chat ? chat->InputBox().GetSafeHwnd() : nullptr;
  if (box && ::IsWindowVisible(box) && ::GetClientRect(box, &input))
    json.Rect(Mapped(box, nullptr, input));
  else
    json.Null();
  // The face button, the player list's rows and the answers of the
  // see-hand popups on the screen.
  const auto shown = [&json](HWND window) {
    RECT client{};
    if (window && ::IsWindowVisible(window) && ::GetClientRect(window, &client))
      json.Rect(Mapped(window, nullptr, client));
    else
      json.Null();
  };
  json.Key("face");
  shown(chat ? chat->FaceButton().GetSafeHwnd() : nullptr);
  json.Key("rules");
  CMJOperateView* operate = frame ? frame->GetOperateView() : nullptr;
  shown(operate ? operate->Button(CMJOperateView::kRulesButton).GetSafeHwnd() : nullptr);
  json.Key("players");
  json.Open('[');
  CMJGamePlayerView* players = frame ? frame->GetMJPlayerView() : nullptr;
  if (players && players->List().GetSafeHwnd() && ::IsWindowVisible(players->List().GetSafeHwnd())) {
    CListCtrl& list = players->List();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      CRect r;
      if (list.GetItemRect(row, &r, LVIR_BOUNDS)) json.Rect(Mapped(list.GetSafeHwnd(), nullptr, r));
    }
  }
  json.Close(']');
  json.Key("see_hand");
  json.Open('[');
  for (HWND top = ::GetTopWindow(nullptr); top; top = ::GetWindow(top, GW_HWNDNEXT)) {
    HWND agree = ::GetDlgItem(top, CBitmapBtnDlg::kAgreeId), refuse = ::GetDlgItem(top, CBitmapBtnDlg::kRefuseId);
    if (!::IsWindowVisible(top) || !agree || !refuse || !::GetDlgItem(top, CBitmapBtnDlg::kPortraitId)) continue;
    json.Open('{');
    json.Key("agree");
    shown(agree);
    json.Key("refuse");
    shown(refuse);
    json.Close('}');
  }
  json.Close(']');
  // The hand's result as it shows: the dialog's place and its scoring
  // items, and how many tiles of each seat's hand lie face up.
  json.Key("result");
  CResultDlg* result = scene.GetResultDlg();
  HWND dialog = result ? result->GetSafeHwnd() : nullptr;
  RECT place{};
  if (dialog && ::IsWindowVisible(dialog) && ::GetClientRect(dialog, &place)) {
    json.Open('{');
    json.Key("rect");
    json.Rect(Mapped(dialog, nullptr, place));
    json.Key("items");
    json.Open('[');
    for (int row = 0; row < result->m_listFans.GetItemCount(); ++row) {
      json.Open('[');
      for (int c = 0; c < 2; ++c) json.Gbk(result->m_listFans.GetItemText(row, c));
      json.Close(']');
    }
    json.Close(']');
    json.Close('}');
  } else {
    json.Null();
  }
  // Each seat's hand tiles on the screen: those face up, and those standing.
  const auto count_shown = [&](const char* key, auto counts) {
    json.Key(key);
    json.Open('[');
    for (int view = 0; view < kMJChairCount; ++view) {
      int shown = 0;
      for (int i = 0; i < scene.GetHandCapacity(); ++i) {
        const MJTileRecord* r = scene.GetTileRecord(kAreaHandStanding, view, i);
        const Entity* e = r && r->bVisible ? scene.Entities().GetEntity(scene.TileEntityId(r->nObject)) : nullptr;
        if (e && e->IsVisible() && counts(*r)) ++shown;
      }
      json.Number(shown);
    }
    json.Close(']');
  };
  count_shown("face_up", [](const MJTileRecord& r) { return r.nFace == kFaceUp; });
  count_shown("standing", [](const MJTileRecord& r) { return r.bStanding != 0; });

  json.Close('}');
  return json.text();
}

std::string DescribeResultDialog(CResultDlg& dialog) {
  HWND picture = dialog.GetSafeHwnd();
  if (!picture) return {};
  Json json;
  json.Open('{');
  PictureSize(json, picture);
  json.Key("figures");
  json.Open('[');
  ListFigures(json, "silver", dialog.m_listPlayers, 1, picture);
  json.Close(']');
  // Every row as the dialog shows it: an item and its factor; a player's
  // name, silver, points and mark.
  const auto rows = [&json](const char* key, CListCtrl& list, int columns) {
    json.Key(key);
    json.Open('[');
    for (int row = 0; row < list.GetItemCount(); ++row) {
      json.Open('[');
      for (int c = 0; c < columns; ++c) json.Gbk(list.GetItemText(row, c));
      json.Close(']');
    }
    json.Close(']');
  };
  rows("items", dialog.m_listFans, 2);
  rows("players", dialog.m_listPlayers, 4);
  json.Close('}');
  return json.text();
}

ClothShot SaveTableCloth(CQorvApp& app, const std::string& path) {
  RenderSurface* surface = app.Scene().Surface();
  if (!surface) return ClothShot::kNotYet;
  const std::vector<uint32_t> cloth = surface->BackgroundPixels();
  const PixelTarget& frame = surface->Frame();
  if (cloth.empty()) return ClothShot::kNotYet;
  auto picture = gdi::Surface::Create(frame.width, frame.height);
  if (!picture) return ClothShot::kNotSaved;
  for (int y = 0; y < frame.height; ++y)
    std::copy_n(cloth.data() + size_t(y) * size_t(frame.width), size_t(frame.width), picture->Row(y));
  return display::WritePng(*picture, path) ? ClothShot::kSaved : ClothShot::kNotSaved;
}

}  // namespace shot_report
