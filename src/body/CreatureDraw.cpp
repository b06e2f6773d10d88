#include "body/Creature.h"

void Creature::UpdateBranchFrames() {}

void Creature::Draw(DrawLayer* layer) { (void)layer; }

void Creature::DrawLights(DrawLayer* layer) { (void)layer; }

void Creature::DrawBrainOverlay(DrawLayer* layer) { (void)layer; }
