/*
 * Draws one ganglion as the player sees it: DrawGanglion sets up the layer's transform, skips what
 * is off screen, and paints the background, then the tiles, then the biobits with their links and
 * synapse icons. A biobit's voltage or spike state becomes an activity number that sets its colour
 * and size, and thus the look of its connections. The sprites live in one shared BrainGraphics and
 * are recoloured and moved for each use, so nothing may rely on what an earlier draw left in them.
 * They are loaded on first use and stay until ResetBrainGraphics.
 */
#include "brain/BrainDraw.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/files/Assets.h"
#include "app/FontNames.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/AppState.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/Synapse.h"
#include "geometry/Angles.h"
#include "geometry/Polygon.h"
#include "geometry/svg/SVG.h"
#include "platform/files/Files.h"
#include "platform/KeyCodes.h"
#include "platform/data/Numbers.h"
#include "render/DrawLayer.h"
#include "render/LayerCanvas.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpritesFromSvg.h"
#include "render/ZelLight.h"

namespace {

constexpr float kRadToDeg = 180.0f / kPi;
constexpr int kVoltageKey = KeyCode::kV;
constexpr float kOnScreenMargin = 19.0f * 6.0f;
constexpr float kFrameScale = 20.0f / 21.0f;
constexpr float kBackgroundScale = 12.06f;
constexpr int kInhibitInner = 0x5D7DA8;
// Multiplied by activity, so a biobit at rest is black. The red part also drives sizes through x /
// 5 + 0.93: 0.93 at rest, about 1.11 at full activity.
const Vector3 kActivityColour{0.89f, 0.77f, 0.43f};

using SpriteList = std::vector<std::unique_ptr<PolySprite>>;

struct BrainGraphics {
  static constexpr SharedSlot kSlot = SharedSlot::kBrainGraphics;
  bool loaded = false;
  SpriteList excite, inhibit, modulate, frame, looseEnd;
  std::unique_ptr<PolySprite> hexagon;
  std::unique_ptr<ZelLight> glow;
  // Graphic name -> composed sprite; null once it failed.
  std::map<std::string, std::unique_ptr<ZelSprite>> cells;
  // Missing graphic names already logged: a biobit is drawn every frame.
  std::set<std::string> reported;
};

BrainGraphics& Graphics() { return appState->Owned<BrainGraphics>(); }

SpriteList SpritesOf(const std::string& path) {
  SvgRef drawing = LoadSvgAsset(path, 0.5f, 0.5f);
  return SpritesFromSvg(drawing.get(), 1.0f, "");
}

// A regular hexagon of one tile's radius, first corner at 90 degrees, as a fan.
std::unique_ptr<PolySprite> MakeHexagon() {
  auto hexagon = std::make_unique<PolySprite>();
  std::vector<float> fan = Polygon::RegularFanVertices(6, hexRadius, 90.0f);
  std::vector<int32_t> indices;
  // The fan is a flat list of x, y pairs, so half its size is the point count and rim is the last
  // index. Closing the hexagon takes the first corner again at the end: 8 points give rim 7, and k
  // from 1 to 6 makes six triangles around point 0.
  const int rim = static_cast<int>(fan.size() / 2) - 1;
  for (int k = 1; k < rim; ++k) indices.insert(indices.end(), {0, k, k + 1});
  hexagon->SetTriangles(fan, indices);
  hexagon->alwaysDraw = true;
  return hexagon;
}

// Overwrites position, rotation and scale, but not colour: a caller that shares the sprite sets
// its colour first.
void PlaceAndDraw(ZelSprite& sprite, DrawLayer& layer, const Vector2& at, float rotation, float scale,
                  bool withChildren = true) {
  sprite.SetPosition(at.x, at.y);
  sprite.SetRotation(rotation);
  sprite.SetScale(scale);
  sprite.Draw(&layer, withChildren);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Growth from 0 to 1, rising fast at first: with a quarter of the time gone it is sqrt(0.25) =
// 0.5. No timer or a finished one counts as fully grown; a zero duration is caught before the
// division, and a remaining time above the duration is held at 0 before the root.
float GrowthOf(const Biobit& b) {
  const Timer* timer = b.GrowTimer().get();
  if (timer == nullptr || timer->done) return 1.0f;
  if (timer->duration == 0) return 0.0f;
  const float left = 1.0f - static_cast<float>(timer->remaining) / static_cast<float>(timer->duration);
  return std::sqrt(std::max(0.0f, left));
}

bool CellAblated(const Biobit& b) { return b.GetCell() != nullptr && b.GetCell()->ablated; }

// Takes its tint from the layer's current colour, so the caller must set that before the call.
void DrawIcons(const SpriteList& sprites, DrawLayer& layer, const Vector2& at, float rotation, float scale,
               bool recolourInner) {
  const ZelColor tint(layer.ColorR(), layer.ColorG(), layer.ColorB(), layer.Alpha());
  for (size_t i = 0; i < sprites.size(); ++i) {
    PolySprite& sprite = *sprites[i];
    sprite.color = tint;
    // The inner shapes stand out from the outer one: blue on a dark icon, black on a lit one.
    if (recolourInner && i > 0) sprite.color.SetHex(tint.GetR() <= 0.05f ? kInhibitInner : 0x000000);
    PlaceAndDraw(sprite, layer, at, rotation, scale);
  }
}

}  // namespace

void LoadBrainGraphics() {
  BrainGraphics& g = Graphics();
  if (g.loaded) return;
  // Set before the loading, so a drawing that fails to load is not tried again on each frame.
  g.loaded = true;
  g.excite = SpritesOf("gfx/brain/excite.svg");
  g.inhibit = SpritesOf("gfx/brain/inhibit.svg");
  g.modulate = SpritesOf("gfx/brain/modulate.svg");
  g.frame = SpritesOf("gfx/brain/frame.svg");
  g.looseEnd = SpritesOf("gfx/brain/loose_end.svg");
  g.hexagon = MakeHexagon();
  g.glow = NewLightFromScript("hugeblue");
}

// Also frees the composed cell graphics and forgets the names already logged; pointers got from
// GetCellGraphic are dead after this.
void ResetBrainGraphics() { Graphics() = BrainGraphics(); }

float SynapseIconScale(float s) {
  // NaN would fail each comparison below and come out as 1.5.
  if (!std::isfinite(s)) return 1.0f;
  if (s <= 0.25f) return 0.75f;
  // Two straight ramps meet at strength 1: 0.25 to 1 maps onto 0.75 to 1, and 1 to 2.5 onto 1 to
  // 1.5. So 0.625 gives 0.875 and 1.75 gives 1.25.
  if (s < 1.0f) return 0.75f + (s - 0.25f) / 0.75f * 0.25f;
  if (s == 1.0f) return 1.0f;
  if (s < 2.5f) return 1.0f + (s - 1.0f) / 1.5f * 0.5f;
  return 1.5f;
}

float BiobitActivity(const Biobit& b) {
  // -80 maps to 0 and -10 to 1, so -45 gives 0.5; voltages outside that range are clamped.
  float a = Clamp01((b.smoothedVoltage + 80.0f) / 70.0f);
  if (b.NeuriteType() == kAxon && b.GetCell() != nullptr && !b.GetCell()->simulateAxons)
    a = b.spikeCounter >= 1 ? 0.9f : 0.0f;
  // Comes last so that it overrides both the voltage and the spike reading.
  if (b.IsGhost() || CellAblated(b)) a = 0.0f;
  return a;
}

void DrawGanglion(DrawLayer* layer, Ganglion* ganglion, const Vector2& position, float angle, float scale, bool flat,
                  PulseReads pulses) {
  if (ErrorIf(ganglion == nullptr, "Can't draw null ganglion!")) return;
  if (layer == nullptr) return;
  // Leaves before PushMatrix, as each early return here must, or the layer's matrix stack would be
  // left unbalanced.
  if (ganglion->brain != nullptr && ganglion->brain->paused) return;
  LoadBrainGraphics();
  BrainGraphics& g = Graphics();
  layer->PushMatrix();
  layer->Translate(position.x, position.y);
  layer->Rotate(angle);
  layer->Scale(scale, scale);
  // Tested after the transforms, so {0, 0} stands for the ganglion's centre. A layer without a
  // canvas has nothing to test against and is drawn.
  if (layer->canvas == nullptr || layer->canvas->IsOnScreen(*layer, {0, 0}, kOnScreenMargin)) {
    const Vector2 centre(0, 0);
    if (!flat) {
      const int light = ganglion->brain != nullptr ? ganglion->brain->optogeneticsLight : 0;
      if (g.glow && (light == 1 || light == 2)) {
        g.glow->colour = ZelColor::NewHex(light == 1 ? ganglionTintA : ganglionTintB);
        g.glow->Draw(layer, centre, 0.0f, 1.0f);
      }
      for (auto& sprite : g.frame) PlaceAndDraw(*sprite, *layer, centre, 0.0f, kFrameScale);
    }
    g.hexagon->color = ganglion->GetColour();
    PlaceAndDraw(*g.hexagon, *layer, centre, 30.0f, kBackgroundScale);
    if (!flat) DrawGanglionTiles(*layer, *ganglion, pulses.Pulses());
    DrawGanglionBiobits(flat, *ganglion, *layer);
  }
  layer->PopMatrix();
}

void DrawGanglionTiles(DrawLayer& layer, Ganglion& ganglion, const PulseTimers& pulses) {
  LoadBrainGraphics();
  BrainGraphics& g = Graphics();
  layer.SetColor(1, 1, 1, 1);
  for (const auto& owned : ganglion.Tiles()) {
    const HexTile& tile = *owned;
    const Vector2 p = tile.GetPosition();
    const bool port = HexTile::IsPort(static_cast<int>(tile.coordinate.x), static_cast<int>(tile.coordinate.y),
                                      static_cast<int>(tile.coordinate.z));
    if (tile.highlighted) {
      g.hexagon->color = tile.colour;
      // With pulseFastUnit at 0.5 the scale is 1.15, or 1.265 on a port.
      PlaceAndDraw(*g.hexagon, layer, p, 0.0f, (pulses.pulseFastUnit * 0.2f + 1.05f) * (port ? 1.1f : 1.0f));
    }
    if (port) {
      for (auto& sprite : g.looseEnd) PlaceAndDraw(*sprite, layer, p, 0.0f, 0.35f);
    }
    if (tile.marked) {
      layer.SetColor(1, 1, 1, 1);
      layer.DrawRect(p.x - 6.0f, p.y - 6.0f, 12.0f, 12.0f);
    }
  }
}

void DrawGanglionBiobits(bool flat, Ganglion& ganglion, DrawLayer& layer) {
  layer.SetColor(1, 1, 1, 1);
  for (const auto& owned : ganglion.Tiles()) {
    const HexTile& tile = *owned;
    const Vector2 p = tile.GetPosition();
    // Runs backwards so that the first biobit of a tile is painted last, on top. The index is
    // signed because it ends at -1, where an empty tile starts.
    for (int i = static_cast<int>(tile.biobits.size()) - 1; i >= 0; --i) {
      Biobit& b = *tile.biobits[static_cast<size_t>(i)];
      if (b.look.hidden || b.PlacementBlocked()) continue;
      const float a = BiobitActivity(b);
      const Vector3 c(kActivityColour.x * a, kActivityColour.y * a, kActivityColour.z * a);
      const float growth = GrowthOf(b);
      const float k = (c.x / 5.0f + 0.93f) * (c.x / 5.0f + 0.93f);
      if (!b.Neighbours().empty() && !CellAblated(b)) {
        // Alpha falls with depth in the tile's stack: 1, 0.5, then 0.25 for the third and beyond;
        // a ghost gets half of that.
        float m = i == 0 ? 1.0f : std::max(0.25f, 1.0f - 0.5f * static_cast<float>(i));
        if (b.IsGhost()) m *= 0.5f;
        for (Biobit* n : b.Neighbours()) {
          // Tile positions are relative to their own ganglion, so a neighbour on another one has
          // no meaningful place here.
          if (n->look.hidden || n->Tile() == nullptr || n->Tile()->ganglion != &ganglion) continue;
          layer.SetColor(c.x, c.y, c.z, m);
          // Covers only the stretch from this biobit to the midpoint; a neighbour that holds the
          // link too draws the rest in its own colour. The kind "-1" matches no icon name, so only
          // the line appears.
          DrawHalfConnection(p, layer, n->Tile()->GetPosition(), b.NeuriteType(), "-1", growth, k, 1.0f, flat);
        }
      }
      if (!flat) {
        for (const auto& synapse : b.Synapses()) {
          const Biobit* post = synapse->post;
          // A destroyed biobit stays in the brain's list until its next Update, so a synapse can
          // still point at one here.
          if (post == nullptr || post->IsDeleted() || post->Tile() == nullptr) continue;
          layer.SetColor(c.x, c.y, c.z);
          const IonChannel* pre = synapse->preChannel.get();
          const float thickness = pre != nullptr && pre->IsActive() ? 1.1f : k;
          DrawHalfConnection(p, layer, post->Tile()->GetPosition(), b.NeuriteType(), synapse->name, growth, thickness,
                             synapse->strength, false);
        }
      }
      layer.SetColor(1, 1, 1, 1);
      DrawBiobit(b, layer, p, c, growth, flat);
    }
  }
}

void DrawHalfConnection(const Vector2& from, DrawLayer& layer, const Vector2& to, int neuriteType,
                        const std::string& kind, float growth, float thickness, float strength, bool flat) {
  float w = growth * 5.0f * thickness;
  if (flat) w *= 4.0f;
  // Growth is already in w once, so a growing line widens with its square: at growth 0.5 it has a
  // quarter of its full width.
  if (growth != 1.0f) w *= growth;
  const Vector2 mid((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f);
  if (neuriteType == kDendrite && !flat) {
    const float side = 1.6f * w;
    const Vector2 centres[3] = {from, {(from.x + mid.x) * 0.5f, (from.y + mid.y) * 0.5f}, mid};
    for (const Vector2& q : centres) layer.DrawRect(q.x - side * 0.5f, q.y - side * 0.5f, side, side);
  } else {
    layer.DrawThickLine(from.x, from.y, mid.x, mid.y, w);
  }
  if (flat || kind.empty()) return;
  // Nothing is loaded here: before LoadBrainGraphics has run the icon lists are empty and no icon
  // appears.
  const BrainGraphics& g = Graphics();
  const float scale = SnapToDecimals(4, SynapseIconScale(strength)) * growth;
  // atan2 gets x before y, so the angle is measured from the y axis. A connection running along +x
  // gives 90 here and -90 for the inhibit icon below, which is turned half a circle from the
  // others.
  const float towardPre = std::atan2(from.x - mid.x, from.y - mid.y) * kRadToDeg + 180.0f;
  if (kind == "Excite") {
    DrawIcons(g.excite, layer, mid, towardPre, scale, false);
  } else if (kind == "Inhibit") {
    const float across = -(std::atan2(mid.y - from.y, mid.x - from.x) * kRadToDeg + 90.0f);
    DrawIcons(g.inhibit, layer, mid, across, scale, true);
  } else if (kind == "Modulate") {
    DrawIcons(g.modulate, layer, mid, towardPre, scale, false);
  }
}

void DrawBiobit(Biobit& biobit, DrawLayer& layer, const Vector2& p, const Vector3& c, float growth, bool flat) {
  if (!biobit.look.graphic.empty()) {
    const std::string name = CellAblated(biobit) ? "dead.svg" : biobit.look.graphic;
    ZelSprite* graphic = GetCellGraphic(name);
    if (graphic == nullptr) {
      if (Graphics().reported.insert(name).second) Log("invalid bit graphic name!: '" + name + "'");
    } else {
      graphic->color = ZelColor(Clamp01(c.x), Clamp01(c.y), Clamp01(c.z), biobit.IsGhost() ? 0.5f : 1.0f);
      float scale = (c.x / 5.0f + 0.93f) * (flat ? 1.5f : 1.0f);
      if (growth != 1.0f) {
        // A new biobit starts three times too large and transparent, then shrinks into place:
        // growth 0.5 gives twice the size and alpha 0.25. This alpha replaces the ghost's 0.5
        // until growth reaches 1.
        scale *= 3.0f - 2.0f * growth;
        graphic->color.alpha = growth * growth;
      }
      PlaceAndDraw(*graphic, layer, p, 0.0f, scale, !flat);
    }
  }
  std::string text = biobit.look.text;
  // While the key is held, the voltage stands in for the biobit's own text.
  if (Key::Down("", kVoltageKey)) text = std::to_string(ToIntChecked(biobit.voltage));
  if (!flat && !text.empty()) {
    layer.SetColor(1, 1, 1, 1);
    layer.DrawText(text, ToIntChecked(p.x - 4.0f), ToIntChecked(p.y - 10.0f), FontName::kSmall, 0);
  }
  if (!flat && (biobit.OptoType() == 1 || biobit.OptoType() == 2)) {
    ImageRef icon = LoadImageAsset(biobit.OptoType() == 1 ? "gfx/brain/opto_blue.png" : "gfx/brain/opto_yellow.png");
    if (icon) {
      layer.SetColor(1, 1, 1, 1);
      layer.DrawImageTransformed(icon.get(), p.x + 6.0f, p.y - 32.0f, 0.0f, 0.7f, 0.7f);
    }
  }
}

// The cache owns the sprite and hands the same one to each biobit with that graphic. Folders are
// stripped first, so paths that differ only in folder share an entry.
ZelSprite* GetCellGraphic(const std::string& path) {
  const std::string name = StripFolder(path);
  auto& cache = Graphics().cells;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second.get();
  std::unique_ptr<ZelSprite> made;
  // A name from a document becomes a path: only a plain file name goes to the loader.
  if (Files::IsSafeName(name)) {
    SvgRef drawing = LoadSvgAsset("gfx/cells/" + name, 0.5f, 0.5f);
    const float meanSize = drawing ? (drawing->width + drawing->height) / 2.0f : 0.0f;
    if (meanSize > 0.0f) {
      // Makes the mean of width and height 1.5 tile radii: a 40 by 20 drawing has mean 30, so its
      // scale is hexRadius / 20. The check above keeps a missing or sizeless drawing out of the
      // division.
      const float scale = hexRadius * 1.5f / meanSize;
      SpriteList base = SpritesFromSvg(drawing.get(), scale, "base");
      if (!base.empty()) {
        made = std::move(base.front());
        // The design follows the base into whatever layer draws the graphic.
        made->childrenUseParentLayer = true;
        for (auto& design : SpritesFromSvg(drawing.get(), scale, "design")) made->AddChild(std::move(design));
      }
    }
  }
  if (!made) {
    Log("Cell graphic: missing base layer for " + name);
    Log("Cell graphic: could not create svg object for " + name);
  }
  // A failure is stored as null too, so later calls return at the lookup without loading or
  // logging again.
  return (cache[name] = std::move(made)).get();
}
