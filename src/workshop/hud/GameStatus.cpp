/*
 * Updates and draws the status display over the dish: the calorie gauge, the name labels and the
 * drag tool. GameStatus passes the window's current player, level and dish to its parts on each
 * call, so the parts store none of them. The gauge keeps a lagging calorie value and two timers,
 * which Update advances and Render turns into arcs. Build has to run before the first Update or
 * Render, since the gauge uses its number text without testing it; the installed maker does this
 * before handing the object over.
 */
#include "workshop/hud/GameStatus.h"

#include <cmath>

#include "app/FontNames.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "render/DrawPrimitives.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"

namespace {

constexpr float kChange = 0.001f;  // smaller calorie differences are no change
constexpr float kGaugeRadius = 16.0f;
constexpr int kGaugeSegments = 28;  // and 31 for the second pass without caps
const ZelColor kCalorieGreen = ZelColor::NewHex(0x5bad4d);
const ZelColor kLossRed = ZelColor::NewHex(0x9a5a5a);

bool Expired(const Timer& timer) { return timer.remaining <= 0; }

// The base branch is in the world: it exists, has a body with fixtures and
// has not come off.
bool BaseBranchInWorld(const Creature* creature) {
  if (creature == nullptr || creature->IsDestroyed() || creature->branches.empty()) return false;
  const Branch* base = creature->branches.front();
  return base != nullptr && !base->destroyed && !base->IsKilled() && base->body != nullptr &&
         base->body->GetFixtureList() != nullptr;
}

}  // namespace

// --- CalorieBar ----------------------------------------------------------

CalorieBar::CalorieBar(const SharedObjects& objects) : objects_(objects) {}
CalorieBar::~CalorieBar() = default;

void CalorieBar::Build() {
  fader.Init(-100, -100, 1, 1, 0);
  fader.HideNow();
  numberText = TextSprite::New("", FontName::kBold);
  numberText->color = kCalorieGreen;
  numberText->centered = true;
  wordText = TextSprite::New("calories", FontName::kSmall);
  wordText->color = kCalorieGreen;
  icon = GraphicSprite::New("gfx/creatureinfo/calorie_fire.png", false);
  Reset(nullptr);
}

// With no creature the lagging value stays as it is. The -1 differs from any amount of zero or
// more, so the next update with the gauge visible counts as a change and restarts settleTimer.
void CalorieBar::Reset(const Creature* creature) {
  showTimer = NewTimer(1200, false);
  settleTimer = NewTimer(1500, false);
  showTimer.SetProgress(0.0f);
  settleTimer.SetProgress(0.0f);
  if (creature != nullptr) shownCalories = creature->calories;
  lastCalories = -1.0f;
}

// Linear, and falling as calories rise: 75 gives 70 + 0.5 * 220 = 180 degrees, 30 gives 70 + 0.8 *
// 220 = 246.
float CalorieBar::AngleOf(float calories) { return 70.0f + (1.0f - calories / 150.0f) * 220.0f; }

void CalorieBar::Update(const Creature* creature, bool live, ZelCanvas& canvas) {
  if (!live || creature == nullptr) {
    fader.HideNow();
    return;
  }
  const float calories = creature->calories;
  const float d = calories - shownCalories;
  fader.SetShown(!Expired(showTimer));
  showTimer.Update();
  if (!fader.IsVisible()) {
    // While hidden, tiny differences are absorbed at once. A larger one only restarts showTimer;
    // the fader was already set above, so it reacts on the next update.
    if (std::fabs(d) <= kChange) {
      shownCalories = calories;
    } else {
      showTimer.Reset();
    }
  } else {
    // Restarting for as long as the lagging value is behind keeps the gauge up until the drain has
    // finished; the closing delay counts from there.
    if (std::fabs(d) > kChange) showTimer.Reset();
    // lastCalories moves only when the difference exceeds kChange, so slow drift adds up until it
    // counts as a change. Each change restarts the pause, and the drain waits until the calories
    // hold still.
    if (std::fabs(calories - lastCalories) > kChange) {
      lastCalories = calories;
      settleTimer.Reset();
    }
    // Covers a tenth of the remaining distance per update: from 100 towards 120 it goes to 102,
    // then 103.8. The snap ends an approach that would otherwise creep on.
    const float toGo = calories - textValue;
    textValue = std::fabs(toGo) < 0.0001f ? calories : textValue + toGo * 0.1f;
    numberText->SetText(std::to_string(static_cast<long long>(std::floor(textValue + 0.5f))) + " calories");
    settleTimer.Update();
    if (Expired(settleTimer) && std::fabs(d) > kChange) {
      const TimeKeeper* keeper = objects_.timeKeeper;
      const float factor = keeper != nullptr ? keeper->frameScale : 1.0f;
      // Capped at the remaining distance so the lagging value cannot overshoot: at factor 1, a gap
      // of 10 closes in four steps of 2.5, and a gap of 1 in one step of 1.
      const float move = std::min(std::fabs(d), drainRate * factor);
      shownCalories += d > 0 ? move : -move;
    }
  }
  fader.Update(canvas);
}

void CalorieBar::Render(const Creature* creature, DrawLayer& layer) {
  if (!BaseBranchInWorld(creature) || fader.GetAlpha() <= fader.GetFadeSnap()) return;
  const float alpha = fader.GetAlpha();
  const Vector2 p = creature->GetPosition();
  auto colour = [&](const ZelColor& c) { layer.SetColor(c.GetR(), c.GetG(), c.GetB(), alpha); };
  auto arc = [&](float from, float to, float width) {
    DrawCircleArc(layer, kGaugeSegments, p.x, p.y, kGaugeRadius, from, to, width, false);
  };
  // More calories mean a smaller angle, so the arc ends swap between gain and loss. Rising from 90
  // to 120 gives a = 114 and f = 158: grey spans 114 to 158 with the white mark at 158. Falling
  // from 120 to 90 gives a = 158 and f = 114: red spans the same range, with the mark at 114.
  const float a = AngleOf(creature->calories);
  const float f = AngleOf(shownCalories);
  // Without end caps the thick pieces would not meet; the second pass closes them.
  colour(ZelColor{0, 0, 0, 1});
  // Twice as wide as the coloured arcs and 5 degrees longer at both ends of the 70 to 290 scale,
  // so it frames them; it has to be drawn first.
  arc(65.0f, 295.0f, 6.0f);
  colour(kCalorieGreen);
  arc(a, 290.0f, 3.0f);
  const ZelColor white{1, 1, 1, 1};
  if (creature->calories > shownCalories) {
    colour(white);
    arc(f, f + 5.0f, 3.0f);
    colour(ZelColor{0.5f, 0.5f, 0.5f, 1});
    arc(a, f, 3.0f);
  } else if (creature->calories < shownCalories) {
    colour(kLossRed);
    arc(f, a, 3.0f);
    colour(white);
    arc(f, f + 5.0f, 3.0f);
  }
  numberText->SetPosition(p.x, p.y - 28.0f);
  numberText->color.alpha = alpha;
  numberText->Draw(&layer, true);
}

// --- CreatureNameLabels --------------------------------------------------

CreatureNameLabels::CreatureNameLabels() = default;
CreatureNameLabels::~CreatureNameLabels() = default;

void CreatureNameLabels::Update(const Level* level, DishEngine& dish, ZelCanvas& canvas) {
  if (level != nullptr && level->GetFlag("no_creature_labels")) return;
  DrawLayer* main = canvas.FindLayer("main");
  for (const auto& each : dish.creatures) {
    auto* creature = dynamic_cast<Creature*>(each.get());
    if (creature == nullptr) continue;
    // Indexing creates an empty slot for an id not seen before, and the test below fills it. The
    // creature's name is read at that moment only.
    std::unique_ptr<ZelGuiLabel>& label = labels[creature->id];
    if (!label) {
      label = std::make_unique<ZelGuiLabel>();
      label->Init(creature->name, FontName::kSmall, 0, 0);
      label->colour = ZelColor{1, 1, 1, 1};
      label->centred = true;
    }
    if (main != nullptr && !creature->branches.empty()) {
      const Vector2 base = creature->branches.front()->GetPosition();
      // Converted to screen coordinates first, so the 50 units of height above the base branch do
      // not scale with the main layer's view.
      const Vec2f screen = canvas.LayerToScreen(Vec2f{base.x, base.y}, *main);
      label->SetPosition(screen.x, screen.y - 50.0f);
    }
    label->Update(canvas);
  }
}

void CreatureNameLabels::Render(const Level* level, DishEngine& dish, ZelCanvas& canvas) {
  if (level != nullptr && level->GetFlag("no_creature_labels")) return;
  DrawLayer* hud = canvas.FindLayer("hud");
  if (hud == nullptr) return;
  // Walks the dish and not the label map, because labels of creatures that have left stay in the
  // map and must not be drawn.
  for (const auto& each : dish.creatures) {
    auto found = labels.find(each->Id());
    if (found != labels.end()) found->second->DrawAll(*hud);
  }
}

// --- ControlPrompt and GameStatus ------------------------------------------

void ControlPrompt::Build() {
  on = GraphicSprite::New("gfx/controls/keyboard_arrow_on.png", false);
  off = GraphicSprite::New("gfx/controls/keyboard_arrow_off.png", false);
}

// The parts are built from the parameter, not from window_: that member is declared last and is
// not yet bound when they are initialised.
GameStatus::GameStatus(GameWindow& window)
    : calorieBar(window.Objects()), dragTool(window.Objects()), window_(window) {}

void GameStatus::Build() {
  calorieBar.Build();
  controlPrompt.Build();
  dragTool.Build();
  nameLabels.labels.clear();
}

void GameStatus::Update() {
  ZelCanvas* canvas = window_.Zel();
  if (canvas == nullptr) return;
  // Called even without a player, since a null creature is what makes the gauge hide at once.
  calorieBar.Update(window_.Player(), window_.live, *canvas);
  dragTool.Update(window_.dish.get(), *canvas);
  if (window_.dish) nameLabels.Update(window_.PlayedLevel(), *window_.dish, *canvas);
}

void GameStatus::Render() {
  ZelCanvas* canvas = window_.Zel();
  if (canvas == nullptr) return;
  // The gauge and drag tool need a player, while the name labels below need only a dish.
  if (Creature* player = window_.Player()) {
    if (DrawLayer* forefront = canvas->FindLayer("main_forefront")) calorieBar.Render(player, *forefront);
    dragTool.Render(*canvas, window_.dish.get());
  }
  if (window_.dish) nameLabels.Render(window_.PlayedLevel(), *window_.dish, *canvas);
}

void InstallGameStatus() {
  SetGameStatusMaker([](GameWindow& window) -> std::unique_ptr<IGameStatus> {
    auto status = std::make_unique<GameStatus>(window);
    status->Build();
    return status;
  });
}
