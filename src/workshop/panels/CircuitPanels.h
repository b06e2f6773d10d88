#pragma once
// The circuit window's two neuron panels.
#include "workshop/panels/NeuronDetailPanel.h"
#include "workshop/panels/NeuronMultiTracePanel.h"
