// Script texts of creature documents: the first byte picks the section
// (cell, channel or light) and whether the stated hash is the text's own;
// the rest is the text. Each entry is checked, kept in a document table and
// applied to a biobit, a channel or a light of that document. A script may
// fault or run out of statements; nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bindings/DocumentScripts.h"
#include "bindings/ScriptBindings.h"
#include "bindings/ScriptText.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/channels/IonChannel.h"
#include "render/ZelLight.h"
#include "script/memory/GcObject.h"
#include "script/ScriptFault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print
    InstallScriptBindings();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto kind = static_cast<ScriptKind>(mode % kScriptKindCount);
  const int64_t stated = (mode & 0x80) ? static_cast<int64_t>(mode) * 7919 : ScriptHash(text);
  {
    Brain brain;
    brain.Init();
    auto document = std::make_shared<DocumentScripts>();
    document->remainingStatements = 200000;
    brain.documentScripts = document;
    if (document->Add(kind, stated, text)) {
      const int hash = ScriptHash(text);
      DocumentScriptsScope reading(document.get());
      switch (kind) {
        case ScriptKind::Cell: {
          auto made = std::make_unique<Biobit>();
          made->Setup();
          made->SetCell(brain.GetOrCreateCell(1));
          made->PlaceOnTile(brain.Ganglia()[0]->Tiles()[0].get(), true);
          Biobit* b = brain.AddBiobit(std::move(made));
          b->ApplyScriptByHash(hash, nullptr);
          b->ApplyScriptByHash(hash, &b->Options());  // again, with the options it made
          break;
        }
        case ScriptKind::Channel: {
          Biobit owner;
          owner.SetCell(brain.GetOrCreateCell(1));
          auto channel = IonChannel::CreateByHash(&owner, hash, "x");
          for (int step = 0; step < 3; ++step) channel->Update(1);
          owner.SetCell(nullptr);
          break;
        }
        case ScriptKind::Light: NewLight(hash); break;
      }
    }
  }
  VMHeap::Collect();
  return 0;
}
