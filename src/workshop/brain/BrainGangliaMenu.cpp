/*
 * Shows the brain's ganglia as a ring of hexagon icons for choosing, adding, removing, swapping
 * and copying them. Update first rebuilds icons that no longer match the brain, then runs their
 * buttons, and either continues a drag or handles new presses. Icons own their shapes, while
 * guiList, draggedIcon and dropIcon hold bare pointers to them, so rebuilding ends any drag.
 * Changes to the brain are followed by BuildIcons and by marking the window changed.
 */
#include "workshop/brain/BrainGangliaMenu.h"

#include <array>
#include <cmath>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/sound/SoundAsset.h"
#include "app/SharedObjects.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/Ganglion.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"
#include "workshop/brain/BrainEditorStyle.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/brain/CircuitWindow.h"

namespace {
// The ring's directions in walking order.
const std::array<Vector3, 6> kRing = {Vector3(1, -1, 0), Vector3(1, 0, -1), Vector3(0, 1, -1),
                                      Vector3(-1, 1, 0), Vector3(-1, 0, 1), Vector3(0, -1, 1)};
constexpr float kMiniatureScale = 0.16f;
constexpr float kButtonSize = 68;
constexpr float kHitScale = 0.8f;  // of a button's size, around its centre

// Six segments turn the round shape into a hexagon. Being centred, it takes its position as the
// middle, which lets frame and button share one place.
std::unique_ptr<ZelGuiShape> Hexagon(float size, const ZelColor& colour) {
  auto shape = std::make_unique<ZelGuiShape>();
  shape->Init(0, 0, static_cast<int>(size), static_cast<int>(size), 8);
  shape->segments = 6;
  shape->colour = colour;
  shape->layerName = "brainhud";
  shape->centred = true;
  return shape;
}
}  // namespace

GanglionIcon::GanglionIcon() = default;
GanglionIcon::~GanglionIcon() = default;

// A null owner makes the add icon, which is smaller and carries both a "+" and a copy picture;
// Update shows one or the other depending on a drag.
void GanglionIcon::Init(Ganglion* owner, const Vector2& position, GuiList& list) {
  ganglion = owner;
  place = {std::floor(position.x), std::floor(position.y)};
  const bool add = owner == nullptr;
  frame = Hexagon(add ? 68.0f : 80.0f, BrainEditorStyle::selectionColour);
  frame->HideNow();
  button = Hexagon(add ? 60.0f : kButtonSize, add ? BrainEditorStyle::addIconColour : BrainEditorStyle::iconColour);
  button->AddButton(true);
  ZelGuiButton& b = *button->Button();
  b.InitDefaultSounds();
  b.rightButton = true;
  b.sounds.press = LoadSoundAsset("sfx/ui/brain_open.ogg");
  b.hitArea.scale = kHitScale;
  b.highlightAlphas[0] = 0.5f;
  if (add) {
    auto* label = button->Make<ZelGuiLabel>();
    label->Init("+", FontName::kBold, 0, 0);
    label->colour = BrainEditorStyle::addLabelColour;
    button->SetLabel(label);
    auto* copy = button->Make<ZelGuiGraphic>();
    copy->Init("gfx/brain/menu_copy.png", 0, 0, 1.0f);
    copy->layerName = "brainhud";
    copy->HideNow();
    button->SetIcon(copy);
  }
  // The frame enters the list before its button and is drawn beneath it. At 80 against 68 it shows
  // as a rim of 6 around a ganglion's button.
  for (ZelGuiShape* shape : {frame.get(), button.get()}) {
    shape->position = place;
    list.push_back(shape);
  }
}

bool GanglionIcon::Hovered() const { return button->Button()->pointer.hover; }

bool GanglionIcon::Pressed() const { return button->Button()->pointer.hit; }

float BrainGangliaMenu::RingReach() {
  // The top and bottom sides of the ring stand seven tile rows out.
  const float farthest = std::fabs(std::floor(Ganglion::CubeToPosition(Vector3(2, 6, -8)).y));
  // Adds half the clickable height, 68 * 0.8 / 2 = 27.2, to the centre's distance.
  return farthest + kButtonSize * kHitScale / 2;
}

BrainGangliaMenu::BrainGangliaMenu(CircuitWindow& window) : BrainTool(window) {}

BrainGangliaMenu::~BrainGangliaMenu() = default;

void BrainGangliaMenu::Setup() {
  icons.clear();
  guiList.clear();
}

void BrainGangliaMenu::Deactivate() {
  draggedIcon = nullptr;
  dropIcon = nullptr;
  dragStarted = false;
}

// Drops the drag and the list's bare pointers before the icons that own the shapes are destroyed.
void BrainGangliaMenu::ClearIcons() {
  Deactivate();
  guiList.clear();
  icons.clear();
}

// Walks a ring of radius 8 in cube coordinates, three icons to a side with the corners left free.
// The first side has (6,2,-8), (4,4,-8) and (2,6,-8); the next step reaches the corner (0,8,-8),
// the direction turns, and two more tiles lead to (-2,8,-6).
void BrainGangliaMenu::BuildIcons() {
  ClearIcons();
  Brain* brain = GetBrain();
  if (!brain) return;
  Vector3 cube(6, 2, -8);
  int direction = 3;
  auto step = [&](int times) {
    for (int i = 0; i < times; ++i) cube = cube + kRing[static_cast<size_t>(direction)];
  };
  int count = 0;
  for (const auto& ganglion : brain->Ganglia()) {
    icons.push_back(std::make_unique<GanglionIcon>());
    icons.back()->Init(ganglion.get(), Ganglion::CubeToPosition(cube), guiList);
    step(2);
    if (++count % 3 == 0) {
      direction = (direction + 1) % 6;
      step(2);
    }
  }
  // The add icon takes the next free place on the ring. It has to stay the last in the list,
  // because AddIcon looks nowhere else.
  if (count < kMaxIcons && EditAllowed()) {
    icons.push_back(std::make_unique<GanglionIcon>());
    GanglionIcon& add = *icons.back();
    add.Init(nullptr, Ganglion::CubeToPosition(cube), guiList);
    if (LeftHeld()) {
      // Rebuilt right after a drop: the add icon fades in again.
      add.frame->SetAlpha(0);
      add.button->SetAlpha(0);
    }
  }
}

GanglionIcon* BrainGangliaMenu::AddIcon() const {
  return !icons.empty() && icons.back()->ganglion == nullptr ? icons.back().get() : nullptr;
}

// Null finds the add icon if there is one, since that icon has no ganglion.
GanglionIcon* BrainGangliaMenu::IconOf(const Ganglion* ganglion) const {
  for (const auto& icon : icons) {
    if (icon->ganglion == ganglion) return icon.get();
  }
  return nullptr;
}

const GanglionIcon* BrainGangliaMenu::HoveredGanglionIcon() const {
  for (const auto& icon : icons) {
    if (icon->ganglion && icon->Hovered()) return icon.get();
  }
  return nullptr;
}

void BrainGangliaMenu::RefreshIcons(bool animate) {
  Ganglion* current = GetGanglion();
  for (const auto& icon : icons) {
    if (!icon->ganglion) {
      icon->frame->SetShown(true);
      if (!dragStarted) icon->button->label->SetText("+");
      continue;
    }
    if (icon->ganglion == current) {
      icon->frame->SetShown(true);
      if (animate) icon->frame->SetAlpha(1);
    } else if (animate) {
      icon->frame->HideNow();
    } else {
      icon->frame->SetShown(false);
    }
  }
}

// Compares addresses in order without following them, so icons of ganglia already gone can be
// checked. Icons A, B against ganglia B, A are stale, and so are A, B against A, B, C, where the
// count of 2 differs from 3.
bool BrainGangliaMenu::IconsStale() const {
  Brain* brain = GetBrain();
  if (!brain) return !icons.empty();
  const auto& ganglia = brain->Ganglia();
  size_t i = 0;
  for (const auto& icon : icons) {
    if (!icon->ganglion) continue;
    if (i >= ganglia.size() || ganglia[i].get() != icon->ganglion) return true;
    ++i;
  }
  return i != ganglia.size();
}

void BrainGangliaMenu::Update(ZelCanvas& canvas) {
  Brain* brain = GetBrain();
  if (!brain) return;
  // Ganglia that went away (a replaced creature, a loaded document) are
  // never reached through the old icons: they are dropped and rebuilt.
  if (IconsStale()) ClearIcons();
  if (icons.empty()) BuildIcons();

  UpdateGuiList(canvas, guiList);
  for (const auto& icon : icons) {
    // Each update takes 15% off the remaining way, so an icon slows as it nears its place: 100,
    // 85, 72.25 and so on. This counts updates, not time.
    icon->offset = {icon->offset.x - icon->offset.x * 0.15f, icon->offset.y - icon->offset.y * 0.15f};
    icon->frame->offset = icon->offset;
    icon->button->offset = icon->offset;
  }

  GanglionIcon* add = AddIcon();
  // A new press ends whatever an earlier drag left behind, before HandlePresses can start another.
  if (LeftPressed()) {
    Deactivate();
  } else if (dragStarted) {
    Window().Objects().cursor->MarkUsed();
  }
  if (add) {
    add->button->label->SetShown(!dragStarted);
    add->button->icon->SetShown(dragStarted);
  }

  if (draggedIcon) {
    // A press turns into a drag once the mouse has left the icon, so a plain click only selects.
    if (!draggedIcon->Hovered()) dragStarted = true;
    dropIcon = nullptr;
    for (const auto& icon : icons) {
      // The add icon qualifies too, as its null ganglion differs from the dragged one. The target
      // is found anew in each update, so moving off an icon cancels it.
      if (icon->Hovered() && icon->ganglion != draggedIcon->ganglion) dropIcon = icon.get();
    }
    if (LeftReleased()) {
      // Drop needs both drag pointers, so it has to run before Deactivate.
      if (dropIcon) Drop(*brain);
      Deactivate();
    }
  } else if (HandlePresses(*brain)) {
    // The icons were just rebuilt and have not been through the list's update, so they are left
    // for the next one.
    return;
  }
  for (const auto& icon : icons) {
    if (icon->Hovered()) Window().Objects().cursor->MarkUsed();
  }
  RefreshIcons(true);
}

// Returns true once it has rebuilt the icons. The loop must be left at that moment, since
// BuildIcons empties the very list it runs over.
bool BrainGangliaMenu::HandlePresses(Brain& brain) {
  CircuitWindow& w = Window();
  for (const auto& held : icons) {
    GanglionIcon* icon = held.get();
    if (!icon->Pressed()) continue;
    if (Window().Objects().cursor->right.down && icon->ganglion) {
      // If the brain refuses to remove the ganglion, the icons stay as they are and the loop goes
      // on.
      if (brain.DestroyGanglion(icon->ganglion, false)) {
        w.ShowGanglion(brain.CurrentGanglion());
        BuildIcons();
        w.MarkChanged();
        return true;
      }
    } else if (Window().Objects().cursor->left.down) {
      if (!icon->ganglion) {
        w.ShowGanglion(brain.AddGanglion());
        w.ClearSelection();
        BuildIcons();
        w.MarkChanged();
        return true;
      }
      w.ShowGanglion(icon->ganglion);
      RefreshIcons(false);
      if (LeftPressed()) draggedIcon = icon;
    }
  }
  return false;
}

void BrainGangliaMenu::Drop(Brain& brain) {
  CircuitWindow& w = Window();
  // Ganglia and places are copied out first, because BuildIcons below destroys the icons both
  // pointers lead to.
  Ganglion* moving = draggedIcon->ganglion;
  const Vector2 from = draggedIcon->place;
  Ganglion* onto = dropIcon->ganglion;
  const Vector2 to = dropIcon->place;
  if (onto) {
    if (!moving) return;
    brain.SwapGanglia(moving, onto);
    brain.RenumberGanglia();
  } else {
    if (!moving) return;
    // Dropping on the add icon makes a new ganglion from the dragged one, which itself stays where
    // it is.
    brain.AddGanglionFromJson(moving, w.Host().PlayerDocument());
  }
  w.ClearSelection();
  BuildIcons();
  w.MarkChanged();
  // The icons are new, so they are looked up again by ganglion. The offset is the start minus the
  // new place: from 100 to a place at 300 it is -200, which puts the icon back at 100 for Update
  // to shrink.
  if (onto) {
    // Each starts at the other's place and slides home.
    if (GanglionIcon* a = IconOf(moving)) a->offset = {from.x - a->place.x, from.y - a->place.y};
    if (GanglionIcon* b = IconOf(onto)) b->offset = {to.x - b->place.x, to.y - b->place.y};
  } else if (!brain.Ganglia().empty()) {
    if (GanglionIcon* made = IconOf(brain.Ganglia().back().get()))
      made->offset = {from.x - made->place.x, from.y - made->place.y};
  }
}

void BrainGangliaMenu::Draw(ZelCanvas& canvas) {
  DrawLayer* layer = canvas.FindLayer("brainhud");
  if (!layer) return;
  for (ZelGuiElement* element : guiList) element->DrawAll(*layer);
  for (const auto& icon : icons) {
    if (icon->ganglion) {
      // The miniature is not an element of the list, so the sliding offset has to be added by hand
      // to keep it on its button.
      const Vector2 at{icon->place.x + icon->offset.x, icon->place.y + icon->offset.y};
      DrawGanglion(layer, icon->ganglion, at, 0, kMiniatureScale, true);
    }
  }
  if (!dragStarted || !draggedIcon) return;
  const Vector2 start = draggedIcon->place;
  if (dropIcon) {
    const float thickness = 5;
    SetDrawColor(*layer, BrainEditorStyle::swapColour);
    layer->DrawThickLine(start.x, start.y, dropIcon->place.x, dropIcon->place.y, thickness);
    DrawFilledCircle(*layer, 16, start.x, start.y, thickness * 2, 0);
    // A swap gets a dot at both ends; a copy onto the add icon gets one at the start only.
    if (dropIcon->ganglion) DrawFilledCircle(*layer, 16, dropIcon->place.x, dropIcon->place.y, thickness * 2, 0);
  } else {
    const float thickness = 3;
    const Vector2 m = MouseOnBrain();
    SetDrawColor(*layer, BrainEditorStyle::iconColour);
    layer->DrawThickLine(start.x, start.y, m.x, m.y, thickness);
    DrawFilledCircle(*layer, 16, start.x, start.y, thickness * 2, 0);
    DrawFilledCircle(*layer, 16, m.x, m.y, thickness * 2, 0);
    // The dragged ganglion as a hexagon at the mouse.
    DrawFilledCircle(*layer, 6, m.x, m.y, 34, 0);
    if (draggedIcon->ganglion) SetDrawColor(*layer, draggedIcon->ganglion->GetColour());
    // Drawn over the hexagon of 34, this one of 28.9 leaves a rim in the icon colour around the
    // ganglion's own.
    DrawFilledCircle(*layer, 6, m.x, m.y, 34 * 0.85f, 0);
  }
  // Puts the layer back to opaque white, so that the drag colours do not tint what is drawn next.
  layer->SetColor(1, 1, 1, 1);
}
