// The real brain editor inside the workshop on a headless game window: an
// edit made with the mouse reaches the undo history, a design taken back
// from it replaces the brain the editor works on (wires redone are the ones
// drawn), and the recorder follows the limb the body editor last picked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "app/UndoStack.h"
#include "bindings/CreatureDocument.h"
#include "brain/cells/Cell.h"
#include "brain/cells/Synapse.h"
#include "brain/channels/IonChannel.h"
#include "body/limbs/Branch.h"
#include "body/limbs/Limb.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/KeyCodes.h"
#include "support/TempDir.h"
#include "bindings/BiobitGenerator.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Ganglion.h"
#include "brain/Vector3Map.h"
#include "brain/HexTile.h"
#include "workshop/brain/CellPaletteItem.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/brain/WorkshopCircuitWindow.h"
#include "workshop/menus/HamburgerMenu.h"
#include "workshop/menus/NaviMenu.h"
#include "workshop/panels/NeuronDetailPanel.h"
#include "workshop/panels/PropertyPanels.h"
#include "workshop/panels/NeuronRecordingPanel.h"
#include "workshop/RecordingFormat.h"
#include "gui/GraphData.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "workshop/WorkshopFixture.h"

namespace {

class CircuitWindowInWorkshopTest : public workshoptest::WorkshopTest {
 protected:
  void SetUp() override {
    WorkshopTest::SetUp();
    CopyShippedData({"gfx/cells", "gfx/effects"});
    // The paintable cells, as the start-up loads them.
    CellGenerators().Clear();
    CellGenerators().folder = "cells";
    CellGenerators().LoadAll();
    // The shipped brain editor with a stand-in body editor.
    SetGameWorkshopMaker([this](GameWindow& window) {
      WorkshopMakers makers = DefaultWorkshopMakers(shared.Objects());
      makers.body = [this](WorkshopWindow& owner) -> std::unique_ptr<IBodyWindow> {
        if (realBody) {
          auto made = std::make_unique<WorkshopBodyWindow>(owner);
          realBodyWindow = &made->Window();
          return made;
        }
        auto made = std::make_unique<StandInBodyWindow>();
        body = made.get();
        return made;
      };
      auto circuitMaker = makers.circuit;
      makers.circuit = [this, circuitMaker](WorkshopWindow& w) {
        std::unique_ptr<ICircuitWindow> made = circuitMaker(w);
        editor = dynamic_cast<WorkshopCircuitWindow*>(made.get());
        return made;
      };
      auto made = std::make_unique<WorkshopWindow>(window, std::move(makers));
      workshop = made.get();
      return made;
    });
  }

  void TearDown() override {
    WorkshopTest::TearDown();
    CellGenerators().Clear();
  }

  CircuitWindow& Editor() { return editor->Window(); }
  Brain* PlayerBrain() { return Player() ? Player()->brain.get() : nullptr; }
  void ClickAt(const Vector2& at) {
    MoveMouse(at.x, at.y);
    Press(1);
    Tick();
    Release(1);
    Tick();
  }
  Vector2 Centre(ZelGuiElement& element) {
    const Vector2 topLeft = element.GetTopLeft();
    return {topLeft.x + element.size.x / 2, topLeft.y + element.size.y / 2};
  }
  int LiveBiobits() {
    int n = 0;
    for (const auto& b : PlayerBrain()->Biobits()) n += b->IsDeleted() ? 0 : 1;
    return n;
  }
  // Brain mode with the somas selected and the recorder open on them,
  // writing into the folder (the recorder must be enabled).
  NeuronRecordingPanel& OpenRecorder(const std::vector<int>& selection, const TempDir& folder) {
    workshop->ToggleMode();
    Editor().SetSelection(selection);
    MoveMouse(1, 1);
    Tick(2);
    NeuronRecordingPanel& recorder = *Editor().Recorder();
    EXPECT_TRUE(recorder.IsShown());
    recorder.SetDataDirectory(folder.Path());
    recorder.Open();
    return recorder;
  }

  WorkshopCircuitWindow* editor = nullptr;
};

TEST_F(CircuitWindowInWorkshopTest, APaintedCellRaisesChangedAndBecomesOneUndoStep) {
  Edit();
  ASSERT_NE(editor, nullptr) << "the game's brain editor is the circuit window";
  ASSERT_NE(PlayerBrain(), nullptr);
  workshop->ToggleMode();
  ASSERT_EQ(workshop->Mode(), WorkshopWindow::kBrainMode);
  EXPECT_TRUE(editor->PaintToolActive());
  // The view grows out of the creature and the palette slides in.
  MoveMouse(1, 1);
  Tick(60);
  ASSERT_GT(editor->PaletteItemCount(), 0);
  EXPECT_NEAR(editor->PaletteLeft(), Editor().CellPalette()->GetTopLeft().x, 0.01);

  auto* neuron = static_cast<CellPaletteItem*>(Editor().PaletteItems().at("neuron"));
  ClickAt(Centre(*neuron));
  const int before = LiveBiobits();
  const int steps = workshop->UndoSteps()->Count();
  HexTile* tile = PlayerBrain()->CurrentGanglion()->GetTileAt(-2, 2, 0);
  ASSERT_TRUE(tile->biobits.empty());
  const Vector2 at = Editor().BrainToScreen(tile->GetPosition());
  MoveMouse(at.x, at.y);
  Press(1);
  Tick();
  Release(1);
  Tick();
  ASSERT_EQ(tile->biobits.size(), 1u);
  EXPECT_EQ(tile->biobits.front()->name, "neuron");
  EXPECT_TRUE(editor->Changed());
  Tick();  // the workshop sees the flag before the editor's next update
  EXPECT_EQ(workshop->UndoSteps()->Count(), steps + 1);
  EXPECT_EQ(LiveBiobits(), before + 1);
  Tick();
  EXPECT_EQ(workshop->UndoSteps()->Count(), steps + 1) << "one edit, one step";

  // Undo rebuilds the creature without it; the editor lets go of the old brain.
  Editor().SetSelection({tile->biobits.front()->Id()});
  workshop->HandOffUndo();
  Tick(2);
  ASSERT_NE(PlayerBrain(), nullptr);
  EXPECT_EQ(LiveBiobits(), before);
  EXPECT_TRUE(Editor().Selection().empty());
}

TEST_F(CircuitWindowInWorkshopTest, TracesFillWhileEditingAndWhileLive) {
  Edit();
  TheLevel().flags["creature_is_hatched"] = true;
  Brain* brain = PlayerBrain();
  ASSERT_NE(brain, nullptr);
  Biobit* soma = FindCellGenerator("neuron")->MakeCell(*brain, brain->CurrentGanglion()->GetTileAt(1, -1, 0), nullptr);
  workshop->ToggleMode();
  MoveMouse(1, 1);
  auto samples = [&] {
    int n = 0;
    for (const Vector3& sample : Editor().TraceOf(soma->Id())->samples) n += sample.z == 0 ? 1 : 0;
    return n;
  };
  for (bool live : {false, true}) {
    SCOPED_TRACE(live ? "live" : "editing");
    window->SetLive(live);
    Tick(3);
    const int before = samples();
    Tick(10);
    // Three solver substeps in each step of the dish.
    EXPECT_GE(samples() - before, 3 * 9);
  }
}

TEST_F(CircuitWindowInWorkshopTest, TheRecorderTakesTheLimbTheBodyEditorLastPicked) {
  realBody = true;
  Edit();
  ASSERT_NE(realBodyWindow, nullptr);
  workshop->Navi()->patternBook->HideNow();
  Tick(60);
  ZelCanvas& zel = *window->Zel();
  auto screenOf = [&](const Vector2& world) {
    const Vec2f screen = zel.LayerToScreen({world.x, world.y}, *zel.FindLayer("main"));
    return Vector2(screen.x, screen.y);
  };
  auto clickOn = [&](const Vector2& world) {
    const Vector2 at = screenOf(world);
    MoveMouse(at.x, at.y);
    Tick();
    ClickAt(at);
  };
  // A fin placed, then pressed on with no part in hand.
  realBodyWindow->SelectLimbIcon("fin");
  const Vector2 c = Player()->GetPosition();
  clickOn(Vector2(c.x + 30, c.y));
  realBodyWindow->DeactivateTools();
  Branch* fin = Player()->baseBranch->Children().back();
  ASSERT_NE(fin->limb, nullptr);
  clickOn(fin->GetPosition());
  ICircuitHost& host = Editor().Host();
  ASSERT_EQ(host.LimbToolBranch(), fin);
  EXPECT_TRUE(host.IsPlayerBranch(fin));

  // Two somas traced in brain mode: the recorder names the limb and records its motion.
  settings.SetBool("enable_recorder", true, false);
  Brain* brain = PlayerBrain();
  Biobit* a = FindCellGenerator("neuron")->MakeCell(*brain, brain->CurrentGanglion()->GetTileAt(1, -1, 0), nullptr);
  Biobit* b = FindCellGenerator("neuron")->MakeCell(*brain, brain->CurrentGanglion()->GetTileAt(-1, 1, 0), nullptr);
  TempDir folder;
  NeuronRecordingPanel& recorder = OpenRecorder({a->Id(), b->Id()}, folder);
  ASSERT_TRUE(recorder.IsShown());
  const std::string part = RecordingFormat::PartLabel(fin->limb->name);
  EXPECT_EQ(recorder.TrackedBranch(), fin);
  const std::string suffix = "_" + part + "_1.csv";
  ASSERT_GE(recorder.FileName().size(), suffix.size());
  EXPECT_EQ(recorder.FileName().substr(recorder.FileName().size() - suffix.size()), suffix);
  recorder.StartRecording();
  Tick(3);
  recorder.StopRecording();
  const auto bytes = Files::LoadBytes(recorder.DataDirectory() + recorder.FileName());
  ASSERT_TRUE(bytes.has_value());
  const std::string text(bytes->begin(), bytes->end());
  const std::string header = text.substr(0, text.find('\n'));
  EXPECT_NE(header.find(part + " linear velocity," + part + " angular velocity,"), std::string::npos) << header;
  const std::string row = text.substr(header.size() + 1, text.find('\n', header.size() + 1) - header.size() - 1);
  EXPECT_EQ(std::count(row.begin(), row.end(), ','), 5) << row;
  EXPECT_EQ(row.find(",,"), std::string::npos) << "velocities written: " << row;

  // A rebuilt creature no longer holds the branch.
  workshop->HandOffUndo();
  Tick(2);
  EXPECT_FALSE(host.IsPlayerBranch(fin));
  EXPECT_EQ(host.LimbToolBranch(), nullptr);
}

// A quit ends the process at once, without the workshop's destructor: the
// game window hands it on, and the recording in progress gets its name
// under the next free number, no temporary file left beside it.
TEST_F(CircuitWindowInWorkshopTest, AQuitKeepsTheRecordingInProgress) {
  Edit();
  settings.SetBool("enable_recorder", true, false);
  Brain* brain = PlayerBrain();
  Biobit* a = FindCellGenerator("neuron")->MakeCell(*brain, brain->CurrentGanglion()->GetTileAt(1, -1, 0), nullptr);
  TempDir folder;
  NeuronRecordingPanel& recorder = OpenRecorder({a->Id()}, folder);
  ASSERT_TRUE(recorder.IsShown());
  const std::string dir = recorder.DataDirectory();
  recorder.StartRecording();
  ASSERT_TRUE(recorder.IsWriting());
  Tick(3);
  // Taken meanwhile: the recording goes to _2.
  const std::string taken = recorder.FileName();
  ASSERT_TRUE(Files::SaveAtomic(dir + taken, "older"));

  window->KeepAtExit();
  EXPECT_FALSE(recorder.IsWriting());
  const std::string kept = taken.substr(0, taken.size() - std::string("1.csv").size()) + "2.csv";
  std::vector<std::string> names = Files::ListFolder(dir);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{taken, kept}));
  const auto bytes = Files::LoadBytes(dir + kept);
  ASSERT_TRUE(bytes.has_value());
  const std::string text(bytes->begin(), bytes->end());
  EXPECT_EQ(text.rfind("time (sec),", 0), 0u) << text.substr(0, 80);
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 2) << "rows follow the header";
  EXPECT_EQ(Files::LoadBytes(dir + taken).value_or(std::vector<uint8_t>{}).size(), 5u);
}

// What a level script asks of the brain editor (the tutorial pointer's
// targets, the painted cell type) comes from the editor itself.
TEST_F(CircuitWindowInWorkshopTest, LevelQueriesAnswerFromThePaletteTheButtonAndTheGrid) {
  Edit();
  Brain* brain = PlayerBrain();
  ASSERT_NE(brain, nullptr);
  Biobit* soma = FindCellGenerator("neuron")->MakeCell(*brain, brain->CurrentGanglion()->GetTileAt(1, -1, 0), nullptr);
  ASSERT_NE(soma, nullptr);
  workshop->ToggleMode();
  MoveMouse(1, 1);
  Tick(60);
  const auto expectBox = workshoptest::ExpectBoxOf;
  expectBox(workshop->BrainButtonBar(), Editor().BrainButton());
  ZelGuiElement* neuron = Editor().PaletteItems().at("neuron");
  expectBox(workshop->CellMenuEntry("NEURON"), neuron);
  EXPECT_FALSE(workshop->CellMenuEntry("no such cell").has_value());

  ClickAt(Centre(*neuron));
  EXPECT_EQ(workshop->PaintCellType(), "neuron");

  const std::optional<Vector2> at = workshop->BiobitScreenCentre(*soma);
  ASSERT_TRUE(at.has_value());
  const Vector2 tile = Editor().BrainToScreen(soma->Tile()->GetPosition());
  EXPECT_EQ(at->x, tile.x);
  EXPECT_EQ(at->y, tile.y);
}

// The brain as the simulation sees it, in list order: each biobit's id,
// name, place, cell, depth and channels, and its synapses.
std::string BrainLayout(const Brain& brain) {
  std::ostringstream out;
  for (const auto& b : brain.Biobits()) {
    if (b->IsDeleted()) continue;
    const CubeInts at = b->Tile() ? TruncateCube(b->Tile()->coordinate) : CubeInts{};
    out << b->Id() << " " << b->name << " " << b->NeuriteType() << " (" << at.x << "," << at.y << "," << at.z
        << ") cell " << (b->GetCell() ? b->GetCell()->id : -1) << " depth " << b->Depth() << " chns";
    for (const auto& channel : b->Channels()) out << " " << channel->ScriptHash();
    for (const auto& s : b->Synapses()) {
      out << " | " << s->type << " " << s->strength << " -> " << (s->post ? s->post->Id() : 0) << " "
          << (s->preChannel ? s->preChannel->ScriptHash() : 0) << "/"
          << (s->postChannel ? s->postChannel->ScriptHash() : 0);
    }
    out << "\n";
  }
  return out.str();
}

// Wires drawn by hand from the seeing tutorial's eyes to the jets across,
// both undone and both redone: the creature is the hand-wired one again, in
// its document and in its brain.
TEST_F(CircuitWindowInWorkshopTest, RedoneWiresGiveBackTheHandWiredCreature) {
  Edit();
  std::ifstream in(SourceDir() + "/data/levels/tutorials/light/example.json");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::ordered_json example = nlohmann::ordered_json::parse(text.str());
  // The eyes' wires onto the jets' neurons taken out, each pair kept.
  std::map<int, std::string> names;
  for (const auto& record : example[4]) names[record["id"].get<int>()] = record.value("name", "");
  std::vector<std::pair<int, int>> pairs;
  for (auto& record : example[4]) {
    if (!record.contains("syns")) continue;
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (const auto& synapse : record["syns"]) {
      if (names[synapse["post"].get<int>()] == "jet") {
        pairs.emplace_back(record["id"].get<int>(), synapse["post"].get<int>());
      } else {
        kept.push_back(synapse);
      }
    }
    record["syns"] = kept;
  }
  ASSERT_EQ(pairs.size(), 2u);
  ASSERT_TRUE(window->AdoptPlayerCreature(example));
  Tick(2);
  workshop->ToggleMode();
  MoveMouse(1, 1);
  Tick(60);
  auto tileOf = [&](int id) -> HexTile* {
    for (const auto& b : PlayerBrain()->Biobits())
      if (b->Id() == id) return b->Tile();
    return nullptr;
  };
  auto jetWires = [&] {
    int n = 0;
    for (const auto& b : PlayerBrain()->Biobits())
      for (const auto& s : b->Synapses()) n += s->post && s->post->name == "jet" && b->name == "eye" ? 1 : 0;
    return n;
  };
  const int steps = workshop->UndoSteps()->Count();
  for (const auto& [eye, jet] : pairs) {
    HexTile* from = tileOf(eye);
    HexTile* to = tileOf(jet);
    ASSERT_TRUE(from && to);
    const Vector2 a = Editor().BrainToScreen(from->GetPosition());
    const Vector2 b = Editor().BrainToScreen(to->GetPosition());
    MoveMouse(a.x, a.y);
    Tick();
    Press(1);
    Tick();
    MoveMouse(b.x, b.y);
    Tick();
    Release(1);
    Tick(2);
  }
  ASSERT_EQ(jetWires(), 2);
  ASSERT_EQ(workshop->UndoSteps()->Count(), steps + 2) << "a step per wire";
  const std::string handWired = BrainLayout(*PlayerBrain());
  const std::string handDocument = CreatureDocument::ToJson(*Player()).dump(1);
  const nlohmann::ordered_json handCached = *Player()->cachedJson;

  for (int i = 0; i < 2; ++i) {
    workshop->HandOffUndo();
    Tick(2);
  }
  ASSERT_EQ(jetWires(), 0);
  for (int i = 0; i < 2; ++i) {
    workshop->HandOffRedo();
    Tick(2);
  }
  EXPECT_EQ(BrainLayout(*PlayerBrain()), handWired);
  EXPECT_EQ(CreatureDocument::ToJson(*Player()).dump(1), handDocument);
  EXPECT_EQ(*Player()->cachedJson, handCached) << "the document kept, saved and autosaved";
}

// Escape closes one layer per press, the topmost first: the File row, a
// property panel over the neuron strip, the strip or the traces, the brain
// view; only then does it ask to leave.
TEST_F(CircuitWindowInWorkshopTest, EscapeClosesOneLayerAtATimeFromTheTop) {
  const struct {
    const char* what;
    bool brainView;
    int selected;  // biobits: one opens the strip, two the traces
    bool cellPanel, fileRow;
  } cases[] = {
      {"strip", true, 1, false, false},
      {"traces", true, 2, false, false},
      {"cell panel over the strip", true, 1, true, false},
      {"File row", false, 0, false, true},
      {"File row over the strip", true, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Edit();
    NaviMenu& navi = *workshop->Navi();
    navi.patternBook->HideNow();
    Brain* brain = PlayerBrain();
    ASSERT_NE(brain, nullptr);
    std::vector<int> ids;
    for (int i = 0; i < c.selected; ++i) {
      HexTile* tile = brain->CurrentGanglion()->GetTileAt(i == 0 ? 1 : -2, i == 0 ? -1 : 2, 0);
      ids.push_back(FindCellGenerator("neuron")->MakeCell(*brain, tile, nullptr)->Id());
    }
    if (c.brainView) workshop->ToggleMode();
    Editor().SetSelection(ids);
    MoveMouse(1, 700);
    Tick(2);
    NeuronDetailPanel& strip = *Editor().DetailPanel();
    if (c.cellPanel) strip.cellPanel->SetShown(true);
    if (c.fileRow) navi.hamburger->Select(navi.hamburger->hamburgerItem);
    Tick();

    std::vector<std::pair<const char*, std::function<bool()>>> layers;
    if (c.fileRow) layers.emplace_back("File row", [&] { return navi.hamburger->IsOpen(); });
    if (c.cellPanel) layers.emplace_back("cell panel", [&] { return strip.cellPanel->IsShown(); });
    if (c.selected > 0) layers.emplace_back("neuron panel", [&] { return Editor().IsPanelOpen(); });
    if (c.brainView) layers.emplace_back("brain view", [&] { return workshop->Mode() == WorkshopWindow::kBrainMode; });
    logLines.clear();
    for (size_t i = 0; i < layers.size(); ++i) {
      for (size_t below = i; below < layers.size(); ++below) ASSERT_TRUE(layers[below].second()) << layers[below].first;
      Hit(KeyCode::kEscape);
      Tick();
      EXPECT_FALSE(layers[i].second()) << layers[i].first;
      for (size_t below = i + 1; below < layers.size(); ++below)
        EXPECT_TRUE(layers[below].second()) << layers[i].first << " took " << layers[below].first << " with it";
      EXPECT_EQ(Logged("asking: "), 0) << layers[i].first;
    }
    Hit(KeyCode::kEscape);
    EXPECT_EQ(Logged("asking: Return to the main menu?"), 1);
    window->activeModal = nullptr;
  }
}

}  // namespace
