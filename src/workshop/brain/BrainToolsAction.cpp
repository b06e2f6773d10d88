/*
 * Turns button and key state into edits of the brain or into injected current. A right press or
 * the Delete key may remove the hovered biobit, and in every case it then empties the selection,
 * deactivates the tools and leaves no tool current. The stimulator takes the mouse by Z or by its
 * tab and writes a signed amount into one biobit on each frame the left button is held. Its sparks
 * come from an emitter that is built on the first such frame and afterwards only switched on and
 * off.
 */
#include "workshop/brain/BrainToolsAction.h"

#include "brain/Biobit.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "gui/ZelCanvas.h"
#include "platform/KeyCodes.h"
#include "render/sprites/GraphicSprite.h"
#include "render/particles/ParticleEmitters.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/panels/NeuronRecordingPanel.h"

// --- Delete ---

void BrainToolDelete::Update(ZelCanvas&) {
  CircuitWindow& w = Window();
  // A right press on the recorder's button opens or closes the recorder; as
  // a cancel it would also empty the selection that keeps the recorder shown.
  const NeuronRecordingPanel* recorder = w.Recorder();
  const bool cancel = RightPressed() && !(recorder && recorder->TookRightPress());
  if (!cancel && !KeyHit(KeyCode::kDelete)) return;
  Biobit* b = GetHoveredBiobit();
  if (b && w.CurrentTool() != w.StimulateTool() && EditAllowed() && DeleteAt(*b)) w.MarkChanged();
  if (w.Changed()) w.PlayClick(true);
  w.ClearSelection();
  w.DeactivateTools();
  SetCurrent(nullptr);
}

// Cases run from most to least protected. A biobit that may not be deleted loses its neighbours
// instead, a soma goes as a whole, and a neurite tile is trimmed according to its synapses.
bool BrainToolDelete::DeleteAt(Biobit& b) {
  if (!b.permissions.canDelete) {
    // The neighbours are listed before the first deletion, and each is checked again because an
    // earlier Delete may have taken it along.
    const std::vector<Biobit*> linked = b.Neighbours().ToVector();
    for (Biobit* n : linked) {
      if (!n->IsDeleted()) n->Delete();
    }
    return !linked.empty();
  }
  if (b.IsSoma()) {
    b.Delete();
    return true;
  }
  // Without synapses the whole branch goes from its start; Shift, or a dendrite, limits the
  // deletion to this one tile.
  if (b.Synapses().empty()) {
    if (KeyHeld(KeyCode::kShift) || b.NeuriteType() == kDendrite) {
      b.Delete();
    } else {
      b.GetBranchStart()->Delete();
    }
    return true;
  }
  // The synapses go first so that the count below sees only what is left. The branch survives if
  // it still forks or has synapses further down, or if it is a dendrite.
  b.RemoveAllSynapses();
  if (!b.HasForkDownstream() && b.CountSynapsesDownstream(0) == 0 && b.NeuriteType() != kDendrite)
    b.GetBranchStart()->Delete();
  return true;
}

// --- Ablate ---

BrainToolAblate::BrainToolAblate(CircuitWindow& window) : BrainTool(window) {}
BrainToolAblate::~BrainToolAblate() = default;

void BrainToolAblate::Setup() {
  name = "ablate";
  tab = std::make_unique<BrainTab>();
  tab->Create("icon_ablate.png", 0);
  tab->SetTooltip("Ablate", "Click on neurons to EXPLODE THEM WITH A LASER.", "");
  pointerImage = GraphicSprite::New("gfx/brain/icon_ablate.png", false);
  sound = LoadSoundAsset("sfx/ui/cell_ablate.ogg");
  sparkSprite = GraphicSprite::New("gfx/effects/spark.png", false);
  sparkSprite->color = ZelColor(1, 0, 0, 1);
}

// --- Stimulate ---

BrainToolStimulate::BrainToolStimulate(CircuitWindow& window) : BrainTool(window) {}
// Defined here because the header only declares EmitterZaps, and destroying the unique_ptr needs
// the complete type.
BrainToolStimulate::~BrainToolStimulate() = default;

void BrainToolStimulate::Setup() {
  name = "stimulate";
  tab = std::make_unique<BrainTab>();
  tab->Create("icon_stimulate.png", 70);
  tab->SetTooltip("Stimulator", "Click & hold to activate neurons. Shift to inhibit.", "[ Z ]");
  sparkSprite = GraphicSprite::New("gfx/effects/spark.png", false);
  pointerImage = GraphicSprite::New("gfx/brain/icon_stimulate.png", false);
}

void BrainToolStimulate::Update(ZelCanvas& canvas) {
  // Shift and Ctrl are excluded, so a combination such as Ctrl+Z does not switch the tool.
  if (KeyHit(KeyCode::kZ) && !KeyHeld(KeyCode::kShift) && !KeyHeld(KeyCode::kCtrl))
    SetCurrent(IsCurrent() ? nullptr : this);
  RunTabProtocol(canvas);
  const int amount = !LeftHeld() ? 0 : KeyHeld(KeyCode::kShift) ? -2 : 2;
  if (IsCurrent() && amount != 0) {
    Biobit* target = GetHoveredBiobit();
    HexTile* tile = GetHoveredTile();
    Ganglion* ganglion = GetGanglion();
    if (!target && tile && ganglion) {
      // Pressing beside a neuron still reaches it.
      for (HexTile* n : ganglion->GetNeighbours(tile)) {
        // The first occupied neighbour ends the search, even if its front biobit is deleted and no
        // target results.
        if (n->biobits.empty()) continue;
        if (!n->biobits.front()->IsDeleted()) target = n->biobits.front();
        break;
      }
    }
    if (target) {
      // A mirror passes the current on to its live source.
      if (Biobit* source = target->LiveMirrorSource()) target = source;
      target->stimulation = amount;
    }
    EmitZaps(canvas);
    if (emitter) {
      const Vector2 m = MouseOnBrain();
      emitter->position = m;
      if (!emitter->active) {
        emitter->active = true;
        emitter->spawnTimer = 1;
      }
    }
    return;
  }
  // Reached on release or once another tool is current; the emitter is kept for the next hold.
  if (emitter) emitter->active = false;
}

void BrainToolStimulate::EmitZaps(ZelCanvas& canvas) {
  ZelParticleManager* manager = Window().Host().Particles();
  // Without the game window's particles there is nothing to spark on.
  if (emitter || !manager) return;
  emitter = std::make_unique<EmitterZaps>();
  // The emitter gets a bare pointer to sparkSprite. That member is declared before the emitter and
  // so is destroyed after it.
  emitter->Init(sparkSprite.get(), canvas.FindLayer("brainfx"), -1, 200);
  emitter->active = false;
  emitter->SetManager(manager);
}

void BrainToolStimulate::Draw(ZelCanvas& canvas) {
  BrainTool::Draw(canvas);
  if (IsCurrent() && PointerWanted()) {
    DrawPointer(canvas, *pointerImage, Mouse(), false, LeftHeld() ? 0.85f : 1.0f,
                KeyHeld(KeyCode::kShift) ? 0.0f : 1.0f);
  }
}
