// Scanner and parser speed on a 10,000-line script: tokens and nodes per
// second; and a level script as large as a level may have, of the densest
// statements ("a;"): its compile time, and the bytes of tokens (held until
// the parse ends) and of tree (kept) per byte of text.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "script/Parser2.h"
#include "script/Scanner.h"
#include "script/Token.h"
#include "script/memory/VMString.h"
#include "world/levels/LevelBudget.h"

namespace {

std::u16string TenThousandLines() {
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    switch (i % 5) {
      case 0: text += "x" + std::to_string(i) + " = (a + " + std::to_string(i) + ".5) * b - c / 2;\n"; break;
      case 1: text += "if (x > 3 && y <= 4) { z = f(x, 'text', [1, 2, 3]); } else { z = -z; }\n"; break;
      case 2: text += "for (i = 0; i < 10; i++) { total += values[i] ~/ 2; }\n"; break;
      case 3: text += "o = { v = 1, g = func(a) { return this.v + a; } }; o.g(2);\n"; break;
      case 4: text += "while (n > 0) { n = n - 1; s = s + \"step\" + n; } // count down\n"; break;
    }
  }
  return Utf8ToUtf16(text);
}

struct Parsed {
  size_t tokens = 0;
  size_t nodes = 0;
};

// Scans and parses the source into a program of its own, as a script's
// compile does.
Parsed Parse(const std::u16string& source) {
  Ref<ScriptProgram> program = MakeRef<ScriptProgram>();
  Parser2 parser(*program);
  parser.Tokenize(source);
  parser.Parse();
  return {parser.TokenCount(), program->NodeCount()};
}

void BM_Scan(benchmark::State& state) {
  const std::u16string source = TenThousandLines();
  size_t tokens = 0;
  for (auto _ : state) {
    Scanner scanner;
    tokens += scanner.Scan(source).size();
  }
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_ScanAndParse(benchmark::State& state) {
  const std::u16string source = TenThousandLines();
  size_t nodes = 0;
  size_t tokens = 0;
  for (auto _ : state) {
    const Parsed parsed = Parse(source);
    tokens += parsed.tokens;
    nodes += parsed.nodes;
  }
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanAndParse)->Unit(benchmark::kMillisecond);

void BM_CompileLargestLevelScript(benchmark::State& state) {
  std::string text = "f = func() {";
  while (text.size() + 4 < LevelBudget::kMostScriptFileBytes) text += "a;";
  text += "};";
  const std::u16string source = Utf8ToUtf16(text);
  Parsed parsed;
  for (auto _ : state) parsed = Parse(source);
  const double bytes = static_cast<double>(text.size());
  state.counters["token bytes/byte"] = static_cast<double>(parsed.tokens * sizeof(Token)) / bytes;
  state.counters["tree bytes/byte"] = static_cast<double>(parsed.nodes * sizeof(ParserNode)) / bytes;
}
BENCHMARK(BM_CompileLargestLevelScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
