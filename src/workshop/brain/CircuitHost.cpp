/*
 * Answers the brain editor from plain fields, so that it runs without a game around it.
 */
#include "workshop/brain/CircuitHost.h"

#include "brain/BiobitRecord.h"
#include "workshop/brain/CircuitWindow.h"

nlohmann::ordered_json BrainOnlyHost::PlayerDocument() {
  nlohmann::ordered_json document = nlohmann::ordered_json::array();
  // Four empty sections come first so that the brain lands at index 4.
  for (int i = 0; i < 4; ++i) document.push_back(nlohmann::ordered_json::array());
  document.push_back(brain ? SaveBiobitsToJson(*brain) : nlohmann::ordered_json::array());
  return document;
}

bool BrainOnlyHost::LevelFlag(const std::string& name) {
  auto found = flags.find(name);
  return found != flags.end() && found->second;
}

void BrainOnlyHost::SetMode(int newMode, bool) {
  mode = newMode;
  if (window) window->SetActive(newMode == 0);
}
