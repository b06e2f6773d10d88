/*
 * Answers the activity recorder by forwarding its questions to the brain editor's window, that
 * window's host and the played level. It keeps only a reference to the window, so nothing here
 * goes stale, but the window must outlive it.
 */
#include "workshop/CircuitRecorderSource.h"

#include "platform/files/FolderPicker.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/brain/CircuitWindow.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"

std::vector<Biobit*> CircuitRecorderSource::SelectedBiobits() const { return window_.SelectedBiobits(); }

Biobit* CircuitRecorderSource::FindBiobit(int id) const { return window_.FindLive(id); }

Branch* CircuitRecorderSource::LimbToolBranch() const { return window_.Host().LimbToolBranch(); }

bool CircuitRecorderSource::IsLiveBranch(const Branch* branch) const { return window_.Host().IsPlayerBranch(branch); }

bool CircuitRecorderSource::NeuronPanelsShown() const { return window_.IsPanelOpen(); }

// The text is dropped when there is no game window or no played level.
void CircuitRecorderSource::ShowText(const std::string& text) {
  GameWindow* game = CurrentGameWindow(window_.Objects());
  if (Level* level = game != nullptr ? game->PlayedLevel() : nullptr) level->ShowText(text);
}

std::string CircuitRecorderSource::PickFolder(const std::string& title, const std::string& start) {
  return FolderPicker::RequestDirectory(title, start);
}
