// Scanner and parser on arbitrary text: a scan fault is the only way out
// besides a finished tree, and the tree can be walked and dumped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/Parser2.h"
#include "script/ScriptFault.h"
#include "script/memory/VMString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print of fault lines
    return true;
  }();
  (void)quiet;
  std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    Ref<ScriptProgram> program = ParseScriptText(std::move(text));
    DumpTree(program->root);
  } catch (const ScriptFault&) {
  }
  return 0;
}
