#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "script/memory/VMString.h"

// Interned names: every variable name and scope key is kept once and known
// by a small number, so scopes compare numbers instead of texts.
namespace VMAtoms {

// The atom of a name, made on first use.
int32_t Intern(std::u16string_view name);
int32_t InternUtf8(std::string_view name);
// The atom of a name, or -1 when no name of that text was ever interned.
int32_t Find(std::u16string_view name);
// The name of an atom, as script text, UTF-8 and a shared string.
const std::u16string& Text(int32_t atom);
const std::string& Utf8(int32_t atom);
const Ref<VMString>& String(int32_t atom);

}  // namespace VMAtoms
