/*
 * Shows a biobit's ion channels as two rows of dots, one row per ion, beside the voltage graph,
 * and turns clicks on the dots into switched channels. The section owns the rows, a row owns its
 * items, and a dot shares ownership of its channels. Build makes empty rows once, BuildRows fills
 * them from a biobit, and ClearRows has to run before the next fill and before that biobit goes,
 * because a row keeps a plain pointer to it. Each frame a row's Update reads the live conductances
 * and its dots ease their squares towards them, while the section's Update handles highlights and
 * clicks.
 */
#include "workshop/panels/ChannelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/FontNames.h"
#include "app/Key.h"
#include "app/TextUtils.h"
#include "app/time/TimeKeeper.h"
#include "app/time/Timer.h"
#include "app/Cursor.h"
#include "app/SharedObjects.h"
#include "brain/Biobit.h"
#include "brain/cells/Cell.h"
#include "brain/channels/IonChannel.h"
#include "brain/channels/Ions.h"
#include "brain/channels/Transmitters.h"
#include "gui/Fonts.h"
#include "gui/GuiText.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/KeyCodes.h"
#include "platform/data/Numbers.h"
#include "workshop/panels/NeuronGraphs.h"
#include "workshop/panels/PropertyPanels.h"

namespace {
// A dot's name stands centred above it, and the dots stand 50 + 4 apart: a
// longer name would run into its neighbour's (the tooltip names it whole).
constexpr float kNameWidth = 52.0f;

// The name, or as much of it as fits the width with a closing "." (a cut
// at a space closes the word before it: "Graded.", not "Graded .").
std::string FitName(const std::string& name, const std::string& fontName, float width) {
  const BitmapFont* font = GetFont(fontName);
  // Without a font there is nothing to measure with, so the name stays whole.
  if (font == nullptr || GuiTextWidth(font, name) <= width) return name;
  std::string cut = name;
  while (!cut.empty() && GuiTextWidth(font, cut + ".") > width) cut.pop_back();
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  // If not even one character fits beside the ".", cut is empty by now and the label is just ".".
  return cut + ".";
}
constexpr float kUnitsScale = 120.0f;  // dots under this total are drawn against it
// Side of a full square in pixels, the size AddChannel gives the dark square at first.
constexpr float kMaxSide = 23.0f;
// Alpha 0 keeps the highlight invisible until the section's Update raises it for the dot whose
// channel is in the panel.
const ZelColor kHighlight{0.65f, 0.18f, 0.18f, 0};

// Tooltips of a row stand centred above their item, clear of the dot's label.
void PlaceRowTooltip(ZelGuiTooltip* tip) {
  if (!tip) return;
  tip->PlaceAbove();
  // 26 is also the name label's upward offset in AddChannel, so the tooltip's tail ends above the
  // name.
  tip->SetMargin(tip->tailLength + 26);
}
}  // namespace

// Without a live mirror source the biobit stands for itself. The reference is borrowed, and
// ChannelRow::Update asks anew each frame, so a source that appears or goes is followed at once.
const Biobit& ChannelSource(const Biobit& biobit) {
  if (const Biobit* source = biobit.LiveMirrorSource()) return *source;
  return biobit;
}

// The text is cut, not rounded: "0.12789" becomes "0.127". A shorter text passes whole.
std::string SpeedText(float speed) { return NumberText(static_cast<double>(speed)).substr(0, 5); }

std::string HashTag(int hash) {
  // The longest 32-bit value, "-2147483648", needs 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%i", hash);
  return text;
}

// --- ChannelDot ---

ChannelDot::ChannelDot() = default;
ChannelDot::~ChannelDot() = default;

void ChannelDot::Setup(int newIon) {
  Init(0, 0, 50, 25, 0);
  ion = newIon;
  channels.clear();
  innerSquare = Make<ZelGuiShape>();
  innerSquare->Init(0, 0, 0, 0, 0);
  // White on the dots that show channels; ChannelRow::Build recolours the share dot's square.
  innerSquare->colour = ZelColor(1, 1, 1, 1);
  innerSquare->SetParent(this, 2, 2, 0);
  innerSquare->centred = true;
  innerSquare->ShowNow();
  colour = kHighlight;
}

// The first channel gives the dot its tag and name and creates the remaining widgets; later ones
// only add to the total. Until then those widget pointers are null, which is how the share dot
// stays, so code that touches them checks for channels or for null.
void ChannelDot::AddChannel(const std::shared_ptr<IonChannel>& channel) {
  if (!channel) return;
  if (channels.empty()) {
    tag = HashTag(channel->ScriptHash());
    nameLabel = Make<ZelGuiLabel>();
    nameLabel->Init(FitName(channel->Name(), FontName::kSmall, kNameWidth), FontName::kSmall, 0, -26);
    nameLabel->SetParent(this, 2, 2, 0);
    nameLabel->centred = true;
    backSquare = Make<ZelGuiShape>();
    backSquare->Init(0, 0, 23, 23, 0);
    backSquare->colour = ZelColor::NewHex(0x010101);
    backSquare->SetParent(this, 2, 2, 0);
    backSquare->centred = true;
    auto image = [this](const std::string& name, float x, float y) {
      ZelGuiGraphic* g = Make<ZelGuiGraphic>();
      g->Init("gfx/brain/" + name + ".png", x, y, 1.0f);
      g->SetParent(this, 2, 2, 0);
      g->centred = true;
      // The list holds the same pointers as the named members, so that Update and DrawAll can run
      // through the images together.
      images.push_back(g);
      return g;
    };
    openImage = image("channel_open", 0, 22);
    closedImage = image("channel_closed", 0, 22);
    lockedImage = image("channel_locked", 16, 22);
    lockedImage->fade.speed = 0.7f;
    lockedImage->colour.alpha = 0.7f;
    lockedImage->HideNow();
    disabledImage = image("channel_disabled", 0, 0);
    disabledImage->HideNow();
    timerPie = Make<ZelGuiShape>();
    timerPie->Init(-16, 24, 6, 6, 7);
    timerPie->colour = ZelColor(0.7f, 0.7f, 0.7f, 1);
    timerPie->SetParent(this, 2, 2, 0);
    timerPie->centred = true;
    timerPie->HideNow();
  }
  maxUnits += channel->GetConductance(ion);
  // Speed 1 sets the size at once. Two channels of 40 units give 80 / 120 * 23, about 15.3 px;
  // from 120 units on, the dark square has its full 23 px.
  SizeDot(*backSquare, maxUnits, maxUnits, 1);
  channels.push_back(channel);
}

float ChannelDot::EaseSide(float current, float target, float speed) {
  if (speed >= 1 || std::fabs(current - target) < 0.0001f) return target;
  return current - (current - target) * speed * FrameScaleOr(0.5f);
}

// The inner and the dark square go through the same scale, so their sides can be compared: with
// max 60, a value of 30 gives 5.75 px against 11.5; with max 240, a value of 60 gives 5.75 px
// against 23.
void ChannelDot::SizeDot(ZelGuiElement& element, float value, float max, float speed) {
  // r is in units while max is under 120 and a share of max above it, so the 2 px minimum begins
  // at 0.01 units or at 1 %.
  float r = value;
  float d = value / kUnitsScale * kMaxSide;
  if (max >= kUnitsScale) {
    r = value / max;
    d = std::clamp(r, 0.0f, 1.0f) * kMaxSide;
  }
  // A NaN stored as the element's size would stay there, since easing computes the next side from
  // the current one.
  if (!std::isfinite(d)) d = 0;
  if (r > 0.01f && d <= 2) d = 2;
  const float side = EaseSide(element.size.x, d, speed);
  element.size = {side, side};
}

// Like SizeDot, but for a ready share of 0 to 1: 0.45 gives 10.35 px. A share that is not finite
// is drawn as 0.
void ChannelDot::SizeDotToShare(ZelGuiElement& element, float share, float speed) {
  float d = std::clamp(std::isfinite(share) ? share : 0.0f, 0.0f, 1.0f) * kMaxSide;
  if (share > 0.01f && d <= 2) d = 2;
  const float side = EaseSide(element.size.x, d, speed);
  element.size = {side, side};
}

// Sums the open conductance over the dot's channels, then sets images, pie and inner square from
// it. The share dot has no channels and skips that block; its square is sized by
// ChannelRow::Update.
void ChannelDot::Update(ZelCanvas& canvas) {
  if (!channels.empty()) {
    float g = 0;
    bool disabled = false;
    bool locked = false;
    float progress = -1;
    for (const auto& channel : channels) {
      g += channel->GetEffectiveConductanceInScriptUnits(ion);
      // Overwritten on each pass, so the last channel decides both marks. The section's click on a
      // neurite reads the same last channel.
      disabled = !channel->IsEnabled();
      locked = channel->IsLocked();
      if (!channel->Timers().empty()) {
        const Timer& last = *channel->Timers().back();
        // Only a channel's newest timer counts, and only if it lasts at least 20 and its name has
        // no leading "_". A later channel without such a timer leaves an earlier one's progress in
        // place.
        if (last.duration >= 20 && (last.name.empty() || last.name[0] != '_')) progress = last.Progress();
      }
    }
    // With 30 of 120 units open this is 0.25: the open image gets alpha 0.25 and the closed one
    // 0.75. A zero total counts as closed and avoids the division.
    const float open = maxUnits > 0 ? std::clamp(g / maxUnits, 0.0f, 1.0f) : 0.0f;
    openImage->colour.alpha = open;
    closedImage->colour.alpha = 1 - open;
    if (disabled) {
      disabledImage->SetShown(true);
      // Both alphas were set afresh above, so the dimming does not build up from frame to frame.
      openImage->colour.alpha *= 0.3f;
      closedImage->colour.alpha *= 0.3f;
      nameLabel->colour = ZelColor(0.3f, 0.3f, 0.3f, 1);
    } else {
      disabledImage->SetShown(false);
      nameLabel->colour = ZelColor(1, 1, 1, 1);
    }
    lockedImage->SetShown(locked);
    // The starting value of -1 and the first 8 % of a timer show no pie.
    if (progress > 0.08f) {
      timerPie->ShowNow();
      timerPie->arcStart = 0;
      // The pie shrinks as the timer runs: at progress 0.25 it spans 270 degrees.
      timerPie->arcEnd = 360 - 360 * progress;
    } else {
      timerPie->HideNow();
    }
    SizeDot(*innerSquare, g, maxUnits, 0.5f);
    innerSquare->Update(canvas);
    backSquare->Update(canvas);
    timerPie->Update(canvas);
    nameLabel->Update(canvas);
  }
  UpdateGuiList(canvas, images);
  ZelGuiShape::Update(canvas);
  // The share dot's square was not updated in the block above, so it gets its update here.
  if (channels.empty()) innerSquare->Update(canvas);
}

void ChannelDot::Draw(DrawLayer& layer) { ZelGuiShape::Draw(layer); }

void ChannelDot::DrawAll(DrawLayer& layer) {
  ZelGuiShape::DrawAll(layer);
  if (nameLabel) nameLabel->DrawAll(layer);
  // The dark square goes first: drawn later, it would cover the white one inside it.
  if (backSquare) backSquare->DrawAll(layer);
  innerSquare->DrawAll(layer);
  for (ZelGuiElement* image : images) image->DrawAll(layer);
  if (timerPie) timerPie->DrawAll(layer);
}

// --- ChannelRow ---

ChannelRow::ChannelRow() = default;
ChannelRow::~ChannelRow() = default;

void ChannelRow::Init(GuiList* guiList) {
  ZelGuiMenubar::Init(0, 0, 100, 100, guiList);
  // Setup copies this height to the bar, so Init has to run before Setup.
  size.y = 25;
}

void ChannelRow::Setup(int newIon) {
  ion = newIon;
  // The section draws the tooltips itself, through its own DrawTooltips, which lets the panel put
  // them after its other drawing.
  drawTooltips = false;
  claimBusy = false;
  itemSize = Vector2{50, 25};
  colour = ZelColor(0, 0, 0, 0);
  bar = std::make_unique<ZelGuiShape>();
  // The width is provisional; Build sets it once the items are placed.
  bar->Init(25 + spacing, 0, static_cast<int>(size.x) - 25 - spacing, static_cast<int>(size.y), 0);
  bar->colour = ZelColor::NewHex(0x050D13);
  bar->SetParent(this, AnchorMode::kNone, AnchorMode::kNone, 0);
  ClearItems();
}

void ChannelRow::ClearItems() {
  ZelGuiMenubar::ClearItems();
  // The tooltips point at the items: the bar must not touch them again.
  // They are freed with the row, which the section replaces on clearing.
  ForgetTooltips();
  SetHoveredItem(nullptr);
  // Appending keeps the items of earlier clears alive as well.
  retired_.insert(retired_.end(), std::make_move_iterator(owned_.begin()), std::make_move_iterator(owned_.end()));
  owned_.clear();
  shareDot = nullptr;
  // With no biobit Update skips the conductances, so a cleared row reads nothing from one that may
  // be gone.
  rowBiobit = nullptr;
}

// The share dot has no channels and the header is no ChannelDot, so both drop out. Callers rely on
// that when they take channels.front() or back() without a check.
std::vector<ChannelDot*> ChannelRow::Dots() const {
  std::vector<ChannelDot*> dots;
  for (ZelGuiElement* item : Items()) {
    auto* dot = dynamic_cast<ChannelDot*>(item);
    if (dot && !dot->channels.empty()) dots.push_back(dot);
  }
  return dots;
}

ChannelDot* ChannelRow::FindDot(const std::string& wanted) const {
  for (ChannelDot* dot : Dots()) {
    if (dot->tag == wanted) return dot;
  }
  return nullptr;
}

// Needs the dot's tooltip and its first channel, so it runs after AddItem and AddChannel. It sums
// the units over the source's channels with the same script hash, because the dot itself holds
// just one channel at that moment.
void ChannelRow::AddDotTooltipLines(ChannelDot& dot, const Biobit& source) {
  ZelGuiTooltip* tip = FindTooltipFor(&dot);
  if (!tip) return;
  const IonChannel& first = *dot.channels.front();
  double units = 0;
  for (const auto& channel : source.Channels()) {
    if (channel && channel->ScriptHash() == first.ScriptHash()) units += channel->GetConductance(ion);
  }
  // Rounds to the nearest whole number, halves upwards: 12.5 becomes 13.
  tip->AddText("Conductance Units: " + IntegerText(std::floor(units + 0.5)), ZelColor::NewHex(0x5EBFD8));
  // A speed of 1 or more gets no line, here and for closing.
  if (first.OpeningSpeed() < 1)
    tip->AddText("Open Speed: " + SpeedText(first.OpeningSpeed()), ZelColor::NewHex(0x5BAD4D));
  if (first.ClosingSpeed() < 1)
    tip->AddText("Close Speed: " + SpeedText(first.ClosingSpeed()), ZelColor::NewHex(0x9A5A5A));
  if (const int mask = first.GetReleasedTransmitters(); mask > 0) {
    tip->AddText("Releases:", ZelColor::NewHex(0xE9F13D));
    tip->AddText(JoinStrings(TransmitterNamesInMask(mask), ", "), ZelColor::NewHex(0xD8D8D8));
  }
  if (const int mask = first.GetSensedTransmitters(); mask > 0) {
    tip->AddText("Accepts:", ZelColor::NewHex(0xE9F13D));
    tip->AddText(JoinStrings(TransmitterNamesInMask(mask), ", "), ZelColor::NewHex(0xD8D8D8));
  }
  tip->AddText("( click : toggle on/off )", ZelColor(0.6f, 0.6f, 0.6f, 1));
  tip->AddText("( shift + click : edit )", ZelColor(0.6f, 0.6f, 0.6f, 1));
  PlaceRowTooltip(tip);
}

// Adds the share dot, one dot per channel script and the header, in that order; Update and the
// width below depend on the header being last. The biobit is kept by pointer until the row is
// cleared. Without edit permission the channel dots are left out, and the share dot and header
// remain.
void ChannelRow::Build(Biobit& biobit, bool editAllowed) {
  rowBiobit = &biobit;
  tooltipWidth = 340;
  auto makeDot = [this] {
    auto dot = std::make_unique<ChannelDot>();
    dot->Setup(ion);
    ChannelDot* raw = dot.get();
    // The vector may move its unique_ptrs as it grows, but the dots stay where they are, so the
    // raw pointers remain valid.
    owned_.push_back(std::move(dot));
    return raw;
  };
  shareDot = makeDot();
  shareDot->innerSquare->colour = ZelColor::NewHex(0x1C4B73);
  AddItem(shareDot, 0, "", "");
  shareDot->Button()->sounds.ClearHover();
  shareDot->Button()->highlight = false;

  const Biobit& source = ChannelSource(biobit);
  if (editAllowed) {
    for (const auto& channel : source.Channels()) {
      // Written as !(x > 0) so that a NaN conductance is skipped along with zero and negative
      // ones.
      if (!channel || !(channel->GetConductance(ion) > 0)) continue;
      // Channels of the same script share one dot: three copies of a script make one dot holding
      // three channels.
      if (ChannelDot* dot = FindDot(HashTag(channel->ScriptHash()))) {
        dot->AddChannel(channel);
        continue;
      }
      ChannelDot* dot = makeDot();
      AddItem(dot, 0, channel->GetDisplayName(), channel->Description());
      dot->AddChannel(channel);
      AddDotTooltipLines(*dot, source);
    }
  }

  auto header = std::make_unique<ZelGuiShape>();
  header->Init(0, 0, 50, 25, 0);
  header->colour = ZelColor(0, 0, 0, 0);
  ZelGuiLabel* label = header->Make<ZelGuiLabel>();
  label->Init(IonSymbol(ion), FontName::kSmall, 0, 0);
  label->colour = ZelColor::NewHex(0x5EBFD8);
  header->SetLabel(label);
  // Without a cell the text names 0 mV. The rounding below turns -77.4 into -77.
  const double reversal = biobit.GetCell() ? biobit.GetCell()->reversal[ion] : 0.0;
  const std::string e = IntegerText(std::floor(reversal + 0.5));
  const std::string text = ion == 0 ? "These channels let Na+ into the cell, pushing mV up towards +" + e + " mV"
                                    : "These channels let K+ out of the cell, pushing mV down towards " + e + " mV";
  AddItem(header.get(), 0, IonName(ion) + " Ion Channels", text);
  if (ZelGuiTooltip* tip = FindTooltipFor(header.get())) {
    // Has to stay the last line of the last tooltip: Update finds it by that place and overwrites
    // it.
    tip->AddText("Current conductance: ", ZelColor::NewHex(0xE8AB31));
    PlaceRowTooltip(tip);
  }
  // The move empties header, so its uses come before it.
  owned_.push_back(std::move(header));

  const ZelGuiElement* last = Items().empty() ? nullptr : Items().back();
  // Measured to the header's position, not its far edge: a header at 166 with spacing 4 gives a
  // row of 170 and a bar of 145.
  rowWidth = ToIntChecked((last ? last->position.x : 0) + static_cast<float>(spacing));
  size.x = static_cast<float>(rowWidth);
  bar->size.x = static_cast<float>(rowWidth - 25);
}

// Compares this ion's conductance with the sum of both. Totals of 30 for ion 0 and 90 for ion 1
// give shares of 0.25 and 0.75, shown as 25% and 75% in the two headers' tooltips.
void ChannelRow::Update(ZelCanvas& canvas) {
  bar->Update(canvas);
  if (rowBiobit) {
    const Biobit& b = ChannelSource(*rowBiobit);
    const double total0 = b.GetIonConductance(0) / IonChannel::kConductanceUnit;
    const double total1 = b.GetIonConductance(1) / IonChannel::kConductanceUnit;
    const double sum = total0 + total1;
    const double mine = ion == 0 ? total0 : total1;
    // With nothing open the sum is 0, and both rows show 0 instead of dividing by it.
    share = sum > 0 && std::isfinite(sum) ? static_cast<float>(mine / sum) : 0.0f;
    // The factor 0.45 keeps the share square small: a share of 1 aims at 10.35 px, not 23.
    if (shareDot) ChannelDot::SizeDotToShare(*shareDot->innerSquare, share * 0.45f, 0.5f);
    if (ZelGuiTooltip* tip = GetLastTooltip(); tip && !tip->lines.empty())
      tip->lines.back()->SetText("Current conductance: " + IntegerText(std::floor(share * 100.0 + 0.5)) + "%");
  }
  ZelGuiMenubar::Update(canvas);
}

void ChannelRow::Draw(DrawLayer& layer) {
  ZelGuiShape::Draw(layer);
  DrawItems(layer);
}

void ChannelRow::DrawAll(DrawLayer& layer) {
  // The bar is no menubar item, so it is updated and drawn separately, here first to lie behind
  // the items.
  bar->DrawAll(layer);
  ZelGuiMenubar::DrawAll(layer);
}

// --- ChannelRowSection ---

ChannelRowSection::ChannelRowSection() = default;
ChannelRowSection::~ChannelRowSection() = default;

// Keeps both pointers for ClearRows, so the graph and the list have to outlive the section's use
// of them.
void ChannelRowSection::Build(ZelGuiElement* graph, GuiList& guiList) {
  graph_ = graph;
  guiList_ = &guiList;
  for (int ion = 0; ion < 2; ++ion) rows[ion] = MakeRow(ion, &guiList);
}

std::unique_ptr<ChannelRow> ChannelRowSection::MakeRow(int ion, GuiList* guiList) {
  auto row = std::make_unique<ChannelRow>();
  row->Init(guiList);
  row->Setup(ion);
  row->SetParent(graph_, AnchorMode::kAfter, AnchorMode::kNone, 0);
  // The height is a starting value; the panel's Update moves each row to its ion's reversal
  // potential.
  row->position = {-25.0f - static_cast<float>(row->spacing), 100.0f * static_cast<float>(ion)};
  return row;
}

void ChannelRowSection::BuildRows(Biobit& biobit, bool editAllowed) {
  for (auto& row : rows) row->Build(biobit, editAllowed);
}

// Replaces the row objects themselves, so row and dot pointers taken earlier are invalid
// afterwards. Rows that hold nothing are left alone.
void ChannelRowSection::ClearRows() {
  // A fresh row in the old one's place frees the old items with their tooltips.
  for (int ion = 0; ion < 2; ++ion) {
    if (!rows[ion] || (rows[ion]->Items().empty() && !rows[ion]->HasRetired())) continue;
    // No list is passed, since the new row would otherwise join it a second time besides taking
    // over the old slot.
    std::unique_ptr<ChannelRow> fresh = MakeRow(ion, nullptr);
    fresh->position = rows[ion]->position;
    // The list holds raw pointers. The swap keeps the row's place in the update and draw order and
    // has to come before the assignment below, which frees the old row.
    if (guiList_)
      std::replace(guiList_->begin(), guiList_->end(), static_cast<ZelGuiElement*>(rows[ion].get()),
                   static_cast<ZelGuiElement*>(fresh.get()));
    rows[ion] = std::move(fresh);
  }
}

void ChannelRowSection::Update(Biobit& biobit, ChannelPropertyPanel& channelPanel, const Cursor* cursor) {
  const bool pressed = cursor && cursor->left.hit;
  for (auto& row : rows) {
    for (ChannelDot* dot : row->Dots()) {
      const bool onShow = channelPanel.IsShown() && channelPanel.channel == dot->channels.front();
      dot->colour.alpha = onShow ? 1.0f : 0.0f;
      // Both are needed: the dot's button reports the hit and the cursor's left button went down.
      if (!dot->Button() || !dot->Button()->pointer.hit || !pressed) continue;
      if (Key::Down("", KeyCode::kShift)) {
        channelPanel.ShowChannel(dot->channels.front());
        channelPanel.SetShown(true);
        continue;
      }
      // A soma or a mirrored tile switches just the channels on the dot, each to the opposite of
      // its own state, so a mixed set stays mixed.
      if (biobit.IsSoma() || biobit.IsMirrored()) {
        for (const auto& channel : dot->channels) channel->SetEnabled(!channel->IsEnabled());
        continue;
      }
      // Elsewhere the whole neurite gets one common state. It is read before the loop, which may
      // switch this very channel: if the last channel is on, the matching channels on the
      // collected tiles go off.
      const bool enable = !dot->channels.back()->IsEnabled();
      for (Biobit* tile : biobit.CollectNeurite(nullptr, true)) {
        for (const auto& channel : tile->Channels()) {
          if (channel && HashTag(channel->ScriptHash()) == dot->tag) channel->SetEnabled(enable);
        }
      }
    }
  }
}

// The panel takes this off the graph's width, so the wider row decides.
int ChannelRowSection::GetMaxRowWidth() const {
  int widest = 0;
  for (const auto& row : rows) widest = std::max(widest, ToIntChecked(row->size.x));
  return widest;
}

void ChannelRowSection::DrawTooltips(ZelCanvas& canvas) {
  for (const auto& row : rows) DrawGuiList(row->layerName, canvas, row->Tooltips());
}
