#include "script/vm/VMAtoms.h"

#include <random>
#include <vector>

#include "script/memory/VMKeep.h"
#include "script/memory/VMMemory.h"

// Named (not anonymous): the table, declared for every file, holds one.
namespace vm_atoms {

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

}  // namespace vm_atoms

struct VMAtomTable {
  // What the table keeps of a name it holds. A forgotten name keeps only
  // its place in `entries` (a null): its number cannot be given to another
  // name, since a table or scope of its owner may outlive the owner and
  // still hold it.
  struct Entry {
    uint64_t hash;
    Ref<VMString> string;
    std::string utf8;
    // The owner whose programs or runs were first to use the name, and who
    // forgets it; 0 for a name the game or two owners use, which stays.
    uint32_t owner;
    // First used by the owner's programs (not only as a key of its runs):
    // it stays until the owner goes.
    bool program;
  };

  // Open addressing by NameHash: an atom per slot, kEmpty or kGone (a
  // forgotten name, passed over by a search) where none is.
  static constexpr int32_t kEmpty = -1;
  static constexpr int32_t kGone = -2;
  std::vector<int32_t> slots = std::vector<int32_t>(64, kEmpty);
  size_t used = 0;  // slots holding an atom or kGone
  vm_atoms::NameHash hash;
  uint64_t probes = 0;
  // By atom; null once forgotten.
  std::vector<Entry*> entries;
  size_t live = 0;
  int64_t liveBytes = 0;
  // What a forgotten atom's name reads as: an error naming it says ''.
  Ref<VMString> gone = VMString::MakeUnowned(std::u16string());
  std::string goneUtf8;

  // The slot of a name, or where it would go (an empty slot).
  size_t Slot(std::u16string_view name, uint64_t h) {
    const size_t mask = slots.size() - 1;
    for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
      ++probes;
      const int32_t id = slots[i];
      if (id == kEmpty) return i;
      if (id >= 0) {
        const Entry& e = *entries[static_cast<size_t>(id)];
        if (e.hash == h && e.string->Text() == name) return i;
      }
    }
  }
  int32_t Find(std::u16string_view name) {
    const size_t at = Slot(name, hash(name));
    return slots[at];
  }
  // Sized by the names still held: forgotten ones leave their slots here.
  void Resize() {
    size_t size = 64;
    while (size < live * 4) size *= 2;
    std::vector<int32_t>(size, kEmpty).swap(slots);
    used = 0;
    const size_t mask = size - 1;
    for (size_t id = 0; id < entries.size(); ++id) {
      if (!entries[id]) continue;
      size_t i = static_cast<size_t>(entries[id]->hash) & mask;
      while (slots[i] != kEmpty) i = (i + 1) & mask;
      slots[i] = static_cast<int32_t>(id);
      ++used;
    }
  }
};

namespace {
VMAtomTable& Table() {
  VMAtomTable*& table = vmMemory.kept.atoms;
  if (!table) table = new VMAtomTable();
  return *table;
}

// What a name's entries take beyond its shared text (which counts itself):
// the table's slots, the UTF-8 copy and the hash.
int64_t EntryBytes(const VMAtomTable::Entry& e) {
  return VMAtoms::kEntryBytes + static_cast<int64_t>(e.utf8.size() + e.string->Text().size() * sizeof(char16_t));
}

// What the table holds for a live name, its text included.
int64_t HeldBytes(const VMAtomTable::Entry& e) { return EntryBytes(e) + VMString::Bytes(e.string->Text().size()); }

int32_t Add(VMAtomTable& t, std::u16string_view key, uint64_t h, size_t slot, uint32_t owner, bool program) {
  const auto id = static_cast<int32_t>(t.entries.size());
  std::u16string text(key);
  auto* e = new VMAtomTable::Entry{h, Ref<VMString>(), Utf16ToUtf8(text), owner, program};
  e->string = owner == 0 ? VMString::MakeUnowned(std::move(text)) : VMString::Make(std::move(text));
  t.entries.push_back(e);
  ++t.live;
  t.liveBytes += HeldBytes(*e);
  t.slots[slot] = id;
  if (++t.used * 2 > t.slots.size()) t.Resize();
  return id;
}

// The atom of a name, counted to `keeper` when it is new (0: the game's,
// kept for good).
int32_t InternFor(std::u16string_view name, uint32_t keeper, bool program) {
  VMAtomTable& t = Table();
  const uint64_t h = t.hash(name);
  const size_t slot = t.Slot(name, h);
  if (const int32_t found = t.slots[slot]; found >= 0) {
    VMAtomTable::Entry& e = *t.entries[static_cast<size_t>(found)];
    if (e.owner == keeper) {
      e.program |= program;
    } else if (e.owner != 0) {
      // Another owner's name in use by the game or this one too: it stays,
      // counted to no one.
      VMKeep::Count(e.owner, -EntryBytes(e));
      e.owner = 0;
    }
    return found;
  }
  const int32_t id = Add(t, name, h, slot, keeper, program);
  if (keeper != 0) {
    (*vmMemory.keepers.table)[keeper].names.push_back(id);
    VMKeep::Count(keeper, EntryBytes(*t.entries[static_cast<size_t>(id)]));
  }
  return id;
}
}  // namespace

namespace VMAtoms {

int32_t Intern(std::u16string_view name) { return InternFor(name, 0, false); }

int32_t InternUtf8(std::string_view name) { return Intern(Utf8ToUtf16(name)); }

int32_t InternKey(std::u16string_view name) { return InternFor(name, VMKeep::Current(), false); }

int32_t InternProgramName(std::u16string_view name) {
  const VMMemory::Keepers& k = vmMemory.keepers;
  return InternFor(name, k.programNames ? k.current : 0, true);
}

void Forget(uint32_t keeper, bool programsGone) {
  if (!vmMemory.keepers.table || keeper == 0) return;
  VMKeeper& k = (*vmMemory.keepers.table)[keeper];
  VMAtomTable& t = Table();
  size_t kept = 0;
  for (const int32_t id : k.names) {
    const auto at = static_cast<size_t>(id);
    VMAtomTable::Entry* e = t.entries[at];
    if (!e || e->owner != keeper) continue;
    if (e->program && !programsGone) {
      k.names[kept++] = id;
      continue;
    }
    VMKeep::Count(keeper, -EntryBytes(*e));
    t.slots[t.Slot(e->string->Text(), e->hash)] = VMAtomTable::kGone;
    --t.live;
    t.liveBytes -= HeldBytes(*e);
    delete e;
    // No one can find it by its text again.
    t.entries[at] = nullptr;
  }
  k.names.resize(kept);
  if (kept == 0) std::vector<int32_t>().swap(k.names);
  // A table sized for a stranger's many names does not stay that size.
  if (t.slots.size() > 64 && t.live * 8 < t.slots.size()) t.Resize();
}

int32_t Find(std::u16string_view name) {
  VMAtomTable& t = Table();
  return t.Find(name);
}

uint64_t ProbesForTests() { return Table().probes; }

Held HeldForTests() {
  const VMAtomTable& t = Table();
  return Held{t.live, t.liveBytes};
}

const std::u16string& Text(int32_t atom) { return String(atom)->Text(); }
const std::string& Utf8(int32_t atom) {
  const VMAtomTable& t = Table();
  const VMAtomTable::Entry* e = t.entries[static_cast<size_t>(atom)];
  return e ? e->utf8 : t.goneUtf8;
}
const Ref<VMString>& String(int32_t atom) {
  const VMAtomTable& t = Table();
  const VMAtomTable::Entry* e = t.entries[static_cast<size_t>(atom)];
  return e ? e->string : t.gone;
}

}  // namespace VMAtoms
