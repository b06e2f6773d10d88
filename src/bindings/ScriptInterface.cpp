/*
 * Compiles and runs script programs on two paths, chosen by whether the interface has a document.
 * Without one, and outside a contained run, a fault is fatal; a document's program runs under
 * limits drawn from what the document has left, and its use is subtracted afterwards. The count in
 * vmMemory.run.containedRuns tells both paths whether a contained run is in progress. The
 * remaining functions read argument values and hold documents to their text limits.
 */
#include "bindings/ScriptInterface.h"

#include <algorithm>
#include <cmath>

#include "app/Log.h"
#include "bindings/ScriptCache.h"
#include "bindings/DocumentScripts.h"
#include "script/ScriptAllowance.h"
#include "script/ScriptLimits.h"
#include "script/vm/VM.h"
#include "script/memory/VMMemory.h"

bool ScriptInterface::Compile() {
  VM& vm = document ? DocumentVM() : ScriptVM::Instance();
  // The game's own scripts keep the fatal path, which prints the fault once.
  if (!document && vmMemory.run.containedRuns == 0) {
    program = CompileTrusted(vm, source);
    return true;
  }
  try {
    program = vm.Compile(source);
  } catch (const ScriptFault& fault) {
    program = Ref<VMScope>();
    // A game script gets here only inside a contained run, which the fault must end, so it travels
    // on; a document's own fault becomes a plain false.
    if (!document) throw;
    // Swallowed here, so said here when the run in force (a level's) leaves
    // its faults to whoever started it.
    if (!ScriptLimits::Current().reportFaults) ReportScriptFault(fault.Line());
    return false;
  }
  return true;
}

void ScriptInterface::Dispose() {
  // Dropping the reference alone would free nothing while the variables hold this interface and it
  // holds the program, so that circle is cut first.
  if (program) program->ClearVariables();
  program = Ref<VMScope>();
}

bool InContainedRun() { return vmMemory.run.containedRuns > 0; }

ContainGameScriptFaults::ContainGameScriptFaults() { ++vmMemory.run.containedRuns; }
ContainGameScriptFaults::~ContainGameScriptFaults() { --vmMemory.run.containedRuns; }

bool RunScriptProgram(ScriptInterface& script, const char* kindName) {
  if (!script.program) return false;
  // A second reference keeps the program alive to the end of the run, even if the script's
  // interface is disposed meanwhile.
  Ref<VMScope> program = script.program;
  if (!script.document) {
    // Inside a document's run a fault must end that run, not the game.
    if (vmMemory.run.containedRuns > 0) {
      program->Run();
    } else {
      RunTrusted(*program);
    }
    return true;
  }
  DocumentScripts& document = *script.document;
  int64_t budget = std::min(DocumentLimits::kStatementsPerRun, document.remainingStatements);
  // A nested run may not outspend the run around it: with 5000 statements left to the document and
  // 300 to the outer run, the budget is at most 300.
  if (vmMemory.run.containedRuns > 0) budget = std::min(budget, ScriptLimits::remainingBudget);
  const int64_t build = std::min(DocumentLimits::kBuildBytesPerRun, document.remainingBuild);
  if (budget <= 0 || build <= 0 || document.allowance.Spent()) {
    // Past its allowance it says so once: a creature may have hundreds of cells.
    const bool kept = budget > 0 && build > 0;
    // Only the spent allowance is reported once; a lack of statements or build memory is reported
    // at each refused run.
    if (!kept || !document.allowanceSpentSaid) {
      Log("ERROR: the creature document's scripts used up their " +
          std::string(budget <= 0  ? "statements"
                      : build <= 0 ? "memory"
                                   : "allowance of what they may keep") +
          "; its " + std::string(kindName) + " script " + std::to_string(script.hash) + " was not run" +
          (kept ? ", nor will any more of its scripts" : ""));
    }
    if (kept) document.allowanceSpentSaid = true;
    return false;
  }
  ScriptRunLimits limits = DocumentScriptLimits();
  limits.statementBudget = budget;
  limits.buildBudget = build;
  limits.printBudget = std::max<int64_t>(0, document.remainingPrints);
  if (vmMemory.run.containedRuns > 0) limits.printBudget = std::min(limits.printBudget, ScriptLimits::remainingPrints);
  int64_t left = 0;
  int64_t leftBuild = 0;
  // Raised around the run so that a game script started from within it takes the contained branch
  // above, where its fault ends this run and not the game.
  ++vmMemory.run.containedRuns;
  ScriptRunResult result;
  {
    // Its calls' faults, thousands in a loop, in a few lines (inside a
    // creature's load, that load's limit counts them).
    const LogFaultLimit faults(50, "the creature document's " + std::string(kindName) + " script");
    // What the run makes and keeps counts to the document.
    const ScopedAllowance counted(&document.allowance);
    // The remainders are read inside the run, directly after the program finishes, while its
    // counters still apply. A fault skips these lines and leaves both at 0.
    result = RunContained(limits, [&program, &left, &leftBuild] {
      Ref<VMValue> value = program->Run();
      left = ScriptLimits::remainingBudget;
      leftBuild = ScriptLimits::remainingBuild;
      return value;
    });
  }
  --vmMemory.run.containedRuns;
  document.remainingPrints -= result.printed;
  if (document.remainingPrints == 0 && !document.printsSpentSaid) {
    document.printsSpentSaid = true;
    Log("ERROR: the creature document's scripts have printed all the lines they may; what more they print is not "
        "shown");
  }
  // A finished run pays for what it used: a budget of 1000 with 400 left costs 600. A failed run
  // pays its whole budget, since its remainder may never have been read.
  document.remainingStatements -= result.ok ? budget - left : budget;
  document.remainingBuild -= result.ok ? build - leftBuild : build;
  if (!result.ok) {
    Log("ERROR: stopped the creature document's " + std::string(kindName) + " script " + std::to_string(script.hash) +
        "; it changed nothing");
  }
  return result.ok;
}

std::string RawText(const VMValue* value) {
  return value && value->type == ValueKind::String ? value->Utf8Text() : std::string();
}

float RawNumber(const VMValue* value) { return value && value->type != ValueKind::String ? value->number : 0.0f; }

std::string RawText(const VMArgs& arguments, size_t index) {
  return index < arguments.size() ? RawText(arguments[index].get()) : std::string();
}

float RawNumber(const VMArgs& arguments, size_t index) {
  return index < arguments.size() ? RawNumber(arguments[index].get()) : 0.0f;
}

bool CheckFinite(float value, const std::string& what) {
  if (std::isfinite(value)) return true;
  Log("ERROR: refused a number that is not finite for " + what);
  return false;
}

void SayCapOnce(DocumentScripts* document, DocumentCap cap, const std::string& line) {
  // Each cap is its own bit, so marking KeptTexts (16) leaves the mark of LightParams (8) as it
  // was.
  const auto bit = static_cast<uint32_t>(cap);
  if (document != nullptr && (document->capsSaid & bit) != 0) return;
  if (document != nullptr) document->capsSaid |= bit;
  LogFault(line);
}

bool KeepTextBytes(DocumentScripts* document, size_t oldBytes, size_t newBytes, const std::string& what) {
  if (document == nullptr || newBytes <= oldBytes) return true;
  // Replacing 10 bytes by 25 asks the allowance for 15; replacing 25 by 10 has already returned
  // above.
  if (newBytes > oldBytes && !document->allowance.TryKeep(static_cast<int64_t>(newBytes - oldBytes))) {
    SayCapOnce(document, DocumentCap::KeptTexts,
               "ERROR: the creature document's scripts keep all the text they may; " + what +
                   " and later texts are left as they were");
    return false;
  }
  return true;
}

Ref<VMValue> TextResult(const std::string& text, const std::string& what) {
  const size_t limit = ScriptLimits::Current().maxTextLength;
  // A UTF-8 text has no fewer bytes than code units: most pass unconverted.
  if (text.size() <= limit) return VMValue::FromString(text);
  Ref<VMValue> value = VMValue::FromString(text);
  // The limit counts code units, not bytes: six two-byte characters take 12 bytes but 6 units, and
  // so pass a limit of 10.
  if (value->Text().size() <= limit) return value;
  LogFault("ERROR: " + what + " is longer than the text limit of " + std::to_string(limit) + "; handed back empty");
  return VMValue::FromString("");
}
