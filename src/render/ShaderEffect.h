#pragma once

class Image;

// A full-screen pass the game canvas can run over its lower layers: they
// are rendered into one screen-sized image, the effect turns it into a
// second one, which is drawn on the screen before the remaining layers.
class ShaderEffect {
 public:
  virtual ~ShaderEffect() = default;
  // Draws `source` through the effect into `target`.
  virtual void Render(Image* source, Image* target) = 0;

  int cutoff = 40;  // layers with priority up to this go through the effect
};
