#pragma once
#include <string>

// The neuron panels' pictures under the data folder `root`: the expand and
// shrink icons of the trace buttons, the channel dots' state images, the
// neurite-type icons and the edit icon. False when one could not be written.
bool DrawNeuronPanelArt(const std::string& root);
