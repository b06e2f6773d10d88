#include "workshop/panels/CircuitPanels.h"
