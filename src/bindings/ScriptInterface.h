#pragma once
#include <cstdint>
#include <string>

#include "app/AppState.h"
#include "script/vm/VMInterfaces.h"
#include "script/memory/VMRef.h"
#include "script/vm/VMScope.h"

class DocumentScripts;

// The kinds of script whose texts creature documents carry (sections 5, 6
// and 7 of the document).
enum class ScriptKind { Cell = 0, Channel = 1, Light = 2 };
inline constexpr int kScriptKindCount = 3;

// What every script interface holds: the text it was compiled from, the
// compiled program and where the text came from. One interface serves every
// object configured by the same text; each run first points it at its object.
class ScriptInterface : public VMNativeObject {
 public:
  std::string source;                   // the compiled text (prepared for cells, channels, lights)
  Ref<VMScope> program;                 // none until compiled, and again once disposed
  int32_t hash = 0;                     // the key it is cached under
  DocumentScripts* document = nullptr;  // the document that brought it, or none for the game's own

  // Compiles the source: the game's own under the game's machine, a
  // document's under the document machine. False when a scan fault stopped it.
  bool Compile();
  // Lets go of the program and its variables (which hold this interface).
  void Dispose();
};

// The register built-in of one kind (registercell, registerchannel,
// registersynapse, registerlight): it hands a running script the interface
// of its run. One per kind and game, made on first use and kept by appState.
template <class Interface>
class KindDelegate final : public IVMDelegate {
 public:
  static KindDelegate* GetInstance() { return appState->Owned<Holder>().delegate.get(); }
  // Ignores its arguments.
  Ref<VMValue> Invoke(VMScope&, const VMArgs&) override { return VMValue::FromObject(current); }
  Ref<ScriptInterface> current;  // the interface of the run in progress (or the last one)

 private:
  // Programs still holding the delegate must not keep the last run's
  // interface (and so its program) alive once the game lets go of it.
  struct Holder {
    static constexpr SharedSlot kSlot = Interface::kDelegateSlot;
    Ref<KindDelegate> delegate = MakeRef<KindDelegate>();
    ~Holder() { delegate->current = nullptr; }
  };
};

// Runs an interface's program. The game's own scripts run trusted: a fault
// takes the fatal path, or, inside a contained run, ends that run. A
// document's script runs contained under the document limits; a fault or
// an exhausted budget ends it alone with one ERROR line. True when the run
// finished.
bool RunScriptProgram(ScriptInterface& script, const char* kindName);

// True while a document's script runs (its nested runs are contained too).
bool InContainedRun();

// The values of a call's arguments as the bindings read them: raw text is
// the text of a string value ("" for anything else), raw number the number
// field (0 for a string).
std::string RawText(const VMArgs& arguments, size_t index);
float RawNumber(const VMArgs& arguments, size_t index);
std::string RawText(const VMValue* value);
float RawNumber(const VMValue* value);
// False, with an ERROR line naming the call, when the number is NaN or infinite.
bool CheckFinite(float value, const std::string& what);

// The caps of a document's objects, each said once a document.
enum class DocumentCap : uint32_t {
  OptionText = 1,
  RuleParts = 2,
  LightParamName = 4,
  LightParams = 8,
  KeptTexts = 16
};
// Logs the line the first time the document passes that cap; the game's own
// (no document) say it each time.
void SayCapOnce(DocumentScripts* document, DocumentCap cap, const std::string& line);
// Counts a text the document's script makes an object keep (a cell's name,
// a channel's description) against its allowance: what it grows by (what
// it replaces may have been the game's, counted nowhere, so nothing is given
// back). False, counting nothing and said once, when it does not fit: the
// object keeps its text. Always true for the game's own.
bool KeepTextBytes(DocumentScripts* document, size_t oldBytes, size_t newBytes, const std::string& what);
// A text a native method or property hands a script: an empty one, with an
// ERROR line, past the text limit of the run in force (an object hands back
// no more than a script could make).
Ref<VMValue> TextResult(const std::string& text, const std::string& what);
