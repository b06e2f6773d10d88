// Loading creature files a stranger could share: the shipped bobber with one
// script changed to search, compare, index or build without end, or to keep
// what it makes between the runs of its cells. Each row is loaded in a
// process of its own (forked), beside the unchanged bobber, and reported as
// the load's wall and CPU time, the growth of the peak resident set over the
// load, the peak of the heap the load held through operator new, the fault
// lines it printed and whether the creature loaded ("ended": the process did
// not live through the load). A stranger's load must end within 2 s on one core
// and about 200 MB; run it pinned: `taskset -c 6 bench_stranger_creatures`
// (--repeat N takes the median of N loads a row, 3 by default).
//
// `--seeds DIR` writes each row of the shipped brain instead, as the creature-document fuzz
// targets' seeds: DIR/body_creature_document/stranger_<row>.json, and for
// rows that change one script on the shipped creature,
// DIR/bindings_document_scripts/stranger_<row> (a byte naming the script's
// kind, then its text).
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "platform/files/Files.h"
#include "script/ScriptFault.h"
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

struct Row {
  const char* name;
  Changed changed;
  std::string body;
  int cells;  // biobits in all, 0: as shipped
};

std::vector<Row> Rows() {
  const std::string search = "var s = 'a' * 16384; var t = ('a' * 8191) + 'b'; var k = 0; ";
  const std::string endless = search + "while (1) { k = s.find(t); }";
  const std::string longTexts = "var s = 'a' * 16384; var u = s + ''; var k = 0; var i = 0; ";
  std::string members = "{m0=0";
  for (int i = 1; i < 3000; ++i) members += ",m" + std::to_string(i) + "=0";
  members += "}";
  const std::string keptTable = "if (typeof(kk) != 'scope') { kk = {}; kk.n = 0; } var i = 0; ";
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
  };
}

struct Figures {
  double wallMs = 0;
  double cpuMs = 0;
  double rssMb = 0;
  double heapMb = 0;
  int faults = 0;
  bool loaded = false;
};

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// One load in a child process, so that each starts from the same heap and
// its peak is its own.
Figures LoadOnce(const std::string& text) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::exit(2);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    static std::atomic<int> faults{0};
    SetScriptPrintSink([](const std::string& line) {
      if (line.find("Runtime Error") != std::string::npos) ++faults;
    });
    Figures f;
    {
      HeadlessDish headless;
      // The peak resident set starts again from here.
      std::ofstream("/proc/self/clear_refs") << "5";
      const int64_t rssBefore = StatusKb("self", "VmRSS");
      const int64_t heapBefore = heapNow.load();
      heapPeak.store(heapBefore);
      const double cpuBefore = CpuMs();
      const auto start = std::chrono::steady_clock::now();
      std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(text, headless.dish);
      f.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      f.cpuMs = CpuMs() - cpuBefore;
      f.rssMb = static_cast<double>(StatusKb("self", "VmHWM") - rssBefore) / 1024.0;
      f.heapMb = static_cast<double>(heapPeak.load() - heapBefore) / (1024.0 * 1024.0);
      f.faults = faults.load();
      f.loaded = creature != nullptr;
      if (creature) creature->Destroy();
    }
    const ssize_t written = write(pipeEnds[1], &f, sizeof f);
    _exit(written == sizeof f ? 0 : 1);
  }
  close(pipeEnds[1]);
  Figures f;
  const ssize_t got = read(pipeEnds[0], &f, sizeof f);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != sizeof f || !WIFEXITED(status) || WEXITSTATUS(status) != 0) f.wallMs = -1;  // the load did not end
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

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
  std::string seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--seeds" && i + 1 < argc) {
      seeds = argv[++i];
    } else {
      std::fputs("usage: bench_stranger_creatures [--repeat N] [--seeds CORPUS_DIR]\n", stderr);
      return 2;
    }
  }
  Files::SetDataRoot(SourceDir() + "/data/");
  ResetAssetCaches();
  InstallScriptBindings();
  SetLogMirror([](const std::string&) {});
  const ordered_json shipped =
      ordered_json::parse(Files::LoadText(SourceDir() + "/data/creatures/bobber.json").value_or("null"));

  if (!seeds.empty()) {
    for (const Row& row : Rows()) {
      if (row.changed == Changed::None) continue;
      // A brain of hundreds of cells takes the instrumented fuzz build half
      // a minute a run: those rows stay in the test and here.
      if (row.cells > 0) continue;
      const StrangerCreature stranger = Stranger(shipped, row.changed, row.body, row.cells);
      WriteFile(seeds + "/body_creature_document/stranger_" + row.name + ".json", stranger.document.dump());
      const char kind = row.changed == Changed::Channel ? 1 : row.changed == Changed::Light ? 2 : 0;
      WriteFile(seeds + "/bindings_document_scripts/stranger_" + row.name, std::string(1, kind) + stranger.script);
    }
    return 0;
  }

  std::cout << "row                        wall ms   cpu ms  peak RSS MB  peak heap MB  fault lines  loaded\n";
  for (const Row& row : Rows()) {
    const std::string text = Stranger(shipped, row.changed, row.body, row.cells).document.dump();
    std::vector<Figures> runs;
    for (int i = 0; i < repeat; ++i) runs.push_back(LoadOnce(text));
    std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) { return a.wallMs < b.wallMs; });
    const Figures& median = runs[runs.size() / 2];
    char line[200];
    std::snprintf(line, sizeof line, "%-24s %9.1f %8.1f %12.1f %13.1f %12d  %s\n", row.name, median.wallMs,
                  median.cpuMs, median.rssMb, median.heapMb, median.faults,
                  median.wallMs < 0 ? "ended"
                  : median.loaded   ? "yes"
                                    : "refused");
    std::cout << line << std::flush;
  }
  return 0;
}
