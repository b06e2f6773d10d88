#pragma once
#include <functional>
#include <string>
#include <vector>

// The one place the game asks the desktop for a folder. The desktop's own
// folder chooser (zenity, else kdialog) runs as a separate program, its
// arguments handed over directly (never through a shell), and the game
// waits until it closes: the frame loop stands still meanwhile.
namespace FolderPicker {

// The chosen folder's full path, or "" when the player cancels or no
// chooser could run (which the log sink is told). `startFolder` may be
// relative to the current folder; it is made absolute before it is shown.
std::string RequestDirectory(const std::string& title, const std::string& startFolder);

// Where the picker reports that no chooser could run (the game print once
// installed; the plain console print before).
void SetLogSink(std::function<void(const std::string&)> sink);
// Runs after every request, chosen or not (the game measures its frame
// time again there, so the time in the dialog is not one long frame).
void SetAfterHook(std::function<void()> hook);
bool HasLogSink();
bool HasAfterHook();

// The argument lists tried in order for a title and an absolute start
// folder (tests read them).
std::vector<std::vector<std::string>> ChooserCommands(const std::string& title, const std::string& absoluteStart);

}  // namespace FolderPicker
