#pragma once
#include <memory>

#include "render/BlurShaderEffect.h"

struct SharedObjects;
class ZelCanvas;

// The blur of one game mode, switched on and off from the "enable_shaders"
// setting. A blur whose shader could not be read or built stays off.
class ModeShaderManager {
 public:
  // Reads "enable_shaders" from the settings in `objects`, those of the moment.
  explicit ModeShaderManager(const SharedObjects& objects);
  ~ModeShaderManager();
  // Loads the blur shader and makes the effect (downscale 4, 3 passes, cut-off 40).
  void Init(ZelCanvas* canvas);
  // The canvas's effect: the blur while "enable_shaders" is on, else none.
  void UpdateEnabled();

  ZelCanvas* canvas = nullptr;             // the mode's canvas
  std::unique_ptr<BlurShaderEffect> blur;  // the effect
  std::unique_ptr<BlurShader> shader;      // its program

 private:
  const SharedObjects& objects_;
};
