#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZelSprite;
class PolySprite;
class CircleSprite;
class LineSprite;
class GraphicSprite;
class TextSprite;

// A small named animation attached to a sprite. The sprite runs it once per
// frame-clock tick and then advances its phase oscillator; a behaviour that
// has done its work renames itself "null", and the sprite drops it and
// attaches its follow-ups in order.
class SpriteBehavior {
 public:
  SpriteBehavior();  // draws the starting phase from the shared generator
  virtual ~SpriteBehavior();
  SpriteBehavior(const SpriteBehavior&) = delete;
  SpriteBehavior& operator=(const SpriteBehavior&) = delete;

  // The per-run effect on the sprite.
  virtual void Update() = 0;
  // Fills missing parameters with defaults; may change the sprite. Runs on
  // every attach.
  virtual void OnAttach() {}

  // A parameter, 0 when missing.
  float Param(const std::string& key) const;
  bool HasParam(const std::string& key) const { return params.count(key) > 0; }
  // Sets the parameter only when it is missing.
  void DefaultParam(const std::string& key, float value);
  // Marks the behaviour finished.
  void Finish() { name = "null"; }
  bool Finished() const { return name == "null"; }

  int64_t lastTime = 0;                                    // frame clock of the last phase advance
  float phase = 0;                                         // oscillator phase, degrees
  float speed = 1;                                         // phase speed (some behaviours keep state in it)
  float wave = 0;                                          // sin(phase), refreshed after each run
  std::string name;                                        // the name it was made under; "null" once finished
  std::vector<std::unique_ptr<SpriteBehavior>> followUps;  // attached when this one finishes
  ZelSprite* sprite = nullptr;                             // the sprite it is attached to
  LineSprite* line = nullptr;                              // the same sprite seen as its kind
  CircleSprite* circle = nullptr;
  PolySprite* poly = nullptr;
  GraphicSprite* graphic = nullptr;
  TextSprite* text = nullptr;
  std::map<std::string, float> params;  // named parameters
  float values[8] = {};                 // private state of some behaviours
};

// The behaviour made by that exact name, with `name` set; nullptr when the
// name matches none.
std::unique_ptr<SpriteBehavior> SpriteBehaviorFromName(const std::string& name);

// Attaches a behaviour for each name in the sprite's BehaviorNames, in
// order; names that match none are skipped silently.
void LoadBehaviorsFromJson(ZelSprite& sprite);
