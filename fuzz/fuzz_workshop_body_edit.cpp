// The body editor on any creature document: the bytes up to the first NUL
// are the document (a default creature when it does not load), the rest a
// run of gestures (mouse moves over the creature's branches and marks,
// clicks, drags, Delete, Ctrl, limb icons, categories, the colour tool,
// symmetry, and designs taken back as undo does). The edited creature is
// then saved and its save must load again. Nothing may crash or leak.
// The editor and its window are built once (their building is the same for
// every input and would swamp an input's own coverage); each input gets a
// new dish, clock, cursor and keys and the window's controls as the first
// editor had them, so a finding replays from its input alone. With
// DENDRELL_FUZZ_DIGEST set, each input prints a digest of the creature it
// left (a corpus run in two orders gives each file the same digests); with
// DENDRELL_FUZZ_FRESH_CHECK set, each input also runs on a new editor of its
// own and must leave the same creature there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../tests/support/HeadlessBodyEditor.h"
#include "PlainScheduling.h"
#include "app/Log.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "platform/KeyCodes.h"
#include "platform/Random.h"
#include "platform/gfx/RecordingBackend.h"
#include "script/memory/GcObject.h"
#include "script/ScriptFault.h"
#include "workshop/body/BodyToolColor.h"
#include "workshop/body/BodyToolLimb.h"
#include "workshop/body/BodyToolMuscle.h"

namespace {

class Gestures {
 public:
  static constexpr int kBytesEach = 3;  // the gesture, then two arguments
  static constexpr int kUndo = 10;      // the gesture that takes an earlier design back
  Gestures(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  int Next() { return at_ < size_ ? data_[at_++] : 0; }
  // The gesture at `step` (counted from the first) is an undo.
  bool UndoAt(int step) const {
    const size_t at = static_cast<size_t>(step) * kBytesEach;
    return at < size_ && data_[at] % 14 == kUndo;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A point near one of the creature's branches (or one of its marks).
Vector2 NearBranch(Creature& creature, int pick, int dx, int dy) {
  if (creature.branches.empty()) return Vector2();
  Branch* b = creature.branches[static_cast<size_t>(pick) % creature.branches.size()];
  Vector2 p = b->GetPosition();
  if (!b->MuscleMarks().empty() && pick % 2 == 1 && b->body != nullptr) {
    const MuscleMark& mark = b->MuscleMarks()[static_cast<size_t>(dx) % b->MuscleMarks().size()];
    if (mark.local) p = BodyPointToWorld(b->body, *mark.local);
  }
  return Vector2(p.x + static_cast<float>(dx % 32 - 16) * 0.75f, p.y + static_cast<float>(dy % 32 - 16) * 0.75f);
}

// What the window's controls remember from gesture to gesture.
class Controls {
 public:
  explicit Controls(BodyWindow& w) {
    std::vector<ZelGuiMenubar*> menus{w.CategoryBar(), w.ColorTool()->paintMenu, w.ColorTool()->swatchMenu,
                                      w.ColorTool()->sizeMenu};
    menus.insert(menus.end(), w.CategoryMenus().begin(), w.CategoryMenus().end());
    for (ZelGuiMenubar* menu : menus) {
      if (menu == nullptr) continue;
      bars_.push_back({menu, menu->GetCarried()});
      Keep(menu);
      for (ZelGuiElement* item : menu->Items()) Keep(item);
      for (ZelGuiElement* tip : menu->Tooltips()) Keep(tip);
    }
    const BodyToolColor& c = *w.ColorTool();
    colour_ = {c.open, c.mode, c.colorIndex, c.paintSizeIndex, c.lightSizeIndex, c.brushRadius};
    symmetry_ = w.symmetry;
    selectedCategory_ = w.selectedCategory;
    armed_ = w.MuscleTool()->armed;
  }

  void PutBack(BodyWindow& w) const {
    for (const Bar& b : bars_) {
      b.menu->PutBack(b.carried);
    }
    for (const Element& e : elements_) {
      ZelGuiElement& x = *e.element;
      x.position = e.position;
      x.offset = e.offset;
      x.SetShown(e.shown);
      x.SetAlpha(e.alpha);
      x.tint = e.tint;
      x.onTop = e.onTop;
      x.ForgetTopDeferral();
      if (x.Button()) {
        ZelGuiButton& b = *x.Button();
        b.pointer.hover = b.pointer.held = b.pointer.hit = b.pointer.released = b.pointer.clicked =
            b.pointer.pressedInside = false;
        b.highlightColour = e.highlight;
      }
    }
    BodyToolColor& c = *w.ColorTool();
    c.open = colour_.open;
    c.mode = colour_.mode;
    c.colorIndex = colour_.colorIndex;
    c.paintSizeIndex = colour_.paintSizeIndex;
    c.lightSizeIndex = colour_.lightSizeIndex;
    c.brushRadius = colour_.brushRadius;
    w.symmetry = symmetry_;
    w.selectedCategory = selectedCategory_;
    w.MuscleTool()->armed = armed_;
  }

 private:
  struct Bar {
    ZelGuiMenubar* menu;
    ZelGuiMenubar::Carried carried;
  };
  struct Element {
    ZelGuiElement* element;
    Vector2 position, offset;
    bool shown, onTop;
    float alpha;
    ZelColor tint, highlight;
  };
  struct Colour {
    bool open;
    int mode, colorIndex, paintSizeIndex, lightSizeIndex;
    float brushRadius;
  };
  void Keep(ZelGuiElement* e) {
    elements_.push_back({e, e->position, e->offset, e->IsShown(), e->onTop, e->OwnAlpha(), e->tint,
                         e->Button() ? e->Button()->highlightColour : ZelColor()});
  }
  std::vector<Bar> bars_;
  std::vector<Element> elements_;
  Colour colour_{};
  bool symmetry_ = false;
  int selectedCategory_ = 0;
  bool armed_ = false;
};

// Gestures past the cap are left unread. Each gesture updates the whole
// window, most of an input's time; 16 hold a tool chosen, a press, a drag,
// a release and a step back, and keep an input near 10 ms.
constexpr int kMaxGestures = 16;

// The last gesture read that is an undo, -1 for none. Designs are saved
// only while an undo is still to come: a save costs as much as a gesture.
int LastUndo(const Gestures& g) {
  for (int step = kMaxGestures - 1; step >= 0; --step) {
    if (g.UndoAt(step)) return step;
  }
  return -1;
}

void Edit(HeadlessBodyEditor& e, Gestures& g, std::vector<std::string>& designs) {
  BodyWindow& w = *e.window;
  const std::vector<std::string> limbs = LimbGenerators().ListGenerators();
  const int lastUndo = LastUndo(g);
  for (int steps = 0; g.More() && steps < kMaxGestures; ++steps) {
    Creature* creature = e.Player();
    if (creature == nullptr) return;
    const int op = g.Next() % 14;
    const int a = g.Next();
    const int b = g.Next();
    switch (op) {
      case 0:
      case 1: e.PointAt(NearBranch(*creature, a, b, a ^ b)); break;
      case 2: GameInput().KeyEvent(1, a % 2 == 0); break;
      case 3: GameInput().KeyEvent(2, a % 2 == 0); break;
      case 4: GameInput().KeyEvent(KeyCode::kDelete, a % 2 == 0); break;
      case 5: GameInput().KeyEvent(KeyCode::kCtrl, a % 2 == 0); break;
      case 6:
        if (!limbs.empty()) w.SelectLimbIcon(limbs[static_cast<size_t>(a) % limbs.size()]);
        break;
      case 7:
        if (a % 6 == 5) {
          w.SelectMuscleTool();
        } else {
          w.SelectCategory(a % 6 - 1);
        }
        break;
      case 8:
        w.SetTool(w.ColorTool());
        w.ColorTool()->mode = a % 2;
        w.ColorTool()->open = true;
        w.ColorTool()->colorIndex = b % BodyToolColor::kSwatches;
        w.ColorTool()->lightSizeIndex = b % 3;
        break;
      case 9: w.ToggleSymmetry(); break;
      case Gestures::kUndo:
        // Back to an earlier design, as undo does.
        if (designs.size() >= 2) {
          w.DeactivateTools();
          const std::string earlier = designs[designs.size() - 1 - static_cast<size_t>(a) % designs.size()];
          e.Dish().RemoveCreature(creature);
          std::unique_ptr<Creature> rebuilt = CreatureDocument::FromJsonText(earlier, e.Dish());
          if (!rebuilt) std::abort();  // a recorded design always loads
          rebuilt->SetPosition(Vector2(), 0.0f);
          e.host.creature = rebuilt.get();
          e.Dish().AddCreature(std::move(rebuilt));
          w.DeactivateTools();
        }
        break;
      case 11: w.DeactivateTools(); break;
      default: break;
    }
    const int updates = op >= 12 ? 1 + a % 4 : 1;
    for (int u = 0; u < updates; ++u) {
      e.Update(b % 5 == 0);
      if (steps < lastUndo && w.changed && e.Player() != nullptr) {
        designs.push_back(CreatureDocument::ToJsonText(*e.Player()));
      }
      e.Dish().Update();
    }
  }
}

// The input on the editor: the creature it leaves, saved.
std::string Run(HeadlessBodyEditor& editor, const std::string& text, Gestures gestures) {
  GameRandom::SetSeed(36);
  editor.Edit(CreatureDocument::FromJsonText(text, editor.Dish()));
  std::vector<std::string> designs;
  if (LastUndo(gestures) >= 0 && editor.Player() != nullptr) {
    designs.push_back(CreatureDocument::ToJsonText(*editor.Player()));
  }
  Edit(editor, gestures, designs);
  editor.window->DeactivateTools();
  std::string saved;
  if (Creature* edited = editor.Player()) {
    saved = CreatureDocument::ToJsonText(*edited);
    std::unique_ptr<Creature> again = CreatureDocument::FromJsonText(saved, editor.Dish());
    if (!again) std::abort();  // the saved document must read back
    again->Destroy();
  }
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingBackend backend(RecordingBackend::Mode::CountOnly);
  static bool ready = [] {
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print
    Gfx::Install(&backend);
    HeadlessBodyEditor::UseData(FUZZ_DATA_DIR);
    return true;
  }();
  (void)ready;
  static const bool digest = std::getenv("DENDRELL_FUZZ_DIGEST") != nullptr;
  static const bool freshCheck = std::getenv("DENDRELL_FUZZ_FRESH_CHECK") != nullptr;
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  const std::string text(reinterpret_cast<const char*>(data), split);
  const Gestures gestures(data + std::min(size, split + 1), size - std::min(size, split + 1));
  // Never torn down: it lives until the process ends.
  static HeadlessBodyEditor& editor = *new HeadlessBodyEditor;
  static std::optional<Controls> controls;
  if (!controls) {
    editor.Edit(nullptr);
    controls.emplace(*editor.window);
    // Every limb made once, so what is loaded on first need is loaded
    // before any input runs, and the first input runs as the others.
    for (const std::string& limb : LimbGenerators().ListGenerators()) {
      editor.window->SelectLimbIcon(limb);
      editor.Update(true);
      editor.window->DeactivateTools();
    }
  }
  editor.Renew();
  controls->PutBack(*editor.window);
  const std::string saved = Run(editor, text, gestures);
  editor.Release();
  if (digest) std::fprintf(stderr, "digest %016zx\n", std::hash<std::string>()(saved));
  if (freshCheck) {
    // The same input on an editor of its own must leave the same creature.
    std::string alone;
    {
      HeadlessBodyEditor fresh;
      alone = Run(fresh, text, gestures);
    }
    if (alone != saved) {
      std::fprintf(stderr, "the kept editor left another creature than a new one\n");
      std::abort();
    }
  }
  backend.Forget();
  VMHeap::Collect();
  return 0;
}
