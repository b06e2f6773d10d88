#pragma once

class Biobit;

// Runs cached cell scripts on biobits. The script bindings install the real
// runner; without one, applying a script only resets the biobit's channels.
class CellScriptRunner {
 public:
  virtual ~CellScriptRunner() = default;
  // Runs the cached cell script with this hash on the biobit (nothing when
  // none is cached) and records the hash as its script hash.
  virtual void ApplyToBiobit(Biobit& biobit, int hash) = 0;
};

// The installed runner, or none.
CellScriptRunner* GetCellScriptRunner();
// Installs a runner (none removes it); the caller keeps ownership.
void SetCellScriptRunner(CellScriptRunner* runner);
