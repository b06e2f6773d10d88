#include "world/LevelScriptInterface.h"

// The world-map and scene functions come next; the game functions wait for
// the game window's timers, workshop and heads-up display.
Ref<VMValue> CallLevelMapBuiltin(LevelScriptInterface&, const std::string&, const VMArgs&) { return {}; }
Ref<VMValue> CallLevelSceneBuiltin(LevelScriptInterface&, const std::string&, const VMArgs&) { return {}; }
Ref<VMValue> CallLevelGameBuiltin(LevelScriptInterface&, const std::string&, const VMArgs&) { return {}; }
