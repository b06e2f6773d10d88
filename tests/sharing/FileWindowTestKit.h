#pragma once
// The file window's fixture: the GUI test's device, fonts, clock and input,
// the panel art, and the creature server client over the fake HTTP client
// answered by a small in-memory store of pools. Each Frame runs as the game
// updates: finished transfers dispatched, the list fetch advanced, then the
// code under test.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "gui/GuiTestKit.h"
#include "gui/widgets/ZelGuiButton.h"
#include "platform/files/Files.h"
#include "platform/http/Http.h"
#include "support/FakeHttpClient.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/CreatureServer.h"
#include "sharing/SharingTestKit.h"
#include "world/PlayerSaveLoad.h"

namespace filetest {

// Pools by name ("" is not one: the public pool is "tarninals"), objects by
// object name.
struct MemoryStore {
  std::map<std::string, std::map<std::string, std::string>> pools;
  std::set<std::string> asked;  // every pool a request named
  bool hold = false;            // leave every request in flight

  std::optional<FakeHttpClient::Response> Answer(const HttpRequest& r) {
    if (hold) return std::nullopt;
    const std::string& url = r.Url();
    const size_t b = url.find("/b/") + 3;
    const size_t e = url.find_first_of("/?", b);
    const std::string bucket = url.substr(b, e - b);
    const std::string pool = bucket.substr(0, bucket.rfind(".pools.test"));
    asked.insert(pool);
    auto found = pools.find(pool);
    if (found == pools.end()) return FakeHttpClient::Response{404, "{\"error\":\"no such bucket\"}"};
    auto& objects = found->second;
    if (r.Method() == HttpMethod::Post) {
      const size_t n = url.find("name=") + 5;
      objects[url.substr(n, url.find('&', n) - n)] = r.RequestBody();
      return FakeHttpClient::Response{200, "{}"};
    }
    if (url[e] == '?') return FakeHttpClient::Response{200, "{\"kind\":\"storage#bucket\"}"};
    if (url.compare(e, 3, "/o?") == 0) {
      std::string items;
      for (const auto& [name, body] : objects)
        items += std::string(items.empty() ? "" : ",") + "{\"name\":\"" + name + "\"}";
      return FakeHttpClient::Response{200, "{\"items\":[" + items + "]}"};
    }
    const std::string name = url.substr(e + 3, url.find('?', e) - e - 3);
    auto object = objects.find(name);
    if (object == objects.end()) return FakeHttpClient::Response{404, "Not Found"};
    if (r.Method() == HttpMethod::Delete) {
      objects.erase(object);
      return FakeHttpClient::Response{204, ""};
    }
    return FakeHttpClient::Response{200, object->second};
  }
};

// Saves and deletes as the game window's helper does, with a fixed design.
class StoreSaveLoad final : public IPlayerSaveLoad {
 public:
  std::shared_ptr<HttpRequest> Save(const std::string& name, bool remote) override {
    saves.push_back(name + (remote ? " remote" : ""));
    const std::string pool = Shared().options->GetString("pool");
    return remote ? TheCreatureServer()->UploadCreature(name + ".json", "[\"design\"]", pool) : nullptr;
  }
  void Load(const std::string&, bool) override {}
  std::shared_ptr<HttpRequest> Delete(const std::string& name, bool remote) override {
    deletes.push_back(name + (remote ? " remote" : ""));
    if (remote) return TheCreatureServer()->DeleteCreature(name + ".json", Shared().options->GetString("pool"));
    Files::DeleteFile(Files::UserRoot() + "creatures/" + name + ".json");
    return nullptr;
  }
  void Update() override {}
  void SetPendingCreature(std::optional<nlohmann::ordered_json>) override {}
  const std::string& LoadName() const override { return none_; }
  bool LoadPending() const override { return false; }

  std::vector<std::string> saves, deletes;

 private:
  std::string none_;
};

// The file window's panel and icon pictures, as stand-ins.
inline void WriteFileWindowPictures(const TempRoots& roots) {
  roots.WriteData("gfx/unsheeted/menupanels/save_panel.png", guitest::PngBytes(700, 400));
  roots.WriteData("gfx/unsheeted/menupanels/save_panel_bar.png", guitest::PngBytes(300, 40));
  roots.WriteData("gfx/unsheeted/menupanels/icon_refresh.png", guitest::PngBytes(28, 28));
  roots.WriteData("gfx/menus/icon_trash.png", guitest::PngBytes(32, 32));
}

class FileWindowTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    WriteFileWindowPictures(roots);
    roots.WriteData("gfx/fonts/rawengulkPcs.xml", guitest::FakeFontText(10, 20));
    roots.WriteData("gfx/fonts/rawengulkPcs_0.png", guitest::PngBytes(16, 16));
    settings.SetString("pool", "", false);
    sharingtest::PointAt(settings, "https://store.test");
    auto client = std::make_unique<FakeHttpClient>();
    fake = client.get();
    fake->SetResponder([this](const HttpRequest& r) { return store.Answer(r); });
    Http::Install(std::move(client));
    InitCreatureServer(shared.Objects());
    InitCreatureEntryHelper(shared.Objects());
    store.pools["tarninals"];
  }
  void TearDown() override {
    // Every pool asked for or held but the public one is a player's secret.
    std::vector<std::string> pools{sharingtest::kPrivatePool};
    for (const auto& [pool, objects] : store.pools) store.asked.insert(pool);
    for (const std::string& pool : store.asked) {
      if (pool != CreatureServer::kPublicPool) pools.push_back(pool);
    }
    sharingtest::ExpectNothingSecretPrinted(logLines, pools);
    Http::Shutdown();
    ShutdownCreatureEntryHelper();
    ShutdownCreatureServer();
    GuiTest::TearDown();
  }

  // One update of the game with `body` as the mode's.
  template <class F>
  void Frame(F body) {
    Step([&] {
      Http::DispatchCompletions();
      TheCreatureServer()->DispatchRefused();
      TheCreatureEntryHelper()->Update();
      body();
    });
  }
  int Logged(const std::string& part) const {
    int n = 0;
    for (const std::string& line : logLines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  // Pool checks sent so far (the list fetch asks for "/o").
  int PoolChecks() const {
    int n = 0;
    for (const auto& r : fake->Sent()) n += r->Url().find("/o") == std::string::npos ? 1 : 0;
    return n;
  }
  Vector2 Centre(ZelGuiElement* e) { return Vector2::Add(e->GetTopLeft(), e->size.HalfCopy()); }

  Options& settings = shared.MakeOptions();
  FakeHttpClient* fake = nullptr;
  MemoryStore store;
};

}  // namespace filetest
