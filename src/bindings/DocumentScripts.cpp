/*
 * Checks, compiles and keeps the script texts that come with a creature, and decides which script
 * answers to a kind and hash. Add fills one table per kind; ResolveScript searches those tables
 * before the game's own scripts. Which document is current is a single pointer in the game's
 * state: DocumentScriptsScope sets it and puts the earlier one back, so nested scopes must end in
 * the reverse of the order they began.
 */
#include "bindings/DocumentScripts.h"

#include "app/AppState.h"
#include "app/Log.h"
#include "bindings/BiobitScriptInterface.h"
#include "bindings/IonChannelScriptInterface.h"
#include "bindings/LightScriptInterface.h"
#include "bindings/ScriptCache.h"
#include "bindings/ScriptText.h"
#include "brain/Brain.h"
#include "script/ScriptFault.h"
#include "script/vm/VM.h"

namespace {

// The document machine and the current document, kept by the game's AppState.
struct DocumentState {
  static constexpr SharedSlot kSlot = SharedSlot::kDocumentScripts;
  Ref<VM> machine;
  DocumentScripts* current = nullptr;  // cleared by the document when it goes
};
DocumentState& DocumentScriptState() { return appState->Owned<DocumentState>(); }

const char* KindName(ScriptKind kind) {
  switch (kind) {
    case ScriptKind::Cell: return "cell";
    case ScriptKind::Channel: return "channel";
    case ScriptKind::Light: return "light";
  }
  return "";
}

}  // namespace

Ref<ScriptInterface> NewScriptInterface(ScriptKind kind) {
  switch (kind) {
    case ScriptKind::Cell: return MakeRef<BiobitScriptInterface>();
    case ScriptKind::Channel: return MakeRef<IonChannelScriptInterface>();
    case ScriptKind::Light: return MakeRef<LightScriptInterface>();
  }
  // Reached only by a value outside the three kinds, which gets an empty Ref.
  return Ref<ScriptInterface>();
}

ScriptRunLimits DocumentScriptLimits() {
  ScriptRunLimits limits;
  limits.maxCallDepth = DocumentLimits::kCallDepth;
  limits.maxTextLength = DocumentLimits::kTextLength;
  limits.maxArrayLength = DocumentLimits::kArrayLength;
  limits.protectRootNames = true;
  return limits;
}

VM& DocumentVM() {
  Ref<VM>& machine = DocumentScriptState().machine;
  if (!machine) machine = VM::New();
  return *machine;
}

DocumentScripts::~DocumentScripts() {
  // A Ref held elsewhere can outlive these tables, so each script is disposed of and loses its
  // pointer back to this document before the document is gone.
  for (auto& table : tables_) {
    for (auto& [hash, script] : table) {
      script->Dispose();
      script->document = nullptr;
    }
  }
  // Another document may be current by now; that one must stay.
  if (DocumentScriptState().current == this) DocumentScriptState().current = nullptr;
}

bool DocumentScripts::Add(ScriptKind kind, int64_t statedHash, const std::string& text) {
  const std::string what = std::string(KindName(kind)) + " script " + std::to_string(statedHash);
  // Tested before hashing, so ScriptHash never has to walk more than 32 KiB.
  if (text.size() > DocumentLimits::kMaxTextBytes) {
    Log("ERROR: the creature document's " + what + " is longer than 32 KiB; it is left out");
    return false;
  }
  const int32_t hash = ScriptHash(text);
  // The stated hash is compared at its full 64 bits: 4294967301 is refused for a text whose hash
  // is 5, though it would match if narrowed first.
  if (statedHash != hash) {
    Log("ERROR: the creature document's " + what + " does not match its text; it is left out");
    return false;
  }
  // The game's own text under this hash: its objects use the game's script.
  if (ScriptInterface* game = GameScripts(kind).Find(hash); game && game->source == text) return true;
  auto& table = tables_[static_cast<int>(kind)];
  // A repeat of the same text succeeds without being compiled or counted again. A different text
  // with the same hash is refused and the first one stays.
  if (table.count(hash)) {
    if (table[hash]->source == text) return true;
    Log("ERROR: the creature document holds two texts for its " + what + "; the second is left out");
    return false;
  }
  // The limit itself is allowed: eight texts of 32768 bytes make 262144 and fit, and one more byte
  // does not.
  if (ownBytes_ + text.size() > DocumentLimits::kMaxOwnBytes) {
    if (!full_) {
      Log("ERROR: the creature document's scripts pass 256 KiB in all; its " + what + " and any after it are left out");
    }
    full_ = true;
    return false;
  }
  Ref<ScriptInterface> script = NewScriptInterface(kind);
  script->source = text;
  script->hash = hash;
  script->document = this;
  // Its syntax errors in a few lines: a 32 KiB text may hold thousands.
  ScopedScriptPrintCap quiet(20);
  // The names its programs are first to use are the document's, and go with it.
  const ScopedCompile counted(&allowance);
  if (!script->Compile()) {
    Log("ERROR: the creature document's " + what + " cannot be read; it is left out");
    return false;
  }
  // Stored and counted only once compiled, so Find never returns a script that failed and a failed
  // text takes nothing from ownBytes_.
  table[hash] = script;
  ownBytes_ += text.size();
  return true;
}

ScriptInterface* DocumentScripts::Find(ScriptKind kind, int32_t hash) const {
  const auto& table = tables_[static_cast<int>(kind)];
  auto it = table.find(hash);
  return it == table.end() ? nullptr : it->second.get();
}

DocumentScripts* CurrentDocumentScripts() { return DocumentScriptState().current; }

DocumentScriptsScope::DocumentScriptsScope(DocumentScripts* document) : saved_(DocumentScriptState().current) {
  DocumentScriptState().current = document;
}

DocumentScriptsScope::~DocumentScriptsScope() { DocumentScriptState().current = saved_; }

// Gives nullptr too when the brain keeps some other kind of BrainScripts.
DocumentScripts* DocumentScriptsOf(const Brain* brain) {
  return brain ? dynamic_cast<DocumentScripts*>(brain->documentScripts.get()) : nullptr;
}

ScriptInterface* ResolveScript(ScriptKind kind, int32_t hash, const Brain* brain) {
  DocumentScripts* current = DocumentScriptState().current;
  if (current) {
    if (ScriptInterface* own = current->Find(kind, hash)) return own;
  }
  // A null brain skips this step, and a document already searched as the current one is not
  // searched twice.
  if (DocumentScripts* document = DocumentScriptsOf(brain); document && document != current) {
    if (ScriptInterface* own = document->Find(kind, hash)) return own;
  }
  return GameScripts(kind).Find(hash);
}
