#pragma once
#include <string>

#include "app/Log.h"

// ErrorIf for checks that run on every call (placing, moving, attaching,
// destroying): the text, a literal or made by the function given, is only
// made when the condition holds, so a passing check allocates nothing.
inline bool ReportIf(bool condition, const char* text) {
  if (condition) ErrorIf(true, text);
  return condition;
}

template <typename MakeText>
bool ReportIf(bool condition, MakeText&& text) {
  if (condition) ErrorIf(true, text());
  return condition;
}
