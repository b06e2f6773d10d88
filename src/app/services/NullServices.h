#pragma once
#include <memory>
#include <string>

#include "app/ModeKinds.h"
#include "app/services/ShellServices.h"
#include "app/services/WorkshopServices.h"

struct SharedObjects;

// Null objects for the services and modes the game does not build yet. Each
// does the least that keeps the shell honest: loading finishes at once, a
// data file that is looked for but missing is reported with an ERROR line,
// and nothing pretends to have worked.

// A full set of null services, owned here; `services` points at them until
// its owner replaces an entry with a real service.
class NullServices {
 public:
  // The null voice lines' controller reads the clock and the settings of `objects`.
  explicit NullServices(const SharedObjects& objects);
  ~NullServices();
  NullServices(const NullServices&) = delete;
  NullServices& operator=(const NullServices&) = delete;

  ShellServices services;

 private:
  struct Set;
  std::unique_ptr<Set> set_;
};

// A main menu without menu: a plain background and the status text.
class NullMainMenu : public MainMenuMode {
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

// A play mode without game window: loads its level and workshop, then runs
// them with the dish.
class NullPlayMode : public PlayMode {
 public:
  NullPlayMode();
  ~NullPlayMode() override;
  void Build() override {}
  void Update() override;
  void End() override {}
  void UpdateLoading() override;
  void Render() override;

 private:
  std::unique_ptr<IWorkshopWindow> workshop_;
  std::unique_ptr<IDishEngine> dish_;
};

// A map editor without editor: an empty screen.
class NullMapEditor : public GameMode {
 public:
  void Build() override {}
  void Update() override {}
  void End() override {}
  void Render() override;
};

// A yes/no dialog without GUI: it never opens by itself and answers only
// what a test or caller stores in its result.
std::unique_ptr<IConfirmModal> MakeNullConfirm();

// The plain background every null mode draws on "hud".
void DrawNullBackground(IModeCanvas& canvas);

// Reports a data file that a service looked for and did not find; true
// when it is there.
bool DataFileThere(const std::string& path);
