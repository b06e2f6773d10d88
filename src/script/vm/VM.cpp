/*
 * Sets up script machines, turns source text into scopes and runs work under one of two fault
 * policies. Compile parses a text and attaches its scope to a parent or the root. RunContained
 * turns a script fault or exhausted memory into a result the caller can inspect, while the trusted
 * pair passes a script fault to Fatal. The trusted flag and the game's machine live in the shared
 * vmMemory.
 */
#include "script/vm/VM.h"

#include <new>

#include "platform/Fatal.h"
#include "script/ScriptAllowance.h"
#include "script/Parser2.h"
#include "script/vm/VMBuiltins.h"
#include "script/vm/VMNames.h"

Ref<VM> VM::New() {
  Ref<VM> vm(new VM());
  vm->SetUp();
  return vm;
}

void VM::SetUp() {
  // The game's, whoever needed it first: its root names stay.
  const ScopedCompile game(nullptr);
  // root_ is still none here, so Compile attaches this scope to nothing and it becomes the root.
  root_ = Compile(std::string("false=0; true=1;"));
  root_->DefineDelegate("typeof", MakeRef<TypeOfDelegate>());
  root_->DefineDelegate("print", MakeRef<PrintDelegate>());
  root_->Run();
  // Marking waits until after Run, since it is the script that assigns true and false.
  const VMNames& names = VMNames::Get();
  for (int32_t atom : {names.trueName, names.falseName, names.print, names.typeOf})
    if (VMValue* cell = root_->FindOwn(atom)) cell->isProtected = true;
}

Ref<VMScope> VM::Compile(const std::string& source, VMScope* parent, const std::string& name, SyntaxErrors* syntax) {
  return Compile(Utf8ToUtf16(source), parent, name, syntax);
}

Ref<VMScope> VM::Compile(std::u16string source, VMScope* parent, const std::string& name, SyntaxErrors* syntax) {
  VMScope* attach = parent ? parent : root_.get();
  // A flag left by an earlier text is cleared so it is not taken for an error in this one.
  if (attach && attach->HasSyntaxError()) attach->ClearSyntaxError();
  int32_t errors = 0;
  Ref<ScriptProgram> program = ParseScriptText(std::move(source), &errors, syntax);
  Ref<VMScope> scope = VMScope::Init(attach, program->root, program.get());
  if (!name.empty()) scope->SetName(name);
  if (errors > 0) scope->SetSyntaxError();
  return scope;
}

VM& ScriptVM::Instance() {
  VM*& machine = vmMemory.kept.gameMachine;
  if (!machine) {
    auto* made = new ScriptVM();
    made->AddRef();  // lives until the process ends
    // Stored before SetUp, so a call to Instance during set-up finds this machine and does not
    // make a second.
    machine = made;
    made->SetUp();
  }
  return *machine;
}

ScriptRunResult RunContained(const ScriptRunLimits& limits, const std::function<Ref<VMValue>()>& work) {
  ScriptRunResult result;
  // The limits outlive a fault so that what the run printed can be read.
  ScopedRunLimits scoped(limits);
  try {
    result.value = work();
  } catch (const ScriptFault& fault) {
    result.ok = false;
    result.faultLine = fault.Line();
  } catch (const std::bad_alloc&) {
    // Memory ran out inside the run: that run ends, not the game.
    result.ok = false;
    result.faultLine = "DazuV D.Edition Runtime Error: Out of memory";
    if (limits.reportFaults) ReportScriptFault(result.faultLine);
  }
  // A budget of 100 with 97 left gives 3; with a negative budget, printed stays 0.
  if (limits.printBudget >= 0) result.printed = limits.printBudget - ScriptLimits::remainingPrints;
  return result;
}

ScriptRunResult RunContained(VMScope& scope, const ScriptRunLimits& limits) {
  // Holds the scope for the whole run, even if the script drops the last other reference.
  Ref<VMScope> keep(&scope);
  return RunContained(limits, [&scope] { return scope.Run(); });
}

Ref<VMScope> CompileTrusted(VM& vm, const std::string& source) {
  // The earlier value is put back, not false, so a trusted call nested in another leaves the outer
  // one trusted.
  const bool outer = vmMemory.run.trusted;
  vmMemory.run.trusted = true;
  try {
    Ref<VMScope> scope = vm.Compile(source);
    vmMemory.run.trusted = outer;
    return scope;
  } catch (const ScriptFault& fault) {
    Fatal(fault.Line());
  }
}

Ref<VMValue> RunTrusted(VMScope& scope) {
  Ref<VMScope> keep(&scope);
  const bool outer = vmMemory.run.trusted;
  vmMemory.run.trusted = true;
  try {
    Ref<VMValue> value = scope.Run();
    vmMemory.run.trusted = outer;
    return value;
  } catch (const ScriptFault& fault) {
    // The fault line has not been printed yet: the fatal path prints it once.
    Fatal(fault.Line());
  }
}
