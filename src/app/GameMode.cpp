/*
 * Runs one screen of the game from start to end. Start must come first, because it stores the
 * services and makes the canvas that the other methods use. After that Tick advances the dialog,
 * the mode's own Update and the fades, while RenderFrame draws the same state. The two fade timers
 * link them: Tick moves them on and uses fadeToBlack to time the end, and DrawFades turns their
 * remaining time into darkness.
 */
#include "app/GameMode.h"

#include "app/Log.h"
#include "app/services/ShellServices.h"
#include "platform/Device.h"
#include "platform/data/Numbers.h"

const ModeLayer kModeLayers[16] = {
    {"bgcolor", -100, true, 1, true},
    {"static_back", -3, true, kWorldLayerScale, false},
    {"main_back", -2, false, kWorldLayerScale, false},
    {"static", 1, true, kWorldLayerScale, false},
    {"static_front", 2, true, kWorldLayerScale, false},
    {"main_front", 3, false, kWorldLayerScale, false},
    {"static_forefront", 4, true, kWorldLayerScale, false},
    {"main_forefront", 5, false, kWorldLayerScale, false},
    {"debug", 10, false, kWorldLayerScale, false},
    {"edit_spiderweb", 41, false, 1, false},
    {"edit_main", 42, false, 1, false},
    {"brainhud", 45, false, 1, true},
    {"brainfx", 46, false, 1, true},
    {"draggable_panel", 53, false, 1, true},
    {"tooltips", 55, false, 1, true},
    {"hudmodal", 60, false, 1, true},
};

GameMode::GameMode()
    : fadeToBlack(CreateNamedTimer(kFadeMs, "fadetoblack")),
      fadeFromBlack(CreateNamedTimer(kFadeMs, "fadefromblack")) {}

GameMode::~GameMode() = default;

void GameMode::OnResize(float width, float height) {
  if (canvas) canvas->Resize(ToIntChecked(width), ToIntChecked(height));
}

void GameMode::Start(const ShellServices& services) {
  services_ = &services;
  // Input that ended the previous screen must not reach this one.
  services.input->ResetInput();

  canvas = services.gui->MakeCanvas();
  canvas->SetOffset(0, 0);
  canvas->UpdateProjection();
  canvas->Resize(Device::Width(), Device::Height());

  for (const ModeLayer& layer : kModeLayers) {
    canvas->AddLayer(layer.name, layer.priority, layer.persistent, layer.scale);
    if (layer.screenSpace) canvas->SetScreenSpace(layer.name);
    if (std::string(layer.name) == "main_back") canvas->SetLayerScale("main", kWorldLayerScale);
  }

  // Run out and marked done: a new mode shows no fade until one is started,
  // and the first restart of fadeToBlack is recognised as such.
  for (Timer* fade : {&fadeFromBlack, &fadeToBlack}) {
    fade->repeat = false;
    fade->remaining = 0;
    fade->done = true;
  }

  confirmModal = services.gui->MakeConfirmModal();
  // Build comes last so that it finds the canvas, its layers and the confirmation dialog ready.
  Build();
}

void GameMode::Tick() {
  if (activeModal) {
    activeModal->Update(*canvas);
    // A dialog that closed in this update hands over at once: the mode's own Update runs in the
    // same tick.
    if (!activeModal->open) {
      activeModal = nullptr;
      Update();
    } else if (!pauseUnderModal) {
      Update();
    }
  } else {
    Update();
  }

  // The timers follow Update, so a fade started there already advances in this tick.
  fadeFromBlack.Update();
  fadeToBlack.Update();

  if (!ending) return;
  // Start left fadeToBlack done, so the first tick with ending set restarts it below, and the tick
  // in which it fires ends the mode. Testing fired first keeps a fade that has just run out from
  // being restarted.
  if (fadeToBlack.fired) {
    Log("~~~~~ ending game mode ~~~~~~");
    End();
    Services().lines->ForgetQueued();
    fadeFromBlack.Reset();
    active = false;
  } else if (fadeToBlack.done) {
    fadeToBlack.Reset();
  }
}

void GameMode::RenderFrame() {
  canvas->CopyView("edit_main", "main");
  canvas->CopyView("brainfx", "brainhud");
  canvas->UpdateProjection();
  canvas->BeginFrame();
  Render();
  if (activeModal) activeModal->Draw(*canvas);
  DrawFades("hud");
  if (canvas->HasLayer("hud")) Services().lines->Draw(*canvas);
  canvas->RenderLayers();
}

void GameMode::DrawFades(const std::string& layer) {
  const float width = static_cast<float>(Device::Width());
  const float height = static_cast<float>(Device::Height());
  auto overlay = [&](float alpha) {
    // A fully transparent quad changes nothing on screen.
    if (alpha > 0.0f) canvas->FillRect(layer, ZelColor(0, 0, 0, alpha), 0, 0, width, height);
  };
  if (!fadeFromBlack.done) {
    float duration = static_cast<float>(fadeFromBlack.duration);
    // With 75 of 300 ms left the black has alpha 0.25; the test for 0 avoids a division by zero.
    overlay(duration == 0 ? 0.0f : static_cast<float>(fadeFromBlack.remaining) / duration);
  }
  if (!fadeToBlack.done) {
    float duration = static_cast<float>(fadeToBlack.duration);
    // Runs the other way from the fade in: 75 of 300 ms left gives 0.75.
    float p = duration == 0 ? 0.0f : 1.0f - static_cast<float>(fadeToBlack.remaining) / duration;
    overlay(p >= 1.0f ? 0.0f : p);
  }
}

// The dialog must live as long as it is active, since Tick and RenderFrame call it. Null only
// leaves the mode without a dialog. Clearing the result keeps an earlier answer from being taken
// for the new one.
void GameMode::ActivateModal(IModal* modal) {
  activeModal = modal;
  if (!modal) return;
  modal->open = true;
  modal->result.clear();
  modal->ShowRoot();
  modal->OnOpen();
  Log("~ activating modal ~ ");
}
