#pragma once
// The circuit window's two neuron panels.
#include "workshop/NeuronDetail.h"
#include "workshop/NeuronMultiTracePanel.h"
