/*
 * Changes the hovered biobit by Tab key and mouse wheel, and shows a tooltip over ghosts. Neither
 * tool makes itself current, so both work alongside whichever tool has the mouse. Tab picks its
 * edit by what is hovered: synapses first, then a soma's option, then the neurite type. The wheel
 * steps the strength of the first synapse through a table that Setup fills, so Setup has to run
 * before the first update.
 */
#include "workshop/brain/BrainToolsModify.h"

#include <cmath>

#include "app/Cursor.h"
#include "app/Log.h"
#include "app/SharedObjects.h"
#include "bindings/DocumentScripts.h"
#include "bindings/SynapseScriptInterface.h"
#include "brain/Biobit.h"
#include "brain/cells/Cell.h"
#include "brain/Choice.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "brain/cells/Synapse.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/KeyCodes.h"
#include "platform/data/Numbers.h"
#include "render/DrawLayer.h"
#include "workshop/brain/CircuitWindow.h"

namespace {
constexpr const char* kGhostText = "Not simulated. Move another neuron here to replace.";
}  // namespace

// --- Modify ---

void BrainToolModify::Setup() {
  name = "modify";
  strengths.clear();
  // Gives 0.25, 0.5, 0.75, 1, 1.5, 2 and 2.5: finer steps below 1 than above. Snapping removes the
  // rounding error of the divisions by three. The values must stay in ascending order for
  // StepStrength.
  for (int i = 0; i <= 6; ++i) {
    float v = 0;
    if (i == 0) {
      v = 0.25f;
    } else if (i < 3) {
      v = 0.25f + 0.75f * static_cast<float>(i) / 3.0f;
    } else if (i == 3) {
      v = 1.0f;
    } else if (i < 6) {
      v = 1.0f + 1.5f * static_cast<float>(i - 3) / 3.0f;
    } else {
      v = 2.5f;
    }
    strengths.push_back(SnapToDecimals(4, v));
  }
}

void BrainToolModify::Update(ZelCanvas&) {
  Biobit* b = GetHoveredBiobit();
  if (!EditAllowed() || !b) return;
  CircuitWindow& w = Window();
  if (KeyHit(KeyCode::kTab)) {
    const bool modifier = KeyHeld(KeyCode::kCtrl) || KeyHeld(KeyCode::kShift);
    bool edited = false;
    if (!b->Synapses().empty()) {
      edited = StepSynapseTypes(*b, modifier);
    } else if (b->IsSoma()) {
      edited = StepSomaOption(*b, modifier);
    } else {
      edited = ToggleNeuriteType(*b);
    }
    if (edited) w.MarkChanged();
    // If this biobit is the only one selected, Tab also takes it out of the selection, whether or
    // not anything was edited.
    if (w.Selection().size() == 1 && w.Selection().front() == b->Id()) w.ToggleSelection(b);
  }
  const Cursor* cursor = Window().Objects().cursor;
  const int wheel = cursor ? cursor->wheel : 0;
  if (wheel != 0 && !b->Synapses().empty() && StepStrength(*b->Synapses().front(), wheel)) w.MarkChanged();
}

// Steps each synapse of the biobit, backwards with a modifier. One without a next type keeps its
// own, but the cell before it is still flagged for setup.
bool BrainToolModify::StepSynapseTypes(Biobit& b, bool modifierHeld) {
  for (auto& synapse : b.Synapses()) {
    if (Synapse* next = StepSynapseType(*synapse, modifierHeld ? -1 : 1))
      synapse->ChangeType(StripScriptExtension(next->type), nullptr);
    if (synapse->pre && synapse->pre->GetCell()) synapse->pre->GetCell()->needsSetup = true;
  }
  return true;
}

bool BrainToolModify::StepSomaOption(Biobit& b, bool modifierHeld) {
  // The script runs again under the rules of the creature's own document.
  if (!ResolveScript(ScriptKind::Cell, b.ScriptHash(), b.GetBrain())) {
    Log("ERROR: no cell script with hash " + std::to_string(b.ScriptHash()) + " to run again on '" + b.name + "'");
    return false;
  }
  if (!b.Options().empty()) b.Options().front()->Step(modifierHeld);
  // The copy shares ownership of the choices, which keeps them alive while the script runs again
  // and lets the stepped value carry over.
  const std::vector<std::shared_ptr<Choice>> kept = b.Options();
  b.ApplyScriptByHash(b.ScriptHash(), &kept);
  return true;
}

bool BrainToolModify::ToggleNeuriteType(Biobit& b) {
  // Only cells that simulate their axons have a neurite type to switch; the change then covers the
  // whole branch.
  if (!b.GetCell() || !b.GetCell()->simulateAxons) return false;
  b.ApplyNeuriteTypeToBranch(NextNeuriteType(b.NeuriteType()));
  return true;
}

// Starts from the table entry nearest to the current strength, so values outside the table work
// too. A strength of 1.25 ties between 1 and 1.5 and counts as 1.5; one step down then gives 1,
// one step up 2.
bool BrainToolModify::StepStrength(Synapse& synapse, int steps) {
  int nearest = 0;
  for (int i = 0; i < static_cast<int>(strengths.size()); ++i) {
    // On a tie the later step wins.
    if (std::fabs(strengths[i] - synapse.strength) <= std::fabs(strengths[nearest] - synapse.strength)) nearest = i;
  }
  const int next = std::clamp(nearest + steps, 0, static_cast<int>(strengths.size()) - 1);
  // At either end of the table the clamped step changes nothing, and false keeps the brain from
  // being marked as changed.
  if (std::fabs(strengths[next] - synapse.strength) <= 0.001f || !synapse.pre) return false;
  synapse.pre->SetSynapseStrength(strengths[next]);
  return true;
}

// --- Ghost tooltip ---

BrainTooltip::BrainTooltip(CircuitWindow& window) : BrainTool(window) {}
BrainTooltip::~BrainTooltip() = default;

void BrainTooltip::Setup() {
  name = "tooltip";
  ghostTooltip = std::make_unique<ZelGuiTooltip>();
  ghostTooltip->AttachTo(nullptr, 240);
  ghostTooltip->layerName = "brainhud";
  title_ = "Ghost";
  ghostTooltip->AddTitle(title_);
  ghostTooltip->AddText(kGhostText);
  ghostTooltip->HideNow();
}

void BrainTooltip::Deactivate() { ghostTooltip->HideNow(); }

void BrainTooltip::Update(ZelCanvas& canvas) {
  // Hidden anew each frame and shown only if the tests below pass, so it cannot linger after the
  // mouse moves on. In a bundle only the base shows it, and a held left button suppresses it.
  ghostTooltip->SetShown(false);
  Biobit* b = GetHoveredBiobit();
  if (b && !b->IsDeleted() && !LeftHeld() && b->IsGhost() && (!b->GetBundle() || b->IsBundleBase()) && b->Tile()) {
    ghostTooltip->SetShown(true);
    const std::string title = "Ghost " + b->name;
    // The lines are rebuilt only when the name changes, not on every frame of hovering.
    if (title != title_) {
      title_ = title;
      ghostTooltip->ClearLines();
      ghostTooltip->AddTitle(title_);
      ghostTooltip->AddText(kGhostText);
    }
    const Vector2 p = Ganglion::CubeToPosition(b->Tile()->coordinate);
    // Raised by three quarters of its height from the tile's position: 75 for a height of 100.
    ghostTooltip->position = {p.x, p.y - 0.75f * ghostTooltip->size.y};
  }
  ghostTooltip->Update(canvas);
}

void BrainTooltip::Draw(ZelCanvas& canvas) {
  if (DrawLayer* fx = canvas.FindLayer("brainfx")) ghostTooltip->DrawAll(*fx);
}
