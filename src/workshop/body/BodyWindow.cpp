/*
 * Drives the in-game body editor: a staged load builds the tools and menus, and from then on every
 * update turns menu presses and the mouse into a current tool and lets the tools work on the
 * player creature. Input flows from the bar and sub-menus into the Select methods, which pass
 * through SetTool so that whatever the previous tool held is dropped first. The hover lists are
 * refilled before the tools run, since the highlight reads them. The selected category and the
 * current tool are separate state: a category can stay chosen while no tool is in hand. Nothing is
 * updated or drawn until the last load stage has run.
 */
#include "workshop/body/BodyWindow.h"

#include <algorithm>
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

// Indexed by limb category 0 to 3, the same index that categoryItems_ and categoryMenus_ use, so
// the order here must match the order of the categories.
const char* const kCategoryIcons[4] = {"gfx/menus/icon_parts", "gfx/menus/icon_items", "gfx/menus/icon_senses",
                                       "gfx/menus/icon_aesthetics"};

Vector2 FromVec2f(Vec2f v) { return Vector2(v.x, v.y); }

}  // namespace

// The host and the shared objects are kept by reference, so both must outlive the window.
BodyWindow::BodyWindow(BodyWindowHost& owner, const SharedObjects& objects, PulseReads pulses)
    : host_(owner), objects_(objects), pulses_(pulses) {}

BodyWindow::~BodyWindow() {
  // A part in hand goes back to (or out of) the dish before the tools go.
  if (limbTool_ != nullptr) limbTool_->DiscardPart();
}

std::unique_ptr<BodyWindow> BodyWindow::New(BodyWindowHost& owner, const SharedObjects& objects) {
  auto window = std::make_unique<BodyWindow>(owner, objects);
  window->placeSound_ = LoadSoundAsset("sfx/ui/limb_place.ogg");
  window->removeSound_ = LoadSoundAsset("sfx/ui/limb_remove.ogg");
  return window;
}

// Each call runs the stage the counter stands at and moves it on; numbers without a branch, such
// as 1, 2 and 14, just use up a call. Later stages dereference what earlier ones made, so the
// order matters: the bar of stage 3 must exist before icons are added to it, and the sub-menus of
// stage 10 before the limb icons of stage 12.
void BodyWindow::Load() {
  const int stage = loadStage_++;
  if (stage == 0) {
    Log("                            &&&&&&&&&& editor load &&&&&&&&&&");
    auto color = std::make_unique<BodyToolColor>(*this);
    auto muscle = std::make_unique<BodyToolMuscle>(*this);
    auto limb = std::make_unique<BodyToolLimb>(*this);
    auto remover = std::make_unique<BodyToolDelete>(*this);
    // The raw pointers are taken before the moves below empty the unique_ptrs. They stay valid
    // because ownedTools_ keeps the objects alive as long as the window.
    colorTool_ = color.get();
    muscleTool_ = muscle.get();
    limbTool_ = limb.get();
    deleteTool_ = remover.get();
    ownedTools_.push_back(std::move(color));
    ownedTools_.push_back(std::move(muscle));
    ownedTools_.push_back(std::move(limb));
    ownedTools_.push_back(std::move(remover));
    // This order is also the order in which the tools are updated, drawn and deactivated.
    for (const auto& tool : ownedTools_) tools_.push_back(tool.get());
    for (BodyTool* tool : tools_) tool->Setup();
  } else if (stage == 3) {
    BuildCategoryBar();
  } else if (stage >= 4 && stage <= 7) {
    AddCategoryIcon(stage - 4);
  } else if (stage == 8) {
    AddMusclesItem();
  } else if (stage == 9) {
    colorTool_->paintMenu->SetParent(categoryBar_, 3, -1, 0);
  } else if (stage == 10) {
    BuildCategoryMenus();
  } else if (stage == 11) {
    limbNameQueue_ = LimbGenerators().ListGenerators();
  } else if (stage == 12) {
    if (!limbNameQueue_.empty()) {
      // The last name first: icons are added in reverse list order.
      const std::string next = limbNameQueue_.back();
      limbNameQueue_.pop_back();
      AddLimbIcon(next);
      // Undoes the increment at the top, so stage 12 repeats until the queue is empty. With three
      // generators it runs four times: three calls add an icon, and the fourth finds nothing and
      // lets the counter go on to 13.
      --loadStage_;
    }
  } else if (stage == 13) {
    // Waits for the last icon, because the menu widths and the category tooltips are both worked
    // out from the finished item lists.
    FitCategoryMenus();
  } else if (stage == kLastLoadStage) {
    loaded_ = true;
  }
}

void BodyWindow::BuildCategoryBar() {
  auto bar = std::make_unique<ZelGuiMenubar>();
  categoryBar_ = bar.get();
  elements_.push_back(std::move(bar));
  // The width of 100 is provisional; AddMusclesItem fits the bar to its items once the last one is
  // in.
  categoryBar_->Init(0, -60, 100, 60);
  categoryBar_->AnchorYToScreen();
  categoryBar_->itemSize = Vector2(60, 60);
  categoryBar_->selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
  categoryBar_->colour = ZelColor(0.3f, 0.3f, 0.3f);
  categoryBar_->tooltipWidth = 210;
  categoryBar_->selectOnPress = true;
}

void BodyWindow::AddCategoryIcon(int index) {
  auto icon = std::make_unique<ZelGuiGraphic>();
  ZelGuiGraphic* raw = icon.get();
  elements_.push_back(std::move(icon));
  raw->Init(kCategoryIcons[index], 0, 0, 1.0f);
  categoryItems_[index] = raw;
  const std::string title = GetLimbCategoryName(index);
  // This tooltip text is a placeholder until FitCategoryMenus replaces it with the list of limbs.
  categoryBar_->AddItem(raw, 0, title, title + " category");
  raw->tag = LowerCase(title);
}

void BodyWindow::AddMusclesItem() {
  auto icon = std::make_unique<ZelGuiGraphic>();
  musclesItem_ = icon.get();
  elements_.push_back(std::move(icon));
  musclesItem_->Init("gfx/menus/icon_muscles", 0, 0, 1.0f);
  categoryBar_->AddItem(musclesItem_, 0, "Muscles", "");
  musclesItem_->tag = "muscles";
  // Fitting and the sound loop below cover the four category icons as well, so this item has to be
  // the last one added to the bar.
  categoryBar_->FitSizeToItems(0);
  for (ZelGuiElement* item : categoryBar_->Items()) {
    if (item->Button()) item->Button()->sounds.press = LoadSoundAsset(kCategorySound);
  }
}

// Makes one see-through row per limb category. The rows are still empty here and their width of
// 2000 is provisional until FitCategoryMenus runs.
void BodyWindow::BuildCategoryMenus() {
  for (size_t i = 0; i < categoryMenus_.size(); ++i) {
    auto menu = std::make_unique<ZelGuiMenubar>();
    ZelGuiMenubar* raw = menu.get();
    elements_.push_back(std::move(menu));
    raw->Init(0, 0, 2000, 60);
    raw->SetParent(categoryBar_, 3, -1, 0);
    raw->itemSize = Vector2(60, 60);
    raw->colour = ZelColor(0.0f, 0.0f, 0.0f, 0.0f);
    raw->selectionColour = ZelColor{kMarkRed, kMarkGreen, kMarkBlue, 1};
    raw->selectOnPress = true;
    categoryMenus_[i] = raw;
  }
  // The decoration icons follow the paint controls.
  categoryMenus_[3]->SetParent(colorTool_->paintMenu, 3, -1, 0);
}

// Adds one generator's icon to the row of its category. A name with no generator is skipped
// silently, while a category without a row is logged.
void BodyWindow::AddLimbIcon(const std::string& generatorName) {
  LimbGenerator* generator = FindLimbGenerator(generatorName);
  if (generator == nullptr) return;
  const int category = generator->GetCategory();
  // The category is used as an array index below, so it has to be checked first.
  if (!IsLimbCategory(category)) {
    Log("ERROR: limb '" + generator->GetName() + "' has no category " + std::to_string(category) +
        " in the body editor; it gets no icon");
    return;
  }
  auto icon = std::make_unique<ZelGuiGraphic>();
  ZelGuiGraphic* raw = icon.get();
  elements_.push_back(std::move(icon));
  raw->Init("limbs/" + generator->GetIcon(), 0, 0, 1.0f);
  categoryMenus_[static_cast<size_t>(category)]->AddItem(raw, 0, generator->GetName(), generator->GetDescription());
  // SelectLimbIcon finds the icon by this lower-case tag, so the tag must be made the same way as
  // the name searched for there.
  raw->tag = LowerCase(generator->GetName());
}

void BodyWindow::FitCategoryMenus() {
  for (ZelGuiMenubar* menu : categoryMenus_) {
    menu->FitSizeToItems(0);
    // Parks the row to the left, where a closed menu rests: a row 300 wide starts at x = -600 and
    // slides in from there when its category opens.
    menu->position.x = -2.0f * menu->size.x;
  }
  // Each category's tooltip names it and the limbs it holds, in the order
  // their icons show.
  for (int i = 0; i < kLimbCategoryCount; ++i) {
    std::string limbs;
    for (const ZelGuiElement* item : categoryMenus_[static_cast<size_t>(i)]->Items()) {
      const ZelGuiTooltip* tip = categoryMenus_[static_cast<size_t>(i)]->FindTooltipFor(item);
      if (tip == nullptr) continue;
      // The separator goes in front of every title but the first, so titles A and B give "A, B".
      limbs += (limbs.empty() ? "" : ", ") + tip->GetTitleText();
    }
    const std::string title = GetLimbCategoryName(i);
    categoryBar_->SetItemTooltip(categoryItems_[i], 0, title,
                                 title + " category: " + (limbs.empty() ? std::string("no limbs") : limbs));
  }
}

void BodyWindow::Update(ZelCanvas& canvas) {
  // Cleared even before the load is done. The flag therefore tells of a single update and has to
  // be read before the next one.
  changed = false;
  if (!loaded_) return;
  if (GetPlayerCreature() != nullptr) {
    UpdateCategories(canvas);
    UpdateHover(canvas);
    UpdateTools(canvas);
  } else {
    // Nothing to edit: what the tools hold of the creature that was goes.
    limbTool_->Revalidate();
  }
  if (IsLive()) ResetToolsForLive();
}

// The general gui list is updated even during a live run; the bars are not. When limbs can't be
// edited or the brain panel is open, the bars are hidden but still updated, and presses on
// categories and muscles are ignored.
void BodyWindow::UpdateCategories(ZelCanvas& canvas) {
  UpdateGuiList(canvas, guiList_);
  if (IsLive()) return;
  std::vector<ZelGuiElement*> bars{categoryBar_};
  bars.insert(bars.end(), categoryMenus_.begin(), categoryMenus_.end());
  const bool visible = CanEditLimbs() && !host_.BrainPanelOpen();
  for (ZelGuiElement* bar : bars) {
    if (visible) {
      bar->ShowNow();
    } else {
      bar->HideNow();
      // The cast can't fail, as the list was filled just above with menubars alone.
      for (ZelGuiElement* item : dynamic_cast<ZelGuiMenubar*>(bar)->Items()) {
        // Drops a press or hover the button had when its bar was hidden, so that it doesn't count
        // once the bar is back.
        if (item->Button()) item->Button()->ClearState();
      }
    }
  }
  categoryBar_->Update(canvas);
  // Positions are set before the rows update, so the icons are tested where they will stand in
  // this frame.
  UpdateCategoryMenus();
  for (int i = 0; i < 4; ++i) {
    categoryMenus_[static_cast<size_t>(i)]->Update(canvas);
    if (visible && Pressed(categoryItems_[i])) SelectCategory(i);
  }
  if (visible && Pressed(musclesItem_)) SelectMuscleTool();
  // Runs after the presses above have been handled, so the bar shows the choice made in this same
  // update.
  UpdateBarSelection();
  if (visible) NoteLayout(canvas);
}

void BodyWindow::NoteLayout(ZelCanvas& canvas) {
  for (ZelGuiElement* item : categoryBar_->Items()) layout_.Note(item->tag, *item, canvas);
  // False for -1, the "Muscles" choice, which keeps the array index below in range.
  if (CategoryMenuOpen(selectedCategory)) {
    for (ZelGuiElement* item : categoryMenus_[static_cast<size_t>(selectedCategory)]->Items()) {
      layout_.Note(item->tag, *item, canvas);
    }
  }
  if (colorTool_ == nullptr) return;
  for (ZelGuiElement* item : colorTool_->paintMenu->Items()) layout_.Note(item->tag, *item, canvas);
  for (ZelGuiElement* item : colorTool_->swatchMenu->Items()) layout_.Note("swatch " + item->tag, *item, canvas);
}

void BodyWindow::UpdateCategoryMenus() {
  for (int i = 0; i < 4; ++i) {
    ZelGuiMenubar* menu = categoryMenus_[static_cast<size_t>(i)];
    FitCategoryMenuToWindow(*menu);
    float& x = menu->position.x;
    if (CategoryMenuOpen(i)) {
      // Eases the open row towards 0 by a share of the distance left. At a frame factor of 1, x
      // goes -600, -330, -181.5 and so on; the next line ends the approach, which would otherwise
      // never quite arrive.
      x -= x * 0.45f * GuiFrameFactor();
      if (std::fabs(x) < 0.0001f) x = 0.0f;
    } else {
      // A closed row jumps back at once instead of sliding out.
      x = -2.0f * menu->size.x;
    }
  }
}

void BodyWindow::FitCategoryMenuToWindow(ZelGuiMenubar& menu) {
  // In a window too narrow for the row (800 px and Organs), the icons end
  // before the brain button, which stands against the device's right edge
  // as the bars do.
  FitRowBefore(menu, GuiDeviceSize().x - static_cast<float>(kBrainButtonSize));
}

// Shares the overflow among the gaps between icons. Ten icons 60 wide with spacing 4 need 644;
// with room for 600, the extra 44 over nine gaps rounds up to 5 each, so the gap becomes -1 and
// the row gives up 45.
void BodyWindow::FitRowBefore(ZelGuiMenubar& menu, float right) {
  const std::vector<ZelGuiElement*>& items = menu.Items();
  if (items.empty()) return;
  const float s = static_cast<float>(menu.spacing);
  float natural = s;
  for (const ZelGuiElement* item : items) natural += item->size.x + s;
  // Takes the slide offset out, so the spacing is worked out for the row at rest and doesn't
  // change while it moves in.
  const float restLeft = menu.GetTopLeft().x - menu.position.x;
  const float room = right - restLeft;
  float gap = s;
  // A single icon has no gap to close, and the test also keeps the division below from dividing by
  // zero.
  if (natural > room && items.size() > 1) {
    const float tightest = -0.5f * items.front()->size.x;  // half of each icon still shows
    // The lower bound wins over the fit: with 60 wide icons the gap stops at -30, and a row that
    // still doesn't fit then runs past `right`.
    gap = std::max(tightest, s - std::ceil((natural - room) / static_cast<float>(items.size() - 1)));
  }
  menu.SpaceRow(gap);
}

bool BodyWindow::CategoryMenuOpen(int index) const {
  // The first test is needed because selectedCategory is -1 for "Muscles", which an index of -1
  // would otherwise match.
  return index >= 0 && index == selectedCategory && (active || !host_.BrainPaintToolActive());
}

void BodyWindow::UpdateBarSelection() {
  if (selectedCategory >= 0 && selectedCategory <= 3) {
    ZelGuiMenubar* menu = categoryMenus_[static_cast<size_t>(selectedCategory)];
    // Icons closed up in a narrow window overlap: a press there is the top
    // one's, the one drawn last.
    ZelGuiElement* pressed = nullptr;
    for (ZelGuiElement* item : menu->Items()) {
      if (Pressed(item)) pressed = item;
    }
    if (pressed != nullptr) SelectLimbIcon(pressed->tag);
    // With another tool in hand no limb icon stays marked, though its category does.
    if (currentTool != limbTool_) menu->Select(nullptr);
    categoryBar_->Select(categoryItems_[selectedCategory]);
  }
  // Comes after the category highlight so that it overrides it. With no tool and body mode off
  // nothing is marked, yet selectedCategory is kept for the return.
  if (currentTool == muscleTool_) {
    categoryBar_->Select(musclesItem_);
  } else if (currentTool == nullptr && !active) {
    categoryBar_->Select(nullptr);
  }
}

// Refills the three hover lists from scratch. They hold plain pointers into the creature, so they
// must not be used after the branches, muscles or lights they name are gone.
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
      // A light's offset is stored relative to its branch, so it is turned by the branch's angle
      // before the position is added. Lights are tested even where the mouse is not on the branch
      // itself.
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
      // Measures to the nearest point of the line between the unit's two joint anchors. The test
      // is made per unit, so a muscle with two units in reach is listed twice.
      if (FastDistance(ClosestPointOnSegment(m, a, b), m) < kMuscleReach) hoveredMuscles.push_back(muscle);
    }
  }
}

// Expects a player creature, which Update checks before calling; the pointer is used here without
// a test.
void BodyWindow::UpdateTools(ZelCanvas& canvas) {
  if (IsLive()) return;
  Creature* creature = GetPlayerCreature();
  // Highlights are made afresh each update; sprites that behaviours
  // animate keep their own tint.
  for (Branch* b : creature->branches) {
    for (ZelSprite* sprite : b->CollectSprites()) {
      if (sprite->Behaviors().empty()) sprite->tint.alpha = 0.0f;
    }
  }
  if (!hoveredBranches.empty()) {
    // Takes the first hovered branch in the creature's order and lights up the whole limb from its
    // root, even if several branches overlap under the mouse. The strength follows the pulse: 0.5
    // at 0 and 0.7 at 1.
    Branch* root = hoveredBranches.front()->GetLimbRoot();
    TintBranches(root->CollectDescendants(creature->branches, true, false), 0.5f + 0.2f * Pulses().pulseFast);
  }
  // Every tool is updated, not just the current one, and after the highlight, so a tint set by a
  // tool isn't reset before the next update.
  for (BodyTool* tool : tools_) tool->Update(canvas);
}

// Draws from back to front: the tools' own marks, the gui list, the open row or the swipe hint,
// the bar, and last what the current tool shows at the cursor.
void BodyWindow::Render(ZelCanvas& canvas) {
  if (!loaded_ || GetPlayerCreature() == nullptr || IsLive()) return;
  for (BodyTool* tool : tools_) tool->Draw(canvas);
  DrawGuiList("hud", canvas, guiList_);
  DrawLayer* hud = canvas.FindLayer("hud");
  if (hud != nullptr && (active || !host_.BrainPaintToolActive())) {
    if (selectedCategory >= 0) {
      categoryMenus_[static_cast<size_t>(selectedCategory)]->DrawAll(*hud);
    } else {
      const Vector2 at = categoryBar_->ComputeScreenPosition();
      hud->SetColor(0.44f, 0.59f, 0.74f, 1.0f);
      hud->DrawText("Swipe along red diamonds to make muscles.", static_cast<int>(at.x + categoryBar_->size.x + 26),
                    static_cast<int>(at.y + 22), FontName::kSmall, 0);
    }
  }
  if (hud != nullptr) categoryBar_->DrawAll(*hud);
  if (currentTool == nullptr) return;
  const std::vector<Vector2> cursors = GetCursorPositions(canvas, "hud");
  for (size_t i = 0; i < cursors.size(); ++i) {
    // Entry 1 exists only with symmetry on and is the mirrored cursor, as GetCursorPositions puts
    // the mouse first.
    currentTool->DrawActive(canvas, static_cast<int>(cursors[i].x), static_cast<int>(cursors[i].y), i == 1);
  }
}

void BodyWindow::SetTool(BodyTool* tool) {
  // A swipe released on its last mark goes on in click mode; another tool
  // ends it, and its muscle is recorded as a click on water would.
  if (muscleTool_ != nullptr && muscleTool_->HoldsOpenMuscle()) changed = true;
  DeactivateTools();
  // Set after DeactivateTools, since that clears currentTool.
  currentTool = tool;
}

void BodyWindow::DeactivateTools() {
  for (BodyTool* tool : tools_) tool->Deactivate();
  currentTool = nullptr;
}

// Brain tools are put away even when the index is out of range. Choosing the open category again
// with the limb tool in hand changes nothing else, so a part being held is not dropped.
void BodyWindow::SelectCategory(int index) {
  host_.DeactivateBrainTools();
  if (index < 0 || index > 3) return;
  if (index != selectedCategory || currentTool != limbTool_) {
    SetTool(limbTool_);
    selectedCategory = index;
    Log("body category " + std::to_string(index));
  }
}

void BodyWindow::SelectMuscleTool() {
  host_.DeactivateBrainTools();
  // Leaves a muscle chain in progress alone when the tool is chosen again.
  if (currentTool == muscleTool_) return;
  SetTool(muscleTool_);
  selectedCategory = -1;
  Log("body tool: muscles");
}

void BodyWindow::SelectCategoryTool() {
  // "Muscles" stays chosen across a live run or a visit to the brain: the
  // bar and the swipe hint still show it, so its tool is the one that acts.
  if (selectedCategory < 0 && muscleTool_ != nullptr) {
    SetTool(muscleTool_);
  } else if (limbTool_ != nullptr) {
    SetTool(limbTool_);
  }
}

// Puts a part of the named limb in hand. The first icon with a matching tag wins, looking through
// the categories in order. With no match the limb tool is still the current tool, but it is given
// no new limb.
void BodyWindow::SelectLimbIcon(const std::string& iconName) {
  if (objects_.cursor != nullptr) objects_.cursor->ResetInput();
  SetTool(limbTool_);
  const std::string lower = LowerCase(iconName);
  if (!lower.empty()) {
    bool found = false;
    for (int i = 0; i < 4 && !found; ++i) {
      for (ZelGuiElement* item : categoryMenus_[static_cast<size_t>(i)]->Items()) {
        if (item->tag != lower) continue;
        // SetTool has already made the limb tool current, so this deactivates it a second time
        // only when the category changes.
        SelectCategory(i);
        categoryMenus_[static_cast<size_t>(i)]->Select(item);
        found = true;
        break;
      }
    }
    if (!found) {
      Log("ERROR: could not select limb icon '" + lower + "'");
      return;
    }
  }
  // Must stay behind the SetTool calls above, as each of them deactivates the limb tool.
  limbTool_->SelectLimb(lower);
  Log("body tool: limb '" + lower + "'");
}

ZelGuiElement* BodyWindow::ClearCategorySelection() {
  DeactivateTools();
  // Read before the selection is cleared, so the caller can learn what was marked.
  // selectedCategory is left as it is, which lets SelectCategoryTool pick the matching tool later.
  ZelGuiElement* was = categoryBar_ != nullptr ? categoryBar_->GetSelected() : nullptr;
  if (categoryBar_ != nullptr) categoryBar_->Select(nullptr);
  return was;
}

void BodyWindow::ToggleSymmetry() {
  symmetry = !symmetry;
  // A new part in hand is made again under the changed setting; an existing part being moved is
  // left alone.
  if (limbTool_ != nullptr && limbTool_->newPart && !limbTool_->movingExisting) limbTool_->Remake();
}

bool BodyWindow::CanEditLimbs() const { return host_.LevelFlag("edit_limbs"); }

bool BodyWindow::IsLive() const { return host_.IsLive(); }

Creature* BodyWindow::GetPlayerCreature() const { return host_.PlayerCreature(); }

std::vector<Vector2> BodyWindow::GetCursorPositions(ZelCanvas& canvas, const std::string& layerName) const {
  std::vector<Vector2> positions{FromVec2f(canvas.MouseOnLayer(layerName))};
  if (symmetry) positions.push_back(MirrorCursor(canvas, layerName));
  return positions;
}

// With no creature, or no "main" layer when "hud" is asked for, the mouse position comes back
// unmirrored.
Vector2 BodyWindow::MirrorCursor(ZelCanvas& canvas, const std::string& layerName) const {
  const Vector2 m = FromVec2f(canvas.MouseOnLayer(layerName));
  Creature* creature = GetPlayerCreature();
  if (creature == nullptr) return m;
  Vector2 c = creature->GetPosition();
  if (layerName == "hud") {
    DrawLayer* main = canvas.FindLayer("main");
    if (main == nullptr) return m;
    // The creature's position is in world coordinates, so for the hud it is converted to the
    // screen before it is combined with the mouse there.
    c = FromVec2f(canvas.LayerToScreen({c.x, c.y}, *main));
  }
  // Keeps x and flips y about the creature: with the creature at y = 100, a mouse at 130 gives 70.
  return Vector2(m.x, 2.0f * c.y - m.y);
}

std::string BodyWindow::GetCategoryName() const {
  if (categoryBar_ == nullptr || categoryBar_->GetSelected() == nullptr) return "n/a";
  const ZelGuiTooltip* tip = categoryBar_->FindTooltipFor(categoryBar_->GetSelected());
  return tip != nullptr ? LowerCase(tip->GetTitleText()) : "n/a";
}

// Unlike DeactivateTools this leaves currentTool set, so the same tool is still chosen after the
// live run.
void BodyWindow::ResetToolsForLive() {
  if (limbTool_ != nullptr) limbTool_->Deactivate();
  if (muscleTool_ != nullptr) muscleTool_->Deactivate();
}

// Does not set `changed`; the return value is how the caller learns that a muscle was finished. It
// is decided before Deactivate, which ends the chain.
bool BodyWindow::EndOpenMuscle() {
  if (muscleTool_ == nullptr || !muscleTool_->HoldsOpenMuscle()) return false;
  muscleTool_->Deactivate();
  return true;
}

void BodyWindow::PlayPlaceSound() const { PlaySampleInGroup(placeSound_, "gui", false, false, 1.0f); }

void BodyWindow::PlayRemoveSound() const { PlaySampleInGroup(removeSound_, "gui", false, false, 1.0f); }
