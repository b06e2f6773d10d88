/*
 * Interns the interpreter's own names under no owner, so their atoms stay valid for good and can
 * be compared as plain numbers.
 */
#include "script/vm/VMNames.h"

#include "script/vm/VMAtoms.h"

VMNames VMNames::Make() {
  // Filled by position: the order must match the fields' declaration.
  return VMNames{VMAtoms::InternUtf8("arguments"), VMAtoms::InternUtf8("length"), VMAtoms::InternUtf8("toString"),
                 VMAtoms::InternUtf8("true"),      VMAtoms::InternUtf8("false"),  VMAtoms::InternUtf8("print"),
                 VMAtoms::InternUtf8("typeof")};
}

bool VMNames::IsProtectedRootName(int32_t atom) {
  const VMNames& n = Get();
  return atom == n.trueName || atom == n.falseName || atom == n.print || atom == n.typeOf;
}
