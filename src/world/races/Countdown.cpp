/*
 * Steps through four pictures with one timer, whose paused flag doubles as the not-running state.
 * Start loads the pictures if needed, sets the period and unpauses; Update then moves the pictures
 * and the band, advances the timer and, when a period ends, hides one picture and shows the next.
 * An index of kPictures means the last picture is leaving: one more period runs while it and the
 * band go, and then the timer pauses.
 */
#include "world/races/Countdown.h"

#include <algorithm>
#include <string>

#include "app/Log.h"
#include "app/MathUtils.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiSVG.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/data/Numbers.h"

namespace {

constexpr int kStepMs = 16;         // the countdown's time per update at speed 1
constexpr int kFirstExtraMs = 300;  // the first picture stays this much longer
constexpr float kBandHeight = 200;

}  // namespace

Countdown::Countdown() { timer.paused = true; }

Countdown::~Countdown() = default;

Countdown& Countdown::LoadImages() {
  images.clear();
  for (const char* file : {"countdown_3.svg", "countdown_2.svg", "countdown_1.svg", "countdown_go.svg"}) {
    LoadImage(file);
  }
  bar = std::make_unique<ZelGuiShape>();
  bar->Init(0, 22, 6000, static_cast<int>(kBandHeight), 0);
  bar->colour = ZelColor(0, 0, 0, 0.95f);
  bar->centred = true;
  bar->SetAnchorFactor(0.5f, 0.5f);
  bar->SetAnchor(5, 5, 0);
  bar->HideNow();
  timer = NewTimer(1000, true);
  timer.paused = true;
  return *this;
}

void Countdown::LoadImage(const std::string& file) {
  auto picture = std::make_unique<ZelGuiSVG>();
  picture->InitFromPath("gfx/menus/" + file, "", 0, 0, 5);
  if (!picture->sprite) {
    Log("ERROR: countdown picture '" + file + "' did not load; skipped");
    // The empty entry keeps index in step with the pictures that follow.
    images.push_back(nullptr);
    return;
  }
  picture->SetAnchorFactor(0.5f, 0.5f);
  picture->SetAnchor(5, 5, 0);
  picture->fade.transition = 1;
  picture->fade.speed = 0.5f;
  picture->HideNow();
  images.push_back(std::move(picture));
}

void Countdown::Start(int32_t totalMs, const ZelCanvas& canvas) {
  if (!bar) LoadImages();
  index = 0;
  for (auto& picture : images) {
    if (picture) picture->fade.slide = Vector2(canvas.screenSize.x * 0.5f + 400.0f, 0);
  }
  // Integer division: a total of 4000 gives 1000 ms a picture. The extra below goes to remaining
  // alone, so the first lasts 1300 and the later ones stay at 1000. A negative total counts as 0.
  timer.duration = std::max(totalMs, 0) / kPictures;
  timer.Reset();
  timer.remaining += kFirstExtraMs;
  timer.paused = false;
  if (!images.empty() && images[0]) images[0]->SetShown(true);
  bar->SetShown(true);
  bar->SetAlpha(1);
  bar->size.y = 1;
}

void Countdown::Stop() {
  timer.paused = true;
  index = kPictures;
  for (auto& picture : images) {
    if (picture) picture->HideNow();
  }
  if (bar) bar->HideNow();
}

void Countdown::Update(ZelCanvas& canvas, float speed) {
  if (!Running()) return;
  for (auto& picture : images) {
    if (picture) picture->Update(canvas);
  }
  const bool due = index < kPictures;
  bar->size.y = Approach(bar->size.y, due ? kBandHeight : 1.0f, 0.3f, 1);
  if (!due && bar->size.y <= 2.0f) bar->SetShown(false);
  bar->Update(canvas);
  // The period follows simulation speed, not real time: at speed 1, 1000 ms take about 63 updates,
  // at speed 2 about 32.
  if (!timer.Update(ToIntChecked(speed * kStepMs))) return;
  if (index >= kPictures) {
    timer.paused = true;
    return;
  }
  if (index < static_cast<int32_t>(images.size()) && images[index]) {
    ZelGuiSVG& leaving = *images[index];
    leaving.SetShown(false);
    // The slide was positive on the way in; turning its sign sends the picture out on the opposite
    // side. Start makes it positive again for the next run.
    if (leaving.fade.slide) leaving.fade.slide->x = -leaving.fade.slide->x;
  }
  ++index;
  if (index < static_cast<int32_t>(images.size()) && images[index]) images[index]->SetShown(true);
}

void Countdown::Draw(DrawLayer& layer) {
  if (!Running()) return;
  bar->DrawAll(layer);
  for (auto& picture : images) {
    if (picture) picture->DrawAll(layer);
  }
}
