#pragma once
#include <string>
#include <vector>

#include "app/services/GuiServices.h"

// A canvas that keeps its layers as plain lists of what was drawn, in
// words. It stands in for the game canvas until the renderer provides one,
// and lets tests read what a mode drew and in which order layers render.
class LayerListCanvas : public IModeCanvas {
 public:
  struct Layer {
    std::string name;
    int priority = 0;
    bool persistent = false;
    float scale = 1.0f;
    bool screenSpace = false;
    std::string viewFrom;            // the layer whose view it copied last, if any
    std::vector<std::string> drawn;  // what was drawn since the list was last cleared
  };

  // Prints "NEW ZELCANVAS" and adds "main" and the screen-space "hud".
  LayerListCanvas();

  void AddLayer(const std::string& name, int priority, bool persistent, float scale) override;
  bool HasLayer(const std::string& name) const override;
  void SetScreenSpace(const std::string& name) override;
  void SetLayerScale(const std::string& name, float scale) override;
  void CopyView(const std::string& target, const std::string& source) override;
  void SetOffset(float x, float y) override;
  void Resize(int width, int height) override;
  void UpdateProjection() override { ++projections; }
  void BeginFrame() override;
  void FillRect(const std::string& layer, const ZelColor& colour, float x, float y, float width, float height) override;
  void DrawText(const std::string& layer, const std::string& text, float x, float y, const ZelColor& colour) override;
  void RenderLayers() override;

  // The layer of that name, or none.
  const Layer* Find(const std::string& name) const;

  std::vector<Layer> layers;          // ascending priority, insertion order within one
  std::vector<std::string> rendered;  // names of the layers of the last RenderLayers
  int renders = 0;                    // RenderLayers calls
  int projections = 0;                // UpdateProjection calls
  int width = 0;
  int height = 0;
  float offsetX = 0;
  float offsetY = 0;

 private:
  Layer* FindMutable(const std::string& name);
};
