#pragma once
#include <string>

class IModeCanvas;

// What the application shell and the play mode ask of the creature bodies
// and the room simulation. The body layer implements these; until then the
// shell's null objects serve (services/NullServices.h).

// A registry of generators built from the ".mc" scripts of one data folder
// ("limbs" or "cells"), a part per call.
class IGeneratorRegistry {
 public:
  virtual ~IGeneratorRegistry() = default;
  // Builds the next part of the folder's generators.
  virtual void LoadFolder(const std::string& folder) = 0;
  // The whole folder is loaded.
  virtual bool Finished() const = 0;
  // Empties the registry (generators, position in the folder, finished
  // flag) so that it loads again.
  virtual void Clear() = 0;
};

// The simulation of one room, as the play mode drives it.
class IDishEngine {
 public:
  virtual ~IDishEngine() = default;
  // One update: fixed steps at the current speed, camera and ambience.
  virtual void Update() = 0;
  // Draws the room into the world layers of the canvas.
  virtual void Render(IModeCanvas& canvas) = 0;
  // Clears the layers in which the dish keeps persistent drawing.
  virtual void ClearLayers(IModeCanvas& canvas) = 0;
  // Sets the speed (clamped to 0..4; steps per second follow as speed x 60).
  virtual void SetSpeed(float speed) = 0;
  // The creature is live.
  virtual bool Live() const = 0;
};
