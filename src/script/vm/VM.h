#pragma once
#include <functional>
#include <string>

#include "script/ScriptFault.h"
#include "script/ScriptLimits.h"
#include "script/memory/VMRef.h"
#include "script/vm/VMScope.h"

struct SyntaxErrors;

// The script machine: it owns the root scope, which holds print, typeof,
// true and false, and compiles script texts into scopes under it.
class VM : public VMRefCounted {
 public:
  // A machine with its root scope set up.
  static Ref<VM> New();

  // Scans and parses a text into a new scope under `parent` (the root when
  // none). Syntax errors are printed and set the root's syntax-error flag; the
  // scope is returned all the same and can run. A scan fault raises ScriptFault.
  // `syntax`, when given, gets the count and first line of the syntax errors.
  Ref<VMScope> Compile(const std::string& source, VMScope* parent = nullptr, const std::string& name = "",
                       SyntaxErrors* syntax = nullptr);
  Ref<VMScope> Compile(std::u16string source, VMScope* parent = nullptr, const std::string& name = "",
                       SyntaxErrors* syntax = nullptr);

  // The root scope (none only while the set-up compiles it).
  const Ref<VMScope>& Root() const { return root_; }
  // The interpreter's memory and run state (see memory/VMMemory.h). Every machine
  // points at the same one: cells may pass between machines' scripts.
  VMMemory& Memory() const { return vmMemory; }

 protected:
  VM() = default;
  void SetUp();

 private:
  Ref<VMScope> root_;
};

// The game's one machine, made on first use and kept in vmMemory.
class ScriptVM final : public VM {
 public:
  static VM& Instance();

 private:
  ScriptVM() = default;
};

// Result of a run whose faults are contained.
struct ScriptRunResult {
  bool ok = true;
  Ref<VMValue> value;     // the run's result (none for no value)
  std::string faultLine;  // the printed fault line when !ok
  int64_t printed = 0;    // lines print wrote, counted when the limits had a print budget
};

// Runs work that executes script code under limits; a fault (or exhausted
// budget) ends only that work and is reported in the result.
ScriptRunResult RunContained(const ScriptRunLimits& limits, const std::function<Ref<VMValue>()>& work);
// Runs a scope under limits, containing its faults.
ScriptRunResult RunContained(VMScope& scope, const ScriptRunLimits& limits);
// Runs one of the game's own scripts: a fault takes the fatal path.
Ref<VMValue> RunTrusted(VMScope& scope);
// Compiles one of the game's own scripts: a scan fault takes the fatal
// path, which alone prints it.
Ref<VMScope> CompileTrusted(VM& vm, const std::string& source);
