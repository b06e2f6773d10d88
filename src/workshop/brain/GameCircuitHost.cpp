/*
 * Answers the circuit window's questions about the running game by asking the game window afresh
 * on each call, so no creature or level pointer is kept between calls. Without a player or a
 * level, the queries that need one give a null pointer, an empty JSON array, a default vector or
 * false.
 */
#include "workshop/brain/GameCircuitHost.h"

#include "bindings/CreatureDocument.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "render/particles/ZelParticleManager.h"
#include "workshop/body/BodyTool.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"

Brain* GameCircuitHost::PlayerBrain() {
  Creature* creature = window_.Player();
  return creature ? creature->brain.get() : nullptr;
}

nlohmann::ordered_json GameCircuitHost::PlayerDocument() {
  Creature* creature = window_.Player();
  return creature ? CreatureDocument::ToJson(*creature) : nlohmann::ordered_json::array();
}

Vector2 GameCircuitHost::PlayerPosition() {
  Creature* creature = window_.Player();
  return creature ? creature->GetPosition() : Vector2{};
}

bool GameCircuitHost::LevelFlag(const std::string& name) {
  Level* level = window_.PlayedLevel();
  return level && level->GetFlag(name);
}

ZelParticleManager* GameCircuitHost::Particles() { return window_.particles.get(); }

bool GameCircuitHost::IsPlayerBranch(const Branch* branch) {
  Creature* creature = window_.Player();
  // The membership test has to come before IsAlive(): it keeps a branch that is gone from being
  // dereferenced.
  return branch != nullptr && IsBranchOf(creature, branch) && branch->IsAlive();
}
