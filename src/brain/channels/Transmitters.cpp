/*
 * Translates between transmitter indices, their names and the bits of a mask, and names the action
 * codes of rules. The mask functions take and return plain integers, so a caller must store what
 * AddTransmitter returns.
 */
#include "brain/channels/Transmitters.h"

#include "app/Log.h"
#include "app/TextUtils.h"

namespace {

const char* const kTransmitterNames[kTransmitterCount] = {"Glutamate", "GABA", "Noradrenaline", "Serotonin"};
const char* const kActions[] = {"Close", "Open", "Reset timer", "Release transmitter", "Lock", "Unlock"};

bool Valid(int index) { return index >= 0 && index < kTransmitterCount; }

}  // namespace

std::string TransmitterName(int index) { return Valid(index) ? kTransmitterNames[index] : "nil"; }

std::vector<std::string> TransmitterNamesInMask(int mask) {
  std::vector<std::string> names;
  for (int i = 0; i < kTransmitterCount; ++i) {
    // Mask 5 has bits 0 and 2 set and gives Glutamate and Noradrenaline.
    if (mask & (1 << i)) names.push_back(kTransmitterNames[i]);
  }
  return names;
}

bool HasTransmitter(int mask, int index) {
  // Checked before the shift, since shifting by a negative count is undefined.
  if (!Valid(index)) {
    LogFault("tried to check for invalid transmitter " + std::to_string(index));
    return false;
  }
  return (mask & (1 << index)) != 0;
}

int AddTransmitter(int mask, int index) {
  if (!Valid(index)) {
    LogFault("tried to add invalid transmitter " + std::to_string(index));
    return mask;
  }
  // Adding a transmitter that is already in the mask changes nothing.
  return mask | (1 << index);
}

void RegisterTransmitterConstants(const std::function<void(const std::string&, float)>& define) {
  for (int i = 0; i < kTransmitterCount; ++i) define(LowerCase(kTransmitterNames[i]), static_cast<float>(i));
}

// The bound 5 is the last index of kActions and has to move with that table.
std::string ChannelRuleActionName(int code) { return code >= 0 && code <= 5 ? kActions[code] : ""; }
