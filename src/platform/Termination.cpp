#include "platform/Termination.h"

namespace Termination {
volatile std::sig_atomic_t requested = 0;
}  // namespace Termination
