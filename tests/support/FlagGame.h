#pragma once
// A running game and a level that answers only the flags a test gives it,
// for tests of creatures whose organs ask the level (egg laying and the
// like) without a level script.
#include <set>
#include <string>

#include "app/services/LevelServices.h"
#include "app/ModeKinds.h"

class FlagLevel : public ILevel {
 public:
  void InitFromScript(const std::string&) override {}
  void UpdateLoading() override {}
  bool Loaded() const override { return true; }
  void Update() override {}
  void DrawHud(IModeCanvas&) override {}
  bool GetFlag(const std::string& name) const override { return flags.count(name) > 0; }
  void RunScriptEvent(const std::string&) override {}
  void ShowText(const std::string&) override {}
  void KeepUnlocksAtExit() override {}
  std::set<std::string> flags;
};

class RunningGame : public PlayMode {
 public:
  void Build() override {}
  void Update() override {}
  void End() override {}
  void Render() override {}
};
