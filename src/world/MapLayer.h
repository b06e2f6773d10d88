#pragma once
#include <string>
#include <vector>

// A layer of the world map: its art and the level scripts it shows as dots.
struct MapLayer {
  std::string image;                // a picture of "gfx/unsheeted/map/"
  std::vector<std::string> levels;  // level script names, relative to "levels/"
  void SetImage(const std::string& name) { image = name; }
};
