/*
 * Passes the shell's sound, input and network calls on to the subsystems that do the work. The
 * music is looked up through the application state at each call, so that state must exist by then.
 * The cursor is looked up in the shared objects each time, and updating or resetting does nothing
 * while there is none.
 */
#include "app/services/ShellAdapters.h"

#include "app/Cursor.h"
#include "app/Key.h"
#include "app/AppState.h"
#include "app/sound/SoundChannels.h"
#include "app/sound/SoundGroup.h"
#include "app/SharedObjects.h"
#include "platform/http/Http.h"

namespace {
// Pauses or resumes the channels of the "lines" group.
template <typename Fn>
void ForLineChannels(Fn fn) {
  auto channels = GetSoundGroupChannels("lines");
  // Without channels for the group there is nothing to pause or resume.
  if (!channels) return;
  for (int channel : *channels) fn(channel);
}
}  // namespace

void SoundGroupServices::CreateSoundGroups() { ::CreateSoundGroups(); }
void SoundGroupServices::UpdateChannels() { UpdateSoundChannels(); }
void SoundGroupServices::UpdateMusic() { reads_.Music().Update(); }
void SoundGroupServices::SwitchMusic(const std::string& path) { reads_.Music().Switch(path); }

void SoundGroupServices::PauseLines() {
  ForLineChannels([](int channel) {
    // Only playing channels are paused; those in another state are left alone.
    if (SoundChannels().State(channel) == ISoundChannels::kPlaying) SoundChannels().Pause(channel);
  });
}

void SoundGroupServices::ResumeLines() {
  ForLineChannels([](int channel) {
    // Only paused channels are resumed, so a stopped line does not start again.
    if (SoundChannels().State(channel) == ISoundChannels::kPaused) SoundChannels().Resume(channel);
  });
}

void SoundGroupServices::SetMusicVolume(float volume) { SoundChannels().SetMusicVolume(volume); }

// The empty group name sets every group.
void SoundGroupServices::SetSoundVolume(float volume) { SetSoundGroupVolume(volume, ""); }

KeyCursorInput::KeyCursorInput(const SharedObjects& objects) : objects_(objects) {}
KeyCursorInput::~KeyCursorInput() = default;

void KeyCursorInput::Create() {
  Cursor::Create(cursor_);
  Key::Create();
}

void KeyCursorInput::Update() {
  if (objects_.cursor) objects_.cursor->Update();
}

void KeyCursorInput::ResetInput() {
  if (objects_.cursor) objects_.cursor->ResetInput();
}

bool KeyCursorInput::Down(int code) { return Key::Down("", code); }
// Key::Hit gives a count, reduced here to whether there was one.
bool KeyCursorInput::Hit(int code) { return Key::Hit("", code) > 0; }

void HttpAsyncEvents::Dispatch() { Http::DispatchCompletions(); }
