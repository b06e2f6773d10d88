/*
 * Hooks the script runners into the brain, the lights and the body by handing out plain pointers
 * into one Bindings object that the current AppState owns. Clearing the cell or ion channel names
 * makes the next load by name read its file again, while interfaces already compiled can still be
 * found by hash.
 */
#include "bindings/ScriptBindings.h"

#include "app/AppState.h"
#include "bindings/BiobitScripts.h"
#include "bindings/CellGenerators.h"
#include "bindings/CreatureDocument.h"
#include "bindings/IonChannelScripts.h"
#include "bindings/LightScriptInterface.h"
#include "bindings/LimbScripts.h"
#include "bindings/ScriptCache.h"
#include "bindings/SynapseScripts.h"
#include "brain/CellScriptRunner.h"
#include "brain/IonChannel.h"
#include "brain/Synapse.h"
#include "render/LightScripts.h"

void BoundScriptCaches::ClearLimbScripts() { LimbScriptInterface::ClearLoaded(); }

void BoundScriptCaches::ClearCellScripts() { GameScripts(ScriptKind::Cell).ClearNames(); }

void BoundScriptCaches::ClearIonChannelScripts() { GameScripts(ScriptKind::Channel).ClearNames(); }

namespace {
// What one AppState has installed.
struct Bindings {
  static constexpr SharedSlot kSlot = SharedSlot::kScriptBindings;
  BoundCellScripts cells;
  BoundChannelScripts channels;
  BoundSynapseScripts synapses;
  BoundLightScripts lights;
  BoundScriptCaches caches;
  BoundCellMaker cellMaker;
};
}  // namespace

IScriptCaches& InstallScriptBindings() {
  // The setters below keep addresses inside this object, so it has to live as long as they are
  // used.
  Bindings& bound = appState->Owned<Bindings>();
  SetCellScriptRunner(&bound.cells);
  SetChannelScriptRunner(&bound.channels);
  SetSynapseScriptRunner(&bound.synapses);
  SetLightScripts(&bound.lights);
  SetCellMaker(&bound.cellMaker);
  CreatureDocument::InstallCreatureDocument();
  return bound.caches;
}
