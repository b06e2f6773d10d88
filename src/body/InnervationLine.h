#pragma once
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "render/sprites/LineSprite.h"

class Branch;
class Creature;
class DrawLayer;
class ICreatureMuscle;
class ZelCanvas;
class ZelLight;

// The one line the workshop draws on the screen from a body part (organ,
// muscle or photophore) to its neuron's tile in the brain view, while either
// is pointed at or the tile is highlighted. Both ends are screen positions.
class InnervationLine : public LineSprite {
 public:
  // It shows only while the cursor of `objects` is free; lit organs breathe
  // with the fast pulse of `pulses`.
  explicit InnervationLine(const SharedObjects& objects, PulseReads pulses = {}) : objects_(objects), pulses_(pulses) {}
  // Both ends at (0, 0), thickness 0.35, hidden (alpha 0).
  static std::unique_ptr<InnervationLine> Create(const SharedObjects& objects, PulseReads pulses = {});
  // Nothing while hidden; else black at thickness 6, then the highlight
  // colour at 3 (which the line keeps).
  void Draw(DrawLayer* layer);
  const PulseTimers& Pulses() const { return pulses_.Pulses(); }
  const SharedObjects& Objects() const { return objects_; }

 private:
  const SharedObjects& objects_;
  PulseReads pulses_;
};

// Once per frame: hides the line, then shows it between the body part and
// its neuron when one of them is pointed at (in the hovered lists, the
// cursor free) or the neuron's tile is highlighted. Pointing at a part
// switches the brain view to its neuron's ganglion. Organs count only with
// showOrgans. Ends more than 24 units apart are pulled 12 toward each other.
void RebuildInnervationLines(InnervationLine& line, Creature* creature, const std::vector<Branch*>& hoveredBranches,
                             const std::vector<ICreatureMuscle*>& hoveredMuscles,
                             const std::vector<ZelLight*>& hoveredLights, bool showOrgans, ZelCanvas& canvas);
