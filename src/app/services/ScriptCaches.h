#pragma once

// The script bindings' caches of loaded scripts by name, which the
// developer key F4 empties so that scripts are read again on next use. The
// bindings layer implements this; until then a null object serves.
class IScriptCaches {
 public:
  virtual ~IScriptCaches() = default;
  virtual void ClearLimbScripts() = 0;
  virtual void ClearCellScripts() = 0;
  virtual void ClearIonChannelScripts() = 0;
};
