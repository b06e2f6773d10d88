#include "script/vm/VMBuiltins.h"

#include "platform/data/Numbers.h"
#include "script/ScriptFault.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMNames.h"
#include "script/vm/VMScope.h"

Ref<VMValue> PrintDelegate::Invoke(VMScope&, const VMArgs& arguments) {
  // A stranger's script printing in a loop would flood the console.
  int64_t& prints = ScriptLimits::remainingPrints;
  if (prints != VMMemory::kNoBudget) {
    if (prints <= 0) return nullptr;
    --prints;
  }
  std::string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += " ";
    const Ref<VMValue>& value = arguments[i];
    const int32_t type = value ? value->type : -100;
    if (type == ValueKind::Number) {
      line += NumberText(value->number);
    } else if (type == ValueKind::String) {
      line += value->Utf8Text();
    } else if (type == ValueKind::Scope && value->Scope()) {
      Ref<VMScope> object(value->Scope());
      VMValue* toString = object->Lookup(VMNames::Get().toString);
      if (toString && toString->type == ValueKind::Func) {
        Ref<VMValue> function(toString);
        Ref<VMValue> text = object->CallFunction(*function, VMArgs());
        if (text && text->type == ValueKind::String) line += text->Utf8Text();
      } else {
        line += "(scope)";
      }
    } else {
      line += std::string("(") + TypeOfName(type) + ")";
    }
  }
  ScriptPrint(line);
  return nullptr;
}

Ref<VMValue> TypeOfDelegate::Invoke(VMScope&, const VMArgs& arguments) {
  if (arguments.size() != 1 || !arguments[0]) return VMValue::FromString("undefined");
  return VMValue::FromString(TypeOfName(arguments[0]->type));
}
