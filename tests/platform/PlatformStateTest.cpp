// What a test, tool or the game installs in the platform layer belongs to the
// PlatformState current at the time, and goes with it.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "support/FakeClock.h"
#include "platform/files/Files.h"
#include "platform/IApplication.h"
#include "platform/InputState.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/files/TempFileWriter.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "platform/http/Http.h"
#include "platform/sound/Sound.h"
#include "platform/sound/null/NullSoundSystem.h"
#include "support/HeadlessDriver.h"
#include "support/TempFolders.h"

namespace {

// A client that counts its dispatches and notes when it goes.
class NotingHttpClient : public HttpClient {
 public:
  // gone may be null, for a client whose end nobody logs; when given, the vector must outlive the
  // client, because the destructor appends to it.
  explicit NotingHttpClient(std::vector<std::string>* gone = nullptr) : gone_(gone) {}
  ~NotingHttpClient() override {
    if (gone_) gone_->push_back("http");
  }
  std::shared_ptr<HttpRequest> CreateRequest(IHttpRequestListener*) override { return nullptr; }
  void DispatchCompletions() override { ++dispatches; }
  void Shutdown() override {}
  int dispatches = 0;

 private:
  std::vector<std::string>* gone_;
};

class NotingSoundSystem : public NullSoundSystem {
 public:
  explicit NotingSoundSystem(std::vector<std::string>* gone) : gone_(gone) {}
  ~NotingSoundSystem() override { gone_->push_back("sound"); }

 private:
  std::vector<std::string>* gone_;
};

int failedWrites = 0;
// Has the signature of write(2) and fails as it does, with -1 and errno set. The count lets a test
// tell that this function was the one called.
ssize_t FailingWrite(int, const void*, size_t) {
  ++failedWrites;
  errno = EIO;
  return -1;
}

}  // namespace

// Runs one table of cases through four stages: installed in an outer state, hidden while an inner
// state is current, back when the inner goes, and no longer read once the outer has gone, where
// that can still be asked. The same isInstalled checks serve each stage, so a new case gets the
// whole sequence by adding a row.
TEST(PlatformState, ModulesActOnTheCurrentStateAndTheOuterComesBackWhenTheInnerGoes) {
  // Declared before the outer state so that they are destroyed after it: the state is given plain
  // pointers to the backend and the clock.
  RecordingBackend backend;
  TempDir folder;
  int files = 0;
  FakeClock clock;
  IApplication* outerApp = nullptr;
  HeadlessDriver* driver = nullptr;
  NotingHttpClient* http = nullptr;
  struct Case {
    const char* what;
    std::function<void()> install;      // in the outer state
    std::function<bool()> isInstalled;  // what the modules read now
    // False where isInstalled goes through a pointer to something that is gone by then: the driver
    // is deleted by hand, and the HTTP client goes with the state it was installed in.
    bool readableAfter = true;          // can still be asked once the outer went
  };
  // The driver first: it installs a clock of its own.
  const std::vector<Case> cases = {
      {"application and loop",
       [&] {
         outerApp = new IApplication();
         driver = new HeadlessDriver(*outerApp);
       },
       [&] { return LoopCore::Current() == &driver->Core(); }, false},
      {"roots",
       [] {
         Files::SetDataRoot("/outer/data");
         Files::SetUserRoot("/outer/user");
       },
       [] { return Files::Resolve("a.txt") == "/outer/data/a.txt" && Files::UserRoot() == "/outer/user/"; }},
      {"random seed", [] { GameRandom::SetSeed(987654321); }, [] { return GameRandom::Seed() == 987654321u; }},
      {"clock", [&] { SetGameClock(&clock); }, [&] { return &GameClock() == &clock; }},
      {"graphics backend", [&] { Gfx::Install(&backend); },
       [&] { return &Gfx::Backend() == &backend && Gfx::Recorder() == &backend; }},
      {"device size", [] { Gfx::SetDeviceSize(640, 480); },
       [] { return Gfx::DeviceWidth() == 640 && Gfx::DeviceHeight() == 480; }},
      {"file write function", [] { Files::TempFileWriter::SetWriteFunction(&FailingWrite); },
       [&] {
         // Compares the count around this one commit, since failedWrites keeps growing from stage
         // to stage. The write reaches FailingWrite only while that is installed, and each call
         // uses a new file name, 1, 2 and so on.
         const int before = failedWrites;
         Files::TempFileWriter writer;
         writer.Create(folder.Path());
         writer.Write("x");
         writer.Commit(folder / std::to_string(++files));
         return failedWrites > before;
       }},
      {"input", [] { GameInput().KeyEvent(65, true); }, [] { return GameInput().Down(65); }},
      {"sound",
       [] {
         Sound::Install(std::make_unique<NullSoundSystem>());
         Sound::Get().SetMusicVolume(0.25f);
       },
       [] { return Sound::Get().MusicVolume() == 0.25f; }},
      {"http client",
       [&] {
         auto client = std::make_unique<NotingHttpClient>();
         http = client.get();
         Http::Install(std::move(client));
       },
       [&] {
         const int before = http->dispatches;
         Http::DispatchCompletions();
         return http->dispatches == before + 1;
       },
       false},
  };

  {
    PlatformState outer;
    for (const Case& c : cases) {
      c.install();
      EXPECT_TRUE(c.isInstalled()) << c.what;
    }
    {
      PlatformState inner;
      for (const Case& c : cases) EXPECT_FALSE(c.isInstalled()) << c.what << " leaked into the inner state";
      // The inner state has the starting values.
      EXPECT_EQ(Files::DataRoot(), "./data/");
      EXPECT_EQ(Files::UserRoot(), "./internal/");
      EXPECT_EQ(GameRandom::Seed(), 1234u);
      EXPECT_EQ(Gfx::DeviceWidth(), 1024);
      EXPECT_EQ(Gfx::DeviceHeight(), 768);
      EXPECT_EQ(Gfx::Recorder(), nullptr);
      EXPECT_STREQ(Sound::Get().Name(), "null");
      // One application per state: the outer's does not stop this one.
      IApplication innerApp;
      // What the inner state installs goes with it.
      GameRandom::SetSeed(5);
      // A root unlike the outer one, so that a write reaching the outer state would make the next
      // loop fail.
      Files::SetDataRoot("/inner");
      GameInput().KeyEvent(66, true);
    }
    for (const Case& c : cases) EXPECT_TRUE(c.isInstalled()) << c.what << " lost to the inner state";
    EXPECT_FALSE(GameInput().Down(66));
    // The driver was built on the application, so it goes first, and both go while the outer state
    // they were installed in is still current.
    delete driver;
    delete outerApp;
  }
  for (const Case& c : cases) {
    if (c.readableAfter) {
      EXPECT_FALSE(c.isInstalled()) << c.what << " outlived its state";
    }
  }
}

TEST(PlatformState, ClosesItsSoundThenItsHttpClient) {
  std::vector<std::string> gone;
  {
    PlatformState state;
    Sound::Install(std::make_unique<NotingSoundSystem>(&gone));
    Http::Install(std::make_unique<NotingHttpClient>(&gone));
    EXPECT_TRUE(gone.empty());
  }
  // Sound was also installed first, so this order is not the usual reverse of creation.
  EXPECT_EQ(gone, (std::vector<std::string>{"sound", "http"}));
}
