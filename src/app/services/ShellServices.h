#pragma once
#include <string>

#include "app/services/BodyServices.h"
#include "app/services/GuiServices.h"
#include "app/services/LevelServices.h"
#include "app/ModeKinds.h"
#include "app/services/ScriptCaches.h"
#include "app/services/SharingServices.h"

class LineController;

// The services the application class calls each frame and at start-up.
// Each is an interface its owner implements; where none exists yet a null
// object (services/NullServices.h) finishes at once, so start-up and loading always
// finish while a service is still being built.

// Asset loading and caches.
class IAssetServices {
 public:
  virtual ~IAssetServices() = default;
  // Creates the asset caches.
  virtual void ResetCaches() = 0;
  // The shared light image (three frames of "gfx/unsheeted/light/light.png").
  virtual void LoadLightImage() = 0;
  // The three slider drawings of "gfx/menus/".
  virtual void LoadSliderDrawings() = 0;
  // A packed asset file with its index; svg picks the SVG kind of text.
  virtual void LoadMungedTexts(const std::string& file, const std::string& index, bool svg) = 0;
  virtual void LoadMungedImages(const std::string& file, const std::string& index) = 0;
  // The GUI buttons' hover and select sounds.
  virtual void LoadButtonSounds() = 0;
  virtual void ClearSvgCache() = 0;
  virtual void ClearTextCache() = 0;
  virtual void ClearImageCache() = 0;
};

// Sound groups, their channels and the music.
class ISoundServices {
 public:
  virtual ~ISoundServices() = default;
  virtual void CreateSoundGroups() = 0;
  // Advances every group's channels, then the music.
  virtual void UpdateChannels() = 0;
  virtual void UpdateMusic() = 0;
  virtual void SwitchMusic(const std::string& path) = 0;
  // The one channel of the "lines" group, paused with the game.
  virtual void PauseLines() = 0;
  virtual void ResumeLines() = 0;
  // Volumes, 0..1.
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetSoundVolume(float volume) = 0;
};

// The voice-line controller and its subtitles.
class IVoiceLines {
 public:
  virtual ~IVoiceLines() = default;
  virtual void Build() = 0;
  virtual void LoadLineSet(const std::string& set) = 0;
  // Queues the line of that name from the "passage" set to begin a second
  // later; false when the set has no such line.
  virtual bool QueuePassage(const std::string& name) = 0;
  // Centres the subtitle at that fraction of the screen height.
  virtual void PlaceSubtitle(float height) = 0;
  virtual void Update(IModeCanvas& canvas) = 0;
  // Draws the subtitle panel on the canvas's "hud" layer.
  virtual void Draw(IModeCanvas& canvas) = 0;
  // Forgets which lines were queued, so they can be queued again.
  virtual void ForgetQueued() = 0;
  // The controller the level's line functions queue on; none without one.
  virtual LineController* Controller() { return nullptr; }
};

// The cursor and the keyboard as the application reads them (keys read
// with the empty owner).
class IInputServices {
 public:
  virtual ~IInputServices() = default;
  // Creates the cursor, the key-name table and the keyboard owner.
  virtual void Create() = 0;
  // Once per update.
  virtual void Update() = 0;
  // Clears every key, character, wheel and mouse-button state.
  virtual void ResetInput() = 0;
  virtual bool Down(int code) = 0;
  virtual bool Hit(int code) = 0;
};

// Screenshots: the frame rendered into an off-screen image, then saved.
class IScreenshots {
 public:
  virtual ~IScreenshots() = default;
  // Points the canvas at an off-screen image of the device size.
  virtual void BeginCapture(IModeCanvas& canvas) = 0;
  // Saves the captured frame and points the canvas back at the screen.
  virtual void SaveCapture(IModeCanvas& canvas) = 0;
};

// The platform's asynchronous event sources (finished network requests):
// each update runs the completion handlers of whatever has finished.
class IAsyncEvents {
 public:
  virtual ~IAsyncEvents() = default;
  virtual void Dispatch() = 0;
};

// Every service the shell calls, not owned.
struct ShellServices {
  IGuiServices* gui = nullptr;
  IAssetServices* assets = nullptr;
  ISoundServices* sound = nullptr;
  IVoiceLines* lines = nullptr;
  IInputServices* input = nullptr;
  IScreenshots* screenshots = nullptr;
  IAsyncEvents* async = nullptr;
  ICreatureServer* server = nullptr;
  IScriptCaches* scripts = nullptr;
  IGeneratorRegistry* limbGenerators = nullptr;
  IGeneratorRegistry* cellGenerators = nullptr;
  IModeMaker* modes = nullptr;
};
