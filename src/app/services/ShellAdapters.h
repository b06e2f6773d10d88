#pragma once
#include <memory>

#include "app/AppState.h"
#include "app/services/ShellServices.h"

class Cursor;
struct SharedObjects;

// The shell's services over the subsystems that exist: sound groups and
// music, the keyboard and cursor, and the platform's network completions;
// the game hands them to the application in place of the null objects.

// What the sound services read: the music of the AppState in force, read
// when used.
struct SoundServicesReads {
  AppState* const& state = appState;
  MusicState& Music() const { return state->music; }
};

class SoundGroupServices : public ISoundServices {
 public:
  explicit SoundGroupServices(SoundServicesReads reads = {}) : reads_(reads) {}

  void CreateSoundGroups() override;
  void UpdateChannels() override;
  void UpdateMusic() override;
  void SwitchMusic(const std::string& path) override;
  void PauseLines() override;
  void ResumeLines() override;
  void SetMusicVolume(float volume) override;
  void SetSoundVolume(float volume) override;

 private:
  SoundServicesReads reads_;
};

class KeyCursorInput : public IInputServices {
 public:
  // Samples and resets the cursor of `objects`, the one of the moment.
  explicit KeyCursorInput(const SharedObjects& objects);
  ~KeyCursorInput() override;
  // Makes the cursor (owned here) unless the game has one.
  void Create() override;
  void Update() override;
  void ResetInput() override;
  bool Down(int code) override;
  bool Hit(int code) override;

 private:
  const SharedObjects& objects_;
  std::unique_ptr<Cursor> cursor_;
};

class HttpAsyncEvents : public IAsyncEvents {
 public:
  void Dispatch() override;
};
