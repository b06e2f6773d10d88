#include "workshop/body/BodyWindow.h"

#include <cmath>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Log.h"
#include "app/sound/SoundGroup.h"
#include "app/TextUtils.h"
#include "app/SharedObjects.h"
#include "bindings/LimbGenerator.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/limbs/LimbCategories.h"
#include "geometry/VectorDistances.h"
#include "gui/GuiFrame.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"
#include "workshop/body/BodyWindowHost.h"
#include "workshop/body/BodyToolColor.h"
#include "workshop/body/BodyToolDelete.h"
#include "workshop/body/BodyToolLimb.h"
#include "workshop/menus/MenuItems.h"
#include "workshop/body/BodyToolMuscle.h"

namespace {

const char* const kCategoryIcons[4] = {"gfx/menus/icon_parts", "gfx/menus/icon_items", "gfx/menus/icon_senses",
                                       "gfx/menus/icon_aesthetics"};

Vector2 FromVec2f(Vec2f v) { return Vector2(v.x, v.y); }

}  // namespace

BodyWindow::BodyWindow(BodyWindowHost& owner) : host(owner) {}

BodyWindow::~BodyWindow() {
  // A part in hand goes back to (or out of) the dish before the tools go.
  if (limbTool != nullptr) limbTool->DiscardPart();
}

std::unique_ptr<BodyWindow> BodyWindow::New(BodyWindowHost& owner) {
  auto window = std::make_unique<BodyWindow>(owner);
  window->placeSound = LoadSoundAsset("sfx/ui/limb_place.ogg");
  window->removeSound = LoadSoundAsset("sfx/ui/limb_remove.ogg");
  return window;
}

void BodyWindow::Load() {
  const int stage = loadStage++;
  if (stage == 0) {
    Log("                            &&&&&&&&&& editor load &&&&&&&&&&");
    auto color = std::make_unique<BodyToolColor>(*this);
    auto muscle = std::make_unique<BodyToolMuscle>(*this);
    auto limb = std::make_unique<BodyToolLimb>(*this);
    auto remover = std::make_unique<BodyToolDelete>(*this);
    colorTool = color.get();
    muscleTool = muscle.get();
    limbTool = limb.get();
    deleteTool = remover.get();
    ownedTools_.push_back(std::move(color));
    ownedTools_.push_back(std::move(muscle));
    ownedTools_.push_back(std::move(limb));
    ownedTools_.push_back(std::move(remover));
    for (const auto& tool : ownedTools_) tools.push_back(tool.get());
    for (BodyTool* tool : tools) tool->Setup();
  } else if (stage == 3) {
    BuildCategoryBar();
  } else if (stage >= 4 && stage <= 7) {
    AddCategoryIcon(stage - 4);
  } else if (stage == 8) {
    AddMusclesItem();
  } else if (stage == 9) {
    colorTool->paintMenu->SetParent(categoryBar, 3, -1, 0);
  } else if (stage == 10) {
    BuildCategoryMenus();
  } else if (stage == 11) {
    limbNameQueue = LimbGenerators().ListGenerators();
  } else if (stage == 12) {
    if (!limbNameQueue.empty()) {
      // The last name first: icons are added in reverse list order.
      const std::string next = limbNameQueue.back();
      limbNameQueue.pop_back();
      AddLimbIcon(next);
      --loadStage;
    }
  } else if (stage == 13) {
    FitCategoryMenus();
  } else if (stage == kLastLoadStage) {
    loaded = true;
  }
}

void BodyWindow::BuildCategoryBar() {
  auto bar = std::make_unique<ZelGuiMenubar>();
  categoryBar = bar.get();
  elements_.push_back(std::move(bar));
  categoryBar->Init(0, -60, 100, 60);
  categoryBar->AnchorYToScreen();
  categoryBar->itemSize = Vector2(60, 60);
  categoryBar->selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
  categoryBar->colour = ZelColor(0.3f, 0.3f, 0.3f);
  categoryBar->tooltipWidth = 210;
  categoryBar->selectOnPress = true;
}

void BodyWindow::AddCategoryIcon(int index) {
  auto icon = std::make_unique<ZelGuiGraphic>();
  ZelGuiGraphic* raw = icon.get();
  elements_.push_back(std::move(icon));
  raw->Init(kCategoryIcons[index], 0, 0, 1.0f);
  categoryItems[index] = raw;
  const std::string title = GetLimbCategoryName(index);
  categoryBar->AddItem(raw, 0, title, title + " category");
  raw->tag = LowerCase(title);
}

void BodyWindow::AddMusclesItem() {
  auto icon = std::make_unique<ZelGuiGraphic>();
  musclesItem = icon.get();
  elements_.push_back(std::move(icon));
  musclesItem->Init("gfx/menus/icon_muscles", 0, 0, 1.0f);
  categoryBar->AddItem(musclesItem, 0, "Muscles", "");
  musclesItem->tag = "muscles";
  categoryBar->FitSizeToItems(0);
  for (ZelGuiElement* item : categoryBar->items) {
    if (item->button) item->button->pressSound = LoadSoundAsset(kCategorySound);
  }
}

void BodyWindow::BuildCategoryMenus() {
  for (size_t i = 0; i < categoryMenus.size(); ++i) {
    auto menu = std::make_unique<ZelGuiMenubar>();
    ZelGuiMenubar* raw = menu.get();
    elements_.push_back(std::move(menu));
    raw->Init(0, 0, 2000, 60);
    raw->SetParent(categoryBar, 3, -1, 0);
    raw->itemSize = Vector2(60, 60);
    raw->colour = ZelColor(0.0f, 0.0f, 0.0f, 0.0f);
    raw->selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
    raw->selectOnPress = true;
    categoryMenus[i] = raw;
  }
  // The decoration icons follow the paint controls.
  categoryMenus[3]->SetParent(colorTool->paintMenu, 3, -1, 0);
}

void BodyWindow::AddLimbIcon(const std::string& generatorName) {
  LimbGenerator* generator = FindLimbGenerator(generatorName);
  if (generator == nullptr) return;
  const int category = generator->GetCategory();
  if (!IsLimbCategory(category)) {
    Log("ERROR: limb '" + generator->GetName() + "' has no category " + std::to_string(category) +
        " in the body editor; it gets no icon");
    return;
  }
  auto icon = std::make_unique<ZelGuiGraphic>();
  ZelGuiGraphic* raw = icon.get();
  elements_.push_back(std::move(icon));
  raw->Init("limbs/" + generator->GetIcon(), 0, 0, 1.0f);
  categoryMenus[static_cast<size_t>(category)]->AddItem(raw, 0, generator->GetName(), generator->GetDescription());
  raw->tag = LowerCase(generator->GetName());
}

void BodyWindow::FitCategoryMenus() {
  for (ZelGuiMenubar* menu : categoryMenus) {
    menu->FitSizeToItems(0);
    menu->position.x = -2.0f * menu->size.x;
  }
  // Each category's tooltip names it and the limbs it holds, in the order
  // their icons show.
  for (int i = 0; i < kLimbCategoryCount; ++i) {
    std::string limbs;
    for (const ZelGuiElement* item : categoryMenus[static_cast<size_t>(i)]->items) {
      const ZelGuiTooltip* tip = categoryMenus[static_cast<size_t>(i)]->FindTooltipFor(item);
      if (tip == nullptr) continue;
      limbs += (limbs.empty() ? "" : ", ") + tip->GetTitleText();
    }
    const std::string title = GetLimbCategoryName(i);
    categoryBar->SetItemTooltip(categoryItems[i], 0, title,
                                title + " category: " + (limbs.empty() ? std::string("no limbs") : limbs));
  }
}

void BodyWindow::Update(ZelCanvas& canvas) {
  changed = false;
  if (!loaded) return;
  if (GetPlayerCreature() != nullptr) {
    UpdateCategories(canvas);
    UpdateHover(canvas);
    UpdateTools(canvas);
  } else {
    // Nothing to edit: what the tools hold of the creature that was goes.
    limbTool->Revalidate();
  }
  if (IsLive()) ResetToolsForLive();
}

void BodyWindow::UpdateCategories(ZelCanvas& canvas) {
  UpdateGuiList(canvas, guiList);
  if (IsLive()) return;
  std::vector<ZelGuiElement*> bars{categoryBar};
  bars.insert(bars.end(), categoryMenus.begin(), categoryMenus.end());
  const bool visible = CanEditLimbs() && !host.BrainPanelOpen();
  for (ZelGuiElement* bar : bars) {
    if (visible) {
      bar->ShowNow();
    } else {
      bar->HideNow();
      for (ZelGuiElement* item : dynamic_cast<ZelGuiMenubar*>(bar)->items) {
        if (!item->button) continue;
        ZelGuiButton& b = *item->button;
        b.hover = b.held = b.hit = b.released = b.clicked = b.pressedInside = false;
      }
    }
  }
  categoryBar->Update(canvas);
  UpdateCategoryMenus();
  for (int i = 0; i < 4; ++i) {
    categoryMenus[static_cast<size_t>(i)]->Update(canvas);
    if (visible && Pressed(categoryItems[i])) SelectCategory(i);
  }
  if (visible && Pressed(musclesItem)) SelectMuscleTool();
  UpdateBarSelection();
}

void BodyWindow::UpdateCategoryMenus() {
  for (int i = 0; i < 4; ++i) {
    ZelGuiMenubar* menu = categoryMenus[static_cast<size_t>(i)];
    float& x = menu->position.x;
    if (CategoryMenuOpen(i)) {
      x -= x * 0.45f * GuiFrameFactor();
      if (std::fabs(x) < 0.0001f) x = 0.0f;
    } else {
      x = -2.0f * menu->size.x;
    }
  }
}

bool BodyWindow::CategoryMenuOpen(int index) const {
  return index >= 0 && index == selectedCategory && (active || !host.BrainPaintToolActive());
}

void BodyWindow::UpdateBarSelection() {
  if (selectedCategory >= 0 && selectedCategory <= 3) {
    ZelGuiMenubar* menu = categoryMenus[static_cast<size_t>(selectedCategory)];
    for (ZelGuiElement* item : std::vector<ZelGuiElement*>(menu->items)) {
      if (Pressed(item)) SelectLimbIcon(item->tag);
    }
    if (currentTool != limbTool) menu->Select(nullptr);
    categoryBar->Select(categoryItems[selectedCategory]);
  }
  if (currentTool == muscleTool) {
    categoryBar->Select(musclesItem);
  } else if (currentTool == nullptr && !active) {
    categoryBar->Select(nullptr);
  }
}

void BodyWindow::UpdateHover(ZelCanvas& canvas) {
  hoveredBranches.clear();
  hoveredMuscles.clear();
  hoveredLights.clear();
  Creature* creature = GetPlayerCreature();
  if (creature == nullptr) return;
  const Vector2 m = FromVec2f(canvas.MouseOnLayer("main"));
  for (Branch* b : creature->branches) {
    if (b->invisible || b->destroyed || b->body == nullptr) continue;
    if (b->TestPoint(m)) hoveredBranches.push_back(b);
    const Vector2 at = b->GetPosition();
    for (const auto& light : b->lights) {
      const Vector2 world = Vector2::Add(at, light->GetRotatedOffset(b->GetAngleDegrees(), 1.0f));
      if (FastDistance(world, m) < kLightReach) hoveredLights.push_back(light.get());
    }
  }
  for (ICreatureMuscle* muscle : creature->muscles) {
    for (int u = 0; u < muscle->UnitCount(); ++u) {
      const b2Joint* joint = muscle->UnitJoint(u);
      if (joint == nullptr) continue;
      const Vector2 a = CopyVector2(joint->GetAnchorA());
      const Vector2 b = CopyVector2(joint->GetAnchorB());
      if (FastDistance(ClosestPointOnSegment(m, a, b), m) < kMuscleReach) hoveredMuscles.push_back(muscle);
    }
  }
}

void BodyWindow::UpdateTools(ZelCanvas& canvas) {
  if (IsLive()) return;
  Creature* creature = GetPlayerCreature();
  // Highlights are made afresh each update; sprites that behaviours
  // animate keep their own tint.
  for (Branch* b : creature->branches) {
    for (ZelSprite* sprite : b->CollectSprites()) {
      if (sprite->behaviors.empty()) sprite->tint.alpha = 0.0f;
    }
  }
  if (!hoveredBranches.empty()) {
    Branch* root = hoveredBranches.front()->GetLimbRoot();
    TintBranches(root->CollectDescendants(creature->branches, true, false), 0.5f + 0.2f * PulseFast());
  }
  for (BodyTool* tool : tools) tool->Update(canvas);
}

void BodyWindow::Render(ZelCanvas& canvas) {
  if (!loaded || GetPlayerCreature() == nullptr || IsLive()) return;
  for (BodyTool* tool : tools) tool->Draw(canvas);
  DrawGuiList("hud", canvas, guiList);
  DrawLayer* hud = canvas.FindLayer("hud");
  if (hud != nullptr && (active || !host.BrainPaintToolActive())) {
    if (selectedCategory >= 0) {
      categoryMenus[static_cast<size_t>(selectedCategory)]->DrawAll(*hud);
    } else {
      const Vector2 at = categoryBar->ComputeScreenPosition();
      hud->SetColor(0.44f, 0.59f, 0.74f, 1.0f);
      hud->DrawText("Swipe along red diamonds to make muscles.", static_cast<int>(at.x + categoryBar->size.x + 26),
                    static_cast<int>(at.y + 22), FontName::kSmall, 0);
    }
  }
  if (hud != nullptr) categoryBar->DrawAll(*hud);
  if (currentTool == nullptr) return;
  const std::vector<Vector2> cursors = GetCursorPositions(canvas, "hud");
  for (size_t i = 0; i < cursors.size(); ++i) {
    currentTool->DrawActive(canvas, static_cast<int>(cursors[i].x), static_cast<int>(cursors[i].y), i == 1);
  }
}

void BodyWindow::SetTool(BodyTool* tool) {
  DeactivateTools();
  currentTool = tool;
}

void BodyWindow::DeactivateTools() {
  for (BodyTool* tool : tools) tool->Deactivate();
  currentTool = nullptr;
}

void BodyWindow::SelectCategory(int index) {
  host.DeactivateBrainTools();
  if (index < 0 || index > 3) return;
  if (index != selectedCategory || currentTool != limbTool) {
    SetTool(limbTool);
    selectedCategory = index;
    Log("body category " + std::to_string(index));
  }
}

void BodyWindow::SelectMuscleTool() {
  host.DeactivateBrainTools();
  if (currentTool == muscleTool) return;
  SetTool(muscleTool);
  selectedCategory = -1;
  Log("body tool: muscles");
}

void BodyWindow::SelectLimbIcon(const std::string& iconName) {
  if (Shared().cursor != nullptr) Shared().cursor->ResetInput();
  SetTool(limbTool);
  const std::string lower = LowerCase(iconName);
  if (!lower.empty()) {
    bool found = false;
    for (int i = 0; i < 4 && !found; ++i) {
      for (ZelGuiElement* item : categoryMenus[static_cast<size_t>(i)]->items) {
        if (item->tag != lower) continue;
        SelectCategory(i);
        categoryMenus[static_cast<size_t>(i)]->Select(item);
        found = true;
        break;
      }
    }
    if (!found) {
      Log("ERROR: could not select limb icon '" + lower + "'");
      return;
    }
  }
  limbTool->SelectLimb(lower);
  Log("body tool: limb '" + lower + "'");
}

ZelGuiElement* BodyWindow::ClearCategorySelection() {
  DeactivateTools();
  ZelGuiElement* was = categoryBar != nullptr ? categoryBar->selected : nullptr;
  if (categoryBar != nullptr) categoryBar->Select(nullptr);
  return was;
}

void BodyWindow::ToggleSymmetry() {
  symmetry = !symmetry;
  if (limbTool != nullptr && limbTool->newPart && !limbTool->movingExisting) limbTool->Remake();
}

bool BodyWindow::CanEditLimbs() const { return host.LevelFlag("edit_limbs"); }

bool BodyWindow::IsLive() const { return host.IsLive(); }

Creature* BodyWindow::GetPlayerCreature() const { return host.PlayerCreature(); }

std::vector<Vector2> BodyWindow::GetCursorPositions(ZelCanvas& canvas, const std::string& layerName) const {
  std::vector<Vector2> positions{FromVec2f(canvas.MouseOnLayer(layerName))};
  if (symmetry) positions.push_back(MirrorCursor(canvas, layerName));
  return positions;
}

Vector2 BodyWindow::MirrorCursor(ZelCanvas& canvas, const std::string& layerName) const {
  const Vector2 m = FromVec2f(canvas.MouseOnLayer(layerName));
  Creature* creature = GetPlayerCreature();
  if (creature == nullptr) return m;
  Vector2 c = creature->GetPosition();
  if (layerName == "hud") {
    DrawLayer* main = canvas.FindLayer("main");
    if (main == nullptr) return m;
    c = FromVec2f(canvas.LayerToScreen({c.x, c.y}, *main));
  }
  return Vector2(m.x, 2.0f * c.y - m.y);
}

std::string BodyWindow::GetCategoryName() const {
  if (categoryBar == nullptr || categoryBar->selected == nullptr) return "n/a";
  const ZelGuiTooltip* tip = categoryBar->FindTooltipFor(categoryBar->selected);
  return tip != nullptr ? LowerCase(tip->GetTitleText()) : "n/a";
}

void BodyWindow::ResetToolsForLive() {
  if (limbTool != nullptr) limbTool->Deactivate();
  if (muscleTool != nullptr) muscleTool->Deactivate();
}

void BodyWindow::PlayPlaceSound() const { PlaySampleInGroup(placeSound, "gui", false, false, 1.0f); }

void BodyWindow::PlayRemoveSound() const { PlaySampleInGroup(removeSound, "gui", false, false, 1.0f); }
