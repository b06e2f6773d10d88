#include "script/vm/VMBuiltins.h"

#include "platform/data/Numbers.h"
#include "script/ScriptCosts.h"
#include "script/ScriptFault.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMNames.h"
#include "script/vm/VMScope.h"

Ref<VMValue> PrintDelegate::Invoke(VMScope&, const VMArgs& arguments) {
  // A stranger's script, or a level's, printing in a loop would flood the
  // console: under a print limit it writes so many lines, and each byte of
  // a line pays a statement as the line is joined, so that a line is never
  // longer than what is left of the budget.
  int64_t& prints = ScriptLimits::remainingPrints;
  const bool limited = prints != VMMemory::kNoBudget;
  if (limited) {
    if (prints <= 0) return nullptr;
    --prints;
  }
  std::string line;
  auto add = [&line, limited](const std::string& piece) {
    if (limited)
      ScriptLimits::ChargeStatements(static_cast<int64_t>(piece.size()) * ScriptCosts::kStatementsPerLineByte);
    line += piece;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) add(" ");
    const Ref<VMValue>& value = arguments[i];
    const int32_t type = value ? value->type : -100;
    if (type == ValueKind::Number) {
      add(NumberText(value->number));
    } else if (type == ValueKind::String) {
      add(value->Utf8Text());
    } else if (type == ValueKind::Scope && value->Scope()) {
      Ref<VMScope> object(value->Scope());
      VMValue* toString = object->Lookup(VMNames::Get().toString);
      if (toString && toString->type == ValueKind::Func) {
        Ref<VMValue> function(toString);
        Ref<VMValue> text = object->CallFunction(*function, VMArgs());
        if (text && text->type == ValueKind::String) add(text->Utf8Text());
      } else {
        add("(scope)");
      }
    } else {
      add(std::string("(") + TypeOfName(type) + ")");
    }
  }
  ScriptPrint(line);
  return nullptr;
}

Ref<VMValue> TypeOfDelegate::Invoke(VMScope&, const VMArgs& arguments) {
  if (arguments.size() != 1 || !arguments[0]) return VMValue::FromString("undefined");
  return VMValue::FromString(TypeOfName(arguments[0]->type));
}
