/*
 * Holds the single WorldObjects, constant-initialised, so start-up order cannot matter.
 */
#include "world/WorldObjects.h"

namespace {
constinit WorldObjects objects;
}  // namespace

WorldObjects& World() { return objects; }
