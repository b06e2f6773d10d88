/*
 * Shows and edits the properties of a channel and of a cell in two draggable panels, and turns a
 * channel's rules into coloured text rows. Build lays out a panel's fields and labels once;
 * ShowChannel or SetBiobit then chooses the model object. From there Update carries data both
 * ways: it writes fields marked as changed into the model, then shows the model's values in the
 * fields nobody is typing in. That order matters, because showing first would put the old value
 * over the player's input. Fields without a model behind them show a dash.
 */
#include "workshop/panels/PropertyPanels.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "app/FontNames.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/channels/IonChannel.h"
#include "brain/channels/IonTrigger.h"
#include "brain/channels/Ions.h"
#include "brain/channels/Transmitters.h"
#include "gui/GuiFrame.h"
#include "gui/widgets/ZelGuiField.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "platform/data/Numbers.h"
#include "workshop/panels/NeuronGraphs.h"

namespace {
constexpr int kBelow = 4;  // past the parent's end, as tooltips below it
constexpr int kDetailHeight = 190;
const ZelColor kFieldColour = ZelColor::NewHex(0x050D13);
const ZelColor kCaptionColour{0.6f, 0.6f, 0.6f, 1};
const ZelColor kBlue = ZelColor::NewHex(0x5EBFD8);

ZelGuiLabel* MakeLabel(ZelGuiElement& owner, const std::string& text, const std::string& font, int x, int y) {
  ZelGuiLabel* label = owner.Make<ZelGuiLabel>();
  label->Init(text, font, x, y);
  return label;
}

// A ranged whole-number field with a caption at its left.
ZelGuiField* MakeField(DraggablePanel& panel, int w, int h, int low, int high, const std::string& unit,
                       const std::string& caption) {
  ZelGuiField* field = panel.Make<ZelGuiField>();
  field->Build(0, 0, w, h, FontName::kSmall, 6, true);
  field->range = Vector2(static_cast<float>(low), static_cast<float>(high));
  field->colour = kFieldColour;
  if (!unit.empty()) field->SetUnit(unit);
  // The field goes into children before its caption, so after a call with a caption
  // children.back() is the caption. ChannelPropertyPanel::Build relies on this.
  panel.children.push_back(field);
  if (!caption.empty()) {
    ZelGuiLabel* label = MakeLabel(panel, caption, FontName::kSmall, -8, 0);
    label->SetParent(field, AnchorMode::kBefore, AnchorMode::kNone, 0);
    label->position.y = static_cast<float>(h) / 2 - 10;
    label->colour = kCaptionColour;
    panel.children.push_back(label);
  }
  return field;
}

// The model's value into a field nobody types in, without a change.
void ShowValue(ZelGuiField& field, const std::string& text) {
  // Update calls this every frame; without the check it would overwrite the text while the player
  // is still typing.
  if (!FieldEditing(field)) field.CommitValue(text, false);
}

// Reads the leading whole number: "12.7" gives 12, and the dash shown for a missing model gives 0.
int FieldInt(const ZelGuiField& field) { return static_cast<int>(std::strtol(field.valueText.c_str(), nullptr, 10)); }

std::string PercentText(float speed) {
  // A speed of 0.5 shows as 50; infinity or NaN shows as a dash and is not converted to an
  // integer.
  return std::isfinite(speed) ? std::to_string(ToIntChecked(speed * 100.0)) : "-";
}
std::string UpperText(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string UnitsText(double value) { return std::isfinite(value) ? NumberText(value) : "-"; }
}  // namespace

bool FieldEditing(const ZelGuiField& field) { return field.textBox && field.textBox->active; }

// --- Rule ---

std::string Rule::ConditionText(const IonTrigger& condition) {
  // Joins the condition with its further ones, as in "If A and B,". Null entries are skipped.
  std::string text = "If " + condition.Describe();
  for (const auto& more : condition.andConditions) {
    if (more) text += " and " + more->Describe();
  }
  return text + ",";
}

std::string Rule::ActionText(const IonTrigger& condition) {
  // The actions may sit on another trigger than the one passed in, so they are read from the
  // holder, while the channel used for timer names is still the condition's own. The holder is
  // dereferenced unchecked and must exist.
  const IonTrigger& holder = *condition.ActionHolder();
  std::string text;
  for (size_t i = 0; i < holder.actions.size(); ++i) {
    const int action = holder.actions[i];
    // The argument list may be shorter than the action list; a missing argument counts as 0, which
    // the last branch below leaves unprinted.
    const int argument = i < holder.actionArgs.size() ? holder.actionArgs[i] : 0;
    if (i > 0) text += " and ";
    text += UpperText(ChannelRuleActionName(action));
    // For this action the argument is an index into the channel's timers, so the timer's name is
    // printed, or '?' when there is no channel or the index is out of range. For other actions the
    // number itself is printed: an argument of 3 adds '3'.
    if (action == 2) {
      const IonChannel* channel = condition.channel;
      const bool known = channel && argument >= 0 && static_cast<size_t>(argument) < channel->Timers().size();
      text += " '" + (known ? channel->Timers()[static_cast<size_t>(argument)]->name : std::string("?")) + "'";
    } else if (argument != 0) {
      text += " '" + std::to_string(argument) + "'";
    }
  }
  return text + ".";
}

// The condition label hangs below the parent and the action label below the condition, so passing
// the previous row's action label as parent stacks the rows. The caller owns the row and has to
// update and draw its labels itself, since they are not added to the panel's children.
std::unique_ptr<Rule> Rule::BuildRow(const IonTrigger& condition, ZelGuiElement* parent, int width) {
  auto row = std::make_unique<Rule>();
  row->conditionLabel = std::make_unique<ZelGuiLabel>();
  row->conditionLabel->Init("", FontName::kSmall, 0, 16);
  row->conditionLabel->SetText(ConditionText(condition), width);
  row->conditionLabel->colour = ZelColor::NewHex(0xF483E5);
  row->conditionLabel->SetParent(parent, AnchorMode::kNone, kBelow, 0);
  row->actionLabel = std::make_unique<ZelGuiLabel>();
  row->actionLabel->Init("", FontName::kSmall, 0, 4);
  row->actionLabel->SetText(ActionText(condition), width);
  row->actionLabel->colour = ZelColor::NewHex(0xF4E583);
  row->actionLabel->alignment = 3;
  row->actionLabel->SetParent(row->conditionLabel.get(), AnchorMode::kNone, kBelow, 0);
  return row;
}

// --- ChannelPropertyPanel ---

ChannelPropertyPanel::ChannelPropertyPanel() = default;
ChannelPropertyPanel::~ChannelPropertyPanel() = default;

std::unique_ptr<ChannelPropertyPanel> ChannelPropertyPanel::Create() {
  auto panel = std::make_unique<ChannelPropertyPanel>();
  panel->Build();
  return panel;
}

void ChannelPropertyPanel::Build() {
  Init(280, 110, 400, 24, 0);
  BuildHeader("Channel Properties", "icon_edit", 0.5f);
  AddBody(490);
  // Sets the panel's lower edge on top of the bottom 190 units. In a GUI 1080 high with a body of
  // 490, y is 376, and 376 + 24 + 490 = 890. The body has to be added first, as its size is used
  // here.
  position.y = GuiDeviceSize().y - kDetailHeight - body->size.y - 24;
  wrapWidth = ToIntChecked(body->size.x - 36);

  nameLabel = MakeLabel(*this, "Channel Name", FontName::kBold, 18, 18);
  nameLabel->SetParent(body, AnchorMode::kNone, AnchorMode::kNone, 0);
  nameLabel->SetText("Channel Name", wrapWidth);
  nameLabel->alignment = 2;
  nameLabel->colour = kBlue;
  descLabel = MakeLabel(*this, "Channel Desc", FontName::kSmall, 0, 16);
  descLabel->SetParent(nameLabel, AnchorMode::kNone, kBelow, 0);
  descLabel->SetText("Channel Desc", wrapWidth);
  children.push_back(nameLabel);
  children.push_back(descLabel);

  conductanceField = MakeField(*this, 100, 22, 1, 999, "", "Conductance:");
  conductanceField->SetParent(descLabel, 3, kBelow, 0);
  conductanceField->position = {-100, 16};

  ionLabel = MakeLabel(*this, "Ion (ion)", FontName::kSmall, 0, 16);
  ionLabel->SetParent(descLabel, AnchorMode::kNone, kBelow, 0);
  ionLabel->colour = kBlue;
  children.push_back(ionLabel);

  openSpeedField = MakeField(*this, 50, 22, 1, 100, "%", "Open speed:");
  openSpeedField->SetParent(ionLabel, AnchorMode::kNone, kBelow, 0);
  // MakeField added the caption last. The field is moved right by the caption's width plus 8, the
  // same gap MakeField leaves between the two.
  const ZelGuiLabel* caption = dynamic_cast<ZelGuiLabel*>(children.back());
  openSpeedField->position = {(caption ? caption->size.x : 0) + 8, 16};

  closeSpeedField = MakeField(*this, 50, 22, 1, 100, "%", "Close speed:");
  closeSpeedField->SetParent(conductanceField, 3, kBelow, 0);
  closeSpeedField->position = {-50, 14};
}

void ChannelPropertyPanel::ShowChannel(const std::shared_ptr<IonChannel>& newChannel) {
  // A null channel is stored as well: the labels keep their old text, and Update turns the fields
  // to dashes.
  channel = newChannel;
  if (!channel) return;
  if (channel->GetConductance(0) > 0) ion = 0;
  // Tested second, so ion 1 is the one shown and edited when both conduct.
  if (channel->GetConductance(1) > 0) ion = 1;
  nameLabel->SetText(channel->GetDisplayName(), wrapWidth);
  descLabel->SetText(channel->Description(), wrapWidth);
  // The conductance field is anchored to this label, so a fixed width keeps it in place however
  // short the description is.
  descLabel->size.x = static_cast<float>(wrapWidth);
  ionLabel->SetText(IonName(ion) + " (" + IonSymbol(ion) + ")");

  ruleRows.clear();
  float rowsHeight = 0;
  for (const auto& condition : channel->Rules()) {
    if (!condition) continue;
    ZelGuiElement* parent =
        ruleRows.empty() ? static_cast<ZelGuiElement*>(ionLabel) : ruleRows.back()->actionLabel.get();
    auto row = Rule::BuildRow(*condition, parent, wrapWidth);
    // The first row has to clear the open speed field, which starts 16 below the same label and is
    // 22 high; 56 leaves 18 between them.
    if (ruleRows.empty()) row->conditionLabel->position.y = 56;
    // The 16 and 4 are the offsets BuildRow gives the two labels, and have to change together with
    // them.
    rowsHeight += row->conditionLabel->size.y + 16 + row->actionLabel->size.y + 4;
    ruleRows.push_back(std::move(row));
  }
  // Adds up the stacked parts and their gaps, so the texts have to be set first. With heights of
  // 20, 40, 20 and 22 and no rules the body is 186 high.
  body->size.y = nameLabel->size.y + 18 + descLabel->size.y + 16 + ionLabel->size.y + 16 + openSpeedField->size.y + 16 +
                 rowsHeight + 18;
}

void ChannelPropertyPanel::ReshowFor(const Biobit& biobit) {
  if (!IsShown()) return;
  // The hash is taken before the channel is let go, because it is how the matching channel is
  // found among those of the given biobit. If several match, the last one is shown; if none does,
  // channel stays null and the panel hides.
  const int hash = channel ? channel->ScriptHash() : 0;
  channel.reset();
  for (const auto& candidate : biobit.Channels()) {
    if (candidate && candidate->ScriptHash() == hash) ShowChannel(candidate);
  }
  if (!channel) SetShown(false);
}

void ChannelPropertyPanel::Update(ZelCanvas& canvas) {
  DraggablePanel::Update(canvas);
  // The rule rows are not among the panel's children, so the base class does not reach them;
  // DrawAll does the same for drawing.
  for (const auto& row : ruleRows) {
    row->conditionLabel->Update(canvas);
    row->actionLabel->Update(canvas);
  }
  if (!channel) {
    for (ZelGuiField* field : {conductanceField, openSpeedField, closeSpeedField}) ShowValue(*field, "-");
    return;
  }
  if (conductanceField->changed) channel->SetConductance(ion, static_cast<float>(FieldInt(*conductanceField)));
  // The field holds percent and the model a fraction: 50 is stored as 0.5. The flag picks the
  // opening speed when true and the closing speed when false.
  if (openSpeedField->changed) channel->SetSpeed(static_cast<float>(FieldInt(*openSpeedField)) / 100.0f, true);
  if (closeSpeedField->changed) channel->SetSpeed(static_cast<float>(FieldInt(*closeSpeedField)) / 100.0f, false);
  // Units come back from the model through a float quotient, 500 as
  // 499.99997: rounded to a thousandth first, the field's truncation to an
  // integer shows what was typed.
  ShowValue(*conductanceField,
            UnitsText(std::round(static_cast<double>(channel->GetConductance(ion)) * 1000.0) / 1000.0));
  ShowValue(*openSpeedField, PercentText(channel->OpeningSpeed()));
  ShowValue(*closeSpeedField, PercentText(channel->ClosingSpeed()));
}

void ChannelPropertyPanel::DrawAll(DrawLayer& layer) {
  DraggablePanel::DrawAll(layer);
  for (const auto& row : ruleRows) {
    row->conditionLabel->DrawAll(layer);
    row->actionLabel->DrawAll(layer);
  }
}

// --- CellPropertyPanel ---

CellPropertyPanel::CellPropertyPanel() = default;
CellPropertyPanel::~CellPropertyPanel() = default;

std::unique_ptr<CellPropertyPanel> CellPropertyPanel::Create() {
  auto panel = std::make_unique<CellPropertyPanel>();
  panel->Build();
  return panel;
}

void CellPropertyPanel::Build() {
  Init(0, 0, 450, 24, 0);
  BuildHeader("Cell Properties", "icon_edit", 0.5f);
  AddBody(180);
  position.y = GuiDeviceSize().y - kDetailHeight - body->size.y - 24;

  table = Make<ZelGuiTable>();
  // Four columns by three rows: ion names, external, internal and reversal across, with the
  // headers in row 0 and one ion in each row below.
  table->Build(8, 15, ToIntChecked(body->size.x - 16), 100, 4, 3);
  table->SetParent(body, AnchorMode::kNone, AnchorMode::kNone, 0);
  table->colour.alpha = 0;  // a grid to lay out by, not a box to see
  children.push_back(table);
  // Puts a label in a table cell and centres it there. The move by half a cell comes after
  // SetCell, since it shifts the position the label has in the table.
  auto centred = [this](int column, int row, const std::string& text, const ZelColor& colour) {
    ZelGuiLabel* label = MakeLabel(*this, text, FontName::kSmall, 0, 0);
    label->colour = colour;
    label->alignment = 2;
    table->SetCell(column, row, label);
    // The position names the label's centre: the middle of its cell, whatever
    // the width of the text it shows.
    if (label->measuredSize) label->size = *label->measuredSize;
    label->position.AddVector(table->cellSize.HalfCopy());
    label->centred = true;
    return label;
  };
  const char* headers[] = {"External", "Internal", "Reversal"};
  for (int c = 1; c <= 3; ++c) centred(c, 0, headers[c - 1], kCaptionColour);
  centred(0, 1, "Na", kBlue);
  centred(0, 2, "K", kBlue);
  for (int side = 0; side < 2; ++side) {
    for (int ion = 0; ion < 2; ++ion) {
      ZelGuiField* field = Make<ZelGuiField>();
      field->Build(0, 0, ToIntChecked(table->cellSize.x), ToIntChecked(table->cellSize.y), FontName::kSmall, 6, true);
      field->range = Vector2(1, 999);
      field->colour = kFieldColour;
      field->SetUnit("mM");
      // The first index is the side, 0 outside and 1 inside; the second is the ion, 0 for Na and 1
      // for K. So concentrationFields[1][0] is the internal Na field, at column 2, row 1.
      table->SetCell(side + 1, ion + 1, field);
      concentrationFields[side][ion] = field;
    }
  }
  for (int ion = 0; ion < 2; ++ion) reversalLabels[ion] = centred(3, ion + 1, "- mV", ZelColor(1, 1, 1, 1));

  capacitanceField = MakeField(*this, 100, 30, 1, 50, "uF", "Membrane Capacitance:");
  capacitanceField->SetParent(table, 3, kBelow, 0);
  capacitanceField->position = {-108, 20};
}

void CellPropertyPanel::SetBiobit(Biobit* biobit) {
  cellBiobit = biobit;
  // The brain follows the biobit, so passing null clears both and Update shows dashes in all the
  // fields.
  brain = biobit ? biobit->GetBrain() : nullptr;
}

void CellPropertyPanel::Update(ZelCanvas& canvas) {
  DraggablePanel::Update(canvas);
  Cell* cell = cellBiobit ? cellBiobit->GetCell() : nullptr;
  for (int ion = 0; ion < 2; ++ion) {
    ZelGuiField& outside = *concentrationFields[0][ion];
    if (!brain) {
      ShowValue(outside, "-");
    } else {
      // Outside concentrations belong to the brain and are shared by its cells, while the inside
      // ones below belong to this cell alone.
      if (outside.changed) brain->outsideIons.Set(static_cast<float>(FieldInt(outside)), ion);
      ShowValue(outside, UnitsText(brain->outsideIons.Get(ion)));
    }
    ZelGuiField& inside = *concentrationFields[1][ion];
    if (!cell) {
      ShowValue(inside, "-");
      reversalLabels[ion]->SetText("- mV");
    } else {
      if (inside.changed) cell->inside.Set(static_cast<float>(FieldInt(inside)), ion);
      ShowValue(inside, IntegerText(cell->inside.Get(ion)));
      // Shows the potential as last calculated. An edit made in this update is worked in at the
      // end of the function, so its result appears here on the next update.
      reversalLabels[ion]->SetText(IntegerText(cell->reversal[ion]) + " mV");
    }
  }
  if (!cellBiobit) {
    ShowValue(*capacitanceField, "-");
  } else {
    if (capacitanceField->changed)
      cellBiobit->membrane.capacitance = static_cast<float>(std::atof(capacitanceField->valueText.c_str()));
    ShowValue(*capacitanceField, UnitsText(cellBiobit->membrane.capacitance));
  }
  if (!brain) return;
  for (int side = 0; side < 2; ++side) {
    for (int ion = 0; ion < 2; ++ion) {
      if (!concentrationFields[side][ion]->changed) continue;
      Log("recalculating voltages...");
      // Runs after the new concentrations are stored. A change outside affects the whole brain, so
      // all its cells are recalculated; a change inside one cell takes the same path.
      for (const auto& each : brain->Cells()) {
        if (each) each->UpdateReversalPotentials();
      }
    }
  }
  // The solver is set up again only after the new capacitance has been stored in the membrane
  // above.
  if (capacitanceField->changed && cell) {
    cell->SetupSolver();
    Log("re-setting up solver");
  }
}
