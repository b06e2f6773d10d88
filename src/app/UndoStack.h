#pragma once
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/files/Files.h"

class Options;

// The history of designs for undo and redo: each step is a whole document
// (the workshop's creature JSON), newest first. Optionally every recorded
// step is mirrored into one step file on disc, the autosave of the design.
class UndoStack {
 public:
  // Steps are shared and never changed by the stack.
  using Step = std::shared_ptr<const nlohmann::ordered_json>;

  static constexpr int kDefaultMaxSteps = 25;

  UndoStack() = default;

  // Records a step as the newest, forgetting the undone ones, and mirrors it
  // into the step file. Right after an Undo or Redo it records nothing and
  // clears the restoring flag (that call is the rebuilt design coming back),
  // but the step file takes the design.
  void AddStep(Step step);
  void AddStep(const nlohmann::ordered_json& step);

  // The next older / newer step, or none at either end.
  Step Undo();
  Step Redo();
  bool CanUndo() const;
  bool CanRedo() const;

  // Forgets the undone steps and the pending restore: after this the next
  // AddStep records.
  void DropUndoneSteps();
  // The current step (at Depth) becomes this one, mirrored into the step
  // file; nothing is recorded or forgotten (the same design renamed by a
  // save). Nothing without steps.
  void ReplaceCurrent(const nlohmann::ordered_json& step);
  // A design handed out by Undo or Redo could not be built: the next
  // AddStep records again.
  void CancelRestore() { restoring_ = false; }

  // The maximum steps: a push that reaches it drops the oldest until fewer
  // remain. Set from level scripts: truncated, NaN counts as 0, and below 1
  // the stack keeps nothing from its next push on.
  void SetMaxSteps(double maximum);
  int MaxSteps() const { return maxSteps_; }

  // The step file: used when switched on and the path is not empty.
  void SetStepFile(const std::string& path, bool on);
  bool HasStepFile() const;
  // Replaces the step file with the step's text. False without a step file,
  // or when the write failed (one ERROR line; the old file stays).
  bool WriteStepFile(const nlohmann::ordered_json& step);
  // Empties the step file when there is one (same failure rule).
  bool ClearStepFile();
  // The step file's text, switched on or not; "" when missing or empty.
  std::string ReadStepFile() const;
  // The same, read only when the file holds at most maxBytes (its size is
  // looked at first); else nothing, with tooLarge set.
  Files::CappedText ReadStepFile(size_t maxBytes) const;
  // Moves the step file, when there is one to write, to the first free name
  // of its stem + "_" + stamp (then "_2", "_3", ...) + its extension beside
  // it, and returns that path: a file that could not be read back stays for
  // the player to look at instead of being replaced by the next step. ""
  // when there is no file; when it cannot be moved the step file is switched
  // off (one ERROR line), so no step replaces it either.
  std::string KeepStepFileAside(const std::string& stamp);
  const std::string& StepFilePath() const { return stepFilePath_; }

  int Count() const { return static_cast<int>(steps_.size()); }
  // Steps undone: the position of the current design, 0 the newest.
  int Depth() const { return depth_; }
  bool Restoring() const { return restoring_; }
  // The step at a position counted from the newest (0), or none.
  Step At(int position) const;

 private:
  bool WriteFile(const std::string& text);

  bool restoring_ = false;
  int depth_ = 0;
  std::deque<Step> steps_;  // newest at the front
  bool stepFileOn_ = false;
  std::string stepFilePath_;
  int maxSteps_ = kDefaultMaxSteps;
};

// The workshop's autosave: "autosaved_creature.json" in the user data's
// "logs/", switched by the setting "autosave_creatures" of `settings` (on
// without settings).
std::string CreatureAutosavePath();
void UseCreatureAutosave(UndoStack& stack, const Options* settings);

// The text written for a step (and shown by the debug dump).
std::string StepText(const nlohmann::ordered_json& step);
