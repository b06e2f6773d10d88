/*
 * Runs the world map panel: it loads in steps, keeps the stack of open map layers, eases them in
 * and out and turns clicks into calls of the startGame and openMapEditor hooks. The stack `layers`
 * starts with the world, and currentIndex marks the open layer; entries past it are closing and
 * are shrunk by Update until they are dropped. The stack holds plain pointers: the window owns the
 * world layer, and the dots own their submaps. UpdateLoading must be called repeatedly until
 * `loaded` is set. Dots call back into ZoomIn, ZoomOut and StartGame while Update is running.
 */
#include "world/map/MapWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Dendrell.h"
#include "app/FontNames.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/files/ScriptFiles.h"
#include "app/TextUtils.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "gui/title/MainMenuWindow.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/KeyCodes.h"
#include "platform/LongWork.h"
#include "world/levels/Level.h"
#include "world/map/LevelDot.h"
#include "world/editor/MapLayer.h"
#include "world/map/UnlockedLevels.h"
#include "world/WorldObjects.h"

namespace {

// The share of the remaining distance covered per step at frame scale 1.
constexpr float kEase = 0.3f;
constexpr float kSnap = 0.0001f;
constexpr float kClosedScale = 0.05f;

// One easing step toward the target; scales and alphas snap when close.
float Ease(float value, float target, bool snap) {
  // From 1 toward 0 the steps are 0.7, 0.49, 0.343 and so on. The snap ends this approach on the
  // exact target.
  if (snap && std::fabs(value - target) < kSnap) return target;
  return value - (value - target) * kEase * FrameScaleOr(1.0f);
}

// A picture's scale, with the size following it.
void SetPictureScale(MapLayer& layer, float scale) {
  layer.image->scale = scale;
  // Worked out from the natural size, not the current one, so repeated calls do not multiply up.
  layer.image->size = layer.NaturalSize().ScaledCopy(scale);
  layer.image->appliedScale = scale;
}

void EaseLayer(MapLayer& layer, const Vector2& place, float scale, float alpha) {
  ZelGuiGraphic& image = *layer.image;
  image.position = {Ease(image.position.x, place.x, false), Ease(image.position.y, place.y, false)};
  SetPictureScale(layer, Ease(image.scale, scale, true));
  image.colour.alpha = Ease(image.colour.alpha, alpha, true);
}

// Cut to two decimals, halves away from zero; at least one decimal shown.
std::string MapCoordinate(float value) {
  const float sign = value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f);
  // 0.256 becomes 0.261, is cut to 26 hundredths and prints as "0.26". 0.5 prints as "0.50" and
  // loses one zero below. -0.001 is cut to minus zero and prints as "-0.00", which is why "-0.0"
  // is replaced at the end.
  const double cut = std::trunc((value + 0.005f * sign) * 100.0f) / 100.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", cut);
  std::string out = text;
  if (out.size() > 1 && out.back() == '0') out.pop_back();
  if (out == "-0.0") out = "0.0";
  return out;
}

}  // namespace

MapWindow::MapWindow(MainMenuWindow* menu, const SharedObjects& objects) : objects_(objects) {
  // The hooks keep `this` and the menu as plain pointers, and the objects are held by reference,
  // so the menu and the objects must outlive the window.
  startGame = [this](const std::string& script) {
    if (objects_.app) objects_.app->NewGame(script);
  };
  openMapEditor = [menu] {
    if (menu) menu->OpenMapEditor();
  };
  World().worldMap = this;
}

MapWindow::~MapWindow() {
  // A newer window may have registered itself meanwhile; its entry must stay.
  if (World().worldMap == this) World().worldMap = nullptr;
}

// Needs a non-empty stack and does not check it, so callers test layers.empty() first or run after
// loading step 0.
MapLayer& MapWindow::CurrentLayer() { return *layers[static_cast<size_t>(currentIndex)]; }

std::set<std::string>& MapWindow::Visited() { return objects_.app ? objects_.app->startedLevels : ownVisited_; }

void MapWindow::UpdateLoading() {
  // One step runs per call. The counter moves on before the step runs, so a step that is not done
  // takes it back by one to be called again.
  const int32_t step = loadingStep++;
  switch (step) {
    case 0:
      world_ = std::make_unique<MapLayer>(objects_);
      world_->SetImage("map_world.png");
      world_->window = this;
      layers.push_back(world_.get());
      title = std::make_unique<ZelGuiLabel>();
      title->Init("Select a site to visit:", FontName::kBold, 0, -6, &guiList);
      title->colour = ZelColor(0.85f, 0.85f, 0.85f, 1);
      title->centred = true;
      title->SetParent(world_->image.get(), 2, 1, 0);
      // Centring would lift it by another half height: its foot stays 6 above the picture.
      title->position.y += title->size.y / 2;
      break;
    case 1: world_->levels = ListScriptFiles("levels", ".mc"); break;
    case 2: {
      // One budget for the whole reading, spread over its steps: each runs
      // in a stretch of what is left of it, and each level read checks it.
      if (readingStartMs_ < 0) {
        // A start of -1 means the reading has not begun. The budget runs by the clock from here,
        // so time spent between the steps counts too: with 2000 ms in all and 1500 gone, the next
        // stretch gets 500.
        readingStartMs_ = LongWork::NowMs();
        readingStartBytes_ = LongWork::MemoryNow();
      }
      const int64_t msLeft = readingMs - (LongWork::NowMs() - readingStartMs_);
      const int64_t bytesLeft = readingBytes - (LongWork::MemoryNow() - readingStartBytes_);
      LongWork::Stretch reading("the world map's reading", std::max<int64_t>(msLeft, 1),
                                std::max<int64_t>(bytesLeft, 1));
      // A spent budget still opens a stretch, with the smallest limit of 1, and is halted
      // outright. MayReadMore then learns from LongWork::Check which of the two ran out.
      if (msLeft <= 0) reading.Halt(LongWork::Stop::Deadline);
      if (bytesLeft <= 0) reading.Halt(LongWork::Stop::Memory);
      CurrentLayer().UpdateLoading();
      if (!CurrentLayer().loaded) --loadingStep;
      break;
    }
    case 3: {
      editorButton = std::make_unique<ZelGuiShape>();
      editorButton->Init(0, 0, 200, 32, 0, &guiList);
      auto label = std::make_unique<ZelGuiLabel>();
      label->Init("Room Editor", FontName::kBold, 0, 0);
      editorButton->SetLabel(editorButton->Adopt(std::move(label)));
      editorButton->colour = ZelColor(0.3f, 0.3f, 0.3f, 1);
      editorButton->border.width = 4;
      editorButton->border.colour = ZelColor(0, 0, 0, 0.95f);
      editorButton->AddButton(true);
      // The button is built either way and merely hidden without the setting; Update takes clicks
      // only while it is shown.
      if (!(objects_.options && objects_.options->GetBool("enable_map_editor"))) editorButton->HideNow();
      break;
    }
    case 4: loaded = true; break;
    default: break;
  }
}

void MapWindow::Update(ZelCanvas& canvas) {
  // Cleared before the layers update, since their dots set it through StartGame and read it within
  // the same update.
  gameStarted_ = false;
  UpdateGuiList(canvas, guiList);
  if (layers.empty()) return;
  // A click on a dot can call ZoomIn, which changes `layers` during the loop, so the loop walks a
  // copy.
  const std::vector<MapLayer*> open = layers;
  for (size_t i = 0; i < open.size(); ++i) open[i]->Update(canvas, static_cast<int32_t>(i) == currentIndex);

  const Vector2 screen = {canvas.screenSize.x, canvas.screenSize.y};
  // Fetched after the dots have updated, so a zoom asked for in this update already moves the
  // right layer.
  MapLayer& current = CurrentLayer();
  current.fullScale = FitScale(current.NaturalSize(), screen);
  EaseLayer(current, {0, 0}, current.fullScale, 1);
  // The layers under the open one follow the window too: one left at the
  // size of a window since resized sticks out round the open one, over
  // BACK, or hides the title behind it.
  for (int32_t i = 0; i < currentIndex && i < static_cast<int32_t>(layers.size()); ++i) {
    MapLayer& under = *layers[static_cast<size_t>(i)];
    if (!under.image) continue;
    under.fullScale = FitScale(under.NaturalSize(), screen);
    EaseLayer(under, {0, 0}, under.fullScale, under.image->colour.alpha);
  }
  if (layers.back() != &current) {
    MapLayer& closing = *layers.back();
    // The target 0.01 lies below kClosedScale, so the shrinking layer does get under the limit:
    // from scale 1 it takes about nine steps at frame scale 1. With several layers closing, the
    // topmost goes first.
    EaseLayer(closing, closing.focus, 0.01f, 0);
    if (closing.image->scale <= kClosedScale) layers.pop_back();
  }

  if (Key::Down("", KeyCode::kM)) {
    const Vec2f mouse = canvas.MouseOnLayer("hud");
    const Vector2 half = CurrentLayer().image->size.HalfCopy();
    // The units are those of a dot's coord, fractions of the picture's half size from its centre:
    // 200 right of the centre on a picture shown 800 wide logs 0.5. This holds once the picture
    // has settled at the centre of the screen.
    const float x = (mouse.x - canvas.screenSize.x * 0.5f) / half.x;
    const float y = (mouse.y - canvas.screenSize.y * 0.5f) / half.y;
    Log("cursor map coords : " + MapCoordinate(x) + ", " + MapCoordinate(y));
  }

  if (editorButton) layout_.Note("Room Editor", *editorButton, canvas);
  if (editorButton && editorButton->IsShown() && editorButton->Button() && editorButton->Button()->pointer.hit)
    openMapEditor();
}

void MapWindow::Draw(ZelCanvas& canvas) {
  DrawLayer* hud = canvas.FindLayer("hud");
  if (!hud) return;
  DrawGuiList("hud", canvas, guiList);
  DrawLayer* tooltips = canvas.FindLayer("tooltips");
  // Drawn from the world upward, so a submap covers the map it was opened from, and the pictures
  // lie over the title and the button.
  for (MapLayer* layer : layers) layer->Draw(*hud, tooltips);
}

float MapWindow::FitScale(const Vector2& natural, const Vector2& screen) {
  if (natural.x <= 0 || natural.y <= 0) return 1.0f;
  // A 2000 by 1000 picture on a 1280 by 720 screen gets the smaller of 1260 / 2000 = 0.63 and 592
  // / 1000 = 0.592. The lower bound of 0.1 also catches a screen smaller than the margins, where
  // the quotient is negative, and keeps an open picture above kClosedScale.
  const float wide = (screen.x - 2 * kSideRoom) / natural.x;
  const float tall = (screen.y - 2 * kEdgeRoom) / natural.y;
  return std::clamp(std::min(wide, tall), kClosedScale * 2, 1.0f);
}

bool MapWindow::MayReadMore() {
  if (readingStopped_) return false;
  const LongWork::Stop why = LongWork::Check();
  // Other reasons to stop are not this budget's and do not end the reading here. Once it has
  // ended, the flag keeps the answer false and the log line single.
  if (why != LongWork::Stop::Deadline && why != LongWork::Stop::Memory) return true;
  readingStopped_ = true;
  // The step's stretch holds what was left: the line gives the whole budget.
  Log("ERROR: the world map's reading " + LongWork::Describe(why, readingMs, readingBytes) +
      "; the levels not read yet are left out of the map");
  return false;
}

void MapWindow::ZoomIn(LevelDot& dot) {
  if (ErrorIf(!dot.submap, "'" + dot.info.name + "' dot has null submap, can't activate!")) return;
  // A submap still shrinking away goes first, so the new one is the one that grows.
  layers.resize(static_cast<size_t>(currentIndex) + 1);
  MapLayer& sub = *dot.submap;
  const float scale = CurrentLayer().image ? CurrentLayer().image->scale : 1.0f;
  // The dot's place on the picture as now scaled. The submap grows from there, and Update shrinks
  // it back to the same focus when it closes.
  sub.focus = dot.position.ScaledCopy(scale);
  sub.image->position = sub.focus;
  SetPictureScale(sub, 0.05f);
  sub.ShowDots(true);
  layers.push_back(&sub);
  ++currentIndex;
}

void MapWindow::ZoomOut() {
  if (layers.empty()) return;
  CurrentLayer().ShowDots(false);
  // Only the index moves. The layer left behind stays on the stack, where Update shrinks it and
  // then removes it.
  if (currentIndex > 0) --currentIndex;
}

void MapWindow::StartZoomAt() {
  if (layers.empty()) return;
  // Update eases the layer from this small scale up to its full one.
  SetPictureScale(CurrentLayer(), 0.1f);
}

void MapWindow::StartGame(const std::string& script) {
  // Set before the hook runs, so dots updated later in the same pass see it.
  gameStarted_ = true;
  startGame(script);
}

void MapWindow::UnlockLevels(const std::vector<std::string>& names) {
  if (layers.empty()) return;
  std::map<std::string, std::vector<LevelDot*>> byName;
  // Several dots may share a level name, so a key holds a list. Only the open layer is searched: a
  // name without a dot there is neither unlocked nor saved.
  for (LevelDot* dot : CurrentLayer().dots) byName[AsciiLowerCase(dot->LevelName())].push_back(dot);
  std::vector<std::string> unlocked;
  size_t looked = 0;
  for (const std::string& name : names) {
    // LongWork is asked once per 1024 names. Dots unlocked before a stop are still saved below.
    if (++looked % 1024 == 0 && LongWork::Check() != LongWork::Stop::None) {
      Log("ERROR: unlocking stopped after " + std::to_string(looked) + " of " + std::to_string(names.size()) +
          " names");
      break;
    }
    auto found = byName.find(AsciiLowerCase(name));
    if (found == byName.end()) continue;
    for (LevelDot* dot : found->second) {
      // The dot's own spelling is saved, not the one asked for.
      const std::string levelName = dot->LevelName();
      dot->unlocked = true;
      Log("UNLOCKED LEVEL : " + levelName);
      unlocked.push_back(levelName);
    }
    // Each dot unlocks once, however often it is named.
    byName.erase(found);
  }
  // Kept for the next runs.
  if (!unlocked.empty()) PlayerUnlockedLevels().Add(unlocked);
}

void InstallWorldMap(const SharedObjects& objects) {
  // The maker keeps a reference to the objects, which must outlive it.
  SetWorldMapMaker([&objects](MainMenuWindow& menu) { return std::make_unique<MapWindow>(&menu, objects); });
}
