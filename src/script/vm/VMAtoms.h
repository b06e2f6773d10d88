#pragma once
#include <cstddef>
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
// The atom of a key a script made at run time (a table indexed by a text).
// A new one made under an owner (ScriptAllowance) counts to it, and goes
// when it forgets its names, unless the game interned the same name
// meanwhile.
int32_t InternKey(std::u16string_view name);
// The atom of a name in a program being compiled. A new one, while an
// owner's programs are compiled (ScopedCompile), counts to that owner and
// goes when the owner does (not when it forgets its keys: its programs
// still run); otherwise as Intern.
int32_t InternProgramName(std::u16string_view name);
// Forgets the keys that owner's runs made (see ScriptAllowance::ForgetNames),
// and once its programs are gone, the names they used. A forgotten atom's
// text reads as empty; its number is never given to another name.
void Forget(uint32_t keeper, bool programsGone);
// What a name's table entries take beyond its text.
inline constexpr int64_t kEntryBytes = 96;
// The atom of a name, or -1 when no name of that text was ever interned.
int32_t Find(std::u16string_view name);
// The name of an atom, as script text, UTF-8 and a shared string.
const std::u16string& Text(int32_t atom);
const std::string& Utf8(int32_t atom);
const Ref<VMString>& String(int32_t atom);
// Slots of the table looked at so far, by every intern and find: tests
// count the work of a crafted set of names with it.
uint64_t ProbesForTests();
// The names the table holds, and the bytes they take with their texts.
struct Held {
  size_t names;
  int64_t bytes;
};
Held HeldForTests();

}  // namespace VMAtoms
