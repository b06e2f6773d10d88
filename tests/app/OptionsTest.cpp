/*
 * Tests the settings store: typed getters and setters over a map of texts, the tab-separated file
 * it loads and saves, and the effects each setting has on the game. A setter stores its text under
 * a lower-case key, applies it at once and saves only if asked, while resolution waits for an
 * explicit request. Load starts from the defaults already set and replaces only those values it
 * accepts. Effects are observed through a recorder and the shared state, files in a temporary
 * folder, and messages through a log capture that has to exist before the call it watches.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"
#include "support/TestServices.h"

#include <filesystem>

#include "app/Options.h"
#include "app/TextUtils.h"
#include "app/files/PrintLogger.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/files/Files.h"
#include "AppTestSupport.h"

namespace {

using testing::ElementsAre;

// Records what applying settings asked of the window and sound.
struct RecordingEffects : OptionsEffects {
  std::vector<int> rates;
  std::vector<float> music, sound;
  struct Resolution {
    float w, h;
    bool fullscreen;
    int antialias;
  };
  std::vector<Resolution> resolutions;
  void SetUpdateRate(int rate) override { rates.push_back(rate); }
  void SetMusicVolume(float v) override { music.push_back(v); }
  void SetSoundVolume(float v) override { sound.push_back(v); }
  void SetResolution(float w, float h, bool f, int a) override { resolutions.push_back({w, h, f, a}); }
};

class OptionsTest : public testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the shared state exists before
  // the store is made and outlives it.
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    // Load and Save resolve their path from this global root, so it has to point at the temporary
    // folder before a test touches a file.
    Files::SetUserRoot(folder.Path());
    store.SetEffects(&effects);
  }
  // Joined without a separator, so the folder's path has to end in a slash.
  std::string SettingsFile() const { return folder.Path() + "settings.csv"; }

  TempFolder folder;
  RecordingEffects effects;
  Options store;
  FakeMilliClock clock;  // for a test's timekeeper
};

// What a save writes for defaults at 1920 by 1080: version first, then the other keys in
// alphabetical order, one tab between key and text, and whole numbers with a trailing .0. Tests
// compare it byte for byte, so a new default setting has to be added here too.
const char* const kDefaultText =
    "version\t0.7.18\n"
    "autosave_creatures\ttrue\n"
    "creature\t\n"
    "enable_map_editor\tfalse\n"
    "enable_recorder\tfalse\n"
    "enable_shaders\tfalse\n"
    "framerate\t60.0\n"
    "fullscreen\ttrue\n"
    "half_resolution\tfalse\n"
    "open_patterns_on_start\ttrue\n"
    "pool\ttarninals\n"
    "print_to_log\ttrue\n"
    "resolution_x\t1920.0\n"
    "resolution_y\t1080.0\n"
    "show_keyboard_controls\ttrue\n"
    "trans_pride\tfalse\n"
    "volume_music\t0.5\n"
    "volume_sound\t0.5\n";

TEST_F(OptionsTest, DefaultsAndTheExactFileText) {
  store.SetDefaults(1920, 1080);
  LogCapture log;
  EXPECT_FALSE(store.Load());  // no file: defaults stay, nothing printed
  EXPECT_TRUE(log.lines.empty());
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(ReadFile(SettingsFile()), kDefaultText);
  EXPECT_THAT(log.lines, ElementsAre("- saving options to file -"));
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre("settings.csv"));  // no temporary left
  // Each default was applied as it was set.
  EXPECT_THAT(effects.rates, ElementsAre(60));
  // One entry each: neither the failed Load nor the Save applied anything a second time.
  EXPECT_THAT(effects.music, ElementsAre(0.5f));
  EXPECT_THAT(effects.sound, ElementsAre(0.5f));
}

TEST_F(OptionsTest, TypedGettersOfEveryDefault) {
  store.SetDefaults(1366, 768);
  struct Case {
    const char* key;
    const char* text;
    bool asBool;
    float asFloat;
  };
  // Only the text true reads as true. A float is read from the start of the text as far as it
  // goes, so 0.7.18 gives 0.7, and absent or wordy texts give 0.
  const Case cases[] = {
      {"version", "0.7.18", false, 0.7f},
      {"framerate", "60.0", false, 60.0f},
      {"volume_music", "0.5", false, 0.5f},
      {"volume_sound", "0.5", false, 0.5f},
      {"resolution_x", "1366.0", false, 1366.0f},
      {"resolution_y", "768.0", false, 768.0f},
      {"fullscreen", "true", true, 0.0f},
      {"half_resolution", "false", false, 0.0f},
      {"show_keyboard_controls", "true", true, 0.0f},
      {"print_to_log", "true", true, 0.0f},
      {"enable_shaders", "false", false, 0.0f},
      {"autosave_creatures", "true", true, 0.0f},
      {"creature", "", false, 0.0f},
      {"open_patterns_on_start", "true", true, 0.0f},
      {"enable_recorder", "false", false, 0.0f},
      {"enable_map_editor", "false", false, 0.0f},
      {"pool", "tarninals", false, 0.0f},
      {"trans_pride", "false", false, 0.0f},
      {"antialias", "", false, 0.0f},  // understood, never stored by default
      {"no_such_key", "", false, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.GetString(c.key), c.text) << c.key;
    EXPECT_EQ(store.GetBool(c.key), c.asBool) << c.key;
    EXPECT_FLOAT_EQ(store.GetFloat(c.key), c.asFloat) << c.key;
  }
  // Still only the defaults: asking for antialias and no_such_key above did not add entries to the
  // map.
  EXPECT_EQ(store.settings.size(), 18u);
  EXPECT_EQ(store.GetString("FullScreen"), "true");  // keys are looked up in lower case
}

TEST_F(OptionsTest, SettersStoreTheirFormsUnderLowerCaseKeys) {
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* key;
    const char* stored;
  };
  // Floats are written with the digits of the widened double, so 0.3f becomes 0.30000001192092896
  // and reads back as the same float. Whole numbers keep a .0 even when set as int.
  const Case cases[] = {
      {"int as float", [&] { store.SetInt("framerate", 30, false); }, "framerate", "30.0"},
      {"float", [&] { store.SetFloat("Volume_Music", 0.3f, false); }, "volume_music", "0.30000001192092896"},
      {"bool", [&] { store.SetBool("FULLSCREEN", false, false); }, "fullscreen", "false"},
      {"text keeps case", [&] { store.SetString("Pool", "MyPool", false); }, "pool", "MyPool"},
      {"large float", [&] { store.SetFloat("resolution_x", 1e20f, false); }, "resolution_x", "1.0000000200408773e+20"},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(store.settings.at(c.key), c.stored) << c.what;
  }
  EXPECT_EQ(store.settings.count("Pool"), 0u);
  EXPECT_EQ(shared.State().framerate, 30);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));  // no save asked
  // The last argument asks for the save, which writes the whole store and not just this key.
  store.SetBool("enable_recorder", true, true);
  EXPECT_NE(ReadFile(SettingsFile()).find("enable_recorder\ttrue\n"), std::string::npos);
}

TEST_F(OptionsTest, GetterReadings) {
  struct Case {
    const char* value;
    bool asBool;
    float asFloat;
  };
  // The bool reading is exact, so True with a capital is false. The float reading skips leading
  // spaces, ignores what follows the number and accepts hexadecimal, but gives 0 for NaN, infinity
  // and anything beyond float range.
  const Case cases[] = {
      {"True", false, 0.0f},    {"true", true, 0.0f},   {"loud", false, 0.0f}, {" 12.5abc", false, 12.5f},
      {"-3e2", false, -300.0f}, {"nan", false, 0.0f},   {"inf", false, 0.0f},  {"-Infinity", false, 0.0f},
      {"1e39", false, 0.0f},    {"0x10", false, 16.0f}, {"+.5", false, 0.5f},
  };
  for (const Case& c : cases) {
    // Written straight into the map, past the setters, so a text can be read without being checked
    // or applied.
    store.settings["k"] = c.value;
    EXPECT_EQ(store.GetBool("k"), c.asBool) << c.value;
    EXPECT_FLOAT_EQ(store.GetFloat("k"), c.asFloat) << c.value;
  }
  // Only the first 255 characters are read.
  store.settings["k"] = std::string(255, '1') + "5";
  EXPECT_FLOAT_EQ(store.GetFloat("k"), 0.0f);  // 1e254 is beyond float range: absent
  // 250 spaces and 5 digits make exactly 255 characters, so the whole number is read; with 252
  // spaces below only the digits 123 fall inside the limit.
  store.settings["k"] = std::string(250, ' ') + "12345";
  EXPECT_FLOAT_EQ(store.GetFloat("k"), 12345.0f);
  store.settings["k"] = std::string(252, ' ') + "12345";
  EXPECT_FLOAT_EQ(store.GetFloat("k"), 123.0f);
}

TEST_F(OptionsTest, RefusesTabsLineBreaksAndNul) {
  store.SetString("pool", "tarninals", false);
  LogCapture log;
  // A tab would split the key from its value at the wrong place and a line break would start a new
  // line in the file. The last text needs its length of 8, since a plain literal would end at the
  // NUL.
  const std::string bad[] = {std::string("s3cret\tb"), "s3cret\nb", "s3cret\rb", std::string("s3cret\0b", 8)};
  for (const std::string& text : bad) {
    store.SetString("pool", text, true);
    store.SetString(text, "s3cret", true);
  }
  EXPECT_EQ(store.GetString("pool"), "tarninals");
  EXPECT_EQ(store.settings.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  // Four texts, each refused once as a value and once as a key. A refused call does not save
  // either, although the save was asked for.
  ASSERT_EQ(log.lines.size(), 8u);
  for (const std::string& line : log.lines) {
    EXPECT_EQ(line.rfind("ERROR: ", 0), 0u) << line;
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << "values are never logged";
  }
}

TEST_F(OptionsTest, VersionGuard) {
  struct Case {
    const char* file;
    bool takenOver;
    std::vector<std::string> messages;
    std::string keptAs;  // a file without its version line is damaged: kept beside the new one
  };
  const std::string reset =
      "Resetting settings to default in case it's now expecting different setting types. Sorry for the "
      "inconvenience.";
  auto kept = [&](const std::string& aside) {
    return "ERROR: the settings file is damaged (no version in it); kept as '" + aside +
           "', the settings start as default";
  };
  const std::string aside1 = SettingsFile() + ".damaged";
  const std::string aside2 = SettingsFile() + ".damaged.2";
  // Major and minor have to match and the third part is free, so 0.7.3 and 0.7 are taken over
  // while 0.8.0 and 1.7.18 are not. The version key is matched in its exact case, so Version
  // counts as none. The order of the cases matters: the second damaged file gets the .2 name
  // because the first kept file is still there.
  const Case cases[] = {
      {"version\t0.7.3\npool\tmine\n", true, {"Loading settings (created with version '0.7.3')"}, ""},
      {"version\t0.7\npool\tmine\n", true, {"Loading settings (created with version '0.7')"}, ""},
      {"version\t0.8.0\npool\tmine\n", false, {"GAME UPDATE DETECTED: from '0.8.0' >>> to >>> '0.7.18'", reset}, ""},
      {"version\t1.7.18\npool\tmine\n", false, {"GAME UPDATE DETECTED: from '1.7.18' >>> to >>> '0.7.18'", reset}, ""},
      // Without its version the file is damaged, not from another game.
      {"pool\tmine\n", false, {kept(aside1)}, aside1},
      {"Version\t0.7.18\npool\tmine\n", false, {kept(aside2)}, aside2},
      {"version\tbanana\npool\tmine\n", false, {"GAME UPDATE DETECTED: from 'banana' >>> to >>> '0.7.18'", reset}, ""},
  };
  for (const Case& c : cases) {
    Options fresh;
    fresh.SetDefaults(1920, 1080);
    WriteFile(SettingsFile(), c.file);
    LogCapture log;
    // True even when the values are rejected: the result says that a file with settings was found,
    // not that they were taken over.
    EXPECT_TRUE(fresh.Load()) << c.file;
    EXPECT_EQ(log.lines, c.messages) << c.file;
    EXPECT_EQ(fresh.GetString("pool"), c.takenOver ? "mine" : "tarninals") << c.file;
    if (!c.keptAs.empty()) {
      EXPECT_EQ(ReadFile(c.keptAs), c.file);
      ASSERT_TRUE(fresh.Save());
      EXPECT_EQ(ReadFile(c.keptAs), c.file) << "the save left the kept file alone";
    } else {
      EXPECT_EQ(ReadFile(SettingsFile()), c.file) << "a file with its version stays where it is";
    }
    if (c.takenOver) {
      ASSERT_TRUE(fresh.Save());
      EXPECT_NE(ReadFile(SettingsFile()).find("version\t" + fresh.GetString("version") + "\n"), std::string::npos);
      // Loading does not lift the stored version to the game's own, and the save writes back
      // whatever the store holds.
      EXPECT_NE(fresh.GetString("version"), "0.7.18");
    }
  }
}

TEST_F(OptionsTest, FileLinesAndKeysAsRead) {
  store.SetDefaults(1920, 1080);
  // Only the first two fields of a line count, so pool reads deep and extra is dropped. Lines
  // without a tab or without a key are skipped, and an unknown key is kept.
  const std::string lf =
      "version\t0.7.18\n"
      "Fullscreen\tfalse\n"
      "pool\tdeep\textra\n"
      "volume_music\tloud\n"
      "no tab here\n"
      "\tvalue without key\n"
      "creature\t\n"
      "zz_unknown\tkept\n"
      "\n"
      "enable_recorder\ttrue";  // last line without a line break
  std::string crlf;
  // The same lines with CRLF endings have to load alike; a carriage return left on a value would
  // turn false into another text.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {lf, crlf}) {
    Options fresh;
    fresh.SetDefaults(1920, 1080);
    WriteFile(SettingsFile(), text);
    ASSERT_TRUE(fresh.Load());
    EXPECT_FALSE(fresh.GetBool("fullscreen"));
    EXPECT_EQ(fresh.settings.count("Fullscreen"), 0u);
    EXPECT_EQ(fresh.GetString("pool"), "deep");
    EXPECT_FLOAT_EQ(fresh.GetFloat("volume_music"), 0.5f);  // not a number: the default stays
    EXPECT_EQ(fresh.GetString("zz_unknown"), "kept");
    EXPECT_TRUE(fresh.GetBool("enable_recorder"));
    // The 18 defaults plus zz_unknown; the malformed lines added nothing.
    EXPECT_EQ(fresh.settings.size(), 19u);
    ASSERT_TRUE(fresh.Save());
    std::string saved = ReadFile(SettingsFile());
    EXPECT_NE(saved.find("zz_unknown\tkept\n"), std::string::npos);
    // The save writes plain line feeds, whichever endings the file had before.
    EXPECT_EQ(saved.find('\r'), std::string::npos);
  }
  // With a byte-order mark the first key still reads.
  WriteFile(SettingsFile(), "\xEF\xBB\xBFversion\t0.7.1\npool\tbom\n");
  Options withBom;
  ASSERT_TRUE(withBom.Load());
  EXPECT_EQ(withBom.GetString("pool"), "bom");
  // An empty file is as good as none.
  WriteFile(SettingsFile(), "");
  LogCapture log;
  // Empty differs from damaged: there is nothing to keep, so no message is logged and no copy is
  // set aside.
  EXPECT_FALSE(withBom.Load());
  EXPECT_TRUE(log.lines.empty());
}

// A file cut short (a full disc, a copy that stopped) keeps every whole
// line before the cut: the version comes first, so the rest is taken over.
TEST_F(OptionsTest, AFileCutShortKeepsTheLinesBeforeTheCut) {
  store.SetDefaults(1920, 1080);
  // These four differ from their defaults, so a value that was lost in the cut can be told from
  // one that was taken over.
  store.SetFloat("volume_music", 0.25f, false);
  store.SetBool("enable_recorder", true, false);
  store.SetString("pool", "mine", false);
  store.SetBool("trans_pride", true, false);
  const std::string whole = store.FileText();
  Options defaults;
  defaults.SetDefaults(1920, 1080);
  // Each text is searched for in the full file and the cut falls right after it. Cutting after
  // \npo leaves a key without a tab, which is no setting, so pool falls back to tarninals even
  // though mine was saved. The last case loses only the volume lines.
  const struct {
    const char* what;
    std::string cutAfter;  // the text ends here (and a cut key is no key)
  } cases[] = {
      {"after the version", "version\t0.7.18\n"},
      {"after enable_recorder", "enable_recorder\ttrue\n"},
      {"inside the key pool", "\npo"},
      {"before the last line", "trans_pride\ttrue\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cut = whole.substr(0, whole.find(c.cutAfter) + c.cutAfter.size());
    WriteFile(SettingsFile(), cut);
    Options fresh;
    fresh.SetDefaults(1920, 1080);
    LogCapture log;
    ASSERT_TRUE(fresh.Load());
    EXPECT_THAT(log.lines, ElementsAre("Loading settings (created with version '0.7.18')"));
    for (const auto& [key, value] : store.settings) {
      // A value counts as taken only if its whole line, line break included, lies before the cut.
      // After the cut behind enable_recorder, for example, volume_music is expected to be 0.5 and
      // not 0.25.
      const bool taken = cut.find(key + "\t" + value + "\n") != std::string::npos;
      EXPECT_EQ(fresh.GetString(key), taken ? value : defaults.GetString(key)) << key;
    }
  }
}

// A number setting whose whole value is no finite number in the range the
// game uses (a word, NaN, infinity, beyond float range, a number with a word
// after it, a rate or size the game cannot run at, a volume past full), or a
// true/false setting that is neither, keeps its default, so the save does
// not write it back.
TEST_F(OptionsTest, AValueThatIsNoNumberKeepsItsDefaultWithOneLine) {
  const char* const size = "is not a number from 1 to 65535";
  const char* const volume = "is not a number from 0 to 1";
  const char* const rate = "is not a number from 2 to 240";
  // Loading is stricter than the getters: 7fps would read as 7 through GetFloat, but here the
  // whole value has to be a number in range. 1e38 is a finite float and is refused only because it
  // is above 1.
  const struct {
    const char* key;
    const char* value;
    const char* byDefault;
    const char* said;
  } cases[] = {
      {"resolution_x", "wide", "1920.0", size},
      {"resolution_y", "nan", "1080.0", size},
      {"volume_music", "inf", "0.5", volume},
      {"framerate", "-Infinity", "60.0", rate},
      {"volume_sound", "1e39", "0.5", volume},
      {"Resolution_X", "NaN", "1920.0", size},
      {"resolution_x", "800wide", "1920.0", size},
      {"framerate", "7fps", "60.0", rate},
      {"framerate", "1", "60.0", rate},
      {"resolution_y", "0", "1080.0", size},
      {"volume_music", "1e38", "0.5", volume},
      {"fullscreen", "maybe", "true", "is neither true nor false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    WriteFile(SettingsFile(), std::string("version\t0.7.18\npool\tmine\n") + c.key + "\t" + c.value + "\n");
    Options fresh;
    fresh.SetDefaults(1920, 1080);
    LogCapture log;
    ASSERT_TRUE(fresh.Load());
    // The message and the saved line use the lower-case key even when the file spelled it
    // Resolution_X.
    const std::string key = AsciiLowerCase(c.key);
    EXPECT_THAT(log.lines, ElementsAre("Loading settings (created with version '0.7.18')",
                                       "ERROR: the setting '" + key + "' " + c.said + "; it keeps its default"));
    EXPECT_EQ(fresh.GetString(key), c.byDefault);
    EXPECT_EQ(fresh.GetString("pool"), "mine");
    ASSERT_TRUE(fresh.Save());
    EXPECT_NE(ReadFile(SettingsFile()).find("\n" + key + "\t" + c.byDefault + "\n"), std::string::npos);
  }
}

// A file that holds text but not one setting (zeros left by a crash, a
// stranger's bytes, spaces where the tabs were) gives the defaults, and
// the save at the end of the run must not take the player's only copy.
TEST_F(OptionsTest, AFileWithoutASettingIsKeptAsideBeforeASaveReplacesIt) {
  // None of these has a line of the form key, tab, value. That makes Load return false, unlike a
  // file that only lacks its version.
  const std::string cases[] = {
      std::string(4096, '\0'),
      "\x89PNG\r\n\x1a\n\x01\x02\x03",
      "version 0.7.18\npool mine\n",
  };
  int n = 0;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(++n);
    WriteFile(SettingsFile(), bytes);
    Options fresh;
    fresh.SetDefaults(1920, 1080);
    LogCapture log;
    EXPECT_FALSE(fresh.Load());
    // The kept files of earlier rounds are still in the folder, so the names run .damaged,
    // .damaged.2, .damaged.3 and no earlier copy is overwritten.
    const std::string aside = SettingsFile() + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
    EXPECT_THAT(log.lines, ElementsAre("ERROR: the settings file is damaged (no setting in it); kept as '" + aside +
                                       "', the settings start as default"));
    EXPECT_EQ(fresh.GetString("pool"), "tarninals");
    ASSERT_TRUE(fresh.Save());
    EXPECT_EQ(ReadFile(aside), bytes);
    EXPECT_EQ(ReadFile(SettingsFile()), kDefaultText);
  }
}

// A file past the cap is not read at all (a huge one would be held several
// times over while it is split), and the save must not take it either.
TEST_F(OptionsTest, AFileLargerThanTheCapIsKeptAsideUnread) {
  std::string bytes = "version\t0.7.18\npool\tmine\nzz_padding\t";
  // Pads the file to exactly one byte over the cap. Its lines are otherwise valid, so the size
  // alone is what gets it refused.
  bytes += std::string(Options::kMaxFileBytes - bytes.size() + 1, 'x');
  WriteFile(SettingsFile(), bytes);
  Options fresh;
  fresh.SetDefaults(1920, 1080);
  LogCapture log;
  EXPECT_FALSE(fresh.Load());
  const std::string aside = SettingsFile() + ".damaged";
  EXPECT_THAT(log.lines,
              ElementsAre("ERROR: the settings file is damaged (larger than " + std::to_string(Options::kMaxFileBytes) +
                          " bytes); kept as '" + aside + "', the settings start as default"));
  EXPECT_EQ(fresh.GetString("pool"), "tarninals");
  ASSERT_TRUE(fresh.Save());
  EXPECT_EQ(ReadFile(aside), bytes);
}

TEST_F(OptionsTest, LoadedNulIsRefused) {
  const char text[] = "version\t0.7.18\npool\tbad\0pool\n";
  // The explicit length carries the NUL inside the text along and leaves out only the literal's
  // own terminator.
  WriteFile(SettingsFile(), std::string(text, sizeof text - 1));
  store.SetString("pool", "tarninals", false);
  // Only the bad value is refused, not the file: Load succeeds and pool keeps what the store held
  // before.
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.GetString("pool"), "tarninals");
}

TEST_F(OptionsTest, FailedSaveReturnsFalseSaysWhyAndKeepsTheOldFile) {
  store.SetDefaults(1920, 1080);
  ASSERT_TRUE(store.Save());
  store.SetString("pool", "changed", false);
  const std::string busy = folder.Path() + "busy/";
  // A folder that is named like the settings file and is not empty makes the final rename fail
  // after the temporary file has been written.
  std::filesystem::create_directories(busy + "settings.csv/inside");
  // Each case stops the save at a different stage: while writing (16 bytes are too few for the
  // file), at the rename, and when the temporary file is created.
  const struct {
    const char* what;
    std::string root;
    const char* reason;
    rlim_t sizeLimit;
  } cases[] = {
      {"the disc is full", folder.Path(), "cannot write: File too large", 16},
      {"settings.csv is a folder", busy, "cannot rename: Is a directory", RLIM_INFINITY},
      {"the folder is missing", folder.Path() + "missing/", "cannot make a temporary file: No such file or directory",
       RLIM_INFINITY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Files::SetUserRoot(c.root);
    LogCapture log;
    bool saved = true;
    if (c.sizeLimit != RLIM_INFINITY) {
      // The limit holds for this block only, so it is lifted again before the checks below run.
      ScopedFileSizeLimit limit(c.sizeLimit);
      saved = store.Save();
    } else {
      saved = store.Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_THAT(log.lines, ElementsAre("ERROR: could not save the settings to '" + c.root + "settings.csv' (" +
                                       c.reason + "); the old file stays"));
  }
  // The failed saves changed neither side: the file still has the defaults while the store keeps
  // the unsaved value.
  EXPECT_EQ(ReadFile(SettingsFile()), kDefaultText);
  EXPECT_EQ(store.GetString("pool"), "changed");
  EXPECT_TRUE(std::filesystem::is_directory(busy + "settings.csv/inside"));
  // No temporary file is left behind by the failed saves.
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre("busy", "settings.csv"));
  // An empty root is refused, so the store never writes into the file
  // system's root.
  Files::SetUserRoot(folder.Path() + "missing/");
  // The refusal leaves the previous root in force, so the Save and Load below still aim at the
  // missing folder and fail there.
  EXPECT_FALSE(Files::SetUserRoot(""));
  EXPECT_EQ(Files::UserRoot(), folder.Path() + "missing/");
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.Load());
}

TEST_F(OptionsTest, FramerateAppliesASaneRateAndKeepsTheText) {
  // The rate also goes to the shared timekeeper, so one has to exist for its target to be checked.
  shared.MakeTimeKeeper(clock);
  struct Case {
    const char* text;
    int rate;
  };
  // Rates below 2 fall back to 60 instead of being raised to 2, and so do words, NaN and infinity,
  // which read as 0. Rates above 240 are cut to 240, fractions included.
  const Case cases[] = {{"30.0", 30}, {"45", 45},  {"2", 2},    {"1.9", 60},    {"0", 60},   {"-30", 60},
                        {"fast", 60}, {"nan", 60}, {"inf", 60}, {"240.5", 240}, {"1e9", 240}};
  for (const Case& c : cases) {
    effects.rates.clear();
    store.SetString("framerate", c.text, false);
    EXPECT_EQ(shared.State().framerate, c.rate) << c.text;
    EXPECT_EQ(Shared().timeKeeper->targetRate, c.rate) << c.text;
    EXPECT_THAT(effects.rates, ElementsAre(c.rate)) << c.text;
    // The text stays as given even when another rate was applied, so the store and the running
    // game can differ.
    EXPECT_EQ(store.GetString("framerate"), c.text);
  }
}

TEST_F(OptionsTest, VolumesClampToUnitRange) {
  struct Case {
    const char* text;
    float volume;
  };
  // Unreadable texts become 0 before the clamp, so inf gives silence and not full volume. This is
  // the setter's path; the same text met while loading a file would leave the default of 0.5.
  const Case cases[] = {{"0.25", 0.25f}, {"2", 1.0f}, {"-1", 0.0f}, {"nan", 0.0f}, {"inf", 0.0f}, {"loud", 0.0f}};
  for (const Case& c : cases) {
    effects.music.clear();
    effects.sound.clear();
    store.SetString("volume_music", c.text, false);
    store.SetString("volume_sound", c.text, false);
    EXPECT_THAT(effects.music, ElementsAre(c.volume)) << c.text;
    EXPECT_THAT(effects.sound, ElementsAre(c.volume)) << c.text;
  }
}

TEST_F(OptionsTest, ResolutionAppliesOnlyOnRequest) {
  struct Case {
    float x, y;
    bool fullscreen, half;
    const char* antialias;
    float w, h;
    int aa;
  };
  // Halving applies only in fullscreen and does not go below 1024 by 768: 1600 by 1200 would be
  // 800 by 600 and is raised, while 3840 by 2160 becomes 1920 by 1080. Antialias drops its
  // fraction, so 2.7 gives 2, and is 0 when not set.
  const Case cases[] = {
      {1600, 1200, true, true, nullptr, 1024, 768, 0},
      {1600, 1200, false, true, nullptr, 1600, 1200, 0},
      {3840, 2160, true, true, "4", 1920, 1080, 4},
      {1920, 1080, true, false, "2.7", 1920, 1080, 2},
  };
  for (const Case& c : cases) {
    effects.resolutions.clear();
    Options fresh;
    fresh.SetEffects(&effects);
    fresh.SetFloat("resolution_x", c.x, false);
    fresh.SetFloat("resolution_y", c.y, false);
    fresh.SetBool("fullscreen", c.fullscreen, false);
    fresh.SetBool("half_resolution", c.half, false);
    if (c.antialias) fresh.SetString("antialias", c.antialias, false);
    ASSERT_TRUE(effects.resolutions.empty());  // setting the parts alone changes nothing
    // The one call that changes the window; the name is matched without regard to case, as setting
    // keys are.
    fresh.Apply("Resolution");
    ASSERT_EQ(effects.resolutions.size(), 1u);
    EXPECT_FLOAT_EQ(effects.resolutions[0].w, c.w);
    EXPECT_FLOAT_EQ(effects.resolutions[0].h, c.h);
    EXPECT_EQ(effects.resolutions[0].fullscreen, c.fullscreen);
    EXPECT_EQ(effects.resolutions[0].antialias, c.aa);
  }
}

TEST_F(OptionsTest, ApplyAllWalksKeysThenResolution) {
  store.SetDefaults(1920, 1080);
  // Clears what SetDefaults recorded. The store points at this same object, so assigning to it
  // keeps that pointer valid.
  effects = RecordingEffects();
  store.ApplyAll();
  EXPECT_THAT(effects.rates, ElementsAre(60));
  // One change of resolution for the whole walk, although several keys feed into it.
  EXPECT_EQ(effects.resolutions.size(), 1u);
  EXPECT_FLOAT_EQ(effects.resolutions[0].w, 1920.0f);
  // Without effects nothing breaks.
  Options bare;
  bare.SetDefaults(800, 600);
  bare.ApplyAll();
  EXPECT_EQ(shared.State().framerate, 60);
}

TEST_F(OptionsTest, PrintToLogOnlySwitchesOff) {
  TempFolder logs;
  auto logger = PrintLogger::RotateCrashLog(false, logs.Path());
  store.SetBool("print_to_log", true, false);
  EXPECT_TRUE(Shared().logger->isOn);
  store.SetBool("print_to_log", false, false);
  EXPECT_FALSE(Shared().logger->isOn);
  // Setting it to true leaves the logger as it is, so output that was switched off does not come
  // back.
  store.SetBool("print_to_log", true, false);
  EXPECT_FALSE(Shared().logger->isOn);
}

TEST_F(OptionsTest, TransPrideOnlyRecolours) {
  store.SetBool("trans_pride", false, false);
  // Setting false first leaves the starting colours alone; the two accents differ here and become
  // the same pink only after true.
  EXPECT_FLOAT_EQ(shared.State().accentColor.GetR(), 0xCD / 255.0f);
  EXPECT_FLOAT_EQ(shared.State().accentShade.GetR(), 0.65f);
  store.SetBool("trans_pride", true, false);
  for (const ZelColor& c : {shared.State().accentColor, shared.State().accentShade}) {
    EXPECT_FLOAT_EQ(c.GetR(), 0xF7 / 255.0f);
    EXPECT_FLOAT_EQ(c.GetG(), 0xA8 / 255.0f);
    EXPECT_FLOAT_EQ(c.GetB(), 0xB8 / 255.0f);
  }
  store.SetBool("trans_pride", false, false);
  EXPECT_FLOAT_EQ(shared.State().accentColor.GetG(), 0xA8 / 255.0f);  // pink until the next start
}

TEST_F(OptionsTest, AppliesToTheStateItIsHanded) {
  AppState* const mine = &shared.State();
  AppState other;  // now the one in force
  // Given a state explicitly, the store writes to that one, even though the newer state has since
  // become the shared one.
  Options handed(mine);
  handed.SetFloat("framerate", 30, false);
  handed.SetBool("trans_pride", true, false);
  EXPECT_EQ(mine->framerate, 30);
  EXPECT_FLOAT_EQ(mine->accentColor.GetG(), 0xA8 / 255.0f);
  EXPECT_FLOAT_EQ(mine->accentShade.GetG(), 0xA8 / 255.0f);
  EXPECT_EQ(other.framerate, 60) << "the state in force is left alone";
  EXPECT_FLOAT_EQ(other.accentColor.GetR(), 0xCD / 255.0f);
}

TEST(ParseVersion, ReadsThreePartsLikeAtoi) {
  struct Case {
    const char* text;
    std::array<int, 3> parts;
  };
  // Each part is read on its own up to what is not a digit: x3 gives 0, 7b gives 7, and a number
  // too large for an int stops at the largest int. Absent parts are 0, and a fourth part is
  // ignored.
  const Case cases[] = {
      {"0.7.18", {0, 7, 18}},
      {"1.0", {1, 0, 0}},
      {"banana", {0, 0, 0}},
      {"", {0, 0, 0}},
      {" 2.x3.-4", {2, 0, -4}},
      {"0.7.18.9", {0, 7, 18}},
      {"+3.7b.99999999999", {3, 7, 2147483647}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVersion(c.text), c.parts) << c.text;
}

}  // namespace
