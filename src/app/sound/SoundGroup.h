#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/sound/SoundAsset.h"

// A named range of sound channels. Sounds of one kind compete only for the
// channels of their group; a sound's volume is the group volume times its
// play volume, fixed when it starts.
class SoundGroup {
 public:
  std::string name;      // key in the group table
  int firstChannel = 0;  // first channel of the range
  int lastChannel = 0;   // last channel of the range (inclusive)
  float volume = 1.0f;   // group volume
  // The sound last started on each channel; an entry holding a sound marks
  // its channel busy until UpdateChannels sees the sound ended.
  std::map<int, SoundRef> channelSounds;

  // Plays on the first free channel, or with force on firstChannel; the
  // channel, or -1 when all are busy and force is off.
  int Play(const SoundRef& sound, bool loop, bool force, float volume);
  // Starts the sound on one channel (none records an empty entry).
  void PlayOnChannel(const SoundRef& sound, int channel, bool loop, float volume);
  // Forgets the channel's sound and stops the channel.
  void StopChannel(int channel);
  // Frees the channels whose sound has stopped; paused ones stay busy.
  void UpdateChannels();
};

// Makes a group over channels first..last (clamped into 0..32; last < 0
// means one channel) and enters it in the table, replacing a namesake.
void CreateSoundGroup(const std::string& name, int first, int last);

// The game's six groups: buttons 0-1, gui 2-3, brain 4, lines 5,
// biology 6-11, environment 12-18.
void CreateSoundGroups();

// Loads the sound through the sound cache and plays it in the group.
int PlaySoundInGroup(const std::string& path, const std::string& group, bool loop, bool force, float volume);

// Plays a loaded sound in the group; -1 for no sound or an unknown group.
int PlaySampleInGroup(const SoundRef& sound, const std::string& group, bool loop, bool force, float volume);

// Stops every channel of the group; the channels stay busy until the next
// UpdateSoundChannels.
void StopSoundGroup(const std::string& group);

// The group's channels, first to last; nothing for an unknown name.
std::optional<std::vector<int>> GetSoundGroupChannels(const std::string& group);

// The named group's volume; every group's when no group has that name (the
// "volume_sound" setting passes the empty name). Sounds already playing
// keep their volume.
void SetSoundGroupVolume(float volume, const std::string& group);

// UpdateChannels of every group in name order; once per update.
void UpdateSoundChannels();

// The group of that name, or none.
SoundGroup* FindSoundGroup(const std::string& group);

// Empties the group table (tests).
void ClearSoundGroups();
