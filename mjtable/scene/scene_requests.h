// The scene's request builders: the offers, the throw-with-hand flag and
// the own hand they read come from the scene that owns them.
#pragma once

#include "mjtable/request_builders.h"

class CMJScene;

class MJSceneRequests : public CMJRequestBuilders {
 public:
  explicit MJSceneRequests(CMJScene& scene) : m_scene(scene) {}

 protected:
  const MJOperationOffer& GetOperationOffer(int index) override;
  BOOL IsThrowWithHand() override;
  int CollectOwnTilesExcept(std::span<int32_t> list, int count, int32_t except) override;
  int NextChair(int chair) override;

 private:
  CMJScene& m_scene;
};
