#include "script/vm/VMAtoms.h"

#include <unordered_map>
#include <vector>

#include "script/memory/VMKeep.h"
#include "script/memory/VMMemory.h"

struct VMAtomTable {
  std::unordered_map<std::u16string, int32_t> ids;
  std::vector<Ref<VMString>> strings;
  std::vector<std::string> utf8;
  // The owner whose run made the name as a key, and who forgets it; 0 for
  // every other name (and a key two owners use), which stays for good.
  std::vector<uint32_t> owner;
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

int32_t Add(VMAtomTable& t, std::u16string key, uint32_t owner) {
  const auto id = static_cast<int32_t>(t.strings.size());
  t.strings.push_back(owner == 0 ? VMString::MakeUnowned(key) : VMString::Make(key));
  t.utf8.push_back(Utf16ToUtf8(key));
  t.owner.push_back(owner);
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
    t.owner[static_cast<size_t>(it->second)] = 0;
    return it->second;
  }
  return Add(t, std::move(key), 0);
}

int32_t InternUtf8(std::string_view name) { return Intern(Utf8ToUtf16(name)); }

int32_t InternKey(std::u16string_view name) {
  const uint32_t keeper = VMKeep::Current();
  if (keeper == 0) return Intern(name);
  VMAtomTable& t = Table();
  std::u16string key(name);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) {
    // Another owner's key in use by this one too: it stays.
    uint32_t& owner = t.owner[static_cast<size_t>(it->second)];
    if (owner != keeper) owner = 0;
    return it->second;
  }
  const int32_t id = Add(t, std::move(key), keeper);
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
    if (t.owner[at] != keeper) continue;
    VMKeep::Count(keeper, -EntryBytes(t, id));
    t.ids.erase(t.strings[at]->Text());
    t.strings[at] = VMString::MakeUnowned(std::u16string());
    std::string().swap(t.utf8[at]);
    // No one's from now on: no one can find it by its text again.
    t.owner[at] = 0;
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
