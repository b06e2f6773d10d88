#include "script/vm/VMAtoms.h"

#include <unordered_map>
#include <vector>

#include "script/memory/VMMemory.h"

struct VMAtomTable {
  std::unordered_map<std::u16string, int32_t> ids;
  std::vector<Ref<VMString>> strings;
  std::vector<std::string> utf8;
};

namespace {
VMAtomTable& Table() {
  VMAtomTable*& table = vmMemory.kept.atoms;
  if (!table) table = new VMAtomTable();
  return *table;
}
}  // namespace

namespace VMAtoms {

int32_t Intern(std::u16string_view name) {
  VMAtomTable& t = Table();
  std::u16string key(name);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) return it->second;
  int32_t id = static_cast<int32_t>(t.strings.size());
  t.strings.push_back(VMString::Make(key));
  t.utf8.push_back(Utf16ToUtf8(key));
  t.ids.emplace(std::move(key), id);
  return id;
}

int32_t InternUtf8(std::string_view name) { return Intern(Utf8ToUtf16(name)); }

int32_t Find(std::u16string_view name) {
  VMAtomTable& t = Table();
  auto it = t.ids.find(std::u16string(name));
  return it == t.ids.end() ? -1 : it->second;
}

const std::u16string& Text(int32_t atom) { return Table().strings[atom]->Text(); }
const std::string& Utf8(int32_t atom) { return Table().utf8[atom]; }
const Ref<VMString>& String(int32_t atom) { return Table().strings[atom]; }

}  // namespace VMAtoms
