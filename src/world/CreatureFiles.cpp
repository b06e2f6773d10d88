#include "world/CreatureFiles.h"

#include <filesystem>

#include "app/files/Assets.h"
#include "app/files/SafeName.h"
#include "app/Log.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"
#include "platform/files/Files.h"
#include "platform/data/Json.h"

namespace {
constexpr size_t kMaxNameLength = 64;

// The size of a plain file on disc; 0 when there is none.
uintmax_t FileBytes(const std::string& path) {
  std::error_code ec;
  const uintmax_t bytes = std::filesystem::file_size(Files::Resolve(path), ec);
  return ec ? 0 : bytes;
}

}  // namespace

bool IsCreatureName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

bool IsCreatureFileName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

bool CreatureTextFits(size_t bytes, const std::string& what) {
  return !ErrorIf(bytes > CreatureDocument::kMaxTextBytes,
                  "refused " + what + ": " + std::to_string(bytes) + " bytes, more than the " +
                      std::to_string(CreatureDocument::kMaxTextBytes) + " a creature may have");
}

CreatureFileText ReadCreatureFileWithin(const std::string& name, bool quiet) {
  CreatureFileText result;
  if (!IsCreatureFileName(name)) {
    if (quiet) return result;
    std::string shown;
    for (char c : name.substr(0, 80)) shown += (c >= 32 && c < 127) ? c : '?';
    Log("ERROR: refused creature name '" + shown + "'");
    return result;
  }
  const std::string relative = "creatures/" + name + ".json";
  const std::string what = "creature file '" + name + "'";
  auto refuse = [&](uintmax_t bytes) {
    if (!quiet) CreatureTextFits(bytes, what);
    result.tooLarge = true;
    return result;
  };
  // The size is looked at before the file is read: a huge file costs nothing.
  // The player's file through a link that leads out of their creatures is
  // not read; the game's own of that name may be. Said even when quiet: a
  // caller that then asks the server reads the disc no more.
  const std::string own = Files::UserRoot() + relative;
  if (!Files::UserRoot().empty() && StaysUnderOrLog(Files::UserRoot() + "creatures/", own)) {
    const Files::CappedText read = Files::LoadTextWithin(own, CreatureDocument::kMaxTextBytes);
    if (read.tooLarge) return refuse(FileBytes(own));
    if (read.text && !read.text->empty()) {
      result.text = *read.text;
      return result;
    }
  }
  if (const uintmax_t bytes = FileBytes(relative); bytes > CreatureDocument::kMaxTextBytes) return refuse(bytes);
  result.text = LoadTextAsset(relative);
  // A packed file has no size on disc.
  if (const size_t bytes = result.text.size(); bytes > CreatureDocument::kMaxTextBytes) {
    result.text.clear();
    return refuse(bytes);
  }
  return result;
}

std::string ReadCreatureFile(const std::string& name) { return ReadCreatureFileWithin(name).text; }

std::unique_ptr<Creature> ReadUntrustedCreature(DishEngine& dish, const nlohmann::ordered_json& document) {
  std::unique_ptr<Creature> creature = CreatureDocument::FromJson(document, dish);
  if (!creature) Log("ERROR: the creature document made no creature; nothing placed");
  return creature;
}

std::unique_ptr<Creature> ReadUntrustedCreatureText(DishEngine& dish, const std::string& text,
                                                    const std::string& what) {
  if (!CreatureTextFits(text.size(), what)) return nullptr;
  // The checked reader first: bounded depth, no throw.
  const Json::OrderedParseResult parsed = Json::ParseOrdered(text);
  if (ErrorIf(!parsed.Ok(), what + " is not JSON: " + parsed.error)) return nullptr;
  return ReadUntrustedCreature(dish, parsed.value);
}
