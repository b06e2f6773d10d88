// Creature documents from anywhere: the bytes are read as a document text in
// a headless live dish. A creature that loads runs a few steps and frames,
// is saved, loaded again from its save and destroyed. Nothing may crash,
// hang, leak or end the game.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "app/Assets.h"
#include "app/Log.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "platform/Files.h"
#include "script/GcObject.h"
#include "script/ScriptFault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print
    Files::SetDataRoot(FUZZ_DATA_DIR);
    ResetAssetCaches();
    InstallScriptBindings();
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    HeadlessDish headless;
    std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(text, headless.dish);
    if (creature) {
      Creature* live = creature.get();
      const int id = live->id;
      headless.dish.AddCreature(std::move(creature));
      headless.Run(5);
      if (headless.dish.FindCreatureById(id) == live) {
        const std::string saved = CreatureDocument::ToJsonText(*live);
        std::unique_ptr<Creature> again = CreatureDocument::FromJsonText(saved, headless.dish);
        if (again) again->Destroy();
      }
    }
    headless.dish.Clear();
  }
  VMHeap::Collect();
  return 0;
}
