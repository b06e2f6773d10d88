#include "script/vm/VMAtoms.h"

#include <unordered_map>
#include <vector>

#include "script/memory/VMKeep.h"
#include "script/memory/VMMemory.h"

struct VMAtomTable {
  std::unordered_map<std::u16string, int32_t> ids;
  std::vector<Ref<VMString>> strings;
  std::vector<std::string> utf8;
  // 0 for a name an owner's run made as a key and may forget; 1 for every
  // other name, which stays for good.
  std::vector<uint8_t> pinned;
};

namespace {
VMAtomTable& Table() {
  VMAtomTable*& table = vmMemory.kept.atoms;
  if (!table) table = new VMAtomTable();
  return *table;
}

// What a name's entries take beyond its shared text (which counts itself):
// the map's key, the UTF-8 copy and the slots.
int64_t EntryBytes(const VMAtomTable& t, int32_t id) {
  const auto at = static_cast<size_t>(id);
  return VMAtoms::kEntryBytes +
         static_cast<int64_t>(t.utf8[at].size() + t.strings[at]->Text().size() * sizeof(char16_t));
}

int32_t Add(VMAtomTable& t, std::u16string key, bool pinned) {
  const auto id = static_cast<int32_t>(t.strings.size());
  t.strings.push_back(pinned ? VMString::MakeUnowned(key) : VMString::Make(key));
  t.utf8.push_back(Utf16ToUtf8(key));
  t.pinned.push_back(pinned ? 1 : 0);
  t.ids.emplace(std::move(key), id);
  return id;
}
}  // namespace

namespace VMAtoms {

int32_t Intern(std::u16string_view name) {
  VMAtomTable& t = Table();
  std::u16string key(name);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) {
    t.pinned[static_cast<size_t>(it->second)] = 1;
    return it->second;
  }
  return Add(t, std::move(key), true);
}

int32_t InternUtf8(std::string_view name) { return Intern(Utf8ToUtf16(name)); }

int32_t InternKey(std::u16string_view name) {
  const uint32_t keeper = VMKeep::Current();
  if (keeper == 0) return Intern(name);
  VMAtomTable& t = Table();
  std::u16string key(name);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) return it->second;
  const int32_t id = Add(t, std::move(key), false);
  (*vmMemory.keepers.table)[keeper].names.push_back(id);
  VMKeep::Count(keeper, EntryBytes(t, id));
  return id;
}

void Forget(uint32_t keeper) {
  if (!vmMemory.keepers.table || keeper == 0) return;
  VMKeeper& k = (*vmMemory.keepers.table)[keeper];
  VMAtomTable& t = Table();
  for (const int32_t id : k.names) {
    const auto at = static_cast<size_t>(id);
    if (t.pinned[at]) continue;
    VMKeep::Count(keeper, -EntryBytes(t, id));
    t.ids.erase(t.strings[at]->Text());
    t.strings[at] = VMString::MakeUnowned(std::u16string());
    std::string().swap(t.utf8[at]);
    // Pinned from now on: no one can find it by its text again.
    t.pinned[at] = 1;
  }
  std::vector<int32_t>().swap(k.names);
}

int32_t Find(std::u16string_view name) {
  VMAtomTable& t = Table();
  auto it = t.ids.find(std::u16string(name));
  return it == t.ids.end() ? -1 : it->second;
}

const std::u16string& Text(int32_t atom) { return Table().strings[atom]->Text(); }
const std::string& Utf8(int32_t atom) { return Table().utf8[atom]; }
const Ref<VMString>& String(int32_t atom) { return Table().strings[atom]; }

}  // namespace VMAtoms
