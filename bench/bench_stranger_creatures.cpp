// Loading creature files a stranger could share: the shipped bobber with one
// script changed to search, compare, index or build without end, or to keep
// what it makes between the runs of its cells. Each row is loaded in a
// process of its own (forked), beside the unchanged bobber, and reported as
// the load's wall and CPU time, the growth of the peak resident set over the
// load, the peak of the heap the load held through operator new, the fault
// lines it printed and whether the creature loaded ("ended": the process did
// not live through the load). Rows named "..._first_frame" also add the
// creature to the dish and time its first frame with the load. A
// stranger's load must end within 2 s on one core and about 200 MB; run it
// pinned: `taskset -c 6 bench_stranger_creatures`
// (--repeat N takes the median of N loads a row, 3 by default).
//
// `--seeds DIR` writes each row of the shipped brain instead, as the creature-document fuzz
// targets' seeds: DIR/body_creature_document/stranger_<row>.json, and for
// rows that change one script on the shipped creature,
// DIR/bindings_document_scripts/stranger_<row> (a byte naming the script's
// kind, then its text). `--files DIR` writes each row's document as it is
// loaded here, DIR/<row>.json, for creaturecheck and the game itself.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "ProcessStatus.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "bindings/CreatureDocument.h"
#include "bindings/DocumentScripts.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "brain/Brain.h"
#include "platform/files/Files.h"
#include "script/ScriptFault.h"
#include "script/memory/VMHeap.h"
#include "support/StrangerCreature.h"
#include "support/TestSupport.h"

using nlohmann::ordered_json;

// The heap the program holds through operator new, and its peak.
namespace {
std::atomic<int64_t> heapNow{0};
std::atomic<int64_t> heapPeak{0};
void* Counted(void* p) {
  if (!p) throw std::bad_alloc();
  const int64_t now =
      heapNow.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void Uncounted(void* p) {
  if (p) heapNow.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

// GCC cannot see that the matching new is this malloc-based one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return Counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size) { return Counted(std::malloc(size ? size : 1)); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }
#pragma GCC diagnostic pop

namespace {

using Changed = StrangerScript;

// The stranger's document; a bobber that no longer holds what is changed
// ends the program.
StrangerCreature Stranger(const ordered_json& shipped, Changed changed, const std::string& body, int cells) {
  StrangerCreature stranger = MakeStranger(shipped, changed, body, cells);
  if (!stranger.missing.empty()) {
    std::fprintf(stderr, "bench_stranger_creatures: %s\n", stranger.missing.c_str());
    std::exit(2);
  }
  return stranger;
}

// What a row loads: the document's text, and the script it changed.
struct Input {
  std::string text;
  Changed changed = Changed::None;
  std::string script;
};

struct Row {
  const char* name;
  Changed changed;
  std::string body;
  int cells;  // biobits in all, 0: as shipped
  // Changes beyond the script, and the file's text when it is not the
  // document's (both optional).
  std::function<void(StrangerCreature&)> edit = nullptr;
  std::function<std::string(const StrangerCreature&)> text = nullptr;
  // Frames the creature then lives in the dish, timed with its load.
  int frames = 0;

  // `seed`: with the shipped brain (no copied cells), for the fuzz corpora.
  Input Make(const ordered_json& shipped, bool seed) const {
    StrangerCreature stranger = Stranger(shipped, changed, body, seed ? 0 : cells);
    if (edit) edit(stranger);
    return {text ? text(stranger) : stranger.document.dump(), changed, stranger.script};
  }
};

std::vector<Row> Rows() {
  const std::string search = "var s = 'a' * 16384; var t = ('a' * 8191) + 'b'; var k = 0; ";
  const std::string endless = search + "while (1) { k = s.find(t); }";
  const std::string longTexts = "var s = 'a' * 16384; var u = s + ''; var k = 0; var i = 0; ";
  std::string members = "{m0=0";
  for (int i = 1; i < 3000; ++i) members += ",m" + std::to_string(i) + "=0";
  members += "}";
  const std::string keptTable = "if (typeof(kk) != 'scope') { kk = {}; kk.n = 0; } var i = 0; ";
  const int endlessly = 1000000;  // loops end by the budget
  // One cell does the work, not the bobber's seven motor neurons.
  auto oneCell = [](StrangerCreature& s) { GiveOptions(s, ordered_json::array(), false); };
  auto options = [](int count, int labelLength, int variantLength) {
    return [=](StrangerCreature& s) { GiveOptions(s, FileOptions(count, labelLength, variantLength), false); };
  };
  auto onFirstBiobit = [](int count) {
    return [=](StrangerCreature& s) { s.document[4][0]["ops"] = FileOptions(count, 1, 1); };
  };
  auto lights = [](int count, int64_t hash) {
    return [=](StrangerCreature& s) { AddLights(s.document, count, hash); };
  };
  return {
      {"unchanged", Changed::None, "", 0},
      {"cell_search_endless", Changed::Cell, endless, 0},
      {"channel_search_endless", Changed::Channel, endless, 0},
      {"light_search_endless", Changed::Light, endless, 0},
      {"search_1000_times", Changed::Cell, search + "var i = 0; while (i < 1000) { k = s.find(t); i++; }", 0},
      {"search_3000_terms", Changed::Cell, search + "k = " + Repeated("s.find(t)+", 3000) + "0;", 0},
      {"cells_500_searching", Changed::Cell, search + "var i = 0; while (i < 10) { k = s.find(t); i++; }", 500},
      {"long_texts_compared", Changed::Cell,
       longTexts + "while (i < 200) { k = " + Repeated("(s==u)+", 3000) + "0; i++; }", 0},
      {"long_texts_as_keys", Changed::Cell,
       longTexts + "var m = {}; m[s] = 1; while (i < 200) { k = " + Repeated("m[u]+", 3000) + "0; i++; }", 0},
      {"object_literals_1000", Changed::Cell,
       "var o = {}; var i = 0; while (i < 1000) { o[i] = " + members + "; i++; }", 0},
      {"kept_table_growing", Changed::CellTop,
       keptTable + "while (i < 1000) { kk[kk.n] = " + members + "; kk.n = kk.n + 1; i++; }", 0},
      {"kept_table_500_cells", Changed::CellTop,
       keptTable + "while (i < 3000) { kk[kk.n] = {}; kk.n = kk.n + 1; i++; }", 500},
      {"literal_31000", Changed::Cell, "var q = '" + std::string(31000, 'a') + "';", 0},
      {"texts_handed_500_cells", Changed::Cell,
       "var s = 'a' * 16000; var i = 0; while (i < 64) { cell.add_to_bundle(s, 1); i++; }", 500},
      {"channels_without_end", Changed::Cell, "while (1) { cell.add_channel('leak'); }", 0},
      // Work inside one statement.
      {"call_15000_arguments_100_cells", Changed::Cell, ManyArguments(15000, endlessly), 100},
      {"assignment_chain_14000", Changed::Cell, AssignmentChain(14000, endlessly), 0},
      {"parameters_5500_called", Changed::Cell, ManyParameters(5500, endlessly), 0},
      {"empty_literals_10000", Changed::Cell, EmptyLiterals(10000, endlessly), 0, oneCell},
      {"delete_list_14000", Changed::Cell, DeleteList(14000, endlessly), 0},
      {"for_step_list_14000", Changed::Cell, ForStepList(14000, endlessly), 0},
      // Native methods that walk what the cell holds.
      {"option_labels_36x16384", Changed::Cell, OptionLabels(36, 16384, 2300), 0},
      // The file's options.
      {"file_options_1000x1000", Changed::Cell, ReadOption(FileOptionLabel(999, 1000), 4000, false), 0,
       options(1000, 1000, 1)},
      {"file_option_1M_read_5000", Changed::Cell, ReadOption(FileOptionLabel(0, 1), 5000, false), 0,
       options(1, 1, 1000000)},
      {"file_option_7M_read_5000", Changed::Cell, ReadOption(FileOptionLabel(0, 1), 5000, false), 0,
       options(1, 1, 7000000)},
      {"file_options_150000", Changed::None, "", 0, onFirstBiobit(150000)},
      // What lights keep.
      {"lights_25600_long_property", Changed::Light, LongLightProperty(30000), 0, lights(25600, 0)},
      {"lights_256000_long_property", Changed::Light, LongLightProperty(30000), 0, lights(256000, 0)},
      {"lights_256000_trivial", Changed::None, "", 0, lights(256000, 0)},
      // Keys of one hash.
      {"colliding_keys", Changed::CellTop, CollidingKeys(16, 11, 0), 20},
      {"colliding_keys_looked_up", Changed::CellTop, CollidingKeys(16, 11, 4000), 20},
      // A kept heap just under the allowance (placed by the probe in main).
      {"kept_near_allowance", Changed::CellTop, "", 100},
      // Texts on properties.
      {"cell_property_texts_549_cells", Changed::Cell, CellPropertyTexts(16384), 549},
      {"channel_property_texts_549_cells", Changed::Channel, ChannelPropertyTexts(16384), 549},
      // The loader's passes.
      {"quotes_2MB", Changed::None, "", 0, nullptr,
       [](const StrangerCreature& s) { return QuotedText(s.document, 2000000); }},
      {"quotes_8MB", Changed::None, "", 0, nullptr,
       [](const StrangerCreature& s) { return QuotedText(s.document, 8000000); }},
      {"object_of_100000_keys", Changed::None, "", 0, nullptr,
       [](const StrangerCreature& s) { return ObjectOfKeysText(s.document, 100000); }},
      {"joints_against_springs_2MB", Changed::None, "", 0,
       [](StrangerCreature& s) { JointsAgainstSprings(s.document, 2000000); }},
      {"joints_against_springs_7.2MB", Changed::None, "", 0,
       [](StrangerCreature& s) { JointsAgainstSprings(s.document, 7200000); }},
      {"units_against_one_joint_id", Changed::None, "", 0,
       [](StrangerCreature& s) { UnitsAgainstOneJointId(s.document, 100000); }},
      {"tiny_values_8MB", Changed::None, "", 0, nullptr,
       [](const StrangerCreature& s) { return TinyValuesText(s.document, 8000000); }},
      // The load's lines.
      {"unknown_light_hashes_256000", Changed::None, "", 0, lights(256000, 1)},
      {"missing_channel_names", Changed::Cell, MissingChannels(endlessly), 200},
      // Seen in the code.
      {"channel_rules_without_cap", Changed::Channel, ChannelRules(endlessly), 0},
      {"function_values_kept", Changed::CellTop, KeptFunctions(4000), 500},
      {"option_text_returned_kept", Changed::CellTop, ReadOption(FileOptionLabel(0, 1), 4000, true), 0,
       [](StrangerCreature& s) { GiveOptions(s, FileOptions(1, 1, 100000), true); }},
      // Loaded, then its first frame: pieces that all overlap.
      {"pieces_4000_overlapping_first_frame", Changed::None, "", 0,
       [](StrangerCreature& s) { OverlappingPieces(s.document, 1000, 4); }, nullptr, 1},
      {"pieces_4000_in_72_branches_first_frame", Changed::None, "", 0,
       [](StrangerCreature& s) { OverlappingPieces(s.document, 72, 56); }, nullptr, 1},
      // Photophores naming one light again and again, walked at every frame.
      {"photophores_4096x120_lids_100_frames", Changed::None, "", 0,
       [](StrangerCreature& s) {
         const ordered_json lid = s.document[2].back()["lights"][0]["id"];
         s.document[9] = ordered_json(4096, {{"lids", ordered_json(120, lid)}});
       },
       nullptr, 100},
  };
}

struct Figures {
  double wallMs = 0;
  double cpuMs = 0;
  double rssMb = 0;
  double heapMb = 0;
  int faults = 0;
  int64_t lines = 0;
  int64_t lineBytes = 0;
  bool loaded = false;
  bool ended = false;  // the process did not live through the load
  bool timedOut = false;
};

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A load past this is killed and reported as such: the rows are for the
// code as it is, which may take minutes.
constexpr int kTimeoutMs = 30000;
// And its address space is held under this, so that a row that would
// take gigabytes ends (bad_alloc) instead of starving the machine.
constexpr rlim_t kAddressSpace = rlim_t{6} << 30;

// One load in a child process, so that each starts from the same heap and
// its peak is its own.
Figures LoadOnce(const std::string& text, int frames) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::exit(2);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // Its lines are counted, not shown.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    const rlimit space{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &space);
    static std::atomic<int> faults{0};
    static int64_t lines = 0;
    static int64_t lineBytes = 0;
    SetScriptPrintSink([](const std::string& line) {
      if (line.find("Runtime Error") != std::string::npos) ++faults;
    });
    Figures f;
    {
      HeadlessDish headless;
      SetLogMirror([](const std::string& line) {
        ++lines;
        lineBytes += static_cast<int64_t>(line.size()) + 1;
      });
      // The peak resident set starts again from here.
      std::ofstream("/proc/self/clear_refs") << "5";
      const int64_t rssBefore = StatusKb("self", "VmRSS");
      const int64_t heapBefore = heapNow.load();
      heapPeak.store(heapBefore);
      const double cpuBefore = CpuMs();
      const auto start = std::chrono::steady_clock::now();
      std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(text, headless.dish);
      f.loaded = creature != nullptr;
      if (creature && frames > 0) {
        Creature* added = creature.get();
        headless.dish.AddCreature(std::move(creature));
        headless.Run(frames);
        if (headless.dish.FindCreatureById(added->id) == added) headless.dish.RemoveCreature(added);
      }
      f.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      f.cpuMs = CpuMs() - cpuBefore;
      f.rssMb = static_cast<double>(StatusKb("self", "VmHWM") - rssBefore) / 1024.0;
      f.heapMb = static_cast<double>(heapPeak.load() - heapBefore) / (1024.0 * 1024.0);
      f.faults = faults.load();
      f.lines = lines;
      f.lineBytes = lineBytes;
      if (creature) creature->Destroy();
    }
    const ssize_t written = write(pipeEnds[1], &f, sizeof f);
    _exit(written == sizeof f ? 0 : 1);
  }
  close(pipeEnds[1]);
  Figures f;
  const auto start = std::chrono::steady_clock::now();
  pollfd wait{pipeEnds[0], POLLIN, 0};
  const int ready = poll(&wait, 1, kTimeoutMs);
  ssize_t got = 0;
  if (ready > 0) {
    got = read(pipeEnds[0], &f, sizeof f);
  } else {
    kill(child, SIGKILL);
    f.timedOut = true;
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!f.timedOut && (got != sizeof f || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    f = Figures();
    f.ended = true;
    f.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  return f;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "bench_stranger_creatures: cannot write %s\n", path.c_str());
    std::exit(2);
  }
}

// The kept heap's objects that stand just under the allowance: two probe
// loads (in children) give what the top level keeps for n objects.
int KeptObjectsNearAllowance(const ordered_json& shipped) {
  auto keptFor = [&shipped](int objects) -> int64_t {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::exit(2);
    const pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      int64_t kept = -1;
      {
        HeadlessDish headless;
        StrangerCreature s = Stranger(shipped, Changed::CellTop, KeptNearAllowance(objects, 3000, 0), 100);
        std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(s.document.dump(), headless.dish);
        if (creature) {
          VMHeap::Collect();
          kept = static_cast<const DocumentScripts&>(*creature->brain->documentScripts).allowance.Kept();
        }
      }
      const ssize_t written = write(pipeEnds[1], &kept, sizeof kept);
      _exit(written == sizeof kept ? 0 : 1);
    }
    close(pipeEnds[1]);
    int64_t kept = -1;
    if (read(pipeEnds[0], &kept, sizeof kept) != sizeof kept) kept = -1;
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return kept;
  };
  const int a = 10000, b = 50000;
  const int64_t keptA = keptFor(a), keptB = keptFor(b);
  if (keptA < 0 || keptB <= keptA) return 300000;
  const double each = static_cast<double>(keptB - keptA) / (b - a);
  const double room = static_cast<double>(DocumentLimits::kKeptBytes - keptA) - 2048.0;
  return a + static_cast<int>(room / each);
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
  std::string seeds;
  std::string only;  // rows whose name holds it
  std::string files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--seeds" && i + 1 < argc) {
      seeds = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--files" && i + 1 < argc) {
      files = argv[++i];
    } else {
      std::fputs("usage: bench_stranger_creatures [--repeat N] [--only PART] [--seeds CORPUS_DIR] [--files DIR]\n",
                 stderr);
      return 2;
    }
  }
  Files::SetDataRoot(SourceDir() + "/data/");
  ResetAssetCaches();
  InstallScriptBindings();
  SetLogMirror([](const std::string&) {});
  const ordered_json shipped =
      ordered_json::parse(Files::LoadText(SourceDir() + "/data/creatures/bobber.json").value_or("null"));

  std::vector<Row> rows = Rows();
  for (Row& row : rows) {
    if (std::string(row.name) != "kept_near_allowance") continue;
    const int objects = seeds.empty() ? KeptObjectsNearAllowance(shipped) : 1000;
    row.body = KeptNearAllowance(objects, 3000, 2000);
    if (seeds.empty()) std::fprintf(stderr, "kept_near_allowance: %d objects\n", objects);
  }

  if (!files.empty()) {
    for (const Row& row : rows) {
      if (!only.empty() && std::string(row.name).find(only) == std::string::npos) continue;
      WriteFile(files + "/" + row.name + ".json", row.Make(shipped, false).text);
    }
    return 0;
  }

  if (!seeds.empty()) {
    // Fuzz runs are short in an instrumented build: a seed past this is left out.
    constexpr size_t kLargestSeed = 1 << 20;
    for (const Row& row : rows) {
      if (row.changed == Changed::None && !row.edit && !row.text) continue;
      // Nor a seed whose one load takes seconds or hundreds of MB here.
      const std::string name = row.name;
      if (name == "file_options_1000x1000" || name == "file_option_1M_read_5000" ||
          name == "lights_25600_long_property") {
        std::printf("left out (seconds a load): %s\n", row.name);
        continue;
      }
      const Input input = row.Make(shipped, true);
      if (input.text.size() > kLargestSeed) {
        std::printf("left out (%zu bytes): %s\n", input.text.size(), row.name);
        continue;
      }
      WriteFile(seeds + "/body_creature_document/stranger_" + row.name + ".json", input.text);
      if (input.changed == Changed::None || input.script.size() > kLargestSeed) continue;
      const char kind = input.changed == Changed::Channel ? 1 : input.changed == Changed::Light ? 2 : 0;
      WriteFile(seeds + "/bindings_document_scripts/stranger_" + row.name, std::string(1, kind) + input.script);
    }
    return 0;
  }

  std::cout << "row                                 file kB    wall ms   cpu ms  peak RSS MB  peak heap MB  fault lines"
               "   log lines  log kB  loaded\n";
  for (const Row& row : rows) {
    if (!only.empty() && std::string(row.name).find(only) == std::string::npos) continue;
    const std::string text = row.Make(shipped, false).text;
    std::vector<Figures> runs;
    for (int i = 0; i < repeat; ++i) {
      runs.push_back(LoadOnce(text, row.frames));
      // A load of seconds, or one that did not end, is not loaded again.
      if (runs.back().timedOut || runs.back().ended || runs.back().wallMs > 2000) break;
    }
    std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) { return a.wallMs < b.wallMs; });
    const Figures& median = runs[runs.size() / 2];
    char wall[32];
    if (median.timedOut) {
      std::snprintf(wall, sizeof wall, ">%d s", kTimeoutMs / 1000);
    } else {
      std::snprintf(wall, sizeof wall, "%.1f", median.wallMs);
    }
    char line[300];
    std::snprintf(line, sizeof line, "%-34s %9.0f %10s %8.1f %12.1f %13.1f %12d %11lld %7.0f  %s\n", row.name,
                  static_cast<double>(text.size()) / 1024.0, wall, median.cpuMs, median.rssMb, median.heapMb,
                  median.faults, static_cast<long long>(median.lines), static_cast<double>(median.lineBytes) / 1024.0,
                  median.timedOut ? "killed"
                  : median.ended  ? "ended"
                  : median.loaded ? "yes"
                                  : "refused");
    std::cout << line << std::flush;
  }
  return 0;
}
