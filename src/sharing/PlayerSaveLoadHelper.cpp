#include "sharing/PlayerSaveLoadHelper.h"

#include "app/files/Assets.h"
#include "app/files/SafeName.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"
#include "platform/files/Files.h"
#include "platform/data/Json.h"
#include "world/CreatureFiles.h"
#include "world/GameWindow.h"
#include "world/GameWorkshop.h"
#include "world/levels/Level.h"

namespace {

const std::string kFolder = "creatures/";

// Whether the player's or the game's file of the creature is there, read
// or not: an empty file is there.
bool CreatureFileExists(const std::string& name) {
  const std::string relative = kFolder + name + ".json";
  if (!Files::UserRoot().empty() && Files::TypeOf(Files::UserRoot() + relative) == Files::FileType::File) return true;
  return Files::TypeOf(relative) == Files::FileType::File;
}

}  // namespace

std::string PlayerSaveLoadHelper::Pool() const {
  return objects_.options != nullptr ? objects_.options->GetString("pool") : "";
}

std::optional<std::string> OwnCreatureFilePath(const std::string& name) {
  const std::string& root = Files::UserRoot();
  if (root.empty() || !IsCreatureFileName(name)) {
    Log("ERROR: refused creature name '" + PrintableText(name, 80) + "'");
    return std::nullopt;
  }
  // A file reached through a link that leads out of the folder is neither
  // written nor deleted.
  const std::string path = root + kFolder + name + ".json";
  if (!StaysUnderOrLog(root + kFolder, path)) return std::nullopt;
  return path;
}

void PlayerSaveLoadHelper::ShowText(const std::string& text) {
  if (Level* level = window_.PlayedLevel()) {
    level->ShowText(text);
  } else {
    Log(text);
  }
}

std::shared_ptr<HttpRequest> PlayerSaveLoadHelper::Save(const std::string& name, bool remote) {
  Creature* creature = window_.Player();
  if (creature == nullptr) {
    Log("ERROR: there is no player creature to save as '" + PrintableText(name, 80) + "'");
    if (!remote) ShowText("Failed to save " + name + ".");
    return nullptr;
  }
  const std::optional<nlohmann::ordered_json> design =
      window_.workshop ? window_.workshop->CurrentDesign() : std::nullopt;
  // The file or the stored object carries the name it is saved under, and
  // once it is kept the design does too: an undo back to it, the autosave
  // and the hatchling keep the name, as after a load. On the server that is
  // when the upload succeeds (Update).
  const std::string formerName = creature->name;
  if (remote) {
    if (TheCreatureServer() == nullptr) return nullptr;
    creature->name = name;
    saveRequest = TheCreatureServer()->UploadCreature(name + ".json", CreatureDocument::ToJsonText(*creature), Pool());
    uploadedDesign = design;
    uploadedName = name;
    uploadFormerName = formerName;
    return saveRequest;
  }
  const std::optional<std::string> path = OwnCreatureFilePath(name);
  creature->name = name;
  // A failure is said with its reason in the log; the HUD has room for the
  // outcome only. A refused name has had its line already.
  std::string reason;
  const std::string folder = Files::UserRoot() + kFolder;
  if (path && !Files::CreateFolders(folder)) {
    reason = Files::TypeOf(folder) == Files::FileType::File ? "a file stands where its folder should be"
                                                            : "cannot make its folder";
  }
  const bool saved =
      path && reason.empty() && Files::SaveAtomic(*path, CreatureDocument::ToJsonText(*creature), reason);
  if (path && !saved) {
    Log("ERROR: could not save creature '" + PrintableText(name, 80) + "' to '" + *path + "': " + reason);
  }
  ShowText((saved ? "Saved " : "Failed to save ") + name + ".");
  UncacheAsset(kFolder + name + ".json");
  if (!saved) {
    creature->name = formerName;
    return nullptr;
  }
  GiveSavedName(name, design);
  return nullptr;
}

void PlayerSaveLoadHelper::GiveSavedName(const std::string& name, const std::optional<nlohmann::ordered_json>& design) {
  Creature* creature = window_.Player();
  if (creature != nullptr) {
    creature->name = name;
    if (creature->cachedJson) CreatureDocument::SetNameInHeader(*creature->cachedJson, name);
  }
  if (design) {
    nlohmann::ordered_json named = *design;
    CreatureDocument::SetNameInHeader(named, name);
    window_.workshop->ReplaceCurrentDesign(named);
    window_.MarkDesignKept(named);
  }
}

void PlayerSaveLoadHelper::Load(const std::string& name, bool remote) {
  Log("requesting a load of " + name + "     (from server? : " + (remote ? "1" : "0") + ")");
  loadName = name;
  if (remote) {
    if (TheCreatureServer() == nullptr)
      return FailedLoad(name, "the creature server is not available", "There is no creature server.");
    pendingPools[name] = Pool();
    pendingServerLoads[name] = TheCreatureServer()->FetchCreature(false, name + ".json", pendingPools[name]);
    return;
  }
  const CreatureFileText file = ReadCreatureFileWithin(name);
  if (file.tooLarge) return FailedLoad(name, "the file is too large", "The file is too large.");
  // No file at all (deleted meanwhile, or never there) is not an empty one.
  if (file.text.empty() && IsCreatureFileName(name) && !CreatureFileExists(name))
    return FailedLoad(name, "there is no file of that name", "There is no such file.");
  ParseCreatureJson(file.text);
}

std::shared_ptr<HttpRequest> PlayerSaveLoadHelper::Delete(const std::string& name, bool remote) {
  if (remote) {
    if (TheCreatureServer() == nullptr) return nullptr;
    deleteRequest = TheCreatureServer()->DeleteCreature(name + ".json", Pool());
    return deleteRequest;
  }
  // Only the player's own file: the game's creatures are never touched.
  if (const std::optional<std::string> path = OwnCreatureFilePath(name)) {
    Files::DeleteFile(*path);
    UncacheAsset(kFolder + name + ".json");
  }
  return nullptr;
}

void PlayerSaveLoadHelper::SetPendingCreature(std::optional<nlohmann::ordered_json> creature) {
  pendingCreature = std::move(creature);
  pendingLoaded = false;
}

void PlayerSaveLoadHelper::FailedLoad(const std::string& name, const std::string& reason, const std::string& said) {
  // A reason may quote a reply: whatever answered may have quoted the
  // address it was asked, with the key and the pool in it.
  constexpr size_t kShownReasonBytes = 400;
  std::string shown = PrintableText(reason, kShownReasonBytes);
  if (const CreatureServer* server = TheCreatureServer()) {
    std::vector<std::string> pools{Pool()};
    for (const auto& [loading, pool] : pendingPools) pools.push_back(pool);
    shown = server->Scrubbed(reason, pools, kShownReasonBytes);
  }
  Log("ERROR: creature '" + PrintableText(name, 80) + "' was not loaded: " + shown);
  ShowText("Failed to load " + name + ". " + said);
}

void PlayerSaveLoadHelper::ParseCreatureJson(const std::string& text) {
  // A player who asked for a creature hears when there is none to read.
  if (text.empty()) return FailedLoad(loadName, "there is no text to read", "It is empty.");
  if (text[0] != '[') return FailedLoad(loadName, "not a creature document", "It is not a creature.");
  // The checked reader first: bounded depth, valid UTF-8, never a throw.
  Json::OrderedParseResult parsed = Json::ParseOrdered(text);
  if (!parsed.Ok()) return FailedLoad(loadName, "not JSON: " + parsed.error, "It is not valid JSON.");
  if (!parsed.value.is_array()) return FailedLoad(loadName, "not a creature document", "It is not a creature.");
  pendingCreature = std::move(parsed.value);
  pendingLoaded = true;
}

void PlayerSaveLoadHelper::Update() {
  if (saveRequest && TheCreatureServer() != nullptr && TheCreatureServer()->IsDone(saveRequest)) {
    Log("SAVE STATUS:" + std::to_string(saveRequest->Status()));
    const int status = saveRequest->Status();
    // The design still in the workshop takes the name, or, when the server
    // did not keep it, has its own back; one edited or replaced meanwhile
    // keeps the name it has.
    const std::optional<nlohmann::ordered_json> now =
        window_.workshop ? window_.workshop->CurrentDesign() : std::nullopt;
    const bool unchanged = now == uploadedDesign;
    if (status >= 200 && status < 300) {
      if (unchanged && uploadedDesign) {
        GiveSavedName(uploadedName, uploadedDesign);
      } else if (uploadedDesign) {
        window_.MarkDesignKept(*uploadedDesign);
      }
    } else if (unchanged && window_.Player() != nullptr && window_.Player()->name == uploadedName) {
      window_.Player()->name = uploadFormerName;
    }
    uploadedDesign.reset();
    saveRequest = nullptr;
  }
  if (deleteRequest && TheCreatureServer() != nullptr && TheCreatureServer()->IsDone(deleteRequest)) {
    Log("DELETE STATUS:" + std::to_string(deleteRequest->Status()));
    deleteRequest = nullptr;
  }
  finishedNames.clear();
  for (const auto& [name, request] : pendingServerLoads) {
    if (TheCreatureServer() == nullptr || !TheCreatureServer()->IsDone(request)) continue;
    Log("LOAD CREATURE STATUS:" + std::to_string(request->Status()));
    finishedNames.push_back(name);
    // Only a stored creature is read: a failed reply's body is no design,
    // and a server that could not be reached (status 0) is a failure too.
    if (request->Status() == 0) {
      // Nothing usable came back: refused before sending, no server
      // reached (in the HTTP client's words, secrets hidden), or a reply
      // over the cap; each said as what it was.
      FailedLoad(name, TheCreatureServer()->NoReplyDetail(*request, pendingPools[name]),
                 CreatureServer::NoReplySaid(*request));
      continue;
    }
    if (request->Status() != 200) {
      const std::string status = std::to_string(request->Status());
      FailedLoad(name, "the server answered with status " + status, "The server answered " + status + ".");
      continue;
    }
    const std::string& body = request->Body();
    // A page of some other server (a portal, a proxy) is a bad reply too.
    if (body.empty() || body[0] != '[') {
      FailedLoad(name, "the reply is not a creature document", "The reply is not a creature.");
    } else if (!CreatureTextFits(body.size(), "the server's creature '" + name + "'")) {
      FailedLoad(name, "the reply is too large", "The reply is too large.");
    } else {
      ParseCreatureJson(body);
    }
  }
  for (const std::string& name : finishedNames) {
    pendingServerLoads.erase(name);
    pendingPools.erase(name);
  }

  if (!pendingCreature || !window_.HasDish()) return;
  nlohmann::ordered_json document = std::move(*pendingCreature);
  pendingCreature.reset();
  // A loaded creature is called as it was asked for, in the document too, so
  // the undo step, F2 and the autosave carry the new name; a design taken
  // back by undo or redo keeps the name it had then.
  const bool renamed = pendingLoaded && !loadName.empty();
  if (renamed) CreatureDocument::SetNameInHeader(document, loadName);
  if (!window_.AdoptPlayerCreature(std::move(document)))
    return FailedLoad(loadName, "the document makes no creature", "It makes no creature.");
  if (renamed) window_.Player()->name = loadName;
  // A creature read from its file is kept there as it is.
  if (pendingLoaded) window_.MarkDesignKept();
}
