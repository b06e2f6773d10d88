#pragma once
#include <functional>
#include <string>

// The game print: "| " + message on standard output (flushed at once) and,
// while the run logger exists and is on, the message alone as one line of the
// run log. An empty message prints nothing at all.
void Log(const std::string& message);

// Reporting in one step: prints "ERROR: " + text when the condition holds,
// and hands the condition back so the caller can skip its work.
bool ErrorIf(bool condition, const std::string& text);

// An observer that receives every non-empty message after it is printed
// (tests capture the game print through it); an empty function removes it.
void SetLogMirror(std::function<void(const std::string&)> mirror);
