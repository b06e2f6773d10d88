#pragma once
#include <cstdint>
#include <vector>

// Small building blocks for synthesized sounds. Samples are floats in
// -1..1 at a given rate; everything is deterministic (own noise generator).
namespace Synth {

constexpr double kPi = 3.14159265358979323846;

// A repeatable white-noise source in -1..1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  float Next();

 private:
  uint32_t state_;
};

// A one-pole low-pass filter; cutoff in Hz.
class LowPass {
 public:
  LowPass(double cutoff, int rate);
  float Step(float x);
  void SetCutoff(double cutoff, int rate);

 private:
  double a_ = 0;
  double y_ = 0;
};

// The game's sounds, each as mono samples at the given rate.
std::vector<float> ClickHover(int rate);
std::vector<float> ClickSelect(int rate);
std::vector<float> LimbRemove(int rate);
std::vector<float> LimbPlace(int rate);
std::vector<float> CategoryOpen(int rate);
// The brain editor's placing click: a low knock with a short wooden ring;
// `high` raises it for removals.
std::vector<float> ClickImpact(int rate, bool high);
// A laser zap: a falling chirp over crackling noise.
std::vector<float> CellAblate(int rate);
std::vector<float> EggCrack(int rate);
std::vector<float> WaterCurrent(int rate, double seconds);
// A wet bite: `bites` squelches of filtered noise over a soft thump.
std::vector<float> Chew(int rate, int bites, uint32_t seed);
// A creature's call: a warbling tone whose pitch rises, then falls; `voice`
// picks its pitch and pace.
std::vector<float> CreatureCall(int rate, int voice);
std::vector<float> UnderwaterMusic(int rate, double seconds);
// A beacon's capture: 1, the beam reaching out (a rising crackling hum);
// 2, the creature taken (a bright falling chime over a soft whoosh).
std::vector<float> BeaconCapture(int rate, int stage);
// The workshop's brain view: opening, two soft bell tones stepping up a
// fifth; closing, the same stepping down.
std::vector<float> BrainToggle(int rate, bool opening);
// Going live: a splash of noise falling in pitch, with a few rising bubbles.
std::vector<float> LiveSplash(int rate);

// The activity recorder: a case clicking open, a cassette rattling into
// place, a mechanical stop, a cassette loading and the hiss of running tape
// (loopable).
std::vector<float> CaseOpen(int rate);
std::vector<float> CassetteRattle(int rate);
std::vector<float> MechanismStop(int rate);
std::vector<float> LoadCassette(int rate);
std::vector<float> TapeLoop(int rate, double seconds);

// Blends the last `overlap` seconds into the start and cuts them off, so the
// result loops without a seam.
std::vector<float> MakeLoop(std::vector<float> samples, int rate, double overlap);

// Scales so the loudest sample reaches peak.
void Normalize(std::vector<float>& samples, float peak);

}  // namespace Synth
