/*
 * Divides the sound channels into named ranges and picks a free channel when a sound is played in
 * one. A group's channelSounds table, not the platform, decides what is free, so
 * UpdateSoundChannels has to run regularly to release channels whose sounds ended. The group
 * volume is stored and applied when a sound starts; later changes leave playing channels alone.
 */
#include "app/sound/SoundGroup.h"

#include <algorithm>

#include "app/AppState.h"
#include "app/sound/SoundChannels.h"

namespace {

struct SoundGroupTable {
  static constexpr SharedSlot kSlot = SharedSlot::kSoundGroups;
  std::map<std::string, SoundGroup> byName;
};

std::map<std::string, SoundGroup>& Groups() { return appState->Owned<SoundGroupTable>().byName; }

constexpr int kHighestChannel = 32;  // the music channel's index

bool Busy(const SoundGroup& group, int channel) {
  auto found = group.channelSounds.find(channel);
  return found != group.channelSounds.end() && found->second != nullptr;
}

}  // namespace

int SoundGroup::Play(const SoundRef& sound, bool loop, bool force, float playVolume) {
  for (int channel = firstChannel; channel <= lastChannel; ++channel) {
    if (!Busy(*this, channel)) {
      PlayOnChannel(sound, channel, loop, playVolume);
      return channel;
    }
  }
  // With the range full, force cuts off the first channel, which is 2 for "gui"; without it the
  // caller gets -1 and nothing changes.
  if (!force) return -1;
  PlayOnChannel(sound, firstChannel, loop, playVolume);
  return firstChannel;
}

void SoundGroup::PlayOnChannel(const SoundRef& sound, int channel, bool loop, float playVolume) {
  ISoundChannels& channels = SoundChannels();
  if (channels.State(channel) != ISoundChannels::kStopped) channels.Stop(channel);
  channels.SetVolume(channel, volume * playVolume);
  channelSounds[channel] = sound;
  // The entry above is made even when the sample isn't loaded; UpdateChannels then finds the
  // channel stopped and frees it.
  if (sound && channels.HasSample(sound->sample)) channels.Play(channel, sound->sample, loop);
}

void SoundGroup::StopChannel(int channel) {
  channelSounds.erase(channel);
  SoundChannels().Stop(channel);
}

void SoundGroup::UpdateChannels() {
  ISoundChannels& channels = SoundChannels();
  for (int channel = firstChannel; channel <= lastChannel; ++channel) {
    if (!Busy(*this, channel)) continue;
    int state = channels.State(channel);
    // A paused sound keeps its channel, so it can be resumed.
    if (state == ISoundChannels::kPlaying || state == ISoundChannels::kPaused) continue;
    // Erasing the entry here is fine because the loop counts channels and doesn't walk the map.
    StopChannel(channel);
  }
}

void CreateSoundGroup(const std::string& name, int first, int last) {
  SoundGroup group;
  group.name = name;
  group.firstChannel = std::clamp(first, 0, kHighestChannel);
  // A negative last means a single channel: 4, -1 gives 4 to 4. A last below first is raised to
  // first.
  group.lastChannel = last >= 0 ? std::clamp(last, group.firstChannel, kHighestChannel) : group.firstChannel;
  // Creating a name again replaces the group and forgets which sounds its channels held.
  Groups()[name] = std::move(group);
}

void CreateSoundGroups() {
  CreateSoundGroup("buttons", 0, 1);
  CreateSoundGroup("gui", 2, 3);
  CreateSoundGroup("brain", 4, -1);
  CreateSoundGroup("lines", 5, -1);
  CreateSoundGroup("biology", 6, 11);
  CreateSoundGroup("environment", 12, 18);
}

// The pointer leads into the map: adding groups leaves it valid, ClearSoundGroups doesn't.
SoundGroup* FindSoundGroup(const std::string& group) {
  auto found = Groups().find(group);
  return found == Groups().end() ? nullptr : &found->second;
}

int PlaySoundInGroup(const std::string& path, const std::string& group, bool loop, bool force, float volume) {
  return PlaySampleInGroup(LoadSoundAsset(path), group, loop, force, volume);
}

int PlaySampleInGroup(const SoundRef& sound, const std::string& group, bool loop, bool force, float volume) {
  if (!sound) return -1;
  SoundGroup* found = FindSoundGroup(group);
  if (!found) return -1;  // the game names only its six groups
  return found->Play(sound, loop, force, volume);
}

void StopSoundGroup(const std::string& group) {
  SoundGroup* found = FindSoundGroup(group);
  if (!found) return;
  // The table entries stay, so these channels count as busy until the next UpdateChannels, and an
  // unforced Play before that can return -1.
  for (int channel = found->firstChannel; channel <= found->lastChannel; ++channel) SoundChannels().Stop(channel);
}

std::optional<std::vector<int>> GetSoundGroupChannels(const std::string& group) {
  SoundGroup* found = FindSoundGroup(group);
  if (!found) return std::nullopt;
  std::vector<int> channels;
  for (int channel = found->firstChannel; channel <= found->lastChannel; ++channel) channels.push_back(channel);
  return channels;
}

void SetSoundGroupVolume(float volume, const std::string& group) {
  if (SoundGroup* found = FindSoundGroup(group)) {
    found->volume = volume;
    return;
  }
  // A name that matches no group sets the volume of all groups.
  for (auto& [name, each] : Groups()) each.volume = volume;
}

void UpdateSoundChannels() {
  for (auto& [name, group] : Groups()) group.UpdateChannels();
}

void ClearSoundGroups() { Groups().clear(); }
