#pragma once
#include <functional>
#include <string>

// The one way the process ends on an impossible state: the message, as one
// printable line (PrintableLine), on standard output, the hook (the run log
// keeps it as a crash log), exit 255.
// An empty message is the quiet end: exit code 0. Either way the process
// ends at once after the hook: no exit handler or static destructor runs.
[[noreturn]] void Fatal(const std::string& message);

// Called by Fatal before the process exits, with the message.
void SetFatalHook(std::function<void(const std::string&)> hook);
