#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiList.h"
#include "workshop/brain/BrainTool.h"

class ZelGuiLabel;
class ZelGuiMenubar;
class ZelGuiShape;

// A round slot over each of the current ganglion's 6 ports. An empty
// slot opens the list of the brain's loose ends; picking one grows a
// neurite tile on the port, joined to it. An occupied slot jumps to the
// neuron it comes from.
class BrainToolLooseEnds final : public BrainTool {
 public:
  static constexpr int kSlots = 6;

  explicit BrainToolLooseEnds(CircuitWindow& window);
  ~BrainToolLooseEnds() override;
  void Deactivate() override;
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;

  void BuildList();
  void HideList();
  void RestorePreview();
  // The loose end the i-th list item stands for, when it still lives.
  Biobit* LooseEndAt(size_t i) const;

  GuiList guiList;
  std::vector<std::unique_ptr<ZelGuiShape>> slots;
  std::vector<std::unique_ptr<ZelGuiTooltip>> slotTooltips;
  std::unique_ptr<ZelGuiMenubar> looseEndList;
  int pickSlot = -1;
  Ganglion* previewGanglion = nullptr;
  Ganglion* previewedGanglion = nullptr;

 private:
  void UpdateSlot(int i);
  void UpdateList();
  void Pull(Biobit& looseEnd);
  void SetSlotTooltip(int i, const std::vector<std::string>& lines, int width);

  std::vector<int> listedIds_;  // the loose end of each list item, by biobit id
  std::vector<std::unique_ptr<ZelGuiShape>> listItems_;
  std::array<bool, kSlots> suppressed_{};        // a click hid the tooltip until the mouse leaves
  std::array<std::string, kSlots> tooltipText_;  // the lines shown, joined
};
