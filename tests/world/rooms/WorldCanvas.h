#pragma once
#include <map>
#include <memory>
#include <string>

#include "render/DrawLayer.h"
#include "render/LayerCanvas.h"

// The room's draw layers by name, without a screen: the static ones keep
// their drawing, everything counts as visible.
class WorldCanvas : public LayerCanvas {
 public:
  WorldCanvas() {
    for (const char* name : {"bgcolor", "static_back", "static", "static_front", "static_forefront"})
      Add(name)->persistent = true;
    for (const char* name : {"main", "foreground"}) Add(name);
  }
  bool IsOnScreen(const DrawLayer&, Vec2f, float) override { return true; }
  float LayerZoom(const DrawLayer&) const override { return 1; }
  DrawLayer* FindLayer(const std::string& name) const override {
    auto found = layers.find(name);
    return found == layers.end() ? nullptr : found->second.get();
  }
  DrawLayer* Add(const std::string& name) {
    layers[name] = std::make_unique<DrawLayer>();
    layers[name]->name = name;
    return layers[name].get();
  }
  std::map<std::string, std::unique_ptr<DrawLayer>> layers;
};
