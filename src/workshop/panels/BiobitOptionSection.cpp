/*
 * Builds the option menus for one biobit, lays them out leftward from the panel, and writes the
 * player's choices back into the biobit and its synapses. Each menu's element carries a tag saying
 * what it edits; Build sets the tag and ApplyChange branches on it. PollMenus links the two by
 * looking for changed menus. Build adds to the menus already held, so Clear comes before building
 * for another biobit.
 */
#include "workshop/panels/BiobitOptionSection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/Log.h"
#include "bindings/DocumentScripts.h"
#include "bindings/SynapseScriptInterface.h"
#include "body/ChoiceMenu.h"
#include "brain/Biobit.h"
#include "brain/cells/Cell.h"
#include "brain/Choice.h"
#include "brain/cells/NeuriteTypes.h"
#include "brain/cells/Synapse.h"
#include "geometry/ZelColor.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiSlider.h"

namespace {

// Build and ApplyChange must agree on these tags; a menu with an unknown or empty tag is logged
// and changes nothing.
const std::string kScriptTag = "biobit_script";
const std::string kNeuriteTag = "neurite_type";
const std::string kSynapseTypeTag = "synapse_type";
const std::string kSynapseOptionTag = "synapse_option";
const std::string kStrengthTag = "synapse_strength";

// How far below its top a menu reaches: a slider's notch column grows upward
// from the foot of the bar and ends past its fitted height.
float ReachBelowTop(ZelGuiMenubar& menu) {
  const float top = menu.GetTopLeft().y;
  float reach = menu.size.y;
  for (ZelGuiElement* item : menu.Items()) reach = std::max(reach, item->GetTopLeft().y + item->size.y - top);
  return reach;
}

// A variant menu whose items would hang past the strip's foot (four
// variants under a caption reach 204 px, the short strip is 190 and stands
// on the window's bottom edge) closes its items up under its caption, by no
// more than the caption leaves free. Menus that fit are left where they are.
void KeepItemsInStrip(ZelGuiMenubar& menu, ZelGuiElement& strip) {
  // Sliders are left alone, and a menu without items has nothing to lift.
  if (dynamic_cast<ZelGuiSlider*>(&menu) != nullptr || menu.Items().empty()) return;
  const float top = menu.GetTopLeft().y;
  // Positive when the lowest item ends below the strip's foot: with equal tops, a reach of 204 in
  // a strip of 190 gives 14.
  const float over = top + ReachBelowTop(menu) - (strip.GetTopLeft().y + strip.size.y);
  if (over <= 0) return;
  float itemsTop = std::numeric_limits<float>::max();
  for (ZelGuiElement* item : menu.Items()) itemsTop = std::min(itemsTop, item->GetTopLeft().y);
  const float captionBottom = menu.label ? menu.label->GetTopLeft().y + menu.label->size.y : top;
  // Items rise by whole pixels and never into the caption. With 14 px over and a gap of 10.6 px,
  // the lift is 10 and 4 px still hang out.
  const float lift = std::min(over, std::max(0.0f, std::floor(itemsTop - captionBottom)));
  if (lift <= 0) return;
  for (ZelGuiElement* item : menu.Items()) item->position.y -= lift;
  // The items have moved, so the bar is fitted to them again.
  menu.FitSizeToItems(2);
}

// The selected item's tag: variant names, or "1" and "2" for neurite types.
std::string SelectedTag(const ChoiceMenu& menu) {
  const ZelGuiElement* item = menu.element ? menu.element->GetSelected() : nullptr;
  return item ? item->tag : "";
}
}  // namespace

BiobitOptionSection::BiobitOptionSection() = default;
// Defined here, where ChoiceMenu is a complete type; the header only declares it, and destroying
// the unique_ptrs needs the full class.
BiobitOptionSection::~BiobitOptionSection() = default;

void BiobitOptionSection::Build(Biobit& biobit, ZelGuiElement* panelShape, bool tall, GuiList& guiList,
                                bool editAllowed) {
  // Reset before the early return, so the width reads 0 when editing is not allowed.
  width = 0;
  columnTop = -1;
  if (!editAllowed) return;
  for (auto& menu : ChoiceMenu::CreateAll(biobit.Options(), &guiList)) {
    if (menu->element) menu->element->tag = kScriptTag;
    AddMenu(std::move(menu), panelShape, tall);
  }

  if (!biobit.IsSoma() && biobit.GetCell() && biobit.GetCell()->simulateAxons) {
    auto type = std::make_shared<ChoiceVariant>();
    type->SetVariants(NeuriteTypeName(biobit.NeuriteType()), NeuriteTypeName(kAxon), NeuriteTypeName(kDendrite), "", "",
                      0);
    type->Select(NeuriteTypeName(biobit.NeuriteType()));
    auto menu = ChoiceMenu::Create(type, &guiList);
    menu->SetColor(ZelColor::NewHex(0x43CA41));
    if (menu->element) menu->element->tag = kNeuriteTag;
    for (int t : {kAxon, kDendrite}) {
      // The index t - 1 and the tags hold together as long as kAxon is 1 and kDendrite is 2;
      // ApplyChange compares against the same "1" and "2".
      if (ZelGuiElement* item =
              menu->SetVariantTooltip(t - 1, NeuriteTypeName(t), NeuriteDescription(t), NeuriteIconPath(t)))
        item->tag = std::to_string(t);
    }
    AddMenu(std::move(menu), panelShape, tall);
  }

  if (!biobit.Synapses().empty() && biobit.Synapses().front()) {
    Synapse& first = *biobit.Synapses().front();
    auto type = std::make_shared<ChoiceVariant>();
    std::string names[4];
    // Takes up to four types and stops at the first empty name; the names left over stay empty,
    // and the tooltip loop below ends at the same place.
    for (int i = 0; i < 4; ++i) {
      names[i] = SynapseTypeNameAt(i);
      if (names[i].empty()) break;
    }
    type->SetVariants("Synapse", names[0], names[1], names[2], names[3], 0);
    type->Select(first.name);
    auto menu = ChoiceMenu::Create(type, &guiList);
    if (menu->element) menu->element->tag = kSynapseTypeTag;
    for (int i = 0; i < 4 && !names[i].empty(); ++i) {
      const Synapse* registered = SynapseTypeAt(i);
      menu->SetVariantTooltip(i, names[i], registered ? registered->description : "",
                              registered ? registered->icon : "");
    }
    AddMenu(std::move(menu), panelShape, tall);

    for (auto& option : ChoiceMenu::CreateAll(first.options, &guiList)) {
      if (option->element) option->element->tag = kSynapseOptionTag;
      AddMenu(std::move(option), panelShape, tall);
    }

    auto strength = std::make_shared<ChoiceSlider>();
    // The slider starts inside its range even if the synapse is not: a strength of 3 shows as 2.5,
    // while the synapse keeps 3 until the slider is changed.
    strength->Setup("Strength", 0.25f, 1.0f, 2.5f, std::clamp(first.strength, 0.25f, 2.5f));
    auto slider = ChoiceMenu::Create(strength, &guiList);
    if (slider->element) slider->element->tag = kStrengthTag;
    AddMenu(std::move(slider), panelShape, tall);
  }
}

void BiobitOptionSection::AddMenu(std::unique_ptr<ChoiceMenu> menu, ZelGuiElement* panelShape, bool tall) {
  if (ZelGuiMenubar* e = menu->element.get()) {
    // Positions are taken from the menu heading the current column, not from the last one added,
    // so a new column lines up with the top row.
    ZelGuiMenubar* top = columnTop >= 0 ? menus[static_cast<size_t>(columnTop)]->element.get() : nullptr;
    // A tall strip holds two menus a column, the second 10 px under the
    // lowest item of the first; one that would hang past the strip's foot
    // there (four variants under four) opens a column of its own instead.
    const bool under = tall && top != nullptr && columnTop + 1 == static_cast<int>(menus.size()) &&
                       (panelShape == nullptr || top->GetTopLeft().y + ReachBelowTop(*top) + 10 + ReachBelowTop(*e) <=
                                                     panelShape->GetTopLeft().y + panelShape->size.y);
    if (top == nullptr) {
      e->SetParent(panelShape, AnchorMode::kAfter, AnchorMode::kNone, 0);
      // Shifted left by its own width plus 8 px, so the first menu ends 8 px before its anchor on
      // the panel.
      e->position = {-e->size.x - 8, 0};
    } else if (under) {
      e->SetParent(top, AnchorMode::kNone, AnchorMode::kAfter, 0);
      // The anchor is the foot of the upper bar, but its items may reach lower. With a bar 80 high
      // and a reach of 95, the offset is 10 + 95 - 80 = 25, which is 10 px below the lowest item.
      e->position = {0, 10 + ReachBelowTop(*top) - top->size.y};
    } else {
      e->SetParent(top, AnchorMode::kBefore, AnchorMode::kNone, 0);
      e->position = {-10, 0};
    }
    if (!under) {
      // This is the index the menu gets from the push_back below, so nothing may be added to the
      // list in between. The width grows per column, so a menu placed under another adds none.
      columnTop = static_cast<int>(menus.size());
      width += 80;
    }
    // Runs after placement, because it compares positions on the screen with the strip's foot.
    if (panelShape) KeepItemsInStrip(*e, *panelShape);
  }
  // A menu without an element is kept too, but takes no room and is skipped when polling.
  menus.push_back(std::move(menu));
}

bool BiobitOptionSection::PollMenus(Biobit& biobit) {
  bool any = false;
  for (auto& menu : menus) {
    // The menu first takes over the player's selection itself; the branches in the section's
    // ApplyChange then read the updated choice.
    if (!menu->element || !menu->ApplyChange()) continue;
    ApplyChange(*menu, biobit);
    any = true;
  }
  return any;
}

void BiobitOptionSection::ApplyChange(ChoiceMenu& menu, Biobit& biobit) {
  const std::string tag = menu.element ? menu.element->tag : "";
  Log("Implementing change for : " + tag);
  if (tag == kScriptTag) {
    // A script this brain cannot resolve would leave the biobit stripped.
    if (ErrorIf(!ResolveScript(ScriptKind::Cell, biobit.ScriptHash(), biobit.GetBrain()),
                "No cell script for hash " + std::to_string(biobit.ScriptHash())))
      return;
    // The options are copied into a separate list before the script is applied again, so the
    // player's choices can be handed to the call that sets the biobit up anew.
    const ChoiceList keep = biobit.Options();
    biobit.ApplyScriptByHash(biobit.ScriptHash(), &keep);
  } else if (tag == kNeuriteTag) {
    const std::string selected = SelectedTag(menu);
    // Only the two neurite types: a neurite never turns into a soma.
    if (selected == "1" || selected == "2") biobit.ApplyNeuriteTypeToBranch(selected == "1" ? kAxon : kDendrite);
  } else if (tag == kSynapseTypeTag) {
    // The menu shows names while ChangeType wants a key; a name with no key leaves every synapse
    // as it was.
    const std::string key = SynapseTypeKeyByName(SelectedTag(menu));
    if (key.empty()) return;
    for (auto& synapse : biobit.Synapses()) {
      // No options are passed along here, unlike in the option branch below, since the old ones
      // belong to the previous type.
      if (synapse) synapse->ChangeType(key, nullptr);
    }
  } else if (tag == kSynapseOptionTag) {
    const std::string value = SelectedTag(menu);
    for (auto& synapse : biobit.Synapses()) {
      if (!synapse || !menu.choice) continue;
      // The menu was built from the first synapse, so each synapse looks up its own option by
      // label; one that has no such variant is skipped.
      auto option = std::dynamic_pointer_cast<ChoiceVariant>(FindChoiceByName(synapse->options, menu.choice->label));
      if (!option) continue;
      // Selected before the copy is made, so the list handed to ChangeType already holds the new
      // value. The type itself stays the same.
      option->Select(value);
      const ChoiceList keep = synapse->options;
      synapse->ChangeType(synapse->type, &keep);
    }
  } else if (tag == kStrengthTag) {
    if (auto* slider = dynamic_cast<ZelGuiSlider*>(menu.element.get())) biobit.SetSynapseStrength(slider->GetValue());
  }
}

void BiobitOptionSection::Clear(GuiList& guiList) {
  for (const auto& menu : menus) {
    const ZelGuiElement* e = menu->element.get();
    // The entries leave the GUI list before the menus are destroyed, so the list is not left
    // pointing at elements that went with them.
    std::erase(guiList, e);
  }
  menus.clear();
  // The old index would point into an emptied vector; -1 makes the next menu start at the panel
  // again.
  columnTop = -1;
}
