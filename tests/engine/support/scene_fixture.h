// A facade on the headless host with helpers that place image entities.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_base.h"
#include "engine/kinds/image_entity.h"
#include "engine/render/render_surface.h"
#include "engine/resource/resource_manager.h"
#include "headless_host.h"

namespace enginetest {

class SceneFixture : public ::testing::Test {
 protected:
  void Open(int32_t width = 200, int32_t height = 150) {
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(width, height);
    host.Start();
  }
  EntityManager& M() { return scene.Entities(); }
  RenderSurface& S() { return *scene.Surface(); }

  // Registers an image under a name unique to this test run.
  uint32_t AddImage(ImageRecord image) {
    static int serial = 0;
    return ResourceManager::GetInstance().AddImage("engine_test_" + std::to_string(++serial), std::move(image));
  }

  // A shown image entity of the whole image, committed.
  ImageEntity* Place(uint32_t imageId, int layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t z = 1,
                     double angle = 0) {
    auto* e = static_cast<ImageEntity*>(M().CreateEntity(entity_type::kImage, 0, x, y, w, h, angle, z, 1, 1.0));
    const ImageRecord* image = ResourceManager::GetInstance().GetImage(imageId);
    e->SetImage(imageId, 0, 0, image ? image->width : w, image ? image->height : h, kNoColourKey);
    e->AttachToRenderer(M().GetRenderSurface(), layer);
    e->Commit();
    return e;
  }

  FakeClock clock;
  HeadlessHost host;
  GameBase scene;
};

}  // namespace enginetest
