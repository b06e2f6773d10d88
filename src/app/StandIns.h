#pragma once
#include <memory>
#include <string>

#include "app/ModeKinds.h"
#include "app/ShellServices.h"
#include "app/WorkshopServices.h"

// Stand-ins for services that are not built yet. Each does the least that
// keeps the shell honest: loading finishes at once, a data file that is
// looked for but missing is reported with an ERROR line, and nothing
// pretends to have worked.

// The main menu until the real one exists: a plain background and the
// status text.
class MainMenuStandIn : public MainMenuMode {
 public:
  void Build() override {}
  void Update() override {}
  void End() override {}
  void Render() override;
  void ShowPrompt(int state) override;
  int PromptState() const override { return prompt_; }
  void SetStatus(const std::string& text) override { status_ = text; }
  const std::string& Status() const { return status_; }

 private:
  int prompt_ = 0;
  std::string status_;
};

// The play mode until the game window exists: loads its level and
// workshop, then runs them with the dish.
class PlayModeStandIn : public PlayMode {
 public:
  PlayModeStandIn();
  ~PlayModeStandIn() override;
  void Build() override {}
  void Update() override;
  void End() override {}
  void UpdateLoading() override;
  void Render() override;

 private:
  std::unique_ptr<IWorkshopWindow> workshop_;
  std::unique_ptr<IDishEngine> dish_;
};

// The map editor until it exists: an empty screen.
class MapEditorStandIn : public GameMode {
 public:
  void Build() override {}
  void Update() override {}
  void End() override {}
  void Render() override;
};

// A yes/no dialog without GUI: it never opens by itself and answers only
// what a test or caller stores in its result.
std::unique_ptr<IConfirmModal> MakeConfirmStandIn();

// The plain background every stand-in mode draws on "hud".
void DrawStandInBackground(IModeCanvas& canvas);

// Reports a data file that a service looked for and did not find; true
// when it is there.
bool DataFileThere(const std::string& path);
