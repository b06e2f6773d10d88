#include "workshop/CircuitPanels.h"
