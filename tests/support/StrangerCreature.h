#pragma once
// Creature files a stranger could share: the shipped bobber with one script
// changed, for the stranger-script tests, benchmark and fuzz seeds.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bindings/ScriptText.h"
#include "script/memory/VMString.h"

// Which script of the bobber is changed: its motor neurons' cell script (in
// its initialize function, or at its top level, which persists between the
// runs of the creature's cells), the leak channel those neurons add, or its
// photophore's light.
enum class StrangerScript { None, Cell, CellTop, Channel, Light };

struct StrangerCreature {
  nlohmann::ordered_json document;
  int32_t cellHash = 0;           // the hash the motor neurons' script has now (0: unchanged)
  int64_t shippedCellHash = 0;    // and had
  std::string shippedCellScript;  // and the text it had
  std::string script;             // the changed script's text
  std::string missing;            // what was not found in the document; empty when all was
};

namespace stranger_detail {

// Puts `body` after `anchor` (or `replaced` in its place) in the text of the
// script table entry that contains `marker`; gives the entry's old and new
// hashes, and its new text in `text`.
inline std::pair<int64_t, int32_t> ChangeEntry(nlohmann::ordered_json& table, const std::string& marker,
                                               const std::string& anchor, const std::string& body,
                                               const std::string& replaced, std::string& text, std::string& missing) {
  for (nlohmann::ordered_json& entry : table) {
    std::string changed = entry["script"].get<std::string>();
    if (changed.find(marker) == std::string::npos) continue;
    const size_t at = changed.find(anchor);
    if (at == std::string::npos) break;
    changed.replace(at, anchor.size(), replaced.empty() ? anchor + body : replaced);
    const int64_t old = entry["hash"].get<int64_t>();
    entry["script"] = changed;
    entry["hash"] = ScriptHash(changed);
    text = changed;
    return {old, ScriptHash(changed)};
  }
  if (missing.empty()) missing = "no script holding " + marker + " and " + anchor;
  return {0, 0};
}

}  // namespace stranger_detail

// The shipped bobber's document with `body` put into the script `changed`,
// and its motor neurons copied on the tiles of further ganglia, unconnected,
// until the brain holds `cells` biobits (0: as shipped).
inline StrangerCreature MakeStranger(const nlohmann::ordered_json& shipped, StrangerScript changed,
                                     const std::string& body, int cells) {
  using nlohmann::ordered_json;
  using stranger_detail::ChangeEntry;
  StrangerCreature stranger;
  stranger.document = shipped;
  ordered_json& document = stranger.document;
  const std::string motor = "cell.name = 'motor';";
  int64_t oldCell = 0;
  int32_t newCell = 0;
  std::string unused;
  switch (changed) {
    case StrangerScript::None: return stranger;
    case StrangerScript::Cell:
      std::tie(oldCell, newCell) =
          ChangeEntry(document[5], motor, "cell.can_delete = 0;", body, "", stranger.script, stranger.missing);
      break;
    case StrangerScript::CellTop:
      std::tie(oldCell, newCell) =
          ChangeEntry(document[5], motor, "var cell = registercell();", body, "", stranger.script, stranger.missing);
      break;
    case StrangerScript::Channel: {
      const int32_t leak = ChangeEntry(document[6], "channel.name = 'Leak';", "channel.desc", body,
                                       body + "channel.desc", stranger.script, stranger.missing)
                               .second;
      std::tie(oldCell, newCell) =
          ChangeEntry(document[5], motor, "cell.add_channel('leak');", "",
                      "cell.add_channel(" + std::to_string(leak) + ");", unused, stranger.missing);
      break;
    }
    case StrangerScript::Light: {
      const auto [old, now] =
          ChangeEntry(document[7], "registerlight", "light.r = 0.2;", body, "", stranger.script, stranger.missing);
      for (ordered_json& branch : document[2]) {
        if (!branch.contains("lights")) continue;
        for (ordered_json& light : branch["lights"]) {
          if (light["h"] == old) light["h"] = now;
        }
      }
      return stranger;
    }
  }
  stranger.cellHash = newCell;
  stranger.shippedCellHash = oldCell;
  for (const ordered_json& entry : shipped[5])
    if (entry["hash"] == oldCell) stranger.shippedCellScript = entry["script"].get<std::string>();
  ordered_json* copied = nullptr;
  for (ordered_json& biobit : document[4]) {
    if (biobit["script"] != oldCell) continue;
    biobit["script"] = newCell;
    copied = &biobit;
  }
  if (!copied) return stranger;
  ordered_json copy = *copied;
  copy.erase("cxns");
  for (int g = 1, id = 90000; static_cast<int>(document[4].size()) < cells; ++g) {
    for (int x = -6; x <= 6; ++x) {
      for (int y = std::max(-6, -6 - x); y <= std::min(6, 6 - x) && static_cast<int>(document[4].size()) < cells; ++y) {
        ordered_json biobit = copy;
        biobit["gang"] = g;
        biobit["x"] = x;
        biobit["y"] = y;
        biobit["z"] = -x - y;
        biobit["id"] = id;
        biobit["cid"] = id++;
        document[4].push_back(biobit);
      }
    }
  }
  return stranger;
}

// `piece` written `times` times.
inline std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// ---- Inputs beyond one changed script's loop: work inside one statement,
// native methods that walk what a cell holds, what a file or script makes
// the game keep, and the loader's own passes over a file. Each builder
// takes its sizes, so the test can load a small one and the benchmark the
// large ones.

// Work inside one statement, `loops` times.
inline std::string ManyArguments(int arguments, int loops) {
  return "var f = func() { return 0; }; var k = 0; var i = 0; while (i < " + std::to_string(loops) + ") { k = f(" +
         Repeated("0,", arguments - 1) + "0); i++; }";
}
inline std::string AssignmentChain(int assignments, int loops) {
  return "var a = 0; var i = 0; while (i < " + std::to_string(loops) + ") { " + Repeated("a=", assignments) +
         "0; i++; }";
}
// Three-character names that are no keyword: a capital, then two of 62.
inline std::string ParameterName(int n) {
  static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  return std::string(1, static_cast<char>('Q' + n / (62 * 62))) + digits[(n / 62) % 62] + digits[n % 62];
}
inline std::string ManyParameters(int parameters, int loops) {
  std::string list = ParameterName(0);
  for (int n = 1; n < parameters; ++n) list += "," + ParameterName(n);
  return "var f = func(" + list + ") { return 0; }; var k = 0; var i = 0; while (i < " + std::to_string(loops) +
         ") { k = f(1); i++; }";
}
inline std::string EmptyLiterals(int literals, int loops) {
  return "var f = func() { return 0; }; var k = 0; var i = 0; while (i < " + std::to_string(loops) + ") { k = f(" +
         Repeated("{},", literals - 1) + "{}); i++; }";
}
inline std::string DeleteList(int names, int loops) {
  return "var a = 0; var i = 0; while (i < " + std::to_string(loops) + ") { delete " + Repeated("a,", names - 1) +
         "a; i++; }";
}
inline std::string ForStepList(int steps, int loops) {
  return "var a = 0; for (var i = 0; i < " + std::to_string(loops) + "; " + Repeated("a,", steps) + "i++) { }";
}

// `labels` variant options with labels of `length` characters, then
// `calls` lookups of a short label none has, alternately read and set: each
// call pays for its short argument, and each walks every label.
inline std::string OptionLabels(int labels, int length, int calls) {
  // Labels told apart by their ends: a run of 'b' one longer each.
  return "var i = 0; while (i < " + std::to_string(labels) + ") { cell.add_variants(('a' * " +
         std::to_string(length - labels) + ") + ('b' * (1 + i)), 'x', 'y'); i++; } var k = 0; i = 0; while (i < " +
         std::to_string(calls) +
         ") { if (i % 2 == 0) { k = cell.get_selected_option('zz'); } else { cell.set_default_option('zz', 'y'); } "
         "i++; }";
}
// `calls` reads of the option labelled `label` (of the file's options);
// kept, each read is also kept in a table that outlives the run.
inline std::string ReadOption(const std::string& label, int calls, bool kept) {
  const std::string loop = "var i = 0; while (i < " + std::to_string(calls) + ") { ";
  if (!kept) return "var k = 0; " + loop + "k = cell.get_selected_option('" + label + "'); i++; }";
  return "if (typeof(kk) != 'scope') { kk = {}; kk.n = 0; } " + loop + "kk[kk.n] = cell.get_selected_option('" + label +
         "'); kk.n = kk.n + 1; i++; }";
}
// The file's options: `count` variant records labelled by their number
// padded to `labelLength` characters, the first variant `variantLength`
// characters.
inline nlohmann::ordered_json FileOptions(int count, int labelLength, int variantLength) {
  nlohmann::ordered_json ops = nlohmann::ordered_json::array();
  for (int i = 0; i < count; ++i) {
    std::string label = std::to_string(i);
    label =
        std::string(static_cast<size_t>(std::max<int>(0, labelLength - static_cast<int>(label.size()))), 'o') + label;
    ops.push_back({{"t", 1}, {"l", label}, {"v0", std::string(static_cast<size_t>(variantLength), 'v')}, {"cur", 0}});
  }
  return ops;
}
// The label FileOptions gives option `i`.
inline std::string FileOptionLabel(int i, int labelLength) {
  std::string label = std::to_string(i);
  return std::string(static_cast<size_t>(std::max<int>(0, labelLength - static_cast<int>(label.size()))), 'o') + label;
}
// Gives `ops` to the first biobit running the changed cell script (every
// one, when `all`), and the others back their shipped script: work one
// cell is to do is not multiplied by the bobber's seven motor neurons.
inline void GiveOptions(StrangerCreature& stranger, const nlohmann::ordered_json& ops, bool all) {
  bool first = true;
  bool reverted = false;
  for (nlohmann::ordered_json& biobit : stranger.document[4]) {
    if (biobit["script"] != stranger.cellHash) continue;
    if (first || all) {
      biobit["ops"] = ops;
    } else {
      biobit["script"] = stranger.shippedCellHash;
      reverted = true;
    }
    first = false;
  }
  if (reverted)
    stranger.document[5].push_back({{"hash", stranger.shippedCellHash}, {"script", stranger.shippedCellScript}});
}

// Texts as long as a run may make, set on the cell's or the channel's
// properties.
inline std::string CellPropertyTexts(int length) {
  return "var s = 'a' * " + std::to_string(length - 1) +
         "; cell.name = s + 'n'; cell.desc = s + 'd'; cell.text = s + 't';";
}
inline std::string ChannelPropertyTexts(int length) {
  return "var s = 'a' * " + std::to_string(length - 1) +
         "; channel.name = s + 'n'; channel.longname = s + 'l'; channel.desc = s + 'd'; channel.option = s + 'o';";
}
// Channels asked for by a name no script has.
inline std::string MissingChannels(int calls) {
  return "var i = 0; while (i < " + std::to_string(calls) + ") { cell.add_channel('nosuchchannel'); i++; }";
}
// A channel's rules: a trigger and its effect, `rules` times.
inline std::string ChannelRules(int rules) {
  return "var i = 0; while (i < " + std::to_string(rules) + ") { channel.if_voltage_above(-50); channel.open(); i++; }";
}
// Function values kept between runs, `perRun` a run.
inline std::string KeptFunctions(int perRun) {
  return "if (typeof(kk) != 'scope') { kk = {}; kk.n = 0; } var i = 0; while (i < " + std::to_string(perRun) +
         ") { kk[kk.n] = func(a, b) { return a + b + 1; }; kk.n = kk.n + 1; i++; }";
}
// A kept heap grown to `objects` objects in all (`perRun` a run), in
// arrays of arrays (no keys to intern), then `garbage` small arrays a run
// made and dropped: placed just under the allowance, each one may make
// the kept heap pass it.
inline std::string KeptNearAllowance(int objects, int perRun, int garbage) {
  return "if (typeof(kk) != 'scope') { kk = {}; kk.n = 0; kk.a = [[]]; } var i = 0; while (kk.n < " +
         std::to_string(objects) + " && i < " + std::to_string(perRun) +
         ") { if (kk.a[kk.a.length - 1].length >= 4000) { kk.a.push([]); } kk.a[kk.a.length - 1].push({}); "
         "kk.n = kk.n + 1; i++; } var t = 0; i = 0; while (i < " +
         std::to_string(garbage) + ") { t = [i]; i++; }";
}
// A light property named by `length` characters.
inline std::string LongLightProperty(int length) {
  return "light." + std::string(static_cast<size_t>(length), 'p') + " = 1;";
}

// Copies of the branch that holds the bobber's light, each with up to 256
// lights of its light record, until the creature has `lights` (or the
// most branches it may have); `hash`, when not 0, names their script.
inline void AddLights(nlohmann::ordered_json& document, int lights, int64_t hash) {
  using nlohmann::ordered_json;
  ordered_json* holder = nullptr;
  for (ordered_json& branch : document[2])
    if (branch.contains("lights")) holder = &branch;
  if (holder == nullptr) return;
  // The smallest light record: its script's hash alone.
  ordered_json light = {{"h", hash != 0 ? hash : (*holder)["lights"][0]["h"].get<int64_t>()}};
  int made = 0;
  for (ordered_json& existing : (*holder)["lights"]) {
    if (hash != 0) existing["h"] = hash;
    ++made;
  }
  ordered_json copy = *holder;
  copy.erase("body");
  for (int number = static_cast<int>(document[2].size()); made < lights && document[2].size() < 1000; ++number) {
    copy["branch"] = number;
    copy["lights"] = ordered_json::array();
    for (int i = 0; i < 256 && made < lights; ++i, ++made) copy["lights"].push_back(light);
    document[2].push_back(copy);
  }
}

// Table keys crafted to share one value of the name table's hash of a
// text (its bytes, 8 at a time): each of `segments` segments of 8
// characters is one of two, the second made to leave the hash where the
// first does, so any choice of segments gives the same hash.
namespace stranger_detail {
constexpr uint64_t kMul = 0xc6a4a7935bd1e995ull;
constexpr uint64_t kSeed = 0xc70f6907ull;
inline uint64_t ShiftMix(uint64_t v) { return v ^ (v >> 47); }
inline uint64_t Inverse(uint64_t odd) {
  uint64_t x = odd;
  for (int i = 0; i < 6; ++i) x *= 2 - odd * x;
  return x;
}
inline uint64_t Mixed(uint64_t block) { return ShiftMix(block * kMul) * kMul; }
inline uint64_t Unmixed(uint64_t mixed) { return ShiftMix(mixed * Inverse(kMul)) * Inverse(kMul); }
inline uint64_t Block(const std::u16string& text, size_t at) {
  uint64_t block = 0;
  for (int i = 3; i >= 0; --i) block = (block << 16) | text[at + static_cast<size_t>(i)];
  return block;
}
// A unit a script's literal can hold as it is.
inline bool Plain(uint64_t unit) { return unit >= 0x100 && (unit < 0xD800 || (unit >= 0xE000 && unit < 0xFEFF)); }
}  // namespace stranger_detail

// The hash the name table gives a text, as the standard library computes it.
inline uint64_t NameTableHash(const std::u16string& text) {
  using namespace stranger_detail;
  const size_t bytes = text.size() * 2;
  uint64_t hash = kSeed ^ (bytes * kMul);
  size_t at = 0;
  for (; at + 4 <= text.size(); at += 4) hash = (hash ^ Mixed(Block(text, at))) * kMul;
  if (at < text.size()) {
    uint64_t tail = 0;
    for (size_t i = text.size(); i-- > at;) tail = (tail << 16) | text[i];
    hash = (hash ^ tail) * kMul;
  }
  hash = ShiftMix(hash) * kMul;
  return ShiftMix(hash);
}

// The two choices of each segment, for keys of `segments` segments.
inline std::vector<std::pair<std::u16string, std::u16string>> CollidingSegments(int segments) {
  using namespace stranger_detail;
  std::vector<std::pair<std::u16string, std::u16string>> made;
  uint64_t state = kSeed ^ (static_cast<uint64_t>(segments) * 16 * kMul);
  uint64_t tried = 0;
  for (int s = 0; s < segments; ++s) {
    std::u16string first = u"seg" + std::u16string(1, static_cast<char16_t>(u'A' + s % 26)) + u"aaaabbbb";
    first.resize(8);
    const uint64_t after = ((state ^ Mixed(Block(first, 0))) * kMul) ^ Mixed(Block(first, 4));
    for (;;) {
      std::u16string second(1, static_cast<char16_t>(u'A' + s % 26));
      for (uint64_t t = ++tried, i = 0; i < 3; ++i, t /= 26) second += static_cast<char16_t>(u'a' + t % 26);
      const uint64_t block = Unmixed(after ^ ((state ^ Mixed(Block(second, 0))) * kMul));
      bool plain = true;
      for (int i = 0; i < 4; ++i) plain = plain && Plain((block >> (16 * i)) & 0xFFFF);
      if (!plain) continue;
      for (int i = 0; i < 4; ++i) second += static_cast<char16_t>((block >> (16 * i)) & 0xFFFF);
      made.emplace_back(first, second);
      break;
    }
    state = after * kMul;
  }
  return made;
}

// A cell script that makes keys of `segments` colliding segments in a
// table: the first segments are chosen by the run's number (kept between
// runs), so each run makes 2^`enumerated` new keys; then `lookups` reads
// of them.
inline std::string CollidingKeys(int segments, int enumerated, int lookups) {
  const auto pieces = CollidingSegments(segments);
  std::string p = "[", q = "[";
  for (size_t i = 0; i < pieces.size(); ++i) {
    p += std::string(i ? "," : "") + "'" + Utf16ToUtf8(pieces[i].first) + "'";
    q += std::string(i ? "," : "") + "'" + Utf16ToUtf8(pieces[i].second) + "'";
  }
  p += "]";
  q += "]";
  const int fixed = segments - enumerated;
  return "if (typeof(kc) != 'scope') { kc = {}; kc.runs = 0; } var p = " + p + "; var q = " + q +
         "; var head = ''; var r = kc.runs; var s = 0; while (s < " + std::to_string(fixed) +
         ") { if (r % 2 == 1) { head = head + q[s]; } else { head = head + p[s]; } r = (r - r % 2) / 2; s++; } "
         "kc.runs = kc.runs + 1; var keys = [head]; var j = 0; while (s < " +
         std::to_string(segments - 1) +
         ") { var next = []; j = 0; while (j < keys.length) { next.push(keys[j] + p[s]); next.push(keys[j] + q[s]); "
         "j++; } keys = next; s++; } var m = {}; j = 0; while (j < keys.length) { m[keys[j] + p[s]] = 1; "
         "m[keys[j] + q[s]] = 1; j++; } var k = 0; var i = 0; while (i < " +
         std::to_string(lookups) + ") { k = m[keys[i % keys.length] + p[s]]; i++; }";
}

// ---- The loader's passes over a file.

// The document's text with a header entry of `bytes` bytes of quote
// escapes ("$Q", and one "$q" pair), which the loader substitutes.
inline std::string QuotedText(nlohmann::ordered_json document, size_t bytes) {
  document[8].push_back({{"note", "QUOTED-HERE"}});
  std::string text = document.dump();
  const size_t at = text.find("\"QUOTED-HERE\"");
  std::string quoted = "$q";
  quoted.reserve(bytes + 4);
  while (quoted.size() < bytes) quoted += "$Q";
  quoted += "$q";
  text.replace(at, 13, quoted);
  return text;
}
// The document's text with a header object of `keys` keys (as text: an
// ordered document object would take them one by one).
inline std::string ObjectOfKeysText(nlohmann::ordered_json document, int keys) {
  document[8].push_back({{"keys", "KEYS-HERE"}});
  std::string text = document.dump();
  std::string object = "{";
  for (int i = 0; i < keys; ++i) object += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  object += "}";
  text.replace(text.find("\"KEYS-HERE\""), 11, object);
  return text;
}
// The most joint records, welds of the first two branches, and the most
// spring records, each holding filler keys before its "id", to make about
// `bytes` bytes of file.
inline void JointsAgainstSprings(nlohmann::ordered_json& document, size_t bytes) {
  using nlohmann::ordered_json;
  const size_t most = 4096;
  ordered_json& joints = document[0];
  for (int id = 100; joints.size() < most; ++id)
    joints.push_back({{"id", id}, {"t", 8}, {"A", 0}, {"B", 1}, {"1x", 0.0}, {"1y", 0.0}, {"2x", 0.0}, {"2y", 0.0}});
  const size_t fillers = bytes > most * 150 ? (bytes - most * 130) / most / 8 : 1;
  ordered_json spring = ordered_json::object();
  for (size_t f = 0; f < fillers; ++f) spring["f" + std::to_string(f)] = 0;
  spring["type"] = 2;
  spring["k"] = 1000.0;
  spring["damp"] = 10.0;
  ordered_json& springs = document[1];
  for (int id = 100000; springs.size() < most; ++id) {
    spring["id"] = id;
    springs.push_back(spring);
  }
}
// The most joint records, all of the id the bobber's first motor unit
// claims (without anchors, so no unit is made and none stops the walk),
// and `units` unit records of that id in muscles of 256 units.
inline void UnitsAgainstOneJointId(nlohmann::ordered_json& document, int units) {
  using nlohmann::ordered_json;
  ordered_json& joints = document[0];
  const int id = document[3][0]["units"][0]["id"].get<int>();
  while (joints.size() < 4096) joints.push_back({{"id", id}, {"t", 3}, {"A", 1}, {"B", 4}});
  ordered_json muscle = {{"units", ordered_json::array()}};
  for (int n = 0; n < units; ++n) {
    muscle["units"].push_back({{"id", id}});
    if (muscle["units"].size() == 256 || n + 1 == units) {
      document[3].push_back(muscle);
      muscle["units"] = ordered_json::array();
    }
  }
}
// A header array of about `bytes` bytes of one-digit numbers.
inline std::string TinyValuesText(nlohmann::ordered_json document, size_t bytes) {
  document[8].push_back({{"values", "TINY-HERE"}});
  std::string text = document.dump();
  std::string values = "[0";
  values.reserve(bytes + 2);
  while (values.size() < bytes) values += ",0";
  values += "]";
  text.replace(text.find("\"TINY-HERE\""), 11, values);
  return text;
}

// ---- What a creature costs once it is in the dish.

// `branches` branches in all (the most a creature may have: 1000), each a
// copy of the bobber's small square branch made of `pieces` equal
// triangles, all laid on the core: every piece's box overlaps every
// other's, so the physics' first step pairs each piece with each.
inline void OverlappingPieces(nlohmann::ordered_json& document, int branches, int pieces) {
  using nlohmann::ordered_json;
  ordered_json copy = document[2].back();
  for (const char* key : {"lights", "hull", "marks", "organ", "limb"}) copy.erase(key);
  copy["verts"] = ordered_json::array();
  for (int p = 0; p < pieces; ++p) copy["verts"].push_back({1.5, 0.0, -0.75, 1.299, -0.75, -1.299});
  copy["parent"] = 0;
  copy["px"] = 0.0;
  copy["py"] = 0.0;
  int body = 0;
  for (const ordered_json& branch : document[2]) body = std::max(body, branch.value("body", 0));
  for (int number = static_cast<int>(document[2].size()); number < branches; ++number) {
    copy["branch"] = number;
    copy["body"] = ++body;
    document[2].push_back(copy);
  }
}
