/*
 * Loads one map picture's levels and keeps a dot for each that can be shown, nesting a further
 * layer where a dot has a submap. UpdateLoading drives it: LoadLevel turns a script name into a
 * dot, ReadLevel supplies the plain data, and AdoptSubmap ties a new submap to its parent. Layers
 * of one map share its window's read results, level count and budget, so a script met twice is run
 * once. Update and Draw place the dots by the picture's current scale.
 */
#include "world/editor/MapLayer.h"

#include <algorithm>

#include "app/Key.h"
#include "app/Log.h"
#include "app/files/Assets.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "platform/KeyCodes.h"
#include "platform/Termination.h"
#include "platform/gfx/Image.h"
#include "render/sprites/GraphicSprite.h"
#include "world/levels/Level.h"
#include "world/map/LevelDot.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/map/MapWindow.h"
#include "world/map/UnlockedLevels.h"

namespace {

// Script names compare without their extension.
std::string ScriptKey(const std::string& name) { return StripExtension(name); }

}  // namespace

MapLayer::MapLayer(const SharedObjects& objects) : objects_(objects) {}
MapLayer::~MapLayer() = default;

// The name is kept in picture even when refused, because ReadLevel passes it on to later layers,
// whose own SetImage checks it again.
MapLayer& MapLayer::SetImage(const std::string& name) {
  picture = name;
  image = std::make_unique<ZelGuiGraphic>();
  // A refused name leaves the picture empty (and its dots at its centre).
  const bool safe = CheckLevelPathName(name, "map picture");
  image->Init(safe ? LevelDot::kIconFolder + name : std::string(), 0, 0, 1);
  image->SetAnchor(6, 6, 0);
  image->centred = true;
  return *this;
}

Vector2 MapLayer::NaturalSize() const {
  const Image* picture = image && image->sprite ? image->sprite->image.get() : nullptr;
  if (picture == nullptr) return {0, 0};
  return {static_cast<float>(picture->Width()), static_cast<float>(picture->Height())};
}

void MapLayer::ShowDots(bool shown) {
  for (LevelDot* dot : dots) dot->SetShown(shown);
}

// Reads one script and adds its dot, or adds nothing when a check fails. The path check comes
// first, so a level that leads back to itself is not counted: inside the submap of "a", whose path
// holds "a", another "a" is refused.
void MapLayer::LoadLevel(const std::string& name) {
  if (std::find(path.begin(), path.end(), ScriptKey(name)) != path.end()) {
    Log("ERROR: level '" + name + "' leads back to itself through its submaps; left out");
    return;
  }
  if (window && window->levelsLoaded >= MapWindow::kMaxLevels) {
    if (!window->levelCapReported) {
      Log("ERROR: the map has more than " + std::to_string(MapWindow::kMaxLevels) + " levels; the rest are left out");
      window->levelCapReported = true;
    }
    return;
  }
  // Counted before the read, so scripts that give no dot and scripts taken from the earlier
  // results use up the limit too.
  if (window) ++window->levelsLoaded;
  MapLevelRead own;
  const MapLevelRead* read = &own;
  if (window) {
    auto found = window->readLevels.find(ScriptKey(name));
    // A failed read is stored as well, so a script without a dot is not run again.
    if (found == window->readLevels.end()) found = window->readLevels.emplace(ScriptKey(name), ReadLevel(name)).first;
    read = &found->second;
  } else {
    own = ReadLevel(name);
  }
  if (!read->dot) return;
  // Each layer gets its own copy, since the stored result may serve several layers and the flags
  // and position change per dot.
  std::shared_ptr<LevelDot> dot = read->dot->DescriptionCopy();
  if (read->hasSubmap) {
    dot->submap = std::make_unique<MapLayer>(objects_);
    dot->submap->SetImage(read->submapPicture);
    dot->submap->levels = read->submapLevels;
    // This may drop the submap for its depth; the dot itself still goes on to be attached.
    AdoptSubmap(*dot, name);
  }
  // Unlocked in an earlier run.
  if (dot->info.startLocked && PlayerUnlockedLevels().Has(dot->LevelName())) dot->unlocked = true;
  // A dot that cannot be attached is let go here, as kept_ does not yet hold it.
  if (!dot->AttachToLayer(*this)) return;
  dots.push_back(dot.get());
  kept_.push_back(std::move(dot));
}

// Takes a submap out as a picture name and a list of scripts, not as a layer, so the result
// outlives the level and LoadLevel can build a fresh layer from it each time. Without a dot or a
// level name the result has no dot, and LoadLevel skips it.
MapLevelRead MapLayer::ReadLevel(const std::string& name) {
  auto level = std::make_unique<Level>(objects_);
  if (window) level->budget = window->levelBudget;
  level->InitFromScript(name);
  MapLevelRead read;
  LevelDot* dot = level->dot.get();
  if (!dot || level->name.empty()) return read;
  if (dot->submap) {
    read.hasSubmap = true;
    read.submapPicture = dot->submap->picture;
    // The map reads no more levels than this in all.
    std::vector<std::string>& listed = dot->submap->levels;
    if (listed.size() > static_cast<size_t>(MapWindow::kMaxLevels)) listed.resize(MapWindow::kMaxLevels);
    read.submapLevels = std::move(listed);
  }
  read.dot = dot->DescriptionCopy();
  // The level goes here, its compiled programs with it.
  return read;
}

// A layer at depth 7 may still give a submap, which gets depth 8; a layer at depth 8 drops it. The
// submap's path is this layer's path plus the script that opened it, which is what LoadLevel
// searches for loops.
void MapLayer::AdoptSubmap(LevelDot& dot, const std::string& script) {
  if (depth >= kMaxDepth) {
    Log("ERROR: the submap of '" + script + "' nests deeper than " + std::to_string(kMaxDepth) + "; left out");
    dot.submap.reset();
    return;
  }
  MapLayer& sub = *dot.submap;
  if (!sub.image) sub.SetImage("");
  sub.window = window;
  sub.depth = depth + 1;
  sub.path = path;
  sub.path.push_back(ScriptKey(script));
}

// The step is advanced first and put back while its work is unfinished. With three levels and no
// submaps, three calls load one each, the fourth finds the list empty, the fifth finds no submap
// to step and the sixth sets loaded.
void MapLayer::UpdateLoading() {
  const int32_t step = loadingStep++;
  switch (step) {
    case 0:
      // Asked to end: no further level is read (each runs its setinfo); the
      // frame loop ends the game.
      if (Termination::Requested()) {
        --loadingStep;
      } else if (!levels.empty() && window && !window->MayReadMore()) {
        levels.clear();  // out of time or memory: said once by the map
      } else if (!levels.empty()) {
        // Copied before the erase, which destroys the string in the list.
        const std::string name = levels.front();
        levels.erase(levels.begin());
        LoadLevel(name);
        --loadingStep;
      }
      break;
    case 1: {
      bool stepped = false;
      for (LevelDot* dot : dots) {
        if (dot->submap && !dot->submap->loaded) {
          dot->submap->UpdateLoading();
          stepped = true;
        }
      }
      if (stepped) --loadingStep;
      break;
    }
    case 2: loaded = true; break;
    default: break;
  }
}

void MapLayer::Update(ZelCanvas& canvas, bool active) {
  if (image) image->Update(canvas);
  // Buttons wait until the picture is nearly open: with a fullScale of 0.5 it must be above 0.475.
  // Dots that zoom out are exempt, so they work during the zoom too.
  const bool grown = image && image->scale > 0.95f * fullScale;
  const float scale = image ? image->scale : 1.0f;
  for (LevelDot* dot : dots) {
    if (ZelGuiButton* button = dot->GetButton()) button->enabled = active && (grown || dot->info.zoomsOut);
    dot->SetShown(active);
    // Where it is drawn, so the mouse finds it on a picture shrunk to fit.
    const Vector2 place = dot->position;
    dot->position = place.ScaledCopy(scale);
    dot->Update(canvas);
    // The unscaled place is put back, or the scaling would build up with each update.
    dot->position = place;
  }
  // The keys are read once before the loop so that each dot sees the same answer, and they work on
  // an inactive layer too. With both hit, the reset wins; it also locks again the dots that
  // LoadLevel unlocked from an earlier run.
  const bool unlockAll = Key::Hit("", KeyCode::kHome) > 0;
  const bool reset = Key::Hit("", KeyCode::kEnd) > 0;
  for (LevelDot* dot : dots) {
    if (unlockAll) dot->unlocked = true;
    if (reset) {
      dot->unlocked = !dot->info.startLocked;
      dot->highlighted = dot->info.startHighlight;
    }
  }
  if (reset && window) window->Visited().clear();
}

void MapLayer::Draw(DrawLayer& layer, DrawLayer* tooltips) {
  if (image) image->DrawAll(layer);
  const float scale = image ? image->scale : 1.0f;
  for (LevelDot* dot : dots) {
    const Vector2 place = dot->position;
    dot->position = place.ScaledCopy(scale);
    dot->DrawAll(layer);
    dot->DrawTooltip(tooltips ? *tooltips : layer);
    dot->position = place;
  }
}
