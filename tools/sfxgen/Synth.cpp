#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace Synth {

float Noise::Next() {
  state_ = state_ * 1664525u + 1013904223u;
  return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
}

LowPass::LowPass(double cutoff, int rate) { SetCutoff(cutoff, rate); }

void LowPass::SetCutoff(double cutoff, int rate) { a_ = 1.0 - std::exp(-2.0 * kPi * cutoff / rate); }

float LowPass::Step(float x) {
  y_ += a_ * (x - y_);
  return static_cast<float>(y_);
}

namespace {

// Attack then exponential decay, t in seconds.
double Envelope(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

}  // namespace

std::vector<float> ClickHover(int rate) {
  // A soft, short glassy tick: two sine partials with a quick decay.
  int n = rate * 70 / 1000;
  std::vector<float> out(n);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double env = Envelope(t, 0.002, 0.014);
    out[i] = static_cast<float>(env * (0.7 * std::sin(2 * kPi * 1320 * t) + 0.3 * std::sin(2 * kPi * 2640 * t)));
  }
  Normalize(out, 0.5f);
  return out;
}

std::vector<float> ClickSelect(int rate) {
  // A brighter two-step click: a noise transient, then a rising pair of tones.
  int n = rate * 160 / 1000;
  std::vector<float> out(n);
  Noise noise(7);
  LowPass lp(3000, rate);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double click = lp.Step(noise.Next()) * Envelope(t, 0.0005, 0.004);
    double f = t < 0.05 ? 780 : 1170;
    double start = t < 0.05 ? 0.0 : 0.05;
    double tone = std::sin(2 * kPi * f * t) * Envelope(t - start, 0.002, 0.03);
    out[i] = static_cast<float>(0.6 * click + 0.6 * tone);
  }
  Normalize(out, 0.7f);
  return out;
}

std::vector<float> ClickImpact(int rate, bool high) {
  int n = rate * 120 / 1000;
  std::vector<float> out(n);
  Noise noise(high ? 31 : 17);
  LowPass lp(high ? 5200 : 2200, rate);
  const double f = high ? 1320 : 520;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double knock = lp.Step(noise.Next()) * Envelope(t, 0.0003, 0.006);
    double ring = std::sin(2 * kPi * f * t) * Envelope(t, 0.001, 0.035);
    double body = std::sin(2 * kPi * f * 0.5 * t) * Envelope(t, 0.001, 0.02);
    out[i] = static_cast<float>(0.7 * knock + 0.45 * ring + 0.3 * body);
  }
  Normalize(out, 0.7f);
  return out;
}

std::vector<float> CellAblate(int rate) {
  int n = rate * 450 / 1000;
  std::vector<float> out(n);
  Noise noise(404);
  LowPass lp(4000, rate);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double f = 2400 * std::exp(-t * 7) + 180;
    phase += 2 * kPi * f / rate;
    double zap = (std::sin(phase) > 0 ? 1.0 : -1.0) * 0.35 * Envelope(t, 0.002, 0.25);
    double crackle = lp.Step(noise.Next()) * Envelope(t, 0.001, 0.12);
    out[i] = static_cast<float>(zap + 0.6 * crackle);
  }
  Normalize(out, 0.6f);
  return out;
}

std::vector<float> LimbRemove(int rate) {
  // A wet pop: a pitch dropping from 420 to 90 Hz under a burst of
  // low-passed noise, like something soft pulled loose.
  int n = rate * 320 / 1000;
  std::vector<float> out(n);
  Noise noise(99);
  LowPass lp(1400, rate);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double f = 90 + 330 * std::exp(-t / 0.05);
    phase += 2 * kPi * f / rate;
    double body = std::sin(phase) * Envelope(t, 0.003, 0.07);
    double squelch = lp.Step(noise.Next()) * Envelope(t, 0.001, 0.03);
    out[i] = static_cast<float>(0.8 * body + 0.5 * squelch);
  }
  Normalize(out, 0.8f);
  return out;
}

std::vector<float> LimbPlace(int rate) {
  // A soft wet "thock" as a limb takes hold: a low knock whose pitch rises
  // from 140 to 260 Hz, a short squelch of noise on the attack and a faint
  // bright overtone.
  int n = rate * 240 / 1000;
  std::vector<float> out(n);
  Noise noise(41);
  LowPass lp(1800, rate);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double f = 260 - 120 * std::exp(-t / 0.03);
    phase += 2 * kPi * f / rate;
    double knock = std::sin(phase) * Envelope(t, 0.002, 0.06);
    double overtone = std::sin(3 * phase) * Envelope(t, 0.001, 0.02);
    double squelch = lp.Step(noise.Next()) * Envelope(t, 0.001, 0.015);
    out[i] = static_cast<float>(0.8 * knock + 0.2 * overtone + 0.35 * squelch);
  }
  Normalize(out, 0.75f);
  return out;
}

std::vector<float> CategoryOpen(int rate) {
  // A quick upward sweep of a soft tone, like a drawer sliding open.
  int n = rate * 130 / 1000;
  std::vector<float> out(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double f = 520 + 900 * t / 0.13;
    phase += 2 * kPi * f / rate;
    out[i] = static_cast<float>(std::sin(phase) * Envelope(t, 0.004, 0.035));
  }
  Normalize(out, 0.5f);
  return out;
}

std::vector<float> EggCrack(int rate) {
  // A shell giving way: three dry ticks of high-passed noise, each with a
  // short woody knock under it, then a soft wet release as the shell parts.
  int n = rate * 420 / 1000;
  std::vector<float> out(n, 0.0f);
  Noise noise(7);
  LowPass rumble(600, rate);
  LowPass smooth(4000, rate);
  const double ticks[] = {0.0, 0.055, 0.13};
  const double pitches[] = {1900, 1500, 1150};
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    float white = noise.Next();
    double high = white - smooth.Step(white);
    double crack = 0;
    for (int k = 0; k < 3; ++k) {
      double dt = t - ticks[k];
      if (dt < 0) continue;
      double hiss = high * Envelope(dt, 0.0005, 0.012);
      double knock = std::sin(2 * kPi * pitches[k] * dt) * Envelope(dt, 0.001, 0.02);
      crack += (0.9 - 0.2 * k) * (0.7 * hiss + 0.5 * knock);
    }
    double release = t > 0.16 ? rumble.Step(white) * Envelope(t - 0.16, 0.02, 0.08) : 0.0;
    out[i] = static_cast<float>(crack + 0.6 * release);
  }
  Normalize(out, 0.8f);
  return out;
}

std::vector<float> BeaconCapture(int rate, int stage) {
  const double seconds = stage == 1 ? 0.9 : 1.3;
  const int n = static_cast<int>(rate * seconds);
  std::vector<float> out(n);
  Noise noise(stage == 1 ? 41 : 43);
  LowPass hiss(stage == 1 ? 2500 : 900, rate);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double sample = 0;
    if (stage == 1) {
      // A hum gliding up an octave, buzzing with crackle that thins out.
      const double pitch = 180.0 * std::pow(2.0, t / seconds);
      phase += 2 * kPi * pitch / rate;
      const double buzz = std::sin(phase) + 0.35 * std::sin(3 * phase) + 0.2 * std::sin(5 * phase);
      const double crackle = hiss.Step(noise.Next()) * (0.6 + 0.4 * std::sin(2 * kPi * 23 * t));
      sample = (0.5 * buzz + 0.8 * crackle) * Envelope(t, 0.05, seconds * 0.45);
    } else {
      // Three bell partials falling a little, over a low whoosh.
      const double bell = std::sin(2 * kPi * 1320 * (1 - 0.05 * t) * t) + 0.6 * std::sin(2 * kPi * 1980 * t) +
                          0.3 * std::sin(2 * kPi * 2640 * t);
      const double whoosh = hiss.Step(noise.Next()) * Envelope(t, 0.15, 0.5);
      sample = 0.5 * bell * Envelope(t, 0.004, 0.35) + 0.9 * whoosh;
    }
    out[i] = static_cast<float>(sample);
  }
  Normalize(out, 0.8f);
  return out;
}

std::vector<float> Chew(int rate, int bites, uint32_t seed) {
  const double spacing = 0.11;
  int n = static_cast<int>(rate * (spacing * bites + 0.12));
  std::vector<float> out(n);
  Noise noise(seed);
  LowPass lp(1800, rate);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    int bite = std::min(bites - 1, static_cast<int>(t / spacing));
    double local = t - bite * spacing;
    double squelch = lp.Step(noise.Next()) * Envelope(local, 0.004, 0.035);
    double thump = std::sin(2 * kPi * (140 - 60 * local / spacing) * local) * Envelope(local, 0.002, 0.05);
    out[i] = static_cast<float>((0.7 * squelch + 0.5 * thump) * (1.0 - 0.15 * bite));
  }
  Normalize(out, 0.7f);
  return out;
}

std::vector<float> CreatureCall(int rate, int voice) {
  const double base = 220.0 * std::pow(1.26, voice - 1);
  const double length = 0.6 + 0.15 * voice;
  int n = static_cast<int>(rate * length);
  std::vector<float> out(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double arc = std::sin(kPi * t / length);  // up, then down
    double f = base * (1.0 + 0.5 * arc) * (1.0 + 0.03 * std::sin(2 * kPi * (5.0 + voice) * t));
    phase += 2 * kPi * f / rate;
    double tone = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
    double env = std::min(1.0, t / 0.03) * std::min(1.0, (length - t) / 0.12);
    out[i] = static_cast<float>(tone * env);
  }
  Normalize(out, 0.6f);
  return out;
}

std::vector<float> WaterCurrent(int rate, double seconds) {
  // Rushing water: noise through two low-pass stages whose cutoff wanders
  // slowly, with a gentle swell in loudness.
  int n = static_cast<int>(rate * seconds);
  std::vector<float> out(n);
  Noise noise(2024);
  LowPass a(900, rate);
  LowPass b(900, rate);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double cutoff = 700 + 250 * std::sin(2 * kPi * 0.37 * t) + 120 * std::sin(2 * kPi * 1.3 * t);
    a.SetCutoff(cutoff, rate);
    b.SetCutoff(cutoff * 1.4, rate);
    double swell = 0.75 + 0.25 * std::sin(2 * kPi * 0.23 * t);
    out[i] = static_cast<float>(b.Step(a.Step(noise.Next())) * swell);
  }
  Normalize(out, 0.6f);
  return out;
}

std::vector<float> UnderwaterMusic(int rate, double seconds) {
  // A calm pad: a slow cycle of four soft chords, each voice a sine with a
  // little vibrato and its octave, over a muffled noise bed and sparse
  // bubble-like blips.
  const double chords[4][3] = {
      {110.00, 164.81, 220.00},  // A
      {98.00, 146.83, 246.94},   // G with a ninth colour
      {87.31, 130.81, 220.00},   // F
      {98.00, 146.83, 196.00},   // G
  };
  const double chordLength = seconds / 8.0;  // two rounds of the cycle
  int n = static_cast<int>(rate * seconds);
  std::vector<float> out(n);
  Noise noise(31337);
  LowPass bed(220, rate);
  Noise bubbles(4242);
  double bubbleAt = 1.7, bubbleFreq = 600;
  double phases[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    int index = static_cast<int>(t / chordLength);
    double local = t - index * chordLength;
    // Crossfade into the next chord over the last 3 seconds of each.
    double blend = std::clamp((local - (chordLength - 3.0)) / 3.0, 0.0, 1.0);
    const double* now = chords[index % 4];
    const double* next = chords[(index + 1) % 4];
    double sample = 0;
    for (int v = 0; v < 3; ++v) {
      double f = now[v] + (next[v] - now[v]) * (blend * blend * (3 - 2 * blend));
      f *= 1.0 + 0.003 * std::sin(2 * kPi * (0.2 + 0.07 * v) * t);
      phases[v] += 2 * kPi * f / rate;
      double breath = 0.6 + 0.4 * std::sin(2 * kPi * (0.05 + 0.013 * v) * t + v);
      sample += breath * (std::sin(phases[v]) + 0.25 * std::sin(2 * phases[v]));
    }
    sample *= 0.18;
    sample += 0.35 * bed.Step(noise.Next());
    if (t >= bubbleAt) {
      double bt = t - bubbleAt;
      double f = bubbleFreq * (1 + 2.5 * bt);
      sample += 0.08 * std::sin(2 * kPi * f * bt) * Envelope(bt, 0.002, 0.025);
      if (bt > 0.2) {
        bubbleAt = t + 0.8 + 3.5 * (bubbles.Next() + 1) / 2;
        bubbleFreq = 450 + 500 * (bubbles.Next() + 1) / 2;
      }
    }
    out[i] = static_cast<float>(sample);
  }
  Normalize(out, 0.6f);
  return out;
}

std::vector<float> MakeLoop(std::vector<float> samples, int rate, double overlap) {
  size_t x = static_cast<size_t>(overlap * rate);
  if (x * 2 >= samples.size()) return samples;
  size_t keep = samples.size() - x;
  for (size_t i = 0; i < x; ++i) {
    double w = static_cast<double>(i) / x;  // 0 at the start: all tail
    samples[i] = static_cast<float>(samples[i] * w + samples[keep + i] * (1 - w));
  }
  samples.resize(keep);
  return samples;
}

void Normalize(std::vector<float>& samples, float peak) {
  float loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::fabs(s));
  if (loudest <= 0) return;
  for (float& s : samples) s *= peak / loudest;
}

namespace {

// Short clicks of high-passed noise at the given times, each with a knock.
void AddClicks(std::vector<float>& out, int rate, const std::vector<double>& times, double pitch, uint32_t seed) {
  Noise noise(seed);
  LowPass body(2500, rate);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const float n = noise.Next();
    const float high = n - body.Step(n);
    for (double at : times) {
      if (t < at) continue;
      const double local = t - at;
      out[i] += static_cast<float>(0.7 * high * Envelope(local, 0.0003, 0.006) +
                                   0.5 * std::sin(2 * kPi * pitch * local) * Envelope(local, 0.001, 0.02));
    }
  }
}

}  // namespace

std::vector<float> CaseOpen(int rate) {
  // Two latches, then the lid swinging up with a soft rising creak.
  std::vector<float> out(rate * 380 / 1000, 0.0f);
  AddClicks(out, rate, {0.0, 0.045}, 900, 301);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    if (t < 0.09) continue;
    phase += 2 * kPi * (180 + 240 * (t - 0.09)) / rate;
    out[i] += static_cast<float>(0.2 * std::sin(phase) * std::sin(3 * phase) * Envelope(t - 0.09, 0.05, 0.12));
  }
  Normalize(out, 0.6f);
  return out;
}

std::vector<float> CassetteRattle(int rate) {
  // Plastic knocking about: a quick run of uneven clicks, dying away.
  std::vector<float> out(rate * 300 / 1000, 0.0f);
  AddClicks(out, rate, {0.0, 0.021, 0.037, 0.06, 0.088, 0.13, 0.19}, 1500, 302);
  Normalize(out, 0.6f);
  return out;
}

std::vector<float> MechanismStop(int rate) {
  // A key pressed down and a heavy latch catching under it.
  std::vector<float> out(rate * 260 / 1000, 0.0f);
  AddClicks(out, rate, {0.0, 0.07}, 520, 303);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2 * kPi * (110 - 40 * t) / rate;
    out[i] += static_cast<float>(0.4 * std::sin(phase) * Envelope(t - 0.07 > 0 ? t - 0.07 : 0, 0.002, 0.05));
  }
  Normalize(out, 0.6f);
  return out;
}

std::vector<float> LoadCassette(int rate) {
  // A slide of plastic on plastic, then the door clicking shut.
  std::vector<float> out(rate * 420 / 1000, 0.0f);
  Noise noise(304);
  LowPass lp(1200, rate);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    out[i] = static_cast<float>(0.5 * lp.Step(noise.Next()) * Envelope(t, 0.08, 0.1));
  }
  AddClicks(out, rate, {0.24, 0.27}, 1100, 305);
  Normalize(out, 0.6f);
  return out;
}

std::vector<float> TapeLoop(int rate, double seconds) {
  // Tape hiss with the slow flutter of turning spools.
  std::vector<float> out(static_cast<size_t>(rate * seconds), 0.0f);
  Noise noise(306);
  LowPass lp(5000, rate);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double flutter = 0.8 + 0.2 * std::sin(2 * kPi * 1.5 * t);
    out[i] = static_cast<float>(lp.Step(noise.Next()) * flutter + 0.05 * std::sin(2 * kPi * 60 * t));
  }
  Normalize(out, 0.3f);
  return out;
}

std::vector<float> BrainToggle(int rate, bool opening) {
  const double low = 392, high = 587.33;  // G4 and D5
  const double first = opening ? low : high, second = opening ? high : low;
  int n = rate * 420 / 1000;
  std::vector<float> out(n, 0.0f);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    auto bell = [&](double f, double start) {
      if (t < start) return 0.0;
      double u = t - start;
      // A little inharmonic partial gives the tone its glassy ring.
      return (std::sin(2 * kPi * f * u) + 0.3 * std::sin(2 * kPi * f * 2.76 * u)) * Envelope(u, 0.003, 0.12);
    };
    out[i] = static_cast<float>(bell(first, 0.0) + bell(second, 0.09));
  }
  Normalize(out, 0.45f);
  return out;
}

std::vector<float> LiveSplash(int rate) {
  int n = rate * 700 / 1000;
  std::vector<float> out(n, 0.0f);
  Noise noise(41);
  LowPass wash(3000, rate);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    // The splash: the noise darkens as it falls away.
    wash.SetCutoff(3200 * std::exp(-t * 4.0) + 250, rate);
    double splash = wash.Step(noise.Next()) * Envelope(t, 0.006, 0.16);
    double bubbles = 0;
    const double starts[] = {0.12, 0.21, 0.33, 0.42};
    for (int k = 0; k < 4; ++k) {
      double u = t - starts[k];
      if (u < 0) continue;
      double f = (500 + 170 * k) * (1 + 2.5 * u);
      bubbles += 0.35 * std::sin(2 * kPi * f * u) * Envelope(u, 0.002, 0.03);
    }
    out[i] = static_cast<float>(splash + bubbles);
  }
  Normalize(out, 0.55f);
  return out;
}

}  // namespace Synth
