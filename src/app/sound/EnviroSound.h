#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/Vector2.h"
#include "app/PriorityList.h"
#include "app/sound/SoundAsset.h"
#include "app/sound/SoundFrame.h"

// A looping sound placed in the world of a room (the rushing of a water
// current). The controller and whoever placed it share it; the placer
// sets removed or active, the controller does the rest.
struct EnviroSound {
  SoundRef sound;        // the looping recording
  Vector2 position;      // where it is, in world units of the "main" layer
  float range = 450.0f;  // distance at which it falls silent
  int channel = -1;      // the channel it is heard on; -1 while none
  bool removed = false;  // set: the controller drops it
  bool active = true;    // set: seeks a channel and fades in; clear: fades out
  float level = 0.0f;    // distance factor of the last update, 0..1
  float fade = 0.0f;     // fade factor, 0..1
  float volume = 1.0f;   // the sound's own volume factor

  // Distance to the listening point by the fast estimate; infinite when
  // there is no listening point.
  float DistanceToListener(const std::optional<Vector2>& listener) const;
};

using EnviroSoundRef = std::shared_ptr<EnviroSound>;

// The environment sounds of one room simulation: gives the sounds near the
// listening point channels of the group "environment", lets sounds of one
// recording share a channel, sets each channel's volume from its loudest
// sound, and releases channels whose sounds went out of reach.
class EnviroSoundController {
 public:
  // Eases the volumes by the clock and the settings of `objects`.
  explicit EnviroSoundController(const SharedObjects& objects) : frame_(objects) {}

  // The listening point (the world point under the screen's top-left
  // corner), asked afresh each update. With none set, or when it answers
  // nothing (no play mode), every sound counts as out of reach: silent.
  std::function<std::optional<Vector2>()> listener;

  std::vector<EnviroSoundRef> sounds;         // every sound of the room
  PriorityList<EnviroSoundRef> channelLists;  // sounds sharing each channel, by channel

  // Creates a sound there with that range and adds it to the room.
  EnviroSoundRef Add(const SoundRef& sound, Vector2 position, float range);
  // Puts the sound on the channel, beside any that share it.
  void Assign(const EnviroSoundRef& sound, int channel);
  // Takes the sound off its channel; the last one off stops the channel.
  // The sound stays in the room.
  void Remove(const EnviroSoundRef& sound);
  // Takes every sound off its channel (the play mode ends).
  void RemoveAll();
  // Once per update of the room simulation.
  void Update();

 private:
  SoundFrameReads frame_;  // the rate the volumes ease at
};
