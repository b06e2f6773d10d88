/*
 * Paints the creature's branches in a palette colour and places lights on them, which are grouped
 * into photophores. Each update runs the menus first, then the photophore selection, and only
 * then, if the tool is current, the brush or the light placement. The menus leave their choices in
 * mode, colorIndex and the two size indices, which painting, placing and the cursor drawing read.
 * An edit marks the window as changed, so that the workshop records it.
 */
#include "workshop/body/BodyToolColor.h"

#include <algorithm>
#include <cmath>

#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/muscles/Photophore.h"
#include "geometry/VectorDistances.h"
#include "gui/GuiFrame.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "render/DrawPrimitives.h"
#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"
#include "workshop/body/BodyWindow.h"
#include "workshop/body/BodyWindowHost.h"
#include "workshop/menus/MenuItems.h"

namespace {

// Covers the indices below kWhite; BuildPalette adds white itself at kWhite.
constexpr int kPaletteHex[BodyToolColor::kWhite] = {0xCCC2A8, 0x4D4D4D, 0xAD2C17, 0xFF5858, 0xFB7B0D,
                                                    0xEDD675, 0x5BA225, 0x2CB18F, 0x225BBC, 0x872C93};
const ZelColor kMenuGrey(0.1f, 0.1f, 0.1f);

// Compared as the bytes a player sees: a colour read back from a document
// (three decimals) is still the swatch it was painted with.
bool SameRgb(const ZelColor& a, const ZelColor& b) {
  // Three decimals shift a channel by at most 0.0005 * 255 = 0.13 of a byte, too little to change
  // the rounding: 77 / 255 is stored as 0.302, and 0.302 * 255 = 77.01 gives 77 again. Alpha is
  // not compared.
  auto byte = [](float v) { return std::lround(v * 255.0f); };
  return byte(a.GetR()) == byte(b.GetR()) && byte(a.GetG()) == byte(b.GetG()) && byte(a.GetB()) == byte(b.GetB());
}

}  // namespace

BodyToolColor::BodyToolColor(BodyWindow& window) : BodyTool(window) {}

BodyToolColor::~BodyToolColor() = default;

// Grows with the square of the size: indices 0, 1 and 2 give about 1.11, 4.44 and 10. The index is
// not clamped here, unlike in LightScriptFor.
float BodyToolColor::BrushRadiusFor(int sizeIndex) {
  const float share = static_cast<float>(sizeIndex + 1) / 3.0f;
  return share * share * 10.0f;
}

const char* BodyToolColor::LightScriptFor(int sizeIndex) {
  static const char* const kScripts[3] = {"smallblue", "medblue", "bigblue"};
  return kScripts[std::clamp(sizeIndex, 0, 2)];
}

void BodyToolColor::Setup() {
  name = "color";
  // The palette has to be filled before the menu, because BuildMenu copies its colours into the
  // swatches.
  BuildPalette();
  BuildMenu();
}

void BodyToolColor::BuildPalette() {
  for (int i = 0; i < kWhite; ++i) palette[static_cast<size_t>(i)] = ZelColor::NewHex(kPaletteHex[i]);
  palette[kWhite] = ZelColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void BodyToolColor::BuildMenu() {
  // Hands ownership to elements_ and returns the plain pointer, taken before the move; it stays
  // valid as elements_ grows, since only the owning pointers move.
  auto make = [this](auto element) {
    auto* raw = element.get();
    elements_.push_back(std::move(element));
    return raw;
  };
  paintMenu = make(std::make_unique<ZelGuiMenubar>());
  paintMenu->Init(0, 0, 60, 60, &guiList);
  paintMenu->itemSize = Vector2(60, 60);
  paintMenu->colour = kMenuGrey;
  paintMenu->highlightShape = 1;
  paintMenu->selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
  paintMenu->tooltipWidth = 230;
  paintMenu->selectOnPress = true;
  for (const auto& [tag, image, title, text] :
       {std::tuple{"paint", "gfx/menus/icon_paintbrush", "Paintbrush", "Paint the body in a colour of the palette."},
        std::tuple{"lights", "gfx/menus/icon_lights", "Bioluminescence", "Place glowing lights on the body."}}) {
    auto* item = make(std::make_unique<ZelGuiGraphic>());
    item->Init(image, 0, 0, 1.0f);
    item->tag = tag;
    paintMenu->AddItem(item, 0, title, text);
    if (item->Button()) item->Button()->sounds.press = LoadSoundAsset(kCategorySound);
    // ClickModeItem and UpdateMenu look the items up by these same tags.
    menuItems[tag] = item;
  }
  paintMenu->FitSizeToItems(0);

  swatchMenu = make(std::make_unique<ZelGuiMenubar>());
  swatchMenu->Init(0, 0, 60, 60, &guiList);
  swatchMenu->SetParent(paintMenu, -1, 1, 0);
  swatchMenu->itemSize = Vector2(48, 48);
  swatchMenu->colour = ZelColor(0.0f, 0.0f, 0.0f, 0.95f);
  swatchMenu->selectionColour = ZelColor::NewHex(0xCD3B2F);
  swatchMenu->selectOnPress = true;
  swatchMenu->HideNow();
  for (int i = 0; i < kSwatches; ++i) {
    auto* swatch = make(std::make_unique<ZelGuiShape>());
    swatch->Init(0, 0, 60, 60, 1);
    swatch->colour = palette[static_cast<size_t>(i)];
    // The tag is the palette index as a decimal number; UpdateMenu parses it back with std::stoi
    // when the swatch is pressed, so it must stay numeric.
    swatch->tag = std::to_string(i);
    if (i == kWhite) {
      auto* rainbow = make(std::make_unique<ZelGuiGraphic>());
      rainbow->Init("gfx/menus/icon_rainbow", 0, 0, 1.0f);
      swatch->SetIcon(rainbow);
    }
    swatchMenu->AddItem(swatch, 0, "", "");
  }
  swatchMenu->FitSizeToItems(0);

  sizeMenu = make(std::make_unique<ZelGuiMenubar>());
  sizeMenu->Init(0, 0, 100, 60, &guiList);
  sizeMenu->SetParent(paintMenu, 0, 1, 0);
  sizeMenu->colour = kMenuGrey;
  sizeMenu->selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
  sizeMenu->highlightShape = 1;
  sizeMenu->spacing = 4;
  sizeMenu->itemSize = Vector2(60, 60);
  sizeMenu->tooltipWidth = 120;
  sizeMenu->selectOnPress = true;
  sizeMenu->HideNow();
  const char* titles[3] = {"Small brush", "Medium brush", "Large brush"};
  for (int i = 0; i < 3; ++i) {
    auto* holder = make(std::make_unique<ZelGuiShape>());
    holder->Init(0, 0, 60, 60, 1);
    // The holder itself is fully transparent, so only the dark shape and the grey one inside it
    // show.
    holder->colour.alpha = 0.0f;
    auto* dark = make(std::make_unique<ZelGuiShape>());
    dark->Init(0, 0, 48, 48, 1);
    dark->colour = ZelColor(0.01f, 0.01f, 0.01f);
    holder->SetIcon(dark);
    // The grey shape grows in equal steps and is cut to whole pixels: 11, 23 and 34 out of 48. It
    // hints at the size and is not to scale with the squared brush radius.
    const int inner = static_cast<int>(48.0f * 0.72f * static_cast<float>(i + 1) / 3.0f);
    auto* grey = make(std::make_unique<ZelGuiShape>());
    grey->Init(0, 0, inner, inner, 1);
    grey->colour = ZelColor(0.6f, 0.6f, 0.6f);
    holder->secondIcon = grey;
    grey->SetParent(holder, 2, 2, 0);
    grey->centred = true;
    sizeMenu->AddItem(holder, 3, titles[i], "");
  }
  sizeMenu->FitSizeToItems(3);
}

void BodyToolColor::ClickModeItem(const std::string& tag, int itemMode) {
  if (!Pressed(menuItems[tag])) return;
  // Closes only the submenus: the tool stays current and keeps its mode, so it goes on painting
  // with the last choices. A click on the other item while open switches the mode and leaves the
  // submenus open.
  if (IsCurrent() && mode == itemMode && open) {
    open = false;  // the second click closes
    return;
  }
  // Changing the tool deactivates every tool, this one included, so mode and open are set
  // afterwards.
  SetBodyTool(this);
  mode = itemMode;
  open = true;
}

void BodyToolColor::UpdateMenu() {
  BodyWindow& window = GetBodyWindow();
  const bool parentShown = paintMenu->Parent() != nullptr && paintMenu->Parent()->IsVisible();
  // In brain mode the Decoration icons slide away and the paint items would
  // take clicks that do nothing there: they go with them.
  if (window.IsLive() || !parentShown || !window.CategoryMenuOpen(3)) {
    // The open flag is left as it is, so the submenus come back with the paint menu if the tool is
    // still current by then.
    paintMenu->HideNow();
    swatchMenu->HideNow();
    sizeMenu->HideNow();
    return;
  }
  paintMenu->ShowNow();
  ClickModeItem("paint", 0);
  ClickModeItem("lights", 1);
  paintMenu->Select(IsCurrent() ? menuItems[mode == 0 ? "paint" : "lights"] : nullptr);
  // Has to follow the two ClickModeItem calls, which may just have made this tool current; when
  // another tool has taken over, the submenus close.
  if (!IsCurrent()) open = false;
  if (!open) {
    swatchMenu->HideNow();
    sizeMenu->HideNow();
    return;
  }
  swatchMenu->ShowNow();
  sizeMenu->ShowNow();
  // Eleven swatches right of the brush sizes run past an 800 px window.
  BodyWindow::FitRowBefore(*swatchMenu, GuiDeviceSize().x);
  for (ZelGuiElement* swatch : swatchMenu->Items()) {
    if (Pressed(swatch)) colorIndex = std::stoi(swatch->tag);
  }
  swatchMenu->Select(swatchMenu->GetItem(colorIndex));
  for (int i = 0; i < static_cast<int>(sizeMenu->Items().size()); ++i) {
    // Paint and light sizes are remembered apart, so a press changes only the size of the current
    // mode.
    if (!Pressed(sizeMenu->Items()[static_cast<size_t>(i)])) continue;
    (mode == 0 ? paintSizeIndex : lightSizeIndex) = i;
  }
  sizeMenu->Select(sizeMenu->GetItem(mode == 0 ? paintSizeIndex : lightSizeIndex));
  // Refreshed only while the submenus are open in paint mode; after that the brush keeps its last
  // radius.
  if (mode == 0) brushRadius = BrushRadiusFor(paintSizeIndex);
}

void BodyToolColor::Update(ZelCanvas& canvas) {
  UpdateGuiList(canvas, guiList);
  // Both calls run even when another tool is current: the menu is how this tool gets chosen, and
  // photophores can be selected at any time.
  UpdateMenu();
  UpdatePhotophores();
  if (!IsCurrent() || GetPlayerCreature() == nullptr) return;
  GetBodyWindow().Host().HoldCameraGrab();
  if (mode == 0) {
    Paint(canvas);
  } else {
    PlaceLight(canvas);
  }
}

void BodyToolColor::Paint(ZelCanvas& canvas) {
  // Tests the held button, not the press, so dragging paints one branch after another.
  if (!Input().LeftDown() || Input().Busy()) return;
  BodyWindow& window = GetBodyWindow();
  Creature* creature = GetPlayerCreature();
  const ZelColor& swatch = palette[static_cast<size_t>(std::clamp(colorIndex, 0, kSwatches - 1))];
  const std::vector<Vector2> positions = window.GetCursorPositions(canvas, "main");
  for (Branch* b : creature->branches) {
    if (b->body == nullptr) continue;
    const Vector2 bounds = b->GetBounds();
    const float extent = std::max(bounds.x, bounds.y);
    for (const Vector2& p : positions) {
      float d = FastDistance(b->GetPosition(), p);
      // A cheap test first: beyond extent plus radius the outline is not searched, and d stays the
      // centre distance, which is then too large to pass the check below. With extent 20 and
      // radius 4.44, a centre 30 away is skipped at once, while one 23 away has its outline
      // measured.
      if (d <= extent + brushRadius) {
        // The brush reaches the outline, not the centre; a brush inside
        // the branch is on it.
        const std::optional<Vector2> edge = b->NearestOutlinePoint(p, std::nullopt, 0.0f);
        // Without an outline point the centre distance stands.
        d = b->TestPoint(p) ? 0.0f : edge ? FastDistance(*edge, p) : d;
      }
      if (!(d < brushRadius)) continue;
      // A branch that already shows the swatch is left alone; otherwise holding the button still
      // would mark an edit and play the sound on every update.
      if (!SameRgb(b->colour, swatch)) {
        b->colour = swatch;
        for (ZelSprite* sprite : b->CollectSprites()) sprite->color = swatch;
        MarkChanged();
        window.PlayPlaceSound();
      }
      break;  // a branch is painted at most once per update
    }
  }
}

// Gives null for a selection that is no longer valid but does not reset the member;
// UpdatePhotophores does that.
ICreaturePhotophore* BodyToolColor::CurrentPhotophore() const {
  Creature* creature = GetPlayerCreature();
  // Holds must come before IsRemoved: it compares pointers only, so a photophore that went with a
  // rebuilt creature is rejected without being followed.
  if (creature == nullptr || !Holds(creature->photophores, currentPhotophore) || currentPhotophore->IsRemoved())
    return nullptr;
  return currentPhotophore;
}

// Matches the light by identity and takes the first photophore that has it; if none does, the
// selection stays as it was.
void BodyToolColor::SelectPhotophoreOf(const ZelLight* light) {
  Creature* creature = GetPlayerCreature();
  if (creature == nullptr) return;
  for (ICreaturePhotophore* held : creature->photophores) {
    auto* photophore = dynamic_cast<Photophore*>(held);
    if (photophore == nullptr) continue;
    const bool drives = std::any_of(photophore->lights.begin(), photophore->lights.end(),
                                    [light](const std::shared_ptr<ZelLight>& l) { return l.get() == light; });
    if (drives) {
      currentPhotophore = held;
      return;
    }
  }
}

void BodyToolColor::PlaceLight(ZelCanvas& canvas) {
  BodyWindow& window = GetBodyWindow();
  // One light per press. A press on an existing light places nothing, because UpdatePhotophores
  // has already used it to select that light's photophore.
  if (!Input().LeftPressed() || Input().Busy() || !window.hoveredLights.empty()) return;
  Creature* creature = GetPlayerCreature();
  const std::vector<Vector2> positions = window.GetCursorPositions(canvas, "main");
  for (size_t i = 0; i < positions.size(); ++i) {
    const Vector2& p = positions[i];
    Branch* branch = nullptr;
    // The first position takes the branch the window reports as hovered; further ones are tested
    // against the branches in list order. A position that misses is skipped without stopping the
    // others.
    if (i == 0) {
      branch = window.hoveredBranches.empty() ? nullptr : window.hoveredBranches.front();
    } else {
      for (Branch* b : creature->branches) {
        if (b->body != nullptr && !b->destroyed && b->TestPoint(p)) {
          branch = b;
          break;
        }
      }
    }
    if (branch == nullptr) continue;
    std::shared_ptr<ZelLight> light = NewLightFromScript(LightScriptFor(lightSizeIndex));
    // Kept in the branch's own frame, so it stays on its spot as the branch turns.
    light->offset = RotateVectorDegrees(Vector2::Subtract(p, branch->GetPosition()), -branch->GetAngleDegrees());
    light->bulb = true;
    light->colour = palette[static_cast<size_t>(std::clamp(colorIndex, 0, kSwatches - 1))];
    // The branch and the photophore share the same light object, so a change made through one is
    // seen through the other.
    branch->lights.push_back(light);
    if (auto* photophore = dynamic_cast<Photophore*>(CurrentPhotophore())) {
      photophore->lights.push_back(light);
    } else {
      // Cleared first so that no stale selection remains if there is no living base. Otherwise the
      // new photophore becomes the selection, and the next light, even one from this same press,
      // joins it.
      currentPhotophore = nullptr;
      Branch* base = creature->baseBranch;
      // Without a living base the light shines on its own, with no cell.
      if (base != nullptr && base->IsAlive() && IsBranchOf(creature, base)) {
        currentPhotophore = creature->AddPhotophore({light});
      }
    }
    window.PlayPlaceSound();
    MarkChanged();
  }
}

void BodyToolColor::UpdatePhotophores() {
  // Drops a stale selection before anything below follows the pointer.
  currentPhotophore = CurrentPhotophore();
  BodyWindow& window = GetBodyWindow();
  Creature* creature = GetPlayerCreature();
  if (creature == nullptr) return;
  for (ICreaturePhotophore* held : creature->photophores) {
    auto* photophore = dynamic_cast<Photophore*>(held);
    if (photophore == nullptr) continue;
    const bool hovered =
        std::any_of(photophore->lights.begin(), photophore->lights.end(),
                    [&](const std::shared_ptr<ZelLight>& l) { return Holds(window.hoveredLights, l.get()); });
    // Hovering over one light marks all lights of its photophore, which shows what belongs
    // together.
    if (hovered) {
      for (const auto& light : photophore->lights) light->showDisc = true;
    }
  }
  if (Input().LeftPressed() && !window.hoveredLights.empty()) SelectPhotophoreOf(window.hoveredLights.front());
  // A press away from the branches ends the selection, so the next light placed starts a
  // photophore of its own. It comes after the selection above and overrides it when the pressed
  // light has no hovered branch under it.
  if ((Input().LeftPressed() || Input().RightPressed()) && !Input().Busy() && window.hoveredBranches.empty()) {
    currentPhotophore = nullptr;
  }
  // The cast also yields null for an empty selection, so no separate check is needed.
  if (auto* photophore = dynamic_cast<Photophore*>(currentPhotophore)) {
    for (const auto& light : photophore->lights) light->showRing = true;
  }
}

void BodyToolColor::Draw(ZelCanvas& canvas) { DrawGuiList("hud", canvas, guiList); }

void BodyToolColor::DrawActive(ZelCanvas& canvas, int x, int y, bool) {
  DrawLayer* hud = canvas.FindLayer("hud");
  DrawLayer* main = canvas.FindLayer("main");
  if (hud == nullptr || main == nullptr || Input().Busy()) return;
  const ZelColor& swatch = palette[static_cast<size_t>(std::clamp(colorIndex, 0, kSwatches - 1))];
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  // The brush radius is in units of the main layer and is scaled to the screen, so the circle
  // shows the real reach at the current zoom; a light gets a fixed marker of radius 4.
  const float r = mode == 0 ? canvas.LayerToScreenScale({brushRadius, brushRadius}, *main).x : 4.0f;
  SetDrawColor(*hud, swatch);
  DrawFilledCircle(*hud, 16, fx, fy, r, 0.0f);
  DrawFilledCircle(*hud, 16, fx, fy, r / 3.0f, 0.0f);
  hud->SetColor(0.3f, 0.3f, 0.3f, 1.0f);
  if (mode == 0) {
    DrawCircle(*hud, 16, fx, fy, r, 0.0f, 4.0f);
  } else {
    // From 90 to 450 degrees is one full turn, so the ring is closed.
    DrawCircleArc(*hud, 16, fx, fy, r, 90.0f, 450.0f, 4.0f);
  }
}
