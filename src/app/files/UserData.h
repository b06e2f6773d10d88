#pragma once
#include <string>

// Finds the user-data folder (the folder given, "./internal" by default,
// made absolute against the working folder), makes it the platform's user
// root (Files::UserRoot), and creates it and its sub-folders
// "levels/", "logs/", "recordings/" and "creatures/" where missing.
// A folder that cannot be created is passed over with an ERROR line giving
// the reason. Temporary files that an earlier run left behind when it was
// killed mid-save are deleted, except a recording's: that one keeps what
// was recorded as kIncompleteRecording + ".csv" (or "_2.csv", ...) in its
// folder, one line each.
void InitUserDataRoot(const std::string& folder = "./internal");

// The name, before its number and ".csv", of a recording that a run ended
// without stopping: it holds the samples up to the end, its last row
// possibly cut.
inline constexpr const char* kIncompleteRecording = "incomplete_recording";

// Files::UserRoot() followed directly by relative ("logs/", "settings.csv").
std::string UserDataPath(const std::string& relative);
