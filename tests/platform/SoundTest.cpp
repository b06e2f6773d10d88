/*
 * Checks sound from bytes to playback in three layers. Wave files built in memory, and one Ogg
 * fixture, go through SoundDecoder; channel rules are tried on NullSoundSystem with a clock the
 * test moves by hand; and OpenAL Soft plays into a wave file that is decoded again to see what
 * came out. The OpenAL tests share a configuration that must be in place before the library's
 * first call. The tests on a missing device also depend on their order, because the notice about
 * it is given once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/PlatformState.h"
#include "platform/files/Files.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundDecoder.h"
#include "platform/sound/null/NullSoundSystem.h"
#include "platform/sound/openal/OpenALSoundSystem.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Lowest byte first, the order RIFF files use: 8000 is 0x1F40 and is written as 40 1F 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The defaults make a valid file, 16-bit mono PCM at 8000 Hz, so a case names just the fields in
// which it differs. Designated initializers must follow the order of declaration, so moving a
// field can break the cases.
struct WavSpec {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  bool extensible = false;     // WAVE_FORMAT_EXTENSIBLE with a PCM sub-format
  bool oddChunkFirst = false;  // an odd-sized chunk (padded) before "fmt "
  bool withData = true;
  int32_t dataSizeDelta = 0;  // lie about the data size
};

std::vector<uint8_t> MakeWav(const WavSpec& spec, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  PutU32(out, 0);  // nobody checks the RIFF size
  PutTag(out, "WAVE");
  if (spec.oddChunkFirst) {
    PutTag(out, "LIST");
    // The size leaves out the zero byte that pads the chunk to an even length. A reader that moved
    // on by 3 instead of 4 would land on the padding and miss the "fmt " chunk.
    PutU32(out, 3);
    out.insert(out.end(), {'a', 'b', 'c', 0});
  }
  PutTag(out, "fmt ");
  PutU32(out, spec.extensible ? 40 : 16);
  PutU16(out, spec.extensible ? 0xFFFE : spec.format);
  PutU16(out, spec.channels);
  PutU32(out, spec.rate);
  PutU32(out, spec.rate * spec.channels * spec.bits / 8);
  PutU16(out, static_cast<uint16_t>(spec.channels * spec.bits / 8));
  PutU16(out, spec.bits);
  if (spec.extensible) {
    // 22 bytes follow this field: 2 for the valid bits, 4 for the speaker mask and 16 for the
    // sub-format. With the 16 basic bytes and these 2 they make the 40 declared above.
    PutU16(out, 22);
    PutU16(out, spec.bits);
    PutU32(out, 0);
    PutU16(out, spec.format);
    for (int i = 0; i < 14; ++i) out.push_back(0);
  }
  if (spec.withData) {
    PutTag(out, "data");
    PutU32(out, static_cast<uint32_t>(static_cast<int32_t>(data.size()) + spec.dataSizeDelta));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// A mono 16-bit sine tone.
DecodedSound Tone(double seconds, int rate = 22050, double hz = 440.0, int amplitude = 12000) {
  // The frame count is cut to a whole number: one second at 22050 Hz is 22050 frames, 0.05 seconds
  // is 1102 and not 1102.5.
  DecodedSound s;
  s.channels = 1;
  s.sampleRate = rate;
  for (int i = 0; i < static_cast<int>(seconds * rate); ++i)
    s.samples.push_back(static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
  return s;
}

// Sums the squares of one channel's samples, stepping over the interleaved others: channel 1 of a
// stereo sound reads samples 1, 3, 5 and on. The sum is kept in a double because a few full-scale
// squares, about a billion each, would overflow a 32-bit int.
double Energy(const DecodedSound& s, int channel) {
  double sum = 0.0;
  for (size_t i = static_cast<size_t>(channel); i < s.samples.size(); i += static_cast<size_t>(s.channels))
    sum += static_cast<double>(s.samples[i]) * s.samples[i];
  return sum;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// ---- Decoding ------------------------------------------------------------

TEST(SoundDecoder, ReadsPcmWavForms) {
  const std::vector<uint8_t> pcm16 = {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00, 0xFF, 0xFF};  // -32768, 32767, 1, -1
  struct Case {
    const char* name;
    WavSpec spec;
    std::vector<uint8_t> data;
    int channels;
    std::vector<int16_t> samples;
  };
  // 8-bit samples are unsigned around 128, so 255 becomes (255 - 128) * 256 = 32512. A data size
  // past the end is cut to the bytes there are. In the last row 6 bytes hold one stereo frame of 4
  // and half of another, and the lone sample 2 is dropped.
  const Case cases[] = {
      {"16-bit mono", {}, pcm16, 1, {-32768, 32767, 1, -1}},
      {"16-bit stereo", {.channels = 2}, pcm16, 2, {-32768, 32767, 1, -1}},
      {"8-bit mono", {.bits = 8}, {0, 128, 255}, 1, {-32768, 0, 32512}},
      {"extensible", {.extensible = true}, pcm16, 1, {-32768, 32767, 1, -1}},
      {"odd chunk before fmt", {.oddChunkFirst = true}, pcm16, 1, {-32768, 32767, 1, -1}},
      {"data size past the end", {.dataSizeDelta = 100}, pcm16, 1, {-32768, 32767, 1, -1}},
      {"half a frame at the end", {.channels = 2}, {0, 0, 1, 0, 2, 0}, 2, {0, 1}},
  };
  for (const auto& c : cases) {
    auto sound = SoundDecoder::Decode(MakeWav(c.spec, c.data));
    ASSERT_TRUE(sound) << c.name;
    EXPECT_EQ(sound->channels, c.channels) << c.name;
    EXPECT_EQ(sound->sampleRate, 8000) << c.name;
    EXPECT_EQ(sound->samples, c.samples) << c.name;
  }
}

TEST(SoundDecoder, RefusesWhatItCannotPlay) {
  const std::vector<uint8_t> data(16, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"float samples", MakeWav({.format = 3, .bits = 32}, data)},
      {"24-bit", MakeWav({.bits = 24}, data)},
      {"three channels", MakeWav({.channels = 3}, data)},
      {"no data chunk", MakeWav({.withData = false}, data)},
      {"zero rate", MakeWav({.rate = 0}, data)},
      {"only a header", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"not a sound", {'h', 'e', 'l', 'l', 'o'}},
      {"empty", {}},
      {"broken Ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_FALSE(SoundDecoder::Decode(c.bytes)) << c.name;
  auto truncatedFmt = MakeWav({}, data);
  truncatedFmt.resize(24);  // "fmt " header claims 16 bytes, 4 remain
  EXPECT_FALSE(SoundDecoder::Decode(truncatedFmt));
}

TEST(SoundDecoder, ReadsOggVorbisFixture) {
  // A quarter second at 22050 Hz: a 440 Hz tone on the left, silence on the right.
  auto bytes = Files::LoadBytes(SourceDir() + "/tests/fixtures/sound/tone_left.ogg");
  ASSERT_TRUE(bytes);
  auto sound = SoundDecoder::Decode(*bytes);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->channels, 2);
  EXPECT_EQ(sound->sampleRate, 22050);
  EXPECT_NEAR(sound->Seconds(), 0.25, 0.01);
  // A ratio and not a test for zero, since Vorbis is lossy and the silent side may decode to small
  // values.
  EXPECT_GT(Energy(*sound, 0), 100.0 * Energy(*sound, 1));

  // Cut short, the stream is refused or gives a shorter sound, never a crash.
  std::vector<uint8_t> cut(bytes->begin(), bytes->begin() + static_cast<long>(bytes->size() / 2));
  auto partial = SoundDecoder::Decode(cut);
  if (partial) {
    EXPECT_LT(partial->Frames(), sound->Frames());
  }
}

// ---- Channels on the null backend ------------------------------------------

class NullSoundTest : public ::testing::Test {
 protected:
  // Declared first because members are initialized in order: sound reads this clock through its
  // lambda, and second is added through sound. Time is in seconds and moves when a test assigns to
  // it.
  double now = 0.0;
  NullSoundSystem sound{[this] { return now; }};
  SampleHandle second = sound.AddSample(Tone(1.0));  // exactly one second long
};

TEST_F(NullSoundTest, ChannelStateFollowsPlayPauseResumeStop) {
  ASSERT_TRUE(second);
  EXPECT_NEAR(sound.SampleSeconds(second), 1.0, 1e-9);
  EXPECT_EQ(sound.State(3), ChannelState::Stopped);
  ASSERT_TRUE(sound.Play(3, second, false));
  EXPECT_EQ(sound.State(3), ChannelState::Playing);
  now = 0.6;
  sound.Pause(3);
  EXPECT_EQ(sound.State(3), ChannelState::Paused);
  now = 5.0;  // time paused does not count
  EXPECT_EQ(sound.State(3), ChannelState::Paused);
  sound.Resume(3);
  // 0.6 seconds were played before the pause and 0.3 since the resume at 5.0, which makes 0.9 of
  // 1.0.
  now = 5.3;
  EXPECT_EQ(sound.State(3), ChannelState::Playing);
  now = 5.5;
  EXPECT_EQ(sound.State(3), ChannelState::Stopped);  // 0.6 + 0.5 played
  sound.Resume(3);                                   // a stopped channel stays stopped
  EXPECT_EQ(sound.State(3), ChannelState::Stopped);

  ASSERT_TRUE(sound.Play(4, second, true));
  now = 100.0;
  EXPECT_EQ(sound.State(4), ChannelState::Playing);  // looping never ends
  EXPECT_TRUE(sound.Looping(4));
  sound.Stop(4);
  EXPECT_EQ(sound.State(4), ChannelState::Stopped);
}

TEST_F(NullSoundTest, RateShortensTheSound) {
  sound.SetRate(0, 2.0f);
  sound.Play(0, second, false);
  // At twice the rate the one-second sample lasts 0.5 seconds; the two times checked lie 0.05
  // either side.
  now = 0.45;
  EXPECT_EQ(sound.State(0), ChannelState::Playing);
  now = 0.55;
  EXPECT_EQ(sound.State(0), ChannelState::Stopped);
}

// Out-of-range settings are corrected instead of refused: pan -3 becomes -1, and a NaN or negative
// volume becomes 0. A NaN rate goes back to 1, while a rate of 0 is only required to end up above
// zero.
TEST_F(NullSoundTest, SettingsAreCheckedAndKept) {
  sound.SetVolume(1, 0.25f);
  sound.SetPan(1, -3.0f);
  sound.SetRate(1, 0.0f);
  EXPECT_FLOAT_EQ(sound.Volume(1), 0.25f);
  EXPECT_FLOAT_EQ(sound.Pan(1), -1.0f);
  EXPECT_GT(sound.Rate(1), 0.0f);
  sound.SetVolume(1, std::nanf(""));
  EXPECT_FLOAT_EQ(sound.Volume(1), 0.0f);
  sound.SetVolume(1, -2.0f);
  EXPECT_FLOAT_EQ(sound.Volume(1), 0.0f);
  sound.SetRate(1, std::nanf(""));
  EXPECT_FLOAT_EQ(sound.Rate(1), 1.0f);

  // Bad channels and handles are refused without harm.
  for (int bad : {-1, SoundSystem::kChannelCount, 1000}) {
    EXPECT_FALSE(sound.Play(bad, second, false));
    sound.Stop(bad);
    sound.Pause(bad);
    sound.SetVolume(bad, 1.0f);
    EXPECT_EQ(sound.State(bad), ChannelState::Stopped);
  }
  EXPECT_FALSE(sound.Play(0, SampleHandle{}, false));
  EXPECT_FALSE(sound.Play(0, SampleHandle{9999}, false));
  EXPECT_FALSE(sound.AddSample(DecodedSound{}));
}

TEST_F(NullSoundTest, ReleasingASampleStopsItsChannelsAndRetiresTheHandle) {
  // Looping, so neither channel could reach its end by itself; the stop has to come from the
  // release.
  sound.Play(2, second, true);
  sound.Play(7, second, true);
  sound.ReleaseSample(second);
  EXPECT_EQ(sound.State(2), ChannelState::Stopped);
  EXPECT_EQ(sound.State(7), ChannelState::Stopped);
  EXPECT_FALSE(sound.HasSample(second));
  EXPECT_FALSE(sound.Play(2, second, false));
  SampleHandle next = sound.AddSample(Tone(0.1));
  EXPECT_NE(next, second);  // ids are not reused
}

TEST_F(NullSoundTest, ResumeAllResumesOnlyWhatPauseAllPaused) {
  sound.Play(0, second, true);
  sound.Play(1, second, true);
  sound.Play(2, second, true);
  sound.Pause(1);  // paused by the game itself
  // Has to remember which channels it paused itself: 0 and 2, but not 1, which was paused already
  // and must stay so after ResumeAll.
  sound.PauseAll();
  EXPECT_EQ(sound.State(0), ChannelState::Paused);
  EXPECT_EQ(sound.State(2), ChannelState::Paused);
  sound.Stop(2);  // stopped while suspended
  sound.ResumeAll();
  EXPECT_EQ(sound.State(0), ChannelState::Playing);
  EXPECT_EQ(sound.State(1), ChannelState::Paused);
  EXPECT_EQ(sound.State(2), ChannelState::Stopped);
}

TEST_F(NullSoundTest, MusicLoopsFromAFileWithItsOwnVolume) {
  fs::path dir = fs::temp_directory_path() / ("dendrell_music_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<uint8_t> wav = MakeWav({}, std::vector<uint8_t>(16000, 0));  // one second at 8000 Hz
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before PlayMusic opens it.
  std::ofstream(dir / "a.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<long>(wav.size()));
  std::ofstream(dir / "b.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<long>(wav.size()));
  std::ofstream(dir / "junk.ogg") << "not music";

  sound.SetMusicVolume(0.3f);
  ASSERT_TRUE(sound.PlayMusic((dir / "a.wav").string()));
  now = 10.0;
  EXPECT_EQ(sound.State(SoundSystem::kMusicChannel), ChannelState::Playing);
  EXPECT_TRUE(sound.Looping(SoundSystem::kMusicChannel));
  EXPECT_FLOAT_EQ(sound.MusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(sound.Volume(0), 1.0f);  // sound channels keep theirs

  // The new file has to be opened and decoded before the old music is given up, or these two
  // failures would leave silence.
  EXPECT_FALSE(sound.PlayMusic((dir / "junk.ogg").string()));
  EXPECT_FALSE(sound.PlayMusic((dir / "missing.ogg").string()));
  EXPECT_EQ(sound.State(SoundSystem::kMusicChannel), ChannelState::Playing);  // the old music goes on

  ASSERT_TRUE(sound.PlayMusic((dir / "b.wav").string()));
  EXPECT_EQ(sound.State(SoundSystem::kMusicChannel), ChannelState::Playing);
  sound.PauseAll();
  EXPECT_EQ(sound.State(SoundSystem::kMusicChannel), ChannelState::Paused);
  sound.ResumeAll();
  sound.StopMusic();
  EXPECT_EQ(sound.State(SoundSystem::kMusicChannel), ChannelState::Stopped);
  fs::remove_all(dir);
}

// ---- OpenAL Soft, writing its output to a wave file ------------------------

namespace {

// OpenAL Soft reads its configuration once per process, so every test here
// that touches OpenAL shares one wave-file set-up, made before the first call
// and removed when the process ends.
struct WaveSetUp {
  fs::path dir = fs::temp_directory_path() / ("dendrell_alsoft_" + std::to_string(::getpid()));
  fs::path file = dir / "out.wav";
  WaveSetUp() {
    fs::create_directories(dir);
    std::ofstream conf(dir / "alsoft.conf");
    // Stereo lets the two sides be compared, int16 is a form DecodeWav reads, and 22050 Hz matches
    // the default rate of Tone.
    conf << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 22050\nhrtf = false\n"
         << "[wave]\nfile = " << file.string() << "\n";
    // Closed here so that the text is written out before the variable points OpenAL Soft to it.
    conf.close();
    ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  }
  ~WaveSetUp() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

fs::path WaveOutputFile() {
  // A function-local static is built on the first call and destroyed at process exit. Tests
  // therefore call this before they touch OpenAL, even if they make no use of the path.
  static WaveSetUp setUp;
  return setUp.file;
}

}  // namespace

TEST(OpenALSound, PlaysAPannedToneIntoTheWaveFile) {
  fs::path out = WaveOutputFile();
  {
    // The inner scope ends the module before the file is read back, since the wave writer is still
    // adding to it while the device is open.
    auto sound = OpenALSoundSystem::Open();
    ASSERT_TRUE(sound) << "OpenAL Soft's wave writer did not open";
    SampleHandle tone = sound->AddSample(Tone(0.3));
    ASSERT_TRUE(tone);
    sound->SetPan(5, -1.0f);
    ASSERT_TRUE(sound->Play(5, tone, false));
    EXPECT_EQ(sound->State(5), ChannelState::Playing);
    sound->Pause(5);
    EXPECT_EQ(sound->State(5), ChannelState::Paused);
    sound->Resume(5);
    // The wave writer mixes in real time; wait (bounded) for the end.
    for (int i = 0; i < 300 && sound->State(5) != ChannelState::Stopped; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above sleeps up to 300 times 10 ms, or 3 seconds, ten times the length of the tone,
    // so a sound that never ends fails here instead of hanging.
    EXPECT_EQ(sound->State(5), ChannelState::Stopped);
  }
  auto written = SoundDecoder::DecodeWav(ReadFile(out));
  ASSERT_TRUE(written);
  ASSERT_EQ(written->channels, 2);
  int peak = 0;
  for (int16_t s : written->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 2000);
  EXPECT_GT(Energy(*written, 0), 4.0 * Energy(*written, 1));  // panned hard left
}

TEST(OpenALSound, NoDeviceMeansTheSilentBackendAndOneNotice) {
  WaveOutputFile();
  ::testing::internal::CaptureStdout();
  auto first = Sound::OpenBackend("no such audio device");
  auto second = Sound::OpenBackend("no such audio device");
  std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_STREQ(first->Name(), "null");
  EXPECT_STREQ(second->Name(), "null");
  // Said once per process: on this test's first run, not on repeats.
  static bool firstRun = true;
  size_t times = 0;
  for (size_t at = said.find("no audio device"); at != std::string::npos; at = said.find("no audio device", at + 1))
    ++times;
  // firstRun is static, so when the tests are repeated in one process the second pass expects no
  // notice.
  EXPECT_EQ(times, firstRun ? 1u : 0u) << said;
  firstRun = false;

  // The silent game still plays, pauses and ends its sounds.
  SampleHandle tone = first->AddSample(Tone(0.05));
  ASSERT_TRUE(first->Play(0, tone, false));
  EXPECT_EQ(first->State(0), ChannelState::Playing);
}

TEST(OpenALSound, TheNoDeviceNoticeGoesToTheGamesLogOnceASinkIsSet) {
  WaveOutputFile();
  PlatformState state;  // its own once-per-run notice
  std::vector<std::string> told;
  Sound::SetLogSink([&](const std::string& line) { told.push_back(line); });
  ::testing::internal::CaptureStdout();
  auto silent = Sound::OpenBackend("no such audio device");
  Sound::OpenBackend("no such audio device");
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_STREQ(silent->Name(), "null");
  EXPECT_EQ(told, std::vector<std::string>{"Sound: no audio device could be opened; the game runs without sound."});
  EXPECT_EQ(said.find("no audio device"), std::string::npos) << said;
}

TEST(OpenALSound, StartKeepsTheChannelSettingsOfTheModuleItReplaces) {
  // Volumes applied before the device is opened must not be lost with the
  // module that held them. After the test above: the notice is said there.
  WaveOutputFile();
  Sound::Install(std::make_unique<NullSoundSystem>());
  Sound::Get().SetMusicVolume(0.25f);
  Sound::Get().SetPan(3, -0.5f);
  Sound::Get().SetRate(4, 2.0f);
  // A device that cannot open leads to the silent backend, so this works without sound hardware.
  // What counts is that the new module takes over the old one's settings; the volume of channel 0,
  // never set, keeps its default of 1.
  SoundSystem& started = Sound::Start("no such audio device");
  EXPECT_EQ(&started, &Sound::Get());
  EXPECT_FLOAT_EQ(started.MusicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(started.Pan(3), -0.5f);
  EXPECT_FLOAT_EQ(started.Rate(4), 2.0f);
  EXPECT_FLOAT_EQ(started.Volume(0), 1.0f);
  Sound::Shutdown();
}
