#pragma once
#include <memory>

#include "app/sound/SoundAsset.h"
#include "workshop/brain/BrainTool.h"

class EmitterZaps;

// The right-click tool: deletes neurons and neurite tiles (Delete key too)
// and cancels: the selection empties and no tool keeps the mouse.
class BrainToolDelete final : public BrainTool {
 public:
  using BrainTool::BrainTool;
  void Deactivate() override {}
  void Setup() override { name = "delete"; }
  void Update(ZelCanvas& canvas) override;

 private:
  // Deletes or trims what the biobit stands for; true when the brain changed.
  bool DeleteAt(Biobit& b);
};

// Set up with a tab, a pointer, a sound and a spark, but inert: its tab is
// never updated or shown and it never takes the mouse.
class BrainToolAblate final : public BrainTool {
 public:
  explicit BrainToolAblate(CircuitWindow& window);
  ~BrainToolAblate() override;
  void Deactivate() override {}
  void Setup() override;
  void Update(ZelCanvas&) override {}
  void Draw(ZelCanvas&) override {}

  std::unique_ptr<GraphicSprite> pointerImage;
  SoundRef sound;
  std::unique_ptr<GraphicSprite> sparkSprite;
};

// Injects current into a neuron while the left button is held (Shift:
// inhibits), with sparks at the mouse; Z switches it on and off.
class BrainToolStimulate final : public BrainTool {
 public:
  explicit BrainToolStimulate(CircuitWindow& window);
  ~BrainToolStimulate() override;
  void Deactivate() override {}
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;
  // The spark emitter, made on first use.
  void EmitZaps(ZelCanvas& canvas);

  std::unique_ptr<GraphicSprite> sparkSprite;
  std::unique_ptr<GraphicSprite> pointerImage;
  std::unique_ptr<EmitterZaps> emitter;
};
