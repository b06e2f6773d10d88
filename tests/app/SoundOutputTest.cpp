// The game's own sounds, decoded and played for real: the committed data
// files decode and are audible, and a sound started in a group comes out of
// OpenAL Soft (its wave-file writer stands in for the sound card).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/sound/SoundChannels.h"
#include "app/sound/SoundGroup.h"
#include "platform/files/Files.h"
#include "support/TestServices.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundDecoder.h"
#include "platform/sound/openal/OpenALSoundSystem.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Peak(const DecodedSound& sound) {
  int peak = 0;
  for (int16_t s : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// The data root points at the repository's data/ while alive.
class RepositoryData {
 public:
  RepositoryData() : old_(Files::DataRoot()) { Files::SetDataRoot(SourceDir() + "/data/"); }
  ~RepositoryData() { Files::SetDataRoot(old_); }

 private:
  std::string old_;
};

TEST(SoundData, GameSoundsDecodeAndAreAudible) {
  struct Case {
    const char* path;
    double minSeconds;
    double maxSeconds;
  };
  const Case cases[] = {{"sfx/ui/click_hover.ogg", 0.02, 0.5},
                        {"sfx/ui/click_select.ogg", 0.02, 0.5},
                        {"sfx/ui/limb_remove.ogg", 0.1, 1.0},
                        {"sfx/environmental/water_current.ogg", 2.0, 20.0},
                        {"sfx/Uluru_underwater.ogg", 60.0, 120.0}};
  for (const Case& c : cases) {
    auto decoded = SoundDecoder::DecodeOgg(Bytes(SourceDir() + "/data/" + c.path));
    ASSERT_TRUE(decoded) << c.path;
    EXPECT_GE(decoded->Seconds(), c.minSeconds) << c.path;
    EXPECT_LE(decoded->Seconds(), c.maxSeconds) << c.path;
    EXPECT_GT(Peak(*decoded), 3000) << c.path;
    EXPECT_LT(Peak(*decoded), 32767) << c.path << " clips";
  }
}

TEST(SoundData, LoopsHaveNoSeam) {
  for (const char* path : {"sfx/environmental/water_current.ogg", "sfx/Uluru_underwater.ogg"}) {
    auto decoded = SoundDecoder::DecodeOgg(Bytes(SourceDir() + "/data/" + path));
    ASSERT_TRUE(decoded);
    const auto& s = decoded->samples;
    // The jump from the last sample back to the first is no larger than
    // the steps inside the sound.
    int largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << path;
  }
}

TEST(SoundOutput, GroupSoundReachesTheWaveFile) {
  fs::path dir = fs::temp_directory_path() / ("dendrell_app_alsoft_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path out = dir / "out.wav";
  {
    std::ofstream conf(dir / "alsoft.conf");
    conf << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 22050\n"
         << "[wave]\nfile = " << out.string() << "\n";
  }
  ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  RepositoryData data;
  auto openal = OpenALSoundSystem::Open();
  ASSERT_TRUE(openal) << "OpenAL Soft's wave writer did not open";
  Sound::Install(std::move(openal));
  SetSoundChannels(nullptr);  // the platform's module, through the adapter
  ClearSoundCache();
  ClearSoundGroups();
  CreateSoundGroups();

  int channel = PlaySoundInGroup("sfx/ui/limb_remove.ogg", "biology", false, false, 1.0f);
  EXPECT_EQ(channel, 6);
  EXPECT_EQ(SoundChannels().State(6), ISoundChannels::kPlaying);
  // The writer mixes in real time; wait (bounded) for the sound to end.
  for (int i = 0; i < 300 && SoundChannels().State(6) != ISoundChannels::kStopped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  UpdateSoundChannels();
  EXPECT_TRUE(FindSoundGroup("biology")->channelSounds.empty()) << "the ended sound frees its channel";

  ClearSoundCache();  // its samples belong to the module about to close
  ClearSoundGroups();
  Sound::Shutdown();  // closes the device, which finishes the wave file

  auto written = SoundDecoder::DecodeWav(Bytes(out));
  ASSERT_TRUE(written);
  EXPECT_GT(Peak(*written), 2000);
  fs::remove_all(dir);
}

}  // namespace
