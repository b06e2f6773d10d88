/*
 * Keeps the undo history as a deque with the newest step in front, where depth_ marks the current
 * design. Undo and Redo only move depth_ and raise restoring_; the rebuilt design then comes back
 * through AddStep, which lowers the flag instead of recording. A step that is recorded first drops
 * the undone ones, so depth_ is 0 again. Writes to the step file go through WriteFile, which also
 * drops the cached text, or ReadStepFile would return the old design.
 */
#include "app/UndoStack.h"

#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/Options.h"
#include "platform/files/Files.h"
#include "platform/data/Numbers.h"

void UndoStack::AddStep(const nlohmann::ordered_json& step) {
  AddStep(std::make_shared<const nlohmann::ordered_json>(step));
}

void UndoStack::AddStep(Step step) {
  // A null step records nothing, but it ends a pending restore, so the next real step is recorded.
  if (!step) {
    restoring_ = false;
    return;
  }
  if (restoring_) {
    // The undone or redone design is the one being edited now: the autosave
    // follows it, or a restart would bring back the design that was undone.
    restoring_ = false;
    WriteStepFile(*step);
    return;
  }
  DropUndoneSteps();
  steps_.push_front(step);
  // Written before the trim, so the file takes the design even when the stack ends up empty.
  // Reaching the maximum already trims: with 3, the third push leaves two steps and so one undo.
  WriteStepFile(*step);
  // A maximum below 1 leaves nothing; an empty stack is never trimmed.
  while (!steps_.empty() && Count() >= maxSteps_) steps_.pop_back();
  Log("adding step, new total : " + std::to_string(Count()));
}

UndoStack::Step UndoStack::Undo() {
  const int count = Count();
  if (count == 0 || depth_ >= count - 1) return nullptr;
  restoring_ = true;
  ++depth_;
  Log("getting undo step " + std::to_string(depth_) + " out of len " + std::to_string(count));
  return steps_[depth_];
}

UndoStack::Step UndoStack::Redo() {
  if (steps_.empty() || depth_ <= 0) return nullptr;
  restoring_ = true;
  --depth_;
  return steps_[depth_];
}

void UndoStack::ReplaceCurrent(const nlohmann::ordered_json& step) {
  if (depth_ >= Count()) return;
  // A new document takes the slot, so a Step handed out earlier still shows the old one.
  steps_[static_cast<size_t>(depth_)] = std::make_shared<const nlohmann::ordered_json>(step);
  WriteStepFile(step);
}

bool UndoStack::CanUndo() const { return !steps_.empty() && depth_ < Count() - 1; }

bool UndoStack::CanRedo() const { return !steps_.empty() && depth_ >= 1; }

void UndoStack::DropUndoneSteps() {
  // Taking back an adopted design after a live run ends here too: without
  // clearing, the next edit would be swallowed and never autosaved.
  restoring_ = false;
  // With five steps and depth_ 2, the two newest go and the current design becomes the front.
  for (; depth_ >= 1 && !steps_.empty(); --depth_) steps_.pop_front();
  depth_ = 0;
}

void UndoStack::SetMaxSteps(double maximum) {
  // Takes effect at the next push, which trims.
  maxSteps_ = ToIntChecked(maximum);
}

UndoStack::Step UndoStack::At(int position) const {
  if (position < 0 || position >= Count()) return nullptr;
  return steps_[position];
}

void UndoStack::SetStepFile(const std::string& path, bool on) {
  stepFilePath_ = path;
  stepFileOn_ = on;
}

bool UndoStack::HasStepFile() const { return stepFileOn_ && !stepFilePath_.empty(); }

bool UndoStack::WriteStepFile(const nlohmann::ordered_json& step) {
  if (!HasStepFile()) return false;
  return WriteFile(StepText(step));
}

bool UndoStack::ClearStepFile() {
  if (!HasStepFile()) return false;
  return WriteFile("");
}

std::string UndoStack::ReadStepFile() const {
  if (stepFilePath_.empty()) return "";
  return LoadTextAsset(stepFilePath_);
}

Files::CappedText UndoStack::ReadStepFile(size_t maxBytes) const {
  if (stepFilePath_.empty()) return {};
  return Files::LoadTextWithin(stepFilePath_, maxBytes);
}

std::string UndoStack::KeepStepFileAside(const std::string& stamp) {
  if (!HasStepFile() || Files::TypeOf(stepFilePath_) != Files::FileType::File) return "";
  const size_t slash = stepFilePath_.find_last_of('/');
  size_t dot = stepFilePath_.find_last_of('.');
  // A dot before the last slash belongs to a folder name: such a path has no extension, and the
  // stamp goes at its end.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = stepFilePath_.size();
  const std::string kept = Files::RenameToFreeName(stepFilePath_, stepFilePath_.substr(0, dot) + "_" + stamp, "_",
                                                   stepFilePath_.substr(dot), 999);
  if (!kept.empty()) {
    UncacheAsset(stepFilePath_);
    return kept;
  }
  stepFileOn_ = false;
  Log("ERROR: could not keep the step file '" + stepFilePath_ + "' aside; no step replaces it this run");
  return "";
}

bool UndoStack::WriteFile(const std::string& text) {
  const std::string path = Files::Resolve(stepFilePath_);
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) Files::CreateFolders(path.substr(0, slash));
  // Written beside and renamed over: a crash mid-write never leaves half a design.
  std::string reason;
  const bool written = Files::SaveAtomic(stepFilePath_, text, reason);
  if (!written) {
    Log("ERROR: could not write the step file '" + stepFilePath_ + "' (" + reason + "); it keeps its last design");
  }
  // Callers check HasStepFile first: an empty path here would clear the whole text cache.
  UncacheAsset(stepFilePath_);
  return written;
}

std::string CreatureAutosavePath() {
  const std::string& root = Files::UserRoot();
  // Without a user root the path is empty, which HasStepFile treats as no step file, even when
  // switched on.
  return root.empty() ? "" : root + "logs/autosaved_creature.json";
}

void UseCreatureAutosave(UndoStack& stack, const Options* settings) {
  const bool on = settings == nullptr || settings->GetBool("autosave_creatures");
  stack.SetStepFile(CreatureAutosavePath(), on);
}

std::string StepText(const nlohmann::ordered_json& step) {
  // Compact, on one line; bytes that are not UTF-8 become replacement characters, where the
  // default handler would throw.
  return step.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
