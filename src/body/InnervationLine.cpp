/*
 * Finds which body part and neuron tile the workshop should join this frame, and draws the line
 * between them. RebuildInnervationLines hides the line, lets a LineBuilder go through organs,
 * muscles and photophores, then turns the two ends it found into screen positions. On the way the
 * builder also lights up parts and tiles and may switch the brain's current ganglion, so its
 * passes change more than the line. Draw relies on the alpha left by the rebuild: zero means there
 * is nothing to show.
 */
#include "body/InnervationLine.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/Cursor.h"
#include "app/AppState.h"
#include "app/Key.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/muscles/Muscle.h"
#include "body/organs/Organ.h"
#include "body/muscles/Photophore.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "gui/ZelCanvas.h"
#include "platform/KeyCodes.h"
#include "render/DrawLayer.h"
#include "render/ZelLight.h"

namespace {

constexpr int kHighlightColour = 0xE8AB31;
constexpr float kOutlineThickness = 6.0f;
constexpr float kHighlightThickness = 3.0f;
constexpr float kJoinDistance = 24.0f;
constexpr float kEndPull = 12.0f;

template <class T>
bool Listed(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The cell's tile when the cell is a live soma on one.
HexTile* TileOf(const Biobit* cell) { return cell != nullptr && !cell->IsDeleted() ? cell->Tile() : nullptr; }

// A missing or deleted cell, or one without a tile, counts as not highlighted.
bool Highlighted(const Biobit* cell) {
  const HexTile* tile = TileOf(cell);
  return tile != nullptr && tile->highlighted;
}

// What the frame found: where the line runs, in world and brain-view units
// (the last part found wins).
struct Ends {
  // The two positions mean something only once this is true.
  bool found = false;
  Vector2 body, brain;
};

// Makes one pass per kind of part over a creature. Each part found overwrites ends_, so the order
// of the calls decides which one gets the line. The constructor dereferences the creature's brain,
// so the caller must have checked that it exists.
class LineBuilder {
 public:
  LineBuilder(Creature& creature, bool cursorFree, const PulseTimers& pulses)
      : creature_(creature), brain_(*creature.brain), free_(cursorFree), pulses_(pulses) {}

  // Dead branches and organs without a live cell are passed over. The rest count when their tile
  // is highlighted or their branch is pointed at.
  void Organs(const std::vector<Branch*>& hovered) {
    for (Branch* branch : creature_.branches) {
      if (!branch->IsAlive() || branch->IsKilled()) continue;
      auto* organ = dynamic_cast<Organ*>(branch->organ);
      if (organ == nullptr || !organ->hasCell || organ->cell == nullptr || organ->cell->IsDeleted()) continue;
      HexTile* tile = organ->cell->Tile();
      bool on = tile != nullptr && tile->highlighted;
      if (Pointed(hovered, branch)) {
        // The switch comes before the ganglion test below, so a pointed organ passes it even if
        // another ganglion was in view. An organ whose cell has no tile clears the current
        // ganglion, whereas muscles and photophores leave it alone in that case.
        brain_.SetCurrentGanglion(tile != nullptr ? tile->ganglion : nullptr);
        on = true;
      }
      // A highlighted tile outside the ganglion in view has no visible place for the line to end.
      if (!on || !InCurrentGanglion(tile)) continue;
      // The pulse moves the opacity: 0 gives 0.5 and 1 gives 0.7.
      const float alpha = 0.5f + 0.2f * pulses_.pulseFast;
      for (auto& sprite : branch->FixtureSprites()) sprite->color = ZelColor(1, 1, 1, alpha);
      Link(tile, ToVector(branch->body->GetPosition()));
    }
  }

  void Muscles(const std::vector<ICreatureMuscle*>& hovered) {
    for (ICreatureMuscle* muscle : creature_.muscles) {
      // A muscle of another class leaves relay null; it can still be highlighted when pointed at,
      // but gets no line.
      auto* relay = dynamic_cast<Muscle*>(muscle);
      Biobit* cell = relay != nullptr ? relay->cell : nullptr;
      HexTile* tile = TileOf(cell);
      bool on = Highlighted(cell);
      if (Pointed(hovered, muscle)) {
        if (tile != nullptr) brain_.SetCurrentGanglion(tile->ganglion);
        on = true;
      }
      if (!on) continue;
      // Unit lines light up before the ganglion test, so a muscle shows as highlighted even when
      // its neuron is outside the current ganglion.
      for (int unit = 0; unit < muscle->UnitCount(); ++unit) {
        if (ZelSprite* line = muscle->UnitLineSprite(unit)) line->Highlight();
      }
      // The line starts at the first unit, so a muscle that has lost all its units gets none.
      if (relay != nullptr && !relay->units.empty() && InCurrentGanglion(tile)) {
        Link(tile, relay->units.front()->GetMidpoint());
      }
    }
  }

  void Photophores(const std::vector<ZelLight*>& hovered) {
    for (ICreaturePhotophore* part : creature_.photophores) {
      auto* photophore = dynamic_cast<Photophore*>(part);
      if (photophore == nullptr || photophore->removed || photophore->lights.empty()) continue;
      HexTile* tile = TileOf(photophore->cell);
      // The first light is where the line starts unless one is pointed at; with several pointed
      // at, the last in the list wins.
      ZelLight* target = photophore->lights.front().get();
      bool on = false;
      if (Highlighted(photophore->cell)) {
        // Rings depend on the tile's highlight at this point. Pointing marks the tile further
        // down, so it does not switch on rings in this same pass.
        for (auto& light : photophore->lights) light->showRing = true;
        on = true;
      }
      for (auto& light : photophore->lights) {
        if (!Pointed(hovered, light.get())) continue;
        if (tile != nullptr) brain_.SetCurrentGanglion(tile->ganglion);
        target = light.get();
        on = true;
      }
      if (!on || !InCurrentGanglion(tile)) continue;
      tile->highlighted = true;
      // The tile is lit even if no branch carries the light; in that case ends_ keeps what an
      // earlier part set.
      if (std::optional<Vector2> at = LightWorldPosition(*target)) ends_ = {true, *at, tile->GetPosition()};
    }
  }

  const Ends& Result() const { return ends_; }

 private:
  template <class T>
  bool Pointed(const std::vector<T*>& hovered, const T* part) const {
    // While the cursor is in use no part counts as pointed at, so only highlighted tiles can bring
    // up the line.
    return free_ && Listed(hovered, part);
  }
  // The null test on the ganglion matters: without it, a tile with no ganglion would match when
  // the brain has no current one.
  bool InCurrentGanglion(const HexTile* tile) const {
    return tile != nullptr && tile->ganglion != nullptr && tile->ganglion == brain_.CurrentGanglion();
  }
  // The tile must not be null; callers make sure of it through InCurrentGanglion.
  void Link(HexTile* tile, const Vector2& bodyEnd) {
    tile->highlighted = true;
    ends_ = {true, bodyEnd, tile->GetPosition()};
  }
  static Vector2 ToVector(const b2Vec2& v) { return {v.x, v.y}; }

  // Where the light sits on the (last) branch that carries it.
  std::optional<Vector2> LightWorldPosition(const ZelLight& light) const {
    std::optional<Vector2> found;
    for (Branch* branch : creature_.branches) {
      if (branch->body == nullptr) continue;
      const bool carries = std::any_of(branch->lights.begin(), branch->lights.end(),
                                       [&](const std::shared_ptr<ZelLight>& l) { return l.get() == &light; });
      if (!carries) continue;
      // Converts radians to degrees and wraps them into one turn: 450 becomes 90, and -90 stays
      // negative after fmod and becomes 270.
      float degrees = std::fmod(branch->body->GetAngle() * 57.29578f, 360.0f);
      if (degrees < 0.0f) degrees += 360.0f;
      // The offset is turned with the branch and takes the creature's size, so the end stays on
      // the light as the creature grows.
      const Vector2 offset = light.GetRotatedOffset(degrees, creature_.size);
      const b2Vec2& p = branch->body->GetPosition();
      found = Vector2(p.x + offset.x, p.y + offset.y);
    }
    if (found) DebugLogIfKeyHeld([&] { return "light world position: " + found->ToString(false); }, KeyCode::kL);
    return found;
  }

  Creature& creature_;
  Brain& brain_;
  bool free_;
  const PulseTimers& pulses_;
  Ends ends_;
};

}  // namespace

// The line keeps a reference to objects, which must therefore outlive it.
std::unique_ptr<InnervationLine> InnervationLine::Create(const SharedObjects& objects, PulseReads pulses) {
  auto line = std::make_unique<InnervationLine>(objects, pulses);
  line->SetEnds(Vector2(0, 0), Vector2(0, 0));
  line->thickness = 0.35f;
  line->color.alpha = 0.0f;
  return line;
}

void InnervationLine::Draw(DrawLayer* target) {
  if (color.alpha == 0.0f) return;
  // Saved first because both passes replace the whole colour; putting it back keeps the alpha the
  // rebuild chose.
  const float alpha = color.alpha;
  color = ZelColor(0, 0, 0, alpha);
  thickness = kOutlineThickness;
  ZelSprite::Draw(target, true);
  color = ZelColor::NewHex(kHighlightColour);
  color.alpha = alpha;
  // Drawn over the black pass of thickness 6, this leaves a rim of (6 - 3) / 2 = 1.5 on each side.
  thickness = kHighlightThickness;
  ZelSprite::Draw(target, true);
}

void RebuildInnervationLines(InnervationLine& line, Creature* creature, const std::vector<Branch*>& hoveredBranches,
                             const std::vector<ICreatureMuscle*>& hoveredMuscles,
                             const std::vector<ZelLight*>& hoveredLights, bool showOrgans, ZelCanvas& canvas) {
  // Hiding comes first, so each early return and each frame without a find leaves the line
  // invisible.
  line.color.alpha = 0.0f;
  if (creature == nullptr || creature->IsDestroyed() || !creature->IsAlive() || !creature->brain) return;
  const Cursor* cursor = line.Objects().cursor;
  // With no cursor object the cursor counts as free.
  const bool cursorFree = cursor == nullptr || cursor->used <= 0;
  LineBuilder builder(*creature, cursorFree, line.Pulses());
  // Later passes win: a photophore takes the line from a muscle, and a muscle from an organ.
  if (showOrgans) builder.Organs(hoveredBranches);
  builder.Muscles(hoveredMuscles);
  builder.Photophores(hoveredLights);
  const Ends& ends = builder.Result();
  const DrawLayer* world = canvas.FindLayer("main");
  const DrawLayer* brainView = canvas.FindLayer("brainhud");
  if (ends.found && world != nullptr && brainView != nullptr) {
    // The two ends lie in different layers, each with its own view, so they can be compared only
    // after both are converted to screen positions.
    const Vec2f b = canvas.LayerToScreen({ends.body.x, ends.body.y}, *world);
    const Vec2f n = canvas.LayerToScreen({ends.brain.x, ends.brain.y}, *brainView);
    Vector2 bodyEnd(b.x, b.y), brainEnd(n.x, n.y);
    const float dx = brainEnd.x - bodyEnd.x, dy = brainEnd.y - bodyEnd.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // With ends at 0 and 100 on one axis, the pull gives 12 and 88. At 24 or less the pulled ends
    // would meet or cross, so short lines stay as they are; the test also keeps a zero length out
    // of the division.
    if (length > kJoinDistance) {
      const float ux = dx / length * kEndPull, uy = dy / length * kEndPull;
      bodyEnd = Vector2(bodyEnd.x + ux, bodyEnd.y + uy);
      brainEnd = Vector2(brainEnd.x - ux, brainEnd.y - uy);
    }
    // The line becomes visible here alone, once a part was found and both layers exist.
    line.color.alpha = 1.0f;
    line.SetEnds(bodyEnd, brainEnd);
  }
  line.Update();
}
