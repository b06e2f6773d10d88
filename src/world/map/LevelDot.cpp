/*
 * Builds, animates and answers clicks for one dot on the world map. AttachToLayer comes first: it
 * picks an icon, builds the unlocked and locked looks, the alert and the tooltip, then places the
 * dot on the layer's picture. After that Update sets scales and colours per frame and passes a
 * click on to the MapWindow, which starts a level or zooms. Until the looks exist there is no
 * button, and Update stops early. A dot made by DescriptionCopy carries its names itself, so it
 * answers without its level.
 */
#include "world/map/LevelDot.h"

#include <cmath>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/Options.h"
#include "geometry/svg/SVG.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSVG.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "render/sprites/PolySprite.h"
#include "world/levels/Level.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/map/MapWindow.h"
#include "world/map/UnlockedLevels.h"

namespace {

// The four scales below are sprite scales that Update sets on the icon parts. kHitScale enlarges
// the hit area of the button instead, so a click counts beyond the drawing.
constexpr int kTooltipWidth = 240;
constexpr float kHitScale = 2.5f;
constexpr int kAlertMargin = 6;
constexpr float kLockedScale = 0.85f;
constexpr float kRestScale = 0.85f;
constexpr float kHoverScale = 1.19f;
constexpr float kHighlightScale = 1.02f;
// How much each part (bottom, middle, top) breathes with the pulse.
constexpr float kBreath[3] = {0.2f, -0.2f, 0.7f};
constexpr uint32_t kGreenTitle = 0x5BAD4D;
const char* const kParts[3] = {"bottom", "middle", "top"};

// Length in UTF-16 units of UTF-8 text: one per character, two beyond the
// basic plane.
size_t Utf16Length(const std::string& text) {
  // Continuation bytes (10xxxxxx) are skipped, so a character counts at its lead byte. A lead byte
  // from 0xF0 up starts a four-byte character, a surrogate pair in UTF-16, and counts twice: "aé"
  // is 3 bytes and gives 2.
  size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
    if (c >= 0xF0) ++n;
  }
  return n;
}

bool HasPart(const std::string& path, const char* part) {
  // A file that does not load and a file without the named layer both give false, so callers need
  // no separate test for existence.
  const SvgRef svg = LoadSvgAsset(path, 0.5f, 0.5f);
  return svg && svg->layers.count(part) > 0;
}

// The place a dot without coordinates gets: scattered by the length of its
// texts, the same on every start.
float ScatteredAxis(size_t k, float extent) {
  // The result lies from -extent/2 up to extent/2: k = 4 and extent 1000 give 16384, remainder
  // 384, place -116. Rounding to float is part of the placement: 11^7 = 19487171 no longer fits a
  // float exactly, so dropping the cast would move dots. The extent must be above zero, which
  // AttachToLayer checks first.
  const float power = static_cast<float>(std::pow(static_cast<double>(k), 7.0));
  return static_cast<float>(std::fmod(static_cast<double>(power), static_cast<double>(extent))) - extent / 2;
}

}  // namespace

LevelDot::LevelDot(LevelDotReads reads) : reads_(reads) {}
LevelDot::~LevelDot() = default;

LevelDot& LevelDot::SetLevel(Level* owner) {
  level_ = owner;
  return *this;
}

std::string LevelDot::ScriptName() const {
  // With a level set, the stored name is ignored, and a level without a script gives an empty
  // name.
  if (!level_) return scriptName_;
  return level_->script ? level_->script->name : std::string();
}

std::string LevelDot::LevelName() const {
  if (level_) return level_->name;
  return levelName_.empty() ? info.name : levelName_;
}

std::shared_ptr<LevelDot> LevelDot::DescriptionCopy() const {
  auto copy = std::make_shared<LevelDot>(reads_);
  copy->info = info;
  // What it opens, as far as a name can be unlocked at all.
  const auto unlockable = [](const std::string& name) { return name.size() <= UnlockedLevels::kMaxNameBytes; };
  // A name too long to be unlocked is dropped, not shortened, as a shortened one could match
  // another level. Such names do not use up places in the kMostUnlocksKept limit below.
  if (!unlockable(copy->info.nextLevel)) copy->info.nextLevel.clear();
  for (const std::string& name : unlockOnWin) {
    if (copy->unlockOnWin.size() >= kMostUnlocksKept) break;
    if (unlockable(name)) copy->unlockOnWin.push_back(name);
  }
  // Both names are read through the accessors while the level can still be asked. The copy has no
  // level, so its own accessors fall back on these fields.
  copy->scriptName_ = ScriptName();
  copy->levelName_ = LevelName();
  copy->Refresh();
  return copy;
}

void LevelDot::Refresh() {
  // This sets the start state again, so a dot unlocked since then is locked once more if its info
  // says startLocked.
  unlocked = !info.startLocked;
  highlighted = info.startHighlight;
  if (layer_) BuildLooks();
}

std::string LevelDot::IconPath() {
  // Its level says a refusal once, however often the dot is built.
  LevelScriptInterface* script = level_ ? level_->script.get() : nullptr;
  if (script ? script->CheckPathName(info.icon, "map icon") : CheckLevelPathName(info.icon, "map icon")) {
    const std::string own = kIconFolder + info.icon;
    // The bottom drawing is the one required part: it carries the button, gives the dot its size
    // and is the parent of the others.
    if (HasPart(own, "bottom")) return own;
    Log("ERROR: map icon '" + own + "' is missing or has no bottom drawing");
  }
  const std::string fallback = std::string(kIconFolder) + LevelDotInfo::kDefaultIcon;
  if (HasPart(fallback, "bottom")) return fallback;
  Log("ERROR: map icon '" + fallback + "' is missing or has no bottom drawing; dot '" + info.name + "' left out");
  return "";
}

void LevelDot::AddIconParts(std::vector<std::unique_ptr<ZelGuiSVG>>& parts, const std::string& path, bool withButton) {
  for (const char* part : kParts) {
    // The bottom part is taken without a test because the caller has already found it. A missing
    // middle or top is skipped, so the list may hold fewer than three parts.
    if (!parts.empty() && !HasPart(path, part)) continue;
    auto made = std::make_unique<ZelGuiSVG>();
    made->InitFromPath(path, part, 0, 0, 1);
    made->centred = true;
    if (parts.empty()) {
      made->SetParent(this, 2, 2, 0);
      if (withButton) {
        made->AddButton(true);
        made->Button()->highlightShape = 1;
        made->Button()->hitArea.scale = kHitScale;
      }
    } else {
      made->SetParent(parts.front().get(), 2, 2, 0);
    }
    parts.push_back(std::move(made));
  }
}

bool LevelDot::BuildLooks() {
  // The tooltip hangs on the locked look, the parts on the bottom part.
  tooltip_.reset();
  alert_.reset();
  offIcon_.clear();
  onIcon_.clear();
  const std::string path = IconPath();
  // The old looks are gone by now, so after a failure GetButton gives null and Update does nothing
  // more for the dot.
  if (path.empty()) return false;
  AddIconParts(onIcon_, path, true);
  // For "map_icon_compass.svg" the locked drawing is looked for as "map_icon_compass_off.svg".
  const std::string off = StripExtension(path) + "_off.svg";
  // Without a locked drawing the locked look is the unlocked one.
  AddIconParts(offIcon_, HasPart(off, "bottom") ? off : path, false);
  size = onIcon_.front()->size;
  centred = true;

  alert_ = std::make_unique<ZelGuiGraphic>();
  alert_->Init(std::string(kIconFolder) + "alert.png", 0, 0, 1);
  alert_->centred = true;
  alert_->SetParent(this, 2, 1, kAlertMargin);
  // The alert has its own button because it sits outside the icon, and Update takes a click on it
  // as a click on the dot.
  alert_->AddButton(false);
  alert_->HideNow();
  BuildTooltip();
  return true;
}

void LevelDot::BuildTooltip() {
  tooltip_ = std::make_unique<ZelGuiTooltip>();
  tooltip_->AttachTo(offIcon_.front().get(), kTooltipWidth);
  tooltip_->layerName = "tooltips";
  ZelGuiLabel* title = tooltip_->AddTitle(info.name);
  // A long title widens the tooltip: one 300 wide makes it at least 320. This comes before
  // AddText, so the description is added at the final width.
  if (title && tooltip_->size.x < title->size.x + 20) tooltip_->size.x = title->size.x + 20;
  tooltip_->AddText(info.desc);
  const ZelColor hint(0.64f, 0.79f, 0.94f, 1);
  // The submap must be set before the looks are built for this hint to appear; Refresh on a placed
  // dot builds them again.
  if (submap) tooltip_->AddText("[ click to zoom in ]", hint);
  if (info.zoomsOut) tooltip_->AddText("[ click to zoom out ]", hint);
}

bool LevelDot::AttachToLayer(MapLayer& layer) {
  layer_ = &layer;
  map_ = layer.window;
  if (!BuildLooks()) {
    // Without a layer a later Refresh leaves the looks alone.
    layer_ = nullptr;
    return false;
  }
  const Vector2 picture = layer.NaturalSize();
  const float w = picture.x, h = picture.y;
  if (!std::isfinite(info.coord.x)) info.coord.x = 0;
  if (!std::isfinite(info.coord.y)) info.coord.y = 0;
  Vector2 at;
  // Written as a negation so a NaN size ends up here too, and ScatteredAxis does not divide by
  // zero.
  if (!(w > 0 && h > 0)) {
    Log("ERROR: the map picture of dot '" + info.name + "' has no size; the dot sits at its centre");
  } else if (info.coord.x == 0 && info.coord.y == 0) {
    // Coordinates of exactly (0, 0) mean none were given. An empty description and the name "Lab"
    // give n = 3, so on a 1000 by 600 picture k = 5 and 7 place the dot at (-375, 43).
    const size_t n = Utf16Length(info.desc) + Utf16Length(info.name);
    at = {ScatteredAxis(n + 2, w), ScatteredAxis(n + 4, h)};
  } else {
    // Coordinates (0.5, -0.5) on an 800 by 600 picture give (200, -150) from its centre.
    at = {info.coord.x * w / 2, info.coord.y * h / 2};
  }
  SetParent(layer.image.get(), 2, 2, 0);
  position = at;
  return true;
}

ZelGuiButton* LevelDot::GetButton() const { return onIcon_.empty() ? nullptr : onIcon_.front()->Button(); }

void LevelDot::Update(ZelCanvas& canvas) {
  ZelGuiElement::Update(canvas);
  ZelGuiButton* button = GetButton();
  if (!button) return;
  button->highlight = unlocked && !info.scenic;
  button->passive = info.scenic;
  if (ZelGuiLabel* title = tooltip_->GetFirstLine()) {
    if (info.scenic || info.zoomsOut || submap) title->colour.SetHex(kGreenTitle);
  }

  // Hidden anew on each update and shown again only in the highlighted branch, so the alert goes
  // away while the icon is hovered or once the level has been started.
  alert_->HideNow();
  if (map_ && map_->Visited().count(ScriptName())) highlighted = false;
  if (unlocked) {
    float base = kRestScale;
    if (button->pointer.hover && !info.scenic) {
      base = kHoverScale;
      if (reads_.objects.options && reads_.objects.options->GetBool("trans_pride")) {
        // The alpha is put back after SetHsl, so the pulse changes the hue and leaves the opacity
        // alone.
        const float a = button->highlightColour.alpha;
        button->highlightColour.SetHsl(reads_.pulses.Pulses().pulseFastUnit, 1, 0.75f);
        button->highlightColour.alpha = a;
      }
    } else if (highlighted) {
      base = kHighlightScale;
      alert_->ShowNow();
      alert_->position = {0, 2 * reads_.pulses.Pulses().pulseFast};
    }
    // With a pulse value of 1 at rest, the bottom part gets 0.85 + 0.08 = 0.93, the middle 0.77
    // and the top 1.13: the middle shrinks while the others grow.
    for (size_t i = 0; i < onIcon_.size(); ++i) {
      if (onIcon_[i]->sprite)
        onIcon_[i]->sprite->SetScale(reads_.pulses.Pulses().pulseFastUnit * 0.4f * kBreath[i] + base);
    }
  } else {
    for (auto& part : offIcon_) {
      if (part->sprite) part->sprite->SetScale(kLockedScale);
    }
  }

  // Both looks are updated though one is drawn, because hover and hits are read from the unlocked
  // icon's button even when the dot is locked.
  for (auto& part : onIcon_) part->Update(canvas);
  for (auto& part : offIcon_) part->Update(canvas);
  tooltip_->Update(canvas);
  alert_->Update(canvas);

  // Once one dot has started a game, the dots updated after it ignore their hits, so overlapping
  // dots cannot start two.
  if (!unlocked || info.scenic || (map_ && map_->GameStartedThisUpdate())) return;
  const bool alertHit = alert_->IsShown() && alert_->Button() && alert_->Button()->pointer.hit;
  if (!button->pointer.hit && !alertHit) return;
  // Zooming out wins over a submap, and a submap wins over playing the level.
  if (info.zoomsOut) {
    if (map_) map_->ZoomOut();
  } else if (!submap) {
    Play();
  } else {
    OpenSubmap();
  }
}

void LevelDot::Draw(DrawLayer& layer) {
  if (unlocked) {
    for (auto& part : onIcon_) part->DrawAll(layer);
    if (highlighted && alert_) alert_->DrawAll(layer);
  } else {
    for (auto& part : offIcon_) part->DrawAll(layer);
  }
}

void LevelDot::DrawTooltip(DrawLayer& layer) {
  if (!tooltip_) return;
  ZelGuiButton* button = GetButton();
  // Hover comes from the unlocked icon's button, so a locked dot shows its tooltip too.
  tooltip_->SetShown(button && button->pointer.hover);
  tooltip_->DrawAll(layer);
}

void LevelDot::Play() {
  // Neither the lock nor scenic is tested here; Update does that before it calls.
  if (tooltip_) tooltip_->HideNow();
  if (map_) map_->StartGame(ScriptName());
}

void LevelDot::OpenSubmap() {
  if (map_) map_->ZoomIn(*this);
}
