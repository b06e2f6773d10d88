/*
 * Gathers printed script lines in a list for as long as the object lives.
 */
#pragma once
#include <string>
#include <vector>

#include "script/ScriptFault.h"

// Collects what the script language prints while it lives.
class CapturedScriptOutput {
 public:
  CapturedScriptOutput() {
    SetScriptPrintSink([this](const std::string& line) { lines.push_back(line); });
  }
  // Sets null, not the sink that was there before, so captures do not nest.
  ~CapturedScriptOutput() { SetScriptPrintSink(nullptr); }
  std::string Joined() const {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }
  std::vector<std::string> lines;
};
