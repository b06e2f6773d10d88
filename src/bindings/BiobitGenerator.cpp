/*
 * Builds cells from cell scripts. LoadScript runs the script once on a template biobit, which then
 * supplies the name, description and options; MakeCell creates a biobit in the brain, applies
 * those options and the script, and places it on the tile. Names the script left in the biobit's
 * bundle are then made as further cells by their own generators, through the same nested call.
 */
#include "bindings/BiobitGenerator.h"

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "bindings/BiobitScriptInterface.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "brain/cells/NeuriteTypes.h"

namespace {
// Bundle members that name further bundles: how deep and how many one
// MakeCell may go, so that a script naming itself ends.
constexpr int kMaxBundleDepth = 4;
// Counts over all levels of one MakeCell, not per bundle.
constexpr int kMaxBundleMembers = 64;
}  // namespace

// Defined here, where Biobit is a complete type, as the unique_ptr to it requires.
BiobitGenerator::BiobitGenerator() = default;
BiobitGenerator::~BiobitGenerator() = default;

void BiobitGenerator::LoadScript(const std::string& name) {
  script = BiobitScriptInterface::Load(name);
  if (!script) {
    Log("ERROR: could not make script for cell file '" + name + "'");
    return;
  }
  template_ = std::make_unique<Biobit>();
  template_->Setup();
  // No options are passed, so the script creates its own on the fresh template.
  template_->ApplyScript(*script, nullptr);
  // Into the graphic cache now, not at the first drawing of such a cell.
  if (!template_->look.graphic.empty()) GetCellGraphic(template_->look.graphic);
}

std::string BiobitGenerator::GetName() const { return template_ ? template_->name : std::string(); }

std::string BiobitGenerator::GetDescription() const { return template_ ? template_->look.description : std::string(); }

void BiobitGenerator::ApplyScript(Biobit& biobit) const {
  const auto* options = template_ ? &template_->Options() : nullptr;
  if (script) {
    biobit.ApplyScript(*script, options);
  } else {
    // Without a script only the channels are reset; the options are null too when there is no
    // template.
    biobit.ResetChannels(options);
  }
}

Biobit* BiobitGenerator::MakeCell(Brain& brain, HexTile* tile, Biobit* parent) const {
  int membersMade = 0;
  return MakeCellNested(brain, tile, parent, 1, membersMade);
}

Biobit* BiobitGenerator::MakeCellNested(Brain& brain, HexTile* tile, Biobit* parent, int depth,
                                        int& membersMade) const {
  // A biobit grown from a parent joins the parent's cell; one without a parent, or whose parent
  // has no cell, gets a new id.
  const int cellId = parent && parent->GetCell() ? parent->GetCell()->id : brain.NewCellId();
  auto made = std::make_unique<Biobit>();
  made->Setup();
  made->SetCell(brain.GetOrCreateCell(cellId));
  made->TakeNewId(brain);
  // Ownership passes to the brain here, and the raw pointer is used from now on.
  Biobit* biobit = brain.AddBiobit(std::move(made));
  if (!biobit) return nullptr;
  if (parent) {
    biobit->SetNeuriteType(kAxon);
    biobit->GrowFrom(parent);
  } else {
    biobit->SetNeuriteType(kSoma);
    // Set before the script runs, so a script that names its own graphic replaces it.
    biobit->look.graphic = "cell_basic.svg";
  }
  ApplyScript(*biobit);
  // Comes after the script, so a script cannot make a grown biobit movable.
  if (parent) biobit->permissions.canMove = false;
  if (tile) biobit->PlaceOnTile(tile, false);

  std::shared_ptr<Bundle> bundle = biobit->GetBundle();
  while (bundle && !bundle->pendingNames.empty()) {
    const std::string memberName = bundle->pendingNames.back();
    // Taken off before the checks below, so refused names are used up too and the loop ends. Names
    // and directions leave from the back in step, which keeps the pairs together.
    bundle->pendingNames.pop_back();
    int direction = 0;
    if (!bundle->pendingDirections.empty()) {
      direction = bundle->pendingDirections.back();
      bundle->pendingDirections.pop_back();
    }
    // The outermost cell has depth 1, so members reach depth 5 at most, and names asked for at
    // that depth are refused.
    if (depth > kMaxBundleDepth || membersMade >= kMaxBundleMembers) {
      Log("ERROR: too many bundle members nested in cell '" + biobit->name + "'; '" + memberName + "' was not made");
      continue;
    }
    BiobitGenerator* generator = FindCellGenerator(memberName);
    if (!generator) continue;
    const Vector3 step = HexTile::Direction(direction);
    // Without a tile or ganglion the member is still made, only unplaced.
    HexTile* memberTile = tile && tile->ganglion ? tile->ganglion->GetTile(tile->coordinate + step) : nullptr;
    ++membersMade;
    // The member gets no parent, so it becomes a soma with a cell id of its own; the bundle is
    // what ties it to this biobit.
    if (Biobit* member = generator->MakeCellNested(brain, memberTile, nullptr, depth + 1, membersMade)) {
      bundle->AddBiobit(member, step);
    }
  }
  return biobit;
}

namespace {
struct CellGeneratorRegistry {
  static constexpr SharedSlot kSlot = SharedSlot::kCellGenerators;
  GeneratorManager2 registry;
};
}  // namespace

GeneratorManager2& CellGenerators() { return appState->Owned<CellGeneratorRegistry>().registry; }

BiobitGenerator* FindCellGenerator(const std::string& name) { return CellGenerators().Find(name); }

Biobit* BoundCellMaker::MakeCell(const std::string& generatorName, Brain& brain, HexTile* tile, Biobit* parent) {
  BiobitGenerator* generator = FindCellGenerator(generatorName);
  return generator ? generator->MakeCell(brain, tile, parent) : nullptr;
}
