#pragma once
#include <string>

#include "bindings/ScriptInterface.h"
#include "brain/cells/CellScriptRunner.h"

class Biobit;

// One cell script text: it sets a biobit's texts, graphic, edit flags and
// electrical values, makes its options on the first run and adds its channels.
class BiobitScriptInterface final : public ScriptInterface, public CellScript {
 public:
  // The slot of this kind's register built-in.
  static constexpr SharedSlot kDelegateSlot = SharedSlot::kBiobitDelegate;
  // The game's cell script of that name ("cells/<name>.mc", cached by its
  // lower-case name), or none when the file is missing.
  static BiobitScriptInterface* Load(const std::string& name);
  // The program text of a cell script file: the entry call appended, prepared.
  static std::string ProgramText(const std::string& fileText);

  // Binds registercell and the neurite-type constants, then runs on the
  // biobit. A document's script that faults leaves the biobit as it was.
  void ApplyToBiobit(Biobit& biobit) const override;

  Ref<VMValue> Get(VMScope& scope, const std::string& name) override;
  Ref<VMValue> Call(VMScope& scope, const std::string& name, const VMArgs& arguments) override;
  void Set(VMScope& scope, const std::string& name, const Ref<VMValue>& value) override;

  Biobit* biobit = nullptr;   // the biobit of the current (or last) run
  bool createOptions = true;  // the biobit had no options when the run began

 private:
  void Run(Biobit& target);
  void AddChannel(const VMArgs& arguments);
  void SetDefaultOption(const std::string& label, const VMValue* value);
  std::string SelectedOption(const std::string& label);
};

// registercell() in the scripts of this kind.
using BiobitDelegate = KindDelegate<BiobitScriptInterface>;

// The cell scripts as the brain asks for them.
class BoundCellScripts final : public CellScriptRunner {
 public:
  // The biobit's document's script of that hash first, then the game's.
  void ApplyToBiobit(Biobit& biobit, int hash) override;
  void ApplyByName(Biobit& biobit, const std::string& scriptName) override;
};

// The text of the cell script of that hash as a save writes it (the
// current document's first, then the game's), or none.
const std::string* CellScriptSource(int hash);
