#include "body/Creature.h"

#include "body/Branch.h"

Creature::Creature() = default;
Creature::~Creature() = default;
