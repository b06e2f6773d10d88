#pragma once
#include <memory>
#include <vector>

#include "workshop/brain/BrainTool.h"

// The gesture tools on the grid: select (levels without brain editing),
// connect (draws axons and synapses) and move (drags somas).

class BrainToolSelect final : public BrainTool {
 public:
  explicit BrainToolSelect(CircuitWindow& window);
  ~BrainToolSelect() override;
  void Deactivate() override {}
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;

  std::unique_ptr<GraphicSprite> pointerImage;
};

class BrainToolConnect final : public BrainTool {
 public:
  explicit BrainToolConnect(CircuitWindow& window);
  ~BrainToolConnect() override;
  void Deactivate() override;
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;

  // Grows neurite tiles from the source along the path (first element the
  // end tile) and, on a tile of another cell, a synapse; the last tip.
  Biobit* GrowAlongPath(const std::vector<HexTile*>& path, Biobit* source);
  // The source of the drag, when it still lives.
  Biobit* Source() const;

  std::unique_ptr<GraphicSprite> pointerImage;
  int source = 0;              // biobit id where the drag started, 0 for none
  std::vector<HexTile*> path;  // planned path; empty for none
  bool pickedByTab = false;    // the player chose it by its tab: an armed palette leaves it the mouse

 private:
  void PlanPath(Biobit& from);
  // The path is there and its ganglion is still the one shown.
  bool PathUsable() const;

  Ganglion* pathGanglion_ = nullptr;  // the ganglion the path was planned on
};

class BrainToolMove final : public BrainTool {
 public:
  explicit BrainToolMove(CircuitWindow& window);
  ~BrainToolMove() override;
  void Deactivate() override { EndDrag(); }
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;

  void EndDrag();
  // A soma that can move, alone or as the base of its bundle.
  static bool CanDrag(const Biobit* biobit);
  Biobit* Dragged() const;

  std::unique_ptr<GraphicSprite> pointerImage;
  bool moved = false;
  int dragged = 0;             // biobit id of the dragged soma, 0 for none
  std::vector<int> reconnect;  // ids of tips whose axons grow back on the drop
  bool ctrlMode = false;
  bool connectMode = false;
  bool tabMode = false;      // the tool was taken with its tab
  bool placementOk = false;  // the last placement test succeeded

 private:
  void DragTo(Biobit& b);
  void Drop(Biobit& b);
  void CutIncoming(Biobit& b);
  bool overIcon_ = false;
};
