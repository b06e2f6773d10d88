// Names from outside as the file window shows them: the bytes split at NUL
// into folder entries (one a line), a list reply of the creature server and
// a typed filter. The entries go through the folder listing of "creatures/"
// and of the map editor's "levels/", the reply through the list fetch, both
// into the window's list, which is then filtered. Nothing may crash, every
// listed name passes its folder's rule, and every shown text is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/files/Assets.h"
#include "app/SharedObjects.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiTextColumn.h"
#include "platform/files/Files.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/FileModal.h"
#include "world/CreatureFiles.h"

namespace {

bool ValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == at) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

void CheckShown(const FileModal& window) {
  for (const ZelGuiLabel* e : window.selector.list->Entries()) {
    if (!ValidUtf8(e->text)) std::abort();
    // Disc names may have capitals and "_"; the server's are a part of them.
    if (window.Folder() == "creatures/" ? !IsCreatureFileName(e->tag) : !Files::IsSafeName(e->tag)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FileModal* window = [] {
    std::freopen("/dev/null", "w", stdout);  // the game print
    Files::SetDataRoot(FUZZ_DATA_DIR);
    ResetAssetCaches();
    auto* made = new FileModal(Shared());
    made->Build();
    return made;
  }();
  static CreatureEntryHelper fetch{Shared()};
  const std::vector<std::string> parts = Split(std::string(reinterpret_cast<const char*>(data), size), '\0');
  const std::vector<std::string> entries = Split(parts[0], '\n');
  const std::string reply = parts.size() > 1 ? parts[1] : "";
  const std::string typed = parts.size() > 2 ? parts[2] : "";

  for (const char* folder : {"creatures/", "levels/"}) {
    window->Open(folder, "", true, std::string(folder) == "creatures/" ? ".json" : "/", FileListSource::kBoth);
    window->selector.SetList(window->ListedNames(entries), FileModalSelector::Shows::kDisc);
    CheckShown(*window);
    window->selector.list->SetFilter(typed);
    window->selector.list->SetFilter("");
  }
  window->Open("creatures/", "", true, ".json", FileListSource::kBoth);
  fetch.names.clear();
  fetch.ParseList(reply);
  window->selector.SetList(fetch.names, FileModalSelector::Shows::kServer);
  CheckShown(*window);
  window->selector.list->SetFilter(typed);
  for (const ZelGuiLabel* e : window->selector.list->ShownEntries()) {
    if (!ValidUtf8(FileModalSelector::ShownName(e->tag))) std::abort();
  }
  window->selector.list->SetFilter("");
  return 0;
}
