#pragma once

class IModeCanvas;

// The creature workshop, as the play mode drives it. The workshop layer
// implements it; until then a null object serves.
class IWorkshopWindow {
 public:
  virtual ~IWorkshopWindow() = default;
  // Loads one stage; Loaded() once every stage is done.
  virtual void Load() = 0;
  virtual bool Loaded() const = 0;
  // Once per update and once per render.
  virtual void Update(IModeCanvas& canvas) = 0;
  virtual void Render(IModeCanvas& canvas) = 0;
};
