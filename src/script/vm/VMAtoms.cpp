#include "script/vm/VMAtoms.h"

#include <random>
#include <vector>

#include "script/memory/VMKeep.h"
#include "script/memory/VMMemory.h"

namespace {

// A keyed hash of a name (SipHash-1-3), its key drawn once per process: a
// stranger's file cannot know which names share a slot, so no crafted set of
// keys makes interning scan them all.
class NameHash {
 public:
  NameHash() {
    std::random_device device;
    k0_ = (uint64_t{device()} << 32) ^ device();
    k1_ = (uint64_t{device()} << 32) ^ device();
  }
  uint64_t operator()(std::u16string_view name) const {
    uint64_t v0 = k0_ ^ 0x736f6d6570736575ull, v1 = k1_ ^ 0x646f72616e646f6dull;
    uint64_t v2 = k0_ ^ 0x6c7967656e657261ull, v3 = k1_ ^ 0x7465646279746573ull;
    auto round = [&] {
      v0 += v1;
      v1 = Rotate(v1, 13) ^ v0;
      v0 = Rotate(v0, 32);
      v2 += v3;
      v3 = Rotate(v3, 16) ^ v2;
      v0 += v3;
      v3 = Rotate(v3, 21) ^ v0;
      v2 += v1;
      v1 = Rotate(v1, 17) ^ v2;
      v2 = Rotate(v2, 32);
    };
    auto block = [&](uint64_t m) {
      v3 ^= m;
      round();
      v0 ^= m;
    };
    const size_t count = name.size();
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
      block(uint64_t{name[i]} | uint64_t{name[i + 1]} << 16 | uint64_t{name[i + 2]} << 32 |
            uint64_t{name[i + 3]} << 48);
    uint64_t last = uint64_t{count * 2} << 56;
    for (int shift = 0; i < count; ++i, shift += 16) last |= uint64_t{name[i]} << shift;
    block(last);
    v2 ^= 0xff;
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }

 private:
  static uint64_t Rotate(uint64_t x, int by) { return (x << by) | (x >> (64 - by)); }
  uint64_t k0_;
  uint64_t k1_;
};

}  // namespace

struct VMAtomTable {
  // Open addressing by NameHash: an atom per slot, kEmpty or kGone (a
  // forgotten name, passed over by a search) where none is.
  static constexpr int32_t kEmpty = -1;
  static constexpr int32_t kGone = -2;
  std::vector<int32_t> slots = std::vector<int32_t>(64, kEmpty);
  size_t used = 0;  // slots holding an atom or kGone
  NameHash hash;
  std::vector<uint64_t> hashes;
  uint64_t probes = 0;
  std::vector<Ref<VMString>> strings;
  std::vector<std::string> utf8;
  // The owner whose run made the name as a key, and who forgets it; 0 for
  // every other name (and a key two owners use), which stays for good.
  std::vector<uint32_t> owner;

  // The slot of a name, or where it would go (an empty slot).
  size_t Slot(std::u16string_view name, uint64_t h) {
    const size_t mask = slots.size() - 1;
    for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
      ++probes;
      const int32_t id = slots[i];
      if (id == kEmpty) return i;
      if (id >= 0 && hashes[static_cast<size_t>(id)] == h && strings[static_cast<size_t>(id)]->Text() == name) return i;
    }
  }
  int32_t Find(std::u16string_view name) {
    const size_t at = Slot(name, hash(name));
    return slots[at];
  }
  void Grow() {
    // Sized by the names still held: forgotten ones leave their slots here.
    size_t live = 0;
    for (const uint32_t o : owner) live += o != kForgotten;
    size_t size = 64;
    while (size < live * 4) size *= 2;
    slots.assign(size, kEmpty);
    used = 0;
    for (size_t id = 0; id < strings.size(); ++id) {
      if (owner[id] == kForgotten) continue;
      const size_t mask = size - 1;
      size_t i = static_cast<size_t>(hashes[id]) & mask;
      while (slots[i] != kEmpty) i = (i + 1) & mask;
      slots[i] = static_cast<int32_t>(id);
      ++used;
    }
  }
  // An owner no atom has: the atom's name was forgotten.
  static constexpr uint32_t kForgotten = UINT32_MAX;
};

namespace {
VMAtomTable& Table() {
  VMAtomTable*& table = vmMemory.kept.atoms;
  if (!table) table = new VMAtomTable();
  return *table;
}

// What a name's entries take beyond its shared text (which counts itself):
// the table's slots, the UTF-8 copy and the hash.
int64_t EntryBytes(const VMAtomTable& t, int32_t id) {
  const auto at = static_cast<size_t>(id);
  return VMAtoms::kEntryBytes +
         static_cast<int64_t>(t.utf8[at].size() + t.strings[at]->Text().size() * sizeof(char16_t));
}

int32_t Add(VMAtomTable& t, std::u16string_view key, uint64_t h, size_t slot, uint32_t owner) {
  const auto id = static_cast<int32_t>(t.strings.size());
  std::u16string text(key);
  t.utf8.push_back(Utf16ToUtf8(text));
  t.strings.push_back(owner == 0 ? VMString::MakeUnowned(std::move(text)) : VMString::Make(std::move(text)));
  t.owner.push_back(owner);
  t.hashes.push_back(h);
  t.slots[slot] = id;
  if (++t.used * 2 > t.slots.size()) t.Grow();
  return id;
}
}  // namespace

namespace VMAtoms {

int32_t Intern(std::u16string_view name) {
  VMAtomTable& t = Table();
  const uint64_t h = t.hash(name);
  const size_t slot = t.Slot(name, h);
  if (const int32_t id = t.slots[slot]; id >= 0) {
    t.owner[static_cast<size_t>(id)] = 0;
    return id;
  }
  return Add(t, name, h, slot, 0);
}

int32_t InternUtf8(std::string_view name) { return Intern(Utf8ToUtf16(name)); }

int32_t InternKey(std::u16string_view name) {
  const uint32_t keeper = VMKeep::Current();
  if (keeper == 0) return Intern(name);
  VMAtomTable& t = Table();
  const uint64_t h = t.hash(name);
  const size_t slot = t.Slot(name, h);
  if (const int32_t found = t.slots[slot]; found >= 0) {
    // Another owner's key in use by this one too: it stays.
    uint32_t& owner = t.owner[static_cast<size_t>(found)];
    if (owner != keeper) owner = 0;
    return found;
  }
  const int32_t id = Add(t, name, h, slot, keeper);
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
    const size_t slot = t.Slot(t.strings[at]->Text(), t.hashes[at]);
    t.slots[slot] = VMAtomTable::kGone;
    t.strings[at] = VMString::MakeUnowned(std::u16string());
    std::string().swap(t.utf8[at]);
    // No one's from now on: no one can find it by its text again.
    t.owner[at] = VMAtomTable::kForgotten;
  }
  std::vector<int32_t>().swap(k.names);
}

int32_t Find(std::u16string_view name) {
  VMAtomTable& t = Table();
  return t.Find(name);
}

uint64_t ProbesForTests() { return Table().probes; }

const std::u16string& Text(int32_t atom) { return Table().strings[atom]->Text(); }
const std::string& Utf8(int32_t atom) { return Table().utf8[atom]; }
const Ref<VMString>& String(int32_t atom) { return Table().strings[atom]; }

}  // namespace VMAtoms
