#include "app/SharedObjects.h"

namespace {
// Constant initialised: code run during another file's start-up, or at
// exit, finds it.
constinit SharedObjects objects;
}  // namespace

SharedObjects& Shared() { return objects; }
