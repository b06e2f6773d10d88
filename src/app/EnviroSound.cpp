/*
 * Plays sounds that stand at places in the world, louder the nearer the listener is. Update seeks
 * a channel for active sounds within range, lets equal sounds share one, sets the channel volumes
 * and last releases the sounds that no longer need theirs. The lists in channelLists and the
 * channel field of the sounds must agree, so Assign and Remove change both together.
 */
#include "app/EnviroSound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/SoundChannels.h"
#include "app/SoundFrame.h"
#include "app/SoundGroups.h"

namespace {

// Private copies of the shared numeric helpers (the game's utilities
// module is not in yet); same rules.
float SnapToDecimals(int n, float x) {
  float e = std::pow(10.0f, static_cast<float>(n));
  float s = x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
  // Half a unit of the last kept decimal is added away from zero before the cut: 1.237 at two
  // decimals becomes 1.242, then 1.24.
  return std::trunc((x + 5.0f / (e * 10.0f) * s) * e) / e;
}

// Closes the share rate * factor of the gap: from 0 towards 1 at rate 0.1 and factor 1 it gives
// 0.1, then 0.19. The snap below 0.0001 lets it arrive exactly.
float Approach(float value, float target, float rate, float factor) {
  if (rate >= 1.0f) return target;
  float d = value - target;
  if (std::fabs(d) < 0.0001f) return target;
  return value - d * rate * factor;
}

float MapRange3Snapped(float x, float a, float b, float c, float ya, float yb, float yc) {
  float y;
  if (x <= a) {
    y = ya;
  } else if (x < b) {
    y = ya + (x - a) / (b - a) * (yb - ya);
  } else if (x == b) {
    y = yb;
  } else if (x < c) {
    y = yb + (x - b) / (c - b) * (yc - yb);
  } else {
    y = yc;
  }
  return SnapToDecimals(4, y);
}

// Estimates the length without a square root: offsets of 3 and 4 give about 5.23 instead of 5.
float FastDistance(Point2 p, Point2 q) {
  float dx = std::fabs(p.x - q.x);
  float dy = std::fabs(p.y - q.y);
  return 1007.0f / 1024.0f * std::max(dx, dy) + 441.0f / 1024.0f * std::min(dx, dy);
}

}  // namespace

// Without a listener the infinite distance fails the range test and brings the level to 0, so held
// channels are released.
float EnviroSound::DistanceToListener(const std::optional<Point2>& listener) const {
  if (!listener) return std::numeric_limits<float>::infinity();
  return FastDistance(*listener, position);
}

EnviroSoundRef EnviroSoundController::Add(const SoundRef& sound, Point2 position, float range) {
  auto made = std::make_shared<EnviroSound>();
  made->sound = sound;
  made->position = position;
  made->range = range;
  sounds.push_back(made);
  return made;
}

void EnviroSoundController::Assign(const EnviroSoundRef& sound, int channel) {
  sound->channel = channel;
  sound->active = true;
  channelLists[channel].push_back(sound);
}

// The sound must hold a channel, which stops only when its last sharer leaves.
void EnviroSoundController::Remove(const EnviroSoundRef& sound) {
  std::vector<EnviroSoundRef>& list = channelLists[sound->channel];
  list.erase(std::remove(list.begin(), list.end(), sound), list.end());
  if (list.empty()) SoundChannels().Stop(sound->channel);
  sound->channel = -1;
}

void EnviroSoundController::RemoveAll() {
  // Holders returns a copy, so Remove can edit the lists while this loop runs.
  for (const EnviroSoundRef& sound : Holders()) Remove(sound);
}

std::vector<EnviroSoundRef> EnviroSoundController::Holders() const {
  std::vector<EnviroSoundRef> all;
  for (const auto& [channel, list] : channelLists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

void EnviroSoundController::Update() {
  std::optional<Point2> here = listener ? listener() : std::nullopt;

  // Drop removed sounds; their channels go in the release step.
  std::erase_if(sounds, [](const EnviroSoundRef& s) { return s->removed; });

  // Give channels to sounds that came within reach.
  for (const EnviroSoundRef& s : sounds) {
    if (s->channel != -1 || !s->active || !(s->DistanceToListener(here) <= s->range)) continue;
    EnviroSoundRef sharer;
    for (const EnviroSoundRef& holder : Holders()) {
      if (holder->sound == s->sound) {
        sharer = holder;
        break;
      }
    }
    if (sharer) {
      Assign(s, sharer->channel);
      continue;
    }
    int channel = PlaySampleInGroup(s->sound, "environment", true, false, 1.0f);
    // On -1 the sound stays without a channel and the next update tries again.
    if (channel != -1) Assign(s, channel);
  }

  // Each channel is as loud as its loudest sound.
  float frameScale = SoundFrameScale();
  float soundVolume = SoundVolumeSetting();
  for (auto& [channel, list] : channelLists) {
    float loudest = 0.0f;
    for (const EnviroSoundRef& s : list) {
      float f = s->DistanceToListener(here) / s->range;
      // Full level up to 66% of the range, then a straight fall to 0 at its edge: at 83% the level
      // is 0.5.
      s->level = MapRange3Snapped(f, 0.0f, 0.66f, 1.0f, 1.0f, 1.0f, 0.0f);
      float target = s->active ? 1.0f : 0.0f;
      bool atOrBeyond = s->active ? s->fade >= target : s->fade <= target;
      if (!atOrBeyond) s->fade = Approach(s->fade, target, 0.1f, frameScale);
      loudest = std::max(loudest, s->fade * s->level * s->volume);
    }
    SoundChannels().SetVolume(channel, loudest * soundVolume);
  }

  // Release channels of sounds gone, out of reach, or faded out.
  for (const EnviroSoundRef& s : Holders()) {
    if (s->removed || s->level <= 0.0f || (!s->active && s->fade < 0.05f)) Remove(s);
  }
}
