#pragma once
#include "app/services/AssetsServices.h"

// The application's asset service with the scene's own start-up load: the
// lights' glow image, which the shell below the scene cannot reach.
class SceneAssetsServices : public AssetsServices {
 public:
  static constexpr const char* kLightFolder = "gfx/unsheeted/light/";

  // lightImage: the three frames of kLightImage, through the image cache.
  void LoadLightImage() override;
};
