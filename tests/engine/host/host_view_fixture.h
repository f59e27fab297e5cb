// The engine's host view in a window on a screen (headless, or SDL2 under
// Xvfb), with a scene that records its game events and a hand-moved clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/game_base.h"
#include "engine/host/engine_host_view.h"
#include "engine/kinds/plane_entity.h"
#include "framework/panes/pane_messages.h"
#include "platform/afx/afx.h"
#include "../support/event_scene.h"
#include "../support/headless_host.h"
#include "support/source_tree.h"

namespace enginetest {

class ViewScene : public EventScene {
 public:
  void OnMouseEnter() override { ++enters; }
  void OnMouseLeave() override {
    ++leaves;
    GameBase::OnMouseLeave();
  }
  void OnTimer(uint32_t id) override { timers.push_back(id); }
  // A frame takes `frameCost` ms of the hand-moved clock.
  void OnFrame() override {
    ++frames;
    FakeClock::now += frameCost;
  }
  void OnParkedIdle() override { ++parkedIdles; }
  std::vector<uint32_t> timers;
  int enters = 0, leaves = 0, frames = 0, parkedIdles = 0;
  uint32_t frameCost = 0;
};

// Builds the frame window and the view at (10, 20) of `width` x `height`
// in it, attaches the scene and sends the ready message.
class HostViewSetup {
 public:
  // The view's dialog template comes from the program's resources.
  static bool LoadResources() {
    const std::filesystem::path res = ResourceFolder();
    return afx::LoadResourceFolder(res.string());
  }

  bool Build(ViewScene& scene, int width, int height) {
    if (!LoadResources()) return false;
    if (!frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 50, 40, width + 40, height + 60, nullptr,
                        nullptr))
      return false;
    view = new CQVGameTableView();  // deletes itself with its window
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 20, 10 + width, 20 + height), &frame,
                      AFX_IDW_PANE_FIRST))
      return false;
    if (view->AttachGame(&scene) != 1) return false;
    view->OnInitialUpdate();
    view->SendMessage(WM_GAME_READY, 0, 0);
    return scene.IsScreenReady();
  }
  // The view's client point as a screen point.
  POINT Screen(int x, int y) const {
    POINT p{x, y};
    ::ClientToScreen(view->m_hWnd, &p);
    return p;
  }
  // One tick of the frame timer.
  void Tick() { view->SendMessage(WM_TIMER, CQVGameTableView::kFrameTimer, 0); }

  CWnd frame;
  CQVGameTableView* view = nullptr;
};

}  // namespace enginetest
