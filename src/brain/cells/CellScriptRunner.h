#pragma once
#include <string>

class Biobit;

// One compiled cell script as the brain sees it: something that shapes a
// biobit (type, name, electrical values, options, channels). The script
// bindings implement it.
class CellScript {
 public:
  virtual ~CellScript() = default;
  // Runs the script on the biobit and records its hash as the script hash.
  virtual void ApplyToBiobit(Biobit& biobit) const = 0;
};

// Runs cached cell scripts on biobits. The script bindings install the real
// runner; without one, applying a script only resets the biobit's channels.
class CellScriptRunner {
 public:
  virtual ~CellScriptRunner() = default;
  // Runs the cached cell script with this hash on the biobit (nothing when
  // none is cached) and records the hash as its script hash.
  virtual void ApplyToBiobit(Biobit& biobit, int hash) = 0;
  // Runs "cells/<name>.mc" (loaded and cached on first use) on the biobit;
  // a missing file is reported by the runner. Does nothing by default.
  virtual void ApplyByName(Biobit& biobit, const std::string& scriptName);
};

// The installed runner, or none.
CellScriptRunner* GetCellScriptRunner();
// Installs a runner (none removes it); the caller keeps ownership.
void SetCellScriptRunner(CellScriptRunner* runner);
