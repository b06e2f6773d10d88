#include "bindings/ScriptBindings.h"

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

IScriptCaches& InstallScriptBindings() {
  static BoundCellScripts cells;
  static BoundChannelScripts channels;
  static BoundSynapseScripts synapses;
  static BoundLightScripts lights;
  static BoundScriptCaches caches;
  static BoundCellMaker cellMaker;
  SetCellScriptRunner(&cells);
  SetChannelScriptRunner(&channels);
  SetSynapseScriptRunner(&synapses);
  SetLightScripts(&lights);
  SetCellMaker(&cellMaker);
  CreatureDocument::InstallCreatureDocument();
  return caches;
}
