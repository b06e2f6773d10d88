/*
 * Makes positioned looping sounds audible through a few shared channels. A sound enters the main
 * list through Add, gets a channel in Update once the listener is near enough, and leaves it
 * through Remove when silent or dropped. The channel lists still hold a removed sound after the
 * main list forgot it, so the release step at the end of Update can free its channel.
 */
#include "app/sound/EnviroSound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/MathUtils.h"
#include "app/sound/SoundChannels.h"
#include "app/sound/SoundFrame.h"
#include "app/sound/SoundGroup.h"

float EnviroSound::DistanceToListener(const std::optional<Vector2>& listener) const {
  if (!listener) return std::numeric_limits<float>::infinity();
  return FastDistanceXY(listener->x - position.x, listener->y - position.y);
}

EnviroSoundRef EnviroSoundController::Add(const SoundRef& sound, Vector2 position, float range) {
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
  channelLists.Add(sound, channel);
}

void EnviroSoundController::Remove(const EnviroSoundRef& sound) {
  auto& list = channelLists.GetList(sound->channel);
  list.remove(sound);
  // The stop goes straight to the platform; the sound group clears its own entry later, when
  // UpdateChannels finds the channel stopped.
  if (list.empty()) SoundChannels().Stop(sound->channel);
  sound->channel = -1;
}

void EnviroSoundController::RemoveAll() {
  for (const EnviroSoundRef& sound : channelLists.ToList()) Remove(sound);
}

void EnviroSoundController::Update() {
  std::optional<Vector2> here = listener ? listener() : std::nullopt;

  // Drop removed sounds; their channels go in the release step.
  std::erase_if(sounds, [](const EnviroSoundRef& s) { return s->removed; });

  // Give channels to sounds that came within reach.
  for (const EnviroSoundRef& s : sounds) {
    // The negated <= also skips a sound whose distance is NaN, which a plain > would let through.
    if (s->channel != -1 || !s->active || !(s->DistanceToListener(here) <= s->range)) continue;
    EnviroSoundRef sharer;
    for (const EnviroSoundRef& holder : channelLists.ToList()) {
      if (holder->sound == s->sound) {
        sharer = holder;
        break;
      }
    }
    if (sharer) {
      Assign(s, sharer->channel);
      continue;
    }
    // Without force a full group answers -1, and the sound asks again next update.
    int channel = PlaySampleInGroup(s->sound, "environment", true, false, 1.0f);
    if (channel != -1) Assign(s, channel);
  }

  // Each channel is as loud as its loudest sound.
  float frameScale = frame_.FrameScale();
  float soundVolume = frame_.SoundVolume();
  for (auto& [channel, list] : channelLists.Entries()) {
    float loudest = 0.0f;
    for (const EnviroSoundRef& s : list) {
      float f = s->DistanceToListener(here) / s->range;
      // Full level up to 0.66 of the range, then falling to 0 at its edge: with range 450, full
      // until 297 and silent from 450.
      s->level = MapRange3Snapped(f, 0.0f, 0.66f, 1.0f, 1.0f, 1.0f, 0.0f);
      float target = s->active ? 1.0f : 0.0f;
      bool atOrBeyond = s->active ? s->fade >= target : s->fade <= target;
      if (!atOrBeyond) s->fade = Approach(s->fade, target, 0.1f, frameScale);
      loudest = std::max(loudest, s->fade * s->level * s->volume);
    }
    // This replaces the volume PlayOnChannel set. Sharers don't add up: results of 0.4 and 0.7
    // give 0.7.
    SoundChannels().SetVolume(channel, loudest * soundVolume);
  }

  // Release channels of sounds gone, out of reach, or faded out.
  for (const EnviroSoundRef& s : channelLists.ToList()) {
    if (s->removed || s->level <= 0.0f || (!s->active && s->fade < 0.05f)) Remove(s);
  }
}
