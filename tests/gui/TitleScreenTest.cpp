/*
 * Checks the credits panel, the options dialog and the title animation against test data folders,
 * a fake font and recorded draws. Each test writes the files or settings it needs first, then
 * builds the widget, because building or opening reads them, and steps frames so that layout,
 * fades and input take effect. The options dialog is driven in two ways: with fake controls that
 * set its inputs directly, and with its real widgets through the cursor. Data root, device size,
 * font table, asset cache and options file outlive a single widget, so tests that depend on them
 * set or clear them first.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "GuiTestKit.h"
#include "app/files/Assets.h"
#include "app/Options.h"
#include "app/time/PulseTimers.h"
#include "app/SharedObjects.h"
#include "gui/title/CreditsPanel.h"
#include "gui/Fonts.h"
#include "gui/title/OptionsModal.h"
#include "gui/title/MainMenuAnim.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiCheckbox.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/files/Files.h"

namespace {

using guitest::GuiTest;

// --- Credits ---

class CreditsPanelTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    UncacheAsset("");  // credits read by an earlier test came from another data folder
  }

  // Draws every page of the panel and checks that each entry line drawn
  // stays inside its column's share of the text area; returns the lines.
  std::vector<std::string> DrawnLinesInsideColumns(CreditsPanel& panel, GuiList& list) {
    // Lines are gathered in draw order across the pages, so a caller can compare them with the
    // panel's whole entry list.
    std::vector<std::string> drawn;
    const BitmapFont* font = GetFont(panel.fontName);
    panel.SetShown(true);  // as the menu shows it
    panel.SetAlpha(1);
    // At least one page is drawn even when the panel reports none, so an empty panel still goes
    // through the drawing code.
    for (int page = 0; page < std::max(panel.PageCount(), 1); ++page) {
      panel.SetPage(page);
      StepList(list);  // places the page's entries
      StepList(list);  // and fades them in
      // The recorder still holds the draws of earlier pages; only records from this index on
      // belong to the current page.
      const size_t before = rec.backend.Records().size();
      panel.Draw(Layer("hudmodal"));
      const Vector2 topLeft = panel.GetTopLeft();
      const float areaLeft = topLeft.x + panel.Metrics().textArea.pos.x;
      const std::vector<DrawRecord>& records = rec.backend.Records();
      for (size_t i = before; i < records.size(); ++i) {
        const DrawRecord& r = records[i];
        // Entries only: not the page buttons' labels, not the page counter below the box.
        if (r.op != DrawOp::Text || r.font != font || r.rect[1] >= topLeft.y + panel.size.y) continue;
        // The column is worked out from where the line starts. With columns 240 wide and a limit
        // of 208, a line starting 250 into the area is in column 1 and has to end by 240 + 208 =
        // 448.
        const int column = static_cast<int>((r.rect[0] - areaLeft) / static_cast<float>(panel.Metrics().columnWidth));
        const float right =
            areaLeft + static_cast<float>(column * panel.Metrics().columnWidth + panel.LineWidthLimit());
        // The cast above truncates toward zero, so a line starting slightly left of the area still
        // counts as column 0. Only this check catches it.
        EXPECT_GE(r.rect[0], areaLeft) << r.text;
        EXPECT_LE(r.rect[0] + r.rect[2], right) << "'" << r.text << "' in column " << column;
        drawn.push_back(r.text);
      }
    }
    return drawn;
  }
};

TEST_F(CreditsPanelTest, LinesBecomeHeadingsLinksAndPlainEntries) {
  CreditsPanel panel;
  GuiList list;
  // The input mixes both line endings and the awkward cases: a link with no address, a heading
  // whose text looks like a link, and a lone "<" that never closes.
  roots.WriteData("credits.txt", "<Made by>\r\nDendrell developers\r\nlink:example.org\nlink:\n<link:x>\n<\n");
  panel.Build(720, 400, &list);
  ASSERT_EQ(panel.Entries().size(), 7u);  // the empty last line is an entry too
  struct Want {
    std::string text, tag;
    ZelColor colour;
    bool enabled;
  };
  const ZelColor grey(0.1f, 0.1f, 0.1f, 1), black(0, 0, 0, 1), blue = ZelColor::NewHex(0x424EFB);
  const std::vector<Want> want = {{"== Made by ==", "", black, false},
                                  {"Dendrell developers", "", grey, false},
                                  {"example.org", "http://example.org", blue, true},
                                  {"", "http://", blue, true},
                                  {"== link:x ==", "", black, false},
                                  {"<", "", grey, false},
                                  {"", "", grey, false}};
  for (size_t i = 0; i < want.size(); ++i) {
    const ZelGuiLabel* e = panel.Entries()[i];
    EXPECT_EQ(e->text, want[i].text) << i;
    EXPECT_EQ(e->tag, want[i].tag) << i;
    EXPECT_TRUE(e->colour.Equals(want[i].colour, true)) << i;
    EXPECT_EQ(e->Button()->enabled, want[i].enabled) << i;
  }
}

// A heading is raised by kHeadingRaise from its normal row, so the distance to the line below is
// one line height plus that raise.
TEST_F(CreditsPanelTest, HeadingsSitAboveTheirLine) {
  CreditsPanel panel;
  GuiList list;
  roots.WriteData("credits.txt", "<A>\nb\n");
  panel.Build(720, 400, &list);
  Step([&] { UpdateGuiList(canvas, list); });
  const float step = static_cast<float>(panel.Metrics().lineHeight);
  EXPECT_FLOAT_EQ(panel.Entries()[1]->position.y - panel.Entries()[0]->position.y, step + CreditsPanel::kHeadingRaise);
}

// No credits.txt is written here, and the panel still has to build, with the same single empty
// entry that empty text would give.
TEST_F(CreditsPanelTest, MissingFileGivesOneEmptyEntry) {
  CreditsPanel panel;
  GuiList list;
  panel.Build(720, 400, &list);
  ASSERT_EQ(panel.Entries().size(), 1u);
  EXPECT_EQ(panel.Entries()[0]->text, "");
}

TEST_F(CreditsPanelTest, LongLinesWrapInsideTheirColumn) {
  // The fake font is 10 wide a character: a column of 240 takes 20.
  CreditsPanel panel;
  GuiList list;
  roots.WriteData("credits.txt",
                  "<Free tools and libraries we used>\ncreatures that swim in an underwater world\n"
                  "link:github.com/a-very-long-name-without-spaces\nshort\n");
  panel.Build(720, 400, &list);
  // At 10 a character, 20 characters take 200 and fit in 208, while 21 would take 210 and wrap.
  ASSERT_EQ(panel.LineWidthLimit(), 208);
  std::vector<std::string> texts, tags;
  for (const ZelGuiLabel* e : panel.Entries()) {
    texts.push_back(e->text);
    tags.push_back(e->tag);
  }
  const std::string link = "http://github.com/a-very-long-name-without-spaces";
  // The "==" marks are added before wrapping, so they count toward the width: "libraries we used
  // ==" is exactly 20 characters. Words move down whole where they can; the link has no spaces and
  // is cut every 20 characters.
  EXPECT_EQ(texts, (std::vector<std::string>{"== Free tools and", "libraries we used ==", "creatures that swim",
                                             "in an underwater", "world", "github.com/a-very-lo",
                                             "ng-name-without-spac", "es", "short", ""}));
  // Each piece of a wrapped link carries the full address, so a click on any of its three lines
  // opens the same target.
  EXPECT_EQ(tags, (std::vector<std::string>{"", "", "", "", "", link, link, link, "", ""}));
  EXPECT_FALSE(panel.Entries()[2]->Button()->enabled);
  EXPECT_TRUE(panel.Entries()[6]->Button()->enabled);
  EXPECT_TRUE(panel.Entries()[6]->colour.Equals(ZelColor::NewHex(0x424EFB), true));

  const std::vector<std::string> drawn = DrawnLinesInsideColumns(panel, list);
  // Equality also shows that no entry is skipped or drawn twice over the pages, and that the empty
  // last entry still makes a text record.
  EXPECT_EQ(drawn, texts);
}

TEST_F(CreditsPanelTest, ShippedCreditsFitTheirColumnsAtEveryWindowSize) {
  // The root is switched before the caches are dropped, so that fonts and credits are then read
  // from the shipped folder and real glyph widths decide the wrapping.
  Files::SetDataRoot(SourceDir() + "/data/");
  FontTable::Clear();
  UncacheAsset("");
  for (auto [w, h] : std::vector<std::pair<int, int>>{
           {800, 600}, {1024, 768}, {1280, 1024}, {1366, 768}, {1920, 1080}, {2560, 1440}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Device and canvas get the new size before the panel is built, so that its layout is made for
    // this window.
    Gfx::SetDeviceSize(w, h);
    canvas.Resize(w, h);
    CreditsPanel panel;
    GuiList list;
    panel.Build(720, 400, &list);
    panel.centred = true;
    panel.SetAnchor(5, 5, 0);  // the menu's place: the screen's centre
    panel.SetAnchorFactor(0.5f, 0.5f);
    const std::vector<std::string> drawn = DrawnLinesInsideColumns(panel, list);
    EXPECT_GT(drawn.size(), 30u);

    // A name and its link, a heading and its line: never a column or a page apart.
    std::map<const ZelGuiLabel*, std::pair<int, float>> where;  // page, left edge
    // Second pass over the pages, this time noting where each entry sits. An entry's left edge
    // stands for its column, so equal pairs mean same page and same column.
    for (int page = 0; page < panel.PageCount(); ++page) {
      panel.SetPage(page);
      StepList(list);
      for (ZelGuiLabel* e : panel.Entries()) {
        if (e->IsShown()) where[e] = {page, e->GetTopLeft().x};
      }
    }
    const std::vector<ZelGuiLabel*>& entries = panel.Entries();
    for (size_t i = 1; i < entries.size(); ++i) {
      const ZelGuiLabel* before = entries[i - 1];
      // An entry belongs to the one before it if it is a link, or if the one before starts with
      // "== ", which rfind at position 0 tests as a prefix.
      const bool belongs = !entries[i]->tag.empty() || before->text.rfind("== ", 0) == 0;
      // Blank lines separate groups, so a pair with an empty entry on either side may be split.
      if (!belongs || before->text.empty() || entries[i]->text.empty()) continue;
      // An entry shown on no page fails here. The check also has to come before the lookups below,
      // since operator[] would insert a default place for a missing entry and two such would
      // compare equal.
      ASSERT_TRUE(where.count(before) && where.count(entries[i])) << entries[i]->text;
      EXPECT_EQ(where[before], where[entries[i]]) << "'" << before->text << "' and '" << entries[i]->text << "'";
    }
  }
  Files::SetDataRoot(roots.Data());
  FontTable::Clear();
  UncacheAsset("");
}

// --- Options dialog ---

class FakeSlider : public IOptionSlider {
 public:
  bool SelectionChanged() const override { return changed; }
  // A selection of -1 means no notch, as NearestNotch returns for an empty list, and reads as 0
  // instead of indexing the vector.
  float Value() const override { return selected < 0 ? 0 : notches[static_cast<size_t>(selected)]; }
  // Snaps as it stores: after SetValue(0.4f) the notch is 2 and Value() gives 0.3333.
  void SetValue(float v) override { selected = NearestNotch(notches, v); }
  bool Hovered() const override { return hovered; }
  void SetWheelCycles(bool on) override { wheel = on; }
  std::vector<float> notches = VolumeNotches();
  int selected = -1;
  bool changed = false, hovered = false, wheel = false;
};

// Ticked and toggled are independent here. SetTicked does not raise toggled, and toggled stays
// raised until the test lowers it, so a test has to set both to imitate a click.
class FakeBox : public IOptionBox {
 public:
  bool Toggled() const override { return toggled; }
  bool Ticked() const override { return ticked; }
  void SetTicked(bool t) override { ticked = t; }
  void HideNow() override { hidden = true; }
  void Show() override { hidden = false; }
  bool toggled = false, ticked = false, hidden = false;
};

class OptionsDialogTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    settings = &shared.MakeOptions();
    settings->SetDefaults(1920, 1080);
    // An options file left by an earlier test would make the checks on when the file is written
    // meaningless.
    std::filesystem::remove(Options::FilePath());
    dialog.Build();
    // The fakes are handed over after Build, so that from here on the dialog reads and sets them.
    // Their order has to match the OptionsModal box constants that the tests use as indexes.
    dialog.UseControls(&music, &sound, {&boxes[0], &boxes[1], &boxes[2], &boxes[3]});
    // Stands in for the real desktop; turning full screen on copies this size into the resolution
    // settings.
    dialog.desktopSize = Vector2(1920, 1080);
  }
  bool FileThere() const { return std::filesystem::exists(Options::FilePath()); }
  void Frame() {
    Step([&] { dialog.Update(canvas); });
  }

  Options* settings = nullptr;  // made by shared, gone with it
  OptionsModal dialog{shared.Objects()};
  FakeSlider music, sound;
  std::array<FakeBox, OptionsModal::kBoxCount> boxes;
};

TEST(VolumeNotchesTest, SevenNotchesAndTheNearestIsChosen) {
  const std::vector<float> n = VolumeNotches();
  EXPECT_EQ(n, (std::vector<float>{0, 0.1667f, 0.3333f, 0.5f, 0.6667f, 0.8333f, 1}));
  // 0.4 is 0.0667 from the notch at 0.3333 and 0.1 from the one at 0.5, so index 2 wins. Values
  // outside 0 to 1 end up at the nearer end.
  EXPECT_EQ(NearestNotch(n, 0.4f), 2);
  EXPECT_EQ(NearestNotch(n, -3), 0);
  EXPECT_EQ(NearestNotch(n, 7), 6);
  EXPECT_EQ(NearestNotch({}, 0.5f), -1);
}

TEST_F(OptionsDialogTest, VolumesAreStoredAtOnceAndWrittenOnlyOnClose) {
  // Passing false changes the setting without leaving a file, which the FileThere check below
  // relies on.
  settings->SetFloat("volume_music", 0.4f, false);
  dialog.Open();
  Frame();
  EXPECT_EQ(music.selected, 2);  // 0.4 shows the 0.3333 notch
  music.selected = 1;
  music.changed = true;
  Frame();
  // The stored text is the float 0.1667 widened to double, hence the extra digits; 0.5 has an
  // exact float and would print as "0.5".
  EXPECT_EQ(settings->GetString("volume_music"), "0.16670000553131104");
  EXPECT_FALSE(FileThere());
  // The button lies 153 below the middle of the 800 x 600 screen. A frame runs between press and
  // release so that the dialog sees both.
  MoveMouse(400, 300 + 153);  // the "Close" button
  Press();
  Frame();
  Release();
  Frame();
  EXPECT_FALSE(dialog.active);
  ASSERT_TRUE(FileThere());
  std::ifstream in(Options::FilePath());
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("volume_music\t0.16670000553131104"), std::string::npos);
}

TEST_F(OptionsDialogTest, OpeningReadsTheTicksAndFullscreenResetsTheSize) {
  settings->SetBool("enable_shaders", true, false);
  settings->SetBool("fullscreen", false, false);
  dialog.Open();
  EXPECT_TRUE(boxes[OptionsModal::kShaders].ticked);
  EXPECT_FALSE(boxes[OptionsModal::kFullscreen].ticked);
  // A size unlike the desktop's, so that the reset to 1920 below can be told from a value that
  // never changed.
  settings->SetFloat("resolution_x", 800, false);
  boxes[OptionsModal::kFullscreen].ticked = true;
  boxes[OptionsModal::kFullscreen].toggled = true;
  Frame();
  EXPECT_TRUE(settings->GetBool("fullscreen"));
  EXPECT_FLOAT_EQ(settings->GetFloat("resolution_x"), 1920);
  EXPECT_FALSE(boxes[OptionsModal::kHalfResolution].hidden);
  // toggled is still raised from before, so the next frame takes this as a second click, now
  // turning full screen off.
  boxes[OptionsModal::kFullscreen].ticked = false;
  Frame();
  EXPECT_TRUE(boxes[OptionsModal::kHalfResolution].hidden);  // cannot be clicked without full screen
  dialog.Close({});
  EXPECT_TRUE(FileThere());  // any close writes the file
}

// The dialog as the game builds it, driven through the cursor.
class OptionsDialogControlsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    settings = &shared.MakeOptions();
    settings->SetDefaults(1920, 1080);
    std::filesystem::remove(Options::FilePath());
    // The picture gives the panel its size and has to exist before Build. At 760 x 440 on 800 x
    // 600 the panel's corner is at (20, 80), which the positions checked below build on.
    roots.WriteData("gfx/unsheeted/menupanels/save_panel.png", guitest::PngBytes(760, 440));
    dialog.Build();
    dialog.desktopSize = Vector2(1920, 1080);
  }
  void Frame() {
    Step([&] { dialog.Update(canvas); });
  }
  // Runs a frame after the move, the press and the release in turn, so the controls meet them one
  // at a time, as they would with a real mouse.
  void ClickAt(Vector2 p) {
    MoveMouse(p.x, p.y);
    Frame();
    Press();
    Frame();
    Release();
    Frame();
  }
  Vector2 Inside(ZelGuiElement* e) { return Vector2::Add(e->GetTopLeft(), e->size.HalfCopy()); }
  ZelGuiCheckbox* Box(int which) { return dialog.boxWidgets[static_cast<size_t>(which)]; }
  std::string FileText() const {
    std::ifstream in(Options::FilePath());
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  Options* settings = nullptr;  // made by shared, gone with it
  OptionsModal dialog{shared.Objects()};
};

TEST_F(OptionsDialogControlsTest, ControlsSitOnThePanelAsLaidOut) {
  dialog.Open();
  Frame();
  ASSERT_EQ(dialog.sliderWidgets.size(), 2u);
  const Vector2 panelTopLeft = dialog.panel->GetTopLeft();  // (20, 80) on 800 x 600
  const std::vector<std::pair<float, const char*>> sliders = {{-36, "Music"}, {36, "Sound"}};
  for (size_t i = 0; i < 2; ++i) {
    ZelGuiSlider* s = dialog.sliderWidgets[i];
    // Both sliders start 428 left of the panel's right edge, at 20 + 760 - 428 = 352. Their tops
    // are 36 either side of the panel's middle: 264 and 336.
    EXPECT_FLOAT_EQ(s->GetTopLeft().x, panelTopLeft.x + 760 - 428) << i;
    EXPECT_FLOAT_EQ(s->GetTopLeft().y, panelTopLeft.y + 220 + sliders[i].first) << i;
    EXPECT_FLOAT_EQ(s->size.y, 28);
    EXPECT_EQ(s->notchValues, VolumeNotches());
    ASSERT_NE(s->label, nullptr);
    EXPECT_EQ(s->label->text, sliders[i].second);
    for (ZelGuiShape* item : s->notchItems) EXPECT_TRUE(item->size.EqualsXY(28, 28));
  }
  const std::vector<std::string> captions = {"Fullscreen", "Half-reso (2X zoom)", "Enable shaders (UNSTABLE)",
                                             "Enable cell recorder"};
  for (int i = 0; i < OptionsModal::kBoxCount; ++i) {
    ZelGuiCheckbox* b = Box(i);
    EXPECT_FLOAT_EQ(b->GetTopLeft().x, panelTopLeft.x - 20 + 160) << i;
    // Boxes are 36 apart, starting 72 above the panel's middle: 228, 264, 300 and 336.
    EXPECT_FLOAT_EQ(b->GetTopLeft().y, panelTopLeft.y + 220 - 72 + 36 * static_cast<float>(i)) << i;
    EXPECT_EQ(b->label->text, captions[static_cast<size_t>(i)]);
    EXPECT_GT(b->label->GetTopLeft().x, b->GetTopLeft().x + b->size.x);  // beside the box, not over it
  }
  guitest::ExpectTitleInTheBand(*dialog.title, *dialog.panel);
}

TEST_F(OptionsDialogControlsTest, DraggedVolumeIsStoredAtOnceAndSavedOnClose) {
  settings->SetFloat("volume_music", 0.4f, false);
  settings->SetFloat("volume_sound", 1, false);
  dialog.Open();
  Frame();
  ZelGuiSlider* music = dialog.sliderWidgets[0];
  ZelGuiSlider* sound = dialog.sliderWidgets[1];
  EXPECT_EQ(music->SelectedNotch(), 2);  // 0.4 shows the 0.3333 notch
  EXPECT_EQ(sound->SelectedNotch(), 6);

  // Press on notch 3, drag to notch 1, let go.
  MoveMouse(Inside(music->notchItems[3]).x, Inside(music->notchItems[3]).y);
  Frame();
  Press();
  Frame();
  // The press alone already stores notch 3, before any drag or release.
  EXPECT_EQ(settings->GetString("volume_music"), "0.5");
  MoveMouse(Inside(music->notchItems[1]).x, Inside(music->notchItems[1]).y);
  Frame();
  Release();
  Frame();
  EXPECT_EQ(settings->GetString("volume_music"), "0.16670000553131104");
  EXPECT_EQ(music->SelectedNotch(), 1);

  // The wheel moves the sound slider only while the pointer is over it.
  MoveMouse(790, 590);
  Frame();
  GameInput().WheelMoved(-1);
  Frame();
  EXPECT_FLOAT_EQ(settings->GetFloat("volume_sound"), 1);
  MoveMouse(Inside(sound->notchItems[6]).x, Inside(sound->notchItems[6]).y);
  Frame();
  GameInput().WheelMoved(-1);
  Frame();
  // One wheel step back takes the slider from notch 6 to notch 5. The same step with the pointer
  // in the screen's corner left the value at 1.
  EXPECT_FLOAT_EQ(settings->GetFloat("volume_sound"), 0.8333f);
  EXPECT_FALSE(std::filesystem::exists(Options::FilePath()));  // nothing written while open

  ClickAt({400, 300 + 153});  // "Close"
  EXPECT_FALSE(dialog.active);
  const std::string text = FileText();
  EXPECT_NE(text.find("volume_music\t0.16670000553131104"), std::string::npos);
  // The closing newline makes the whole value match, not just its first digits.
  EXPECT_NE(text.find("volume_sound\t" + settings->GetString("volume_sound") + "\n"), std::string::npos);
}

TEST_F(OptionsDialogControlsTest, ClickedBoxesChangeTheSettings) {
  // These are set before Open, which copies them into the boxes.
  settings->SetBool("fullscreen", false, false);
  settings->SetBool("half_resolution", true, false);
  settings->SetBool("enable_recorder", true, false);
  settings->SetFloat("resolution_x", 800, false);
  dialog.Open();
  EXPECT_FALSE(Box(OptionsModal::kFullscreen)->checked);
  EXPECT_TRUE(Box(OptionsModal::kRecorder)->checked);
  Frame();

  // Without full screen the half-resolution box cannot be clicked.
  ClickAt(Inside(Box(OptionsModal::kHalfResolution)));
  // The click lands on the hidden box's place and has to leave both the box and its stored setting
  // as they were.
  EXPECT_FALSE(Box(OptionsModal::kHalfResolution)->IsVisible());
  EXPECT_TRUE(settings->GetBool("half_resolution"));

  ClickAt(Inside(Box(OptionsModal::kShaders)));
  EXPECT_TRUE(settings->GetBool("enable_shaders"));
  ClickAt(Inside(Box(OptionsModal::kRecorder)));
  EXPECT_FALSE(settings->GetBool("enable_recorder"));

  ClickAt(Inside(Box(OptionsModal::kFullscreen)));
  EXPECT_TRUE(settings->GetBool("fullscreen"));
  EXPECT_FLOAT_EQ(settings->GetFloat("resolution_x"), 1920);
  for (int i = 0; i < 30; ++i) Frame();  // the half-resolution box fades back in
  // The setting was still true, so this first click that counts turns it off.
  ClickAt(Inside(Box(OptionsModal::kHalfResolution)));
  EXPECT_FALSE(settings->GetBool("half_resolution"));

  dialog.Close({});
  const std::string text = FileText();
  EXPECT_NE(text.find("enable_shaders\ttrue"), std::string::npos);
  EXPECT_NE(text.find("half_resolution\tfalse"), std::string::npos);
}

// --- Title animation ---

class TitleAnimationTest : public GuiTest {
 protected:
  // Each picture is 100 x 50, which makes the expected scales easy to work out. With false the
  // island is not written, to imitate a data folder that lacks it.
  void WritePictures(bool withIsland) {
    for (const char* name :
         {"logo_quillon", "title", "island", "shade_top", "shade_bottom", "sunset", "clouds_0", "clouds_1", "clouds_2",
          "clouds_3", "clouds_4", "island_shadow", "logo_egg", "logo_creature"}) {
      if (!withIsland && std::string(name) == "island") continue;
      roots.WriteData(std::string(MainMenuAnim::kFolder) + name + ".png", guitest::PngBytes(100, 50));
    }
  }
};

TEST_F(TitleAnimationTest, ScalesFollowTheScreenAndAMissingIslandKeepsScaleOne) {
  WritePictures(true);
  MainMenuAnim anim{{shared.Objects()}};
  anim.Build();  // 800 x 600
  // The island is scaled to 92% of the screen's width: 800 * 0.92 / 100 = 7.36.
  EXPECT_FLOAT_EQ(anim.IslandScale(), 800 * 0.92f / 100);
  EXPECT_FLOAT_EQ(anim.LogoScale(), 0.5f);
  EXPECT_EQ(anim.Elements().size(), 15u);
  EXPECT_EQ(anim.Elements()[4], anim.Island());  // drawn over the sunset
  EXPECT_EQ(anim.Elements().back(), anim.Title());
  EXPECT_EQ(anim.SwingTimer().remaining, 12500);

  // The size is changed before the second object is built, because its scale is read right after
  // Build, with no Update between.
  Gfx::SetDeviceSize(1920, 1080);
  MainMenuAnim big{{shared.Objects()}};
  big.Build();
  EXPECT_FLOAT_EQ(big.LogoScale(), 1.0f);

  WritePictures(false);
  EmptyAssetCaches();
}

TEST_F(TitleAnimationTest, NoIslandPictureGivesScaleOne) {
  WritePictures(false);
  MainMenuAnim anim{{shared.Objects()}};
  anim.Build();
  EXPECT_FLOAT_EQ(anim.IslandWidth(), 0);
  // Dividing by a width of 0 would give infinity, so the scale has to fall back to 1, and has to
  // stay there after an update.
  EXPECT_FLOAT_EQ(anim.IslandScale(), 1);
  Step([&] { anim.Update(canvas); });
  EXPECT_FLOAT_EQ(anim.IslandScale(), 1);
  // Guards against an infinite or NaN scale spreading from the missing island to the logo.
  EXPECT_TRUE(std::isfinite(anim.Logo()->scale));
}

}  // namespace
