#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "app/AppState.h"

// What applying a setting changes outside the shell's own state. The
// application implements it over the frame loop, the window and the sound
// groups; with none set those effects are skipped.
class OptionsEffects {
 public:
  virtual ~OptionsEffects() = default;

  // The frame loop's fixed update rate (already made sane: 2..240).
  virtual void SetUpdateRate(int rate) = 0;

  // The music channel's volume, 0..1.
  virtual void SetMusicVolume(float volume) = 0;

  // The volume of every sound group, 0..1.
  virtual void SetSoundVolume(float volume) = 0;

  // The window size and mode (the application's SetResolution).
  virtual void SetResolution(float width, float height, bool fullscreen, int antialias) = 0;
};

// The settings store: text keys (lower case) to text values, filled from
// built-in defaults, then from "settings.csv" in the user-data folder, and
// applied to the running game key by key. Keys and values never hold TAB,
// CR, LF or NUL: a setter refuses them with an ERROR line (naming the key,
// never the value) and leaves the store as it was.
class Options {
 public:
  static constexpr const char* kVersion = "0.7.18";
  // Largest settings file read: the game writes well under a kilobyte, and
  // a larger file is damaged (kept aside like one without a setting).
  static constexpr size_t kMaxFileBytes = 64 * 1024;

  // Applies the framerate and the accents to the AppState that `state`
  // names when a key is applied (the one in force by default).
  explicit Options(AppState* const& state = appState) : state_(state) {}
  // Stops being `Shared().options`.
  ~Options();
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  // The store, ordered by key.
  std::map<std::string, std::string> settings;

  // Where applied settings reach the window and sound; may be null.
  void SetEffects(OptionsEffects* effects) { effects_ = effects; }

  // Stores every default through the setters (each applied as it is set).
  // The resolution defaults are the desktop display mode's size.
  void SetDefaults(int desktopWidth, int desktopHeight);

  // Reads "settings.csv" over the store. False when the file is missing or
  // empty; true otherwise. A file whose
  // version differs from ours in major or minor is ignored (with two lines).
  // An unreadable file, or one holding text but no setting, is renamed
  // aside (one ERROR line) before a save could replace it, and gives false;
  // one without a version line is damaged: renamed aside likewise, the
  // defaults stay. A number setting whose whole value is no finite number
  // in the range the game uses, or a true/false setting whose value is
  // neither, keeps its default, with one ERROR line naming the key.
  bool Load();

  // Takes over the text of a settings file as Load does (true when not empty).
  bool LoadText(const std::string& text);

  // Writes the whole store to "settings.csv" atomically; false, after an
  // ERROR line with the reason, when the write fails (the old file stays).
  bool Save();

  // The text Save writes: "key\tvalue\n" per entry, the version first,
  // then the others sorted by key.
  std::string FileText() const;

  // Files::UserRoot() + "settings.csv".
  static std::string FilePath();

  // Applies one key to the running game; unknown keys do nothing.
  void Apply(const std::string& key);

  // Applies every stored key in key order, then "resolution".
  void ApplyAll();

  // The stored text, "" when absent.
  std::string GetString(const std::string& key) const;

  // True only for a stored value of exactly "true".
  bool GetBool(const std::string& key) const;

  // The value read as C's atof reads a number (0 without a leading number);
  // 0 when absent, and "nan" and "inf" (or a number beyond float range)
  // count as absent.
  float GetFloat(const std::string& key) const;

  // Store the value in its stored form, apply the key, and save the file
  // when save is true. Numbers are stored as NumberText ("60.0", "0.5").
  void SetString(const std::string& key, const std::string& value, bool save);
  void SetBool(const std::string& key, bool value, bool save);
  void SetFloat(const std::string& key, float value, bool save);
  void SetInt(const std::string& key, int value, bool save);

 private:
  // LoadText with the file's lines already split into entries.
  bool TakeEntries(const std::map<std::string, std::string>& found);

  OptionsEffects* effects_ = nullptr;
  AppState* const& state_;
};

// Makes an empty settings store and makes it `Shared().options`. The caller owns it.
[[nodiscard]] std::unique_ptr<Options> CreateOptions();

// The first three "."-separated parts of a version as atoi reads them;
// missing parts read 0.
std::array<int, 3> ParseVersion(const std::string& text);
