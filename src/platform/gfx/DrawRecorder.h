#pragma once
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"

class Image;
class BitmapFont;
class Material;

// What a draw list was asked to draw, as tests want to see it.
enum class DrawOp : uint8_t { Points, Lines, Triangles, Quads, Polygon, Oval, Rect, Image, Text };

// One drawing call of a draw list with the state it was made in. Vertices
// are the call's own corner points (before triangulation), already through
// the matrix, with their texture coordinates.
struct DrawRecord {
  DrawOp op = DrawOp::Points;
  float r = 1, g = 1, b = 1, alpha = 1;
  BlendMode blend = BlendMode::Alpha;
  Affine2D matrix;
  const Material* material = nullptr;
  struct Vertex {
    float x, y, u, v;
  };
  std::vector<Vertex> vertices;
  float rect[4] = {};                // oval, rectangle and image: x, y, width, height in list units
  const Image* image = nullptr;      // image draws
  const BitmapFont* font = nullptr;  // text draws
  std::string text;                  // text draws
  const void* list = nullptr;        // the draw list that made the call
};

// Receives every outermost drawing call of every draw list while installed
// (through the backend's Recorder()).
class DrawRecorder {
 public:
  virtual ~DrawRecorder() = default;
  virtual void Record(DrawRecord&& record) = 0;
};
