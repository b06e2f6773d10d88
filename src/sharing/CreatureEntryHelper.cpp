/*
 * Fetches the names of the creatures in the chosen pool, one step per Update. The first Update
 * from kIdle sends the request and starts the timer. Later ones poll it until a parsed list ends
 * the wait in kReceived, or a bad status, a bad reply or the time-out ends it in kFailed. Update
 * does nothing more in those two states until Reset returns it to kIdle.
 */
#include "sharing/CreatureEntryHelper.h"

#include <memory>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "platform/data/Json.h"
#include "world/CreatureFiles.h"

namespace {

CreatureEntryHelper* creatureEntryHelper = nullptr;  // the slot's fetcher while it has one

using OwnedCreatureEntryHelper =
    OwnedAndNamed<CreatureEntryHelper, &creatureEntryHelper, SharedSlot::kCreatureEntryHelper>;

constexpr size_t kShownReplyBytes = 200;

void RemoveAll(std::string& text, const std::string& part) {
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

void CreatureEntryHelper::Update() {
  if (state == kIdle) {
    Log("Attempting to send fetch request...");
    names.clear();
    // Kept for the whole fetch, so the log hides the pool that was asked even if the setting
    // changes meanwhile.
    pool_ = objects_.options != nullptr ? objects_.options->GetString("pool") : "";
    request = TheCreatureServer() != nullptr ? TheCreatureServer()->ListCreatures(pool_) : nullptr;
    timer = NewTimer(kTimeOutMs, false);
    state = kWaiting;
    return;
  }
  if (state != kWaiting) return;
  // A null request is never done, so without a server the wait ends by the time-out. Getting past
  // this test also proves that the server exists, which NoReplyDetail below relies on.
  if (TheCreatureServer() == nullptr || !TheCreatureServer()->IsDone(request)) {
    if (timer->Update()) {
      Log("Fetch request timed out.");
      state = kFailed;
    }
  } else if (request->Status() == 200) {
    Log("Successfully received creatures from server.");
    ParseList(request->Body());
  } else {
    const int status = request->Status();
    // Status 0 alone says nothing of a refused connection or a certificate.
    const std::string why = status == 0 ? " (" + TheCreatureServer()->NoReplyDetail(*request, pool_) + ")" : "";
    Log("Fetch request for creatures failed, status: " + std::to_string(status) + why);
    state = kFailed;
  }
}

void CreatureEntryHelper::ParseList(const std::string& text) {
  const auto invalid = [&] {
    // Whatever answered may quote the address it was asked, key and pool in it.
    const std::string shown = TheCreatureServer() != nullptr
                                  ? TheCreatureServer()->Scrubbed(text, {pool_}, kShownReplyBytes)
                                  : PrintableText(text, kShownReplyBytes);
    Log("ERROR: invalid response for listing creature names : " + shown);
    state = kFailed;
  };
  if (text.size() < 5 || text[0] != '{') return invalid();
  Log("Parsing creatures from server...");
  const Json::ParseResult parsed = Json::Parse(text);
  if (!parsed.Ok() || !parsed.value.is_object()) return invalid();
  const Json::Value* items = Json::Find(parsed.value, "items");
  // A listing without "items" is an empty pool and ends in kReceived with no names.
  if (items != nullptr && !items->is_array()) return invalid();
  size_t dropped = 0;
  if (items != nullptr) {
    for (const Json::Value& item : *items) {
      const Json::Value* name = Json::Find(item, "name");
      if (name == nullptr || !name->is_string()) continue;
      std::string bare = name->get<std::string>();
      RemoveAll(bare, ".json");
      // The rule is tested once ".json" is gone, so "norn.json" is judged and kept as "norn".
      // Names beyond kMaxNames count as dropped too, which keeps a huge reply from growing the
      // list.
      if (!IsCreatureName(bare) || names.size() >= kMaxNames) {
        ++dropped;
        continue;
      }
      names.push_back(bare);
    }
  }
  if (dropped > 0) Log("ERROR: dropped " + std::to_string(dropped) + " creature names from the server's list");
  state = kReceived;
}

void CreatureEntryHelper::Reset() {
  request = nullptr;
  state = kIdle;
}

void InitCreatureEntryHelper(const SharedObjects& objects) {
  appState->Owned<OwnedCreatureEntryHelper>().Set(std::make_unique<CreatureEntryHelper>(objects));
}

void ShutdownCreatureEntryHelper() { appState->Owned<OwnedCreatureEntryHelper>().Clear(); }

CreatureEntryHelper* TheCreatureEntryHelper() { return creatureEntryHelper; }
