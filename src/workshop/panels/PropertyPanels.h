#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gui/modals/DraggablePanel.h"

class Biobit;
class Brain;
class IonChannel;
class IonTrigger;
class ZelGuiField;
class ZelGuiLabel;
class ZelGuiTable;

// One rule of a channel in words: "If ... and ...," over the actions.
class Rule {
 public:
  static std::unique_ptr<Rule> BuildRow(const IonTrigger& condition, ZelGuiElement* parent, int width);
  static std::string ConditionText(const IonTrigger& condition);
  static std::string ActionText(const IonTrigger& condition);

  std::unique_ptr<ZelGuiLabel> conditionLabel;
  std::unique_ptr<ZelGuiLabel> actionLabel;
};

// The floating editor of one channel of the shown biobit: name and
// description, conductance and speeds, its ion and its rules.
class ChannelPropertyPanel : public DraggablePanel {
 public:
  ChannelPropertyPanel();
  ~ChannelPropertyPanel() override;

  static std::unique_ptr<ChannelPropertyPanel> Create();
  void Build();
  void ShowChannel(const std::shared_ptr<IonChannel>& newChannel);
  // Stays on the channel of the same script of another biobit, else hides.
  void ReshowFor(const Biobit& biobit);
  void Update(ZelCanvas& canvas) override;
  void DrawAll(DrawLayer& layer) override;

  ZelGuiLabel* nameLabel = nullptr;
  ZelGuiLabel* descLabel = nullptr;
  ZelGuiField* conductanceField = nullptr;
  ZelGuiLabel* ionLabel = nullptr;
  ZelGuiField* openSpeedField = nullptr;
  ZelGuiField* closeSpeedField = nullptr;
  std::shared_ptr<IonChannel> channel;
  int ion = 0;
  std::vector<std::unique_ptr<Rule>> ruleRows;
  int wrapWidth = 364;
};

// The floating editor of the ion concentrations (outside for the brain,
// inside for the shown cell) and the shown biobit's capacitance.
class CellPropertyPanel : public DraggablePanel {
 public:
  CellPropertyPanel();
  ~CellPropertyPanel() override;

  static std::unique_ptr<CellPropertyPanel> Create();
  void Build();
  void SetBiobit(Biobit* biobit);
  void Update(ZelCanvas& canvas) override;

  ZelGuiTable* table = nullptr;
  ZelGuiField* capacitanceField = nullptr;
  Biobit* cellBiobit = nullptr;
  Brain* brain = nullptr;
  std::array<std::array<ZelGuiField*, 2>, 2> concentrationFields{};  // [outside/inside][ion]
  std::array<ZelGuiLabel*, 2> reversalLabels{};
};

// A field is being typed in: it holds the keyboard.
bool FieldEditing(const ZelGuiField& field);
