#pragma once
#include <string>
#include <vector>

#include "workshop/panels/NeuronRecordingPanel.h"

class CircuitWindow;

// The activity recorder's view of the brain editor, the body editor's limb
// tool, the level's HUD text and the desktop's folder chooser.
class CircuitRecorderSource : public IRecorderSource {
 public:
  explicit CircuitRecorderSource(CircuitWindow& window) : window_(window) {}

  std::vector<Biobit*> SelectedBiobits() const override;
  Biobit* FindBiobit(int id) const override;
  Branch* LimbToolBranch() const override;
  bool IsLiveBranch(const Branch* branch) const override;
  bool NeuronPanelsShown() const override;
  void ShowText(const std::string& text) override;
  std::string PickFolder(const std::string& title, const std::string& start) override;

 private:
  CircuitWindow& window_;
};
