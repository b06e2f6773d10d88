/*
 * Turns a folder's scripts.txt into a list of the lines that end in a given suffix, in file order.
 * The text comes from the installed loader if there is one, otherwise through Files.
 */
#include "app/ScriptFiles.h"

#include "app/AppState.h"
#include "app/Log.h"
#include "platform/Files.h"

namespace {
struct ListLoader {
  static constexpr SharedSlot kSlot = SharedSlot::kScriptListLoader;
  std::function<std::string(const std::string&)> load;
};

std::function<std::string(const std::string&)>& Loader() { return appState->Owned<ListLoader>().load; }

std::string LoadList(const std::string& path) {
  if (Loader()) return Loader()(path);
  return Files::LoadText(path).value_or("");
}
}  // namespace

void SetScriptListLoader(std::function<std::string(const std::string&)> loader) { Loader() = std::move(loader); }

std::vector<std::string> ListScriptFiles(const std::string& rawFolder, const std::string& suffix) {
  std::string folder = rawFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string text = LoadList(folder + "scripts.txt");
  // LoadList gives empty text for a missing file, so a missing list and an empty one are handled
  // alike.
  if (ErrorIf(text.empty(), "Could not find 'scripts.txt' in '" + folder + "'.")) return {};

  std::vector<std::string> members;
  std::string line;
  auto keep = [&]() {
    if (line.ends_with(suffix) && (line.empty() || line[0] != '#')) members.push_back(line);
    line.clear();
  };
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      keep();
    } else {
      line += c;
    }
  }
  // The last line may lack a newline; after a final newline this sees only an empty line.
  keep();
  Log(" -- script files for: '" + folder + "'");
  return members;
}
