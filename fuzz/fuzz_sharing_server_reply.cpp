// Any reply of the creature server, handed over as a finished request: the
// first byte picks the reply kind (even: the creature list, odd: a creature
// load into a headless game window), the next two the status, the rest is
// the body. Nothing may crash, hang or leak; a listed name must pass the
// creature-name rule, and a reply that is not a stored creature leaves the
// player creature and the player's files as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "WorldFuzzSetup.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/http/Http.h"
#include "support/FakeHttpClient.h"
#include "script/memory/GcObject.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/CreatureServer.h"
#include "sharing/PlayerSaveLoadHelper.h"
#include "world/CreatureFiles.h"
#include "world/GameWindow.h"

namespace {

// Made afresh for each input, so that nothing one input leaves (the fake
// client's record of sent requests, the server's completions, the window's
// dish) reaches the next, and a leak shows as one.
struct Harness {
  Harness() {
    UseShippedWorld();
    Files::SetDataRoot(FUZZ_DATA_DIR);  // the roots go with each harness's platform state
    GameRandom::SetSeed(1);
    user = (std::filesystem::temp_directory_path() / ("dendrell_fuzz_sharing_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(user + "/creatures");
    Files::SetUserRoot(user + "/");
    Shared().options = &settings;
    settings.SetString("server_endpoint", "https://store.test", false);
    settings.SetString("server_key", "fuzz", false);
    auto client = std::make_unique<FakeHttpClient>();
    fake = client.get();
    fake->SetResponder([this](const HttpRequest&) { return reply; });
    Http::Install(std::move(client));
    InitCreatureServer(Shared());
    InitCreatureEntryHelper(Shared());
    window.dish = std::make_unique<DishEngine>(Shared());
    window.dish->Init();
    window.SpawnPlayerCreature();
    helper = std::make_unique<PlayerSaveLoadHelper>(window, Shared());
  }
  ~Harness() {
    helper.reset();
    ShutdownCreatureEntryHelper();
    ShutdownCreatureServer();
  }

  PlatformState platform;  // the roots, seed and client set here stay with the harness
  Options settings;
  std::string user;
  FakeHttpClient* fake = nullptr;
  FakeHttpClient::Response reply;
  HeadlessDish clock;  // its timekeeper serves the dish's updates
  GameWindow window{Shared()};
  std::unique_ptr<PlayerSaveLoadHelper> helper;
};

void Dispatch() {
  Http::DispatchCompletions();
  TheCreatureServer()->DispatchRefused();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  auto harness = std::make_unique<Harness>();
  harness->reply.status = (data[1] << 8 | data[2]) % 600;
  harness->reply.body.assign(reinterpret_cast<const char*>(data) + 3, size - 3);
  if ((data[0] & 1) == 0) {
    CreatureEntryHelper& list = *TheCreatureEntryHelper();
    list.Reset();
    list.Update();
    Dispatch();
    list.Update();
    for (const std::string& name : list.names) {
      if (!IsCreatureName(name)) std::abort();
    }
  } else {
    Creature* before = harness->window.Player();
    TheCreatureServer()->ClearRequestMap();
    harness->helper->Load("fuzz", true);
    Dispatch();
    harness->helper->Update();
    const bool stored = harness->reply.status == 200 && !harness->reply.body.empty() && harness->reply.body[0] == '[';
    if (!stored && harness->window.Player() != before) std::abort();
    if (harness->window.Player() == nullptr) harness->window.SpawnPlayerCreature();
    harness->window.dish->Update();
  }
  if (!Files::ListFolder(harness->user + "/creatures").empty()) std::abort();
  harness.reset();
  VMHeap::Collect();
  return 0;
}
