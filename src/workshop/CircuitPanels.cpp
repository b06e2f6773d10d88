#include "workshop/CircuitPanels.h"

#include "brain/Biobit.h"

void NeuronDetailPanel::Fill(const Biobit* biobit, bool force) {
  biobitId = biobit ? biobit->id : 0;
  if (force) ++forcedRefreshes;
}
