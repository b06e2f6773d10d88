#pragma once
#include <functional>
#include <string>

// The game print: "| " + message on standard output, and the message alone
// handed to the run-log mirror when one is set.
void Log(const std::string& message);

// The run log installs itself here; an empty function turns mirroring off.
void SetLogMirror(std::function<void(const std::string&)> mirror);
