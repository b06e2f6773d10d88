// Writes the game's synthesized sounds into <data folder>/sfx.
#include <cstdio>
#include <filesystem>
#include <string>

#include "OggWriter.h"
#include "WavWriter.h"
#include "Synth.h"

// Returns 2 for wrong usage, 1 if some sound could not be written and 0 when all were.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sfxgen <data folder>\n");
    return 2;
  }
  std::filesystem::path data = argv[1];
  // Passing an error_code keeps create_directories from throwing. The folders must exist before
  // the writers run, because fopen creates none; one that could not be made shows up as failed
  // writes below.
  std::error_code ec;
  std::filesystem::create_directories(data / "sfx" / "ui", ec);
  std::filesystem::create_directories(data / "sfx" / "environmental", ec);
  std::filesystem::create_directories(data / "sfx" / "creatures", ec);

  const int effects = 44100;
  const int ambience = 22050;
  // The rate must be the one the samples were synthesized at, or the sound plays at the wrong
  // pitch and length. The path is relative, so it can be joined to the data folder.
  struct Output {
    const char* path;
    std::vector<float> samples;
    int rate;
    float quality;
  };
  // Every sound here is synthesized before the first file is written, so all the sample buffers
  // are in memory together. MakeLoop gets the generator's own rate, since it turns its overlap in
  // seconds into samples. The overlap shortens the result: the tape's 4.5 s less 0.5 s gives a 4 s
  // loop, the water's 7 s less 1 s gives 6 s.
  Output outputs[] = {
      {"sfx/ui/click_hover.ogg", Synth::ClickHover(effects), effects, 0.3f},
      {"sfx/ui/click_select.ogg", Synth::ClickSelect(effects), effects, 0.3f},
      {"sfx/ui/limb_remove.ogg", Synth::LimbRemove(effects), effects, 0.3f},
      {"sfx/ui/limb_place.ogg", Synth::LimbPlace(effects), effects, 0.3f},
      {"sfx/ui/category_open.ogg", Synth::CategoryOpen(effects), effects, 0.3f},
      {"sfx/ui/cell_ablate.ogg", Synth::CellAblate(effects), effects, 0.3f},
      {"sfx/ui/OPEN_CASE_01.ogg", Synth::CaseOpen(effects), effects, 0.3f},
      {"sfx/ui/CASSETTE_RATTLE_25.ogg", Synth::CassetteRattle(effects), effects, 0.3f},
      {"sfx/ui/MECHANISM_04.ogg", Synth::MechanismStop(effects), effects, 0.3f},
      {"sfx/ui/LOAD_CASSETTE_02.ogg", Synth::LoadCassette(effects), effects, 0.3f},
      {"sfx/ui/TAPE_LOOP_02.ogg", Synth::MakeLoop(Synth::TapeLoop(effects, 4.5), effects, 0.5), effects, 0.3f},
      {"sfx/ui/brain_open.ogg", Synth::BrainToggle(effects, true), effects, 0.3f},
      {"sfx/ui/brain_close.ogg", Synth::BrainToggle(effects, false), effects, 0.3f},
      {"sfx/ui/live_splash.ogg", Synth::LiveSplash(effects), effects, 0.3f},
      {"sfx/environmental/egg_crack.ogg", Synth::EggCrack(effects), effects, 0.3f},
      {"sfx/environmental/beacon_capture_1.ogg", Synth::BeaconCapture(effects, 1), effects, 0.3f},
      {"sfx/environmental/beacon_capture_2.ogg", Synth::BeaconCapture(effects, 2), effects, 0.3f},
      {"sfx/creatures/eat_1.ogg", Synth::Chew(effects, 2, 11), effects, 0.3f},
      {"sfx/creatures/eat_2.ogg", Synth::Chew(effects, 3, 23), effects, 0.3f},
      {"sfx/environmental/water_current.ogg", Synth::MakeLoop(Synth::WaterCurrent(ambience, 7.0), ambience, 1.0),
       ambience, 0.0f},
      // 72 s generated, 4 s blended back into the start: a 68 s loop.
      {"sfx/Uluru_underwater.ogg", Synth::MakeLoop(Synth::UnderwaterMusic(ambience, 72.0), ambience, 4.0), ambience,
       -0.1f},
  };
  // Shared by the three write loops; a failure is counted and the run goes on, so one run reports
  // every file that failed.
  int failures = 0;
  for (const Output& out : outputs) {
    std::string path = (data / out.path).string();
    if (WriteOggVorbis(path, out.samples, out.rate, out.quality)) {
      // Mono samples divided by the rate give seconds; the cast keeps the fraction. For loops this
      // is the length after the overlap is cut.
      std::printf("wrote %s (%.2f s)\n", path.c_str(), static_cast<double>(out.samples.size()) / out.rate);
    } else {
      std::fprintf(stderr, "failed to write %s\n", path.c_str());
      ++failures;
    }
  }
  // Creature calls are plain PCM: short, and played as they are.
  for (int voice = 1; voice <= 4; ++voice) {
    // The voice number picks both the file name and the sound, giving call_1.wav to call_4.wav.
    std::string path = (data / ("sfx/creatures/call_" + std::to_string(voice) + ".wav")).string();
    std::vector<float> call = Synth::CreatureCall(ambience, voice);
    if (WriteWav(path, call, ambience)) {
      std::printf("wrote %s (%.2f s)\n", path.c_str(), static_cast<double>(call.size()) / ambience);
    } else {
      std::fprintf(stderr, "failed to write %s\n", path.c_str());
      ++failures;
    }
  }
  // The brain editor's clicks are plain PCM too: played often, decoded once.
  for (bool high : {false, true}) {
    // The same flag chooses name and pitch, so the raised click lands in clickhighimpact.wav.
    std::string path = (data / (high ? "sfx/ui/clickhighimpact.wav" : "sfx/ui/clickimpact.wav")).string();
    std::vector<float> click = Synth::ClickImpact(effects, high);
    if (WriteWav(path, click, effects)) {
      std::printf("wrote %s (%.2f s)\n", path.c_str(), static_cast<double>(click.size()) / effects);
    } else {
      std::fprintf(stderr, "failed to write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
