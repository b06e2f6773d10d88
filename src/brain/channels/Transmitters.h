#pragma once
#include <functional>
#include <string>
#include <vector>

// The four transmitters (0 Glutamate, 1 GABA, 2 Noradrenaline, 3 Serotonin)
// travel between channels as bit masks, bit 2^index.
inline constexpr int kTransmitterCount = 4;

// The transmitter's name; "nil" outside 0..3.
std::string TransmitterName(int index);

// The names of the transmitters whose bits are set, in index order.
std::vector<std::string> TransmitterNamesInMask(int mask);

// Whether the index's bit is set; an index outside 0..3 is logged and false.
bool HasTransmitter(int mask, int index);

// The mask with the index's bit set; an index outside 0..3 is logged and the
// mask comes back unchanged.
int AddTransmitter(int mask, int index);

// Defines glutamate = 0, gaba = 1, noradrenaline = 2 and serotonin = 3
// through the given definer (the script bindings store them in a scope).
void RegisterTransmitterConstants(const std::function<void(const std::string&, float)>& define);

// The action codes of channel rules.
enum ChannelRuleAction : int {
  kActionClose = 0,
  kActionOpen = 1,
  kActionResetTimer = 2,
  kActionReleaseTransmitter = 3,
  kActionLock = 4,
  kActionUnlock = 5,
};

// "Close", "Open", "Reset timer", "Release transmitter", "Lock", "Unlock" for
// 0..5; empty text otherwise.
std::string ChannelRuleActionName(int code);
