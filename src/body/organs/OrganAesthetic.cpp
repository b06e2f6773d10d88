/*
 * Makes branches light and untouchable while they live: collision masks are cut down to currents
 * when a branch is added, then opened wide at each update once it is dead or decomposing.
 */
#include "body/organs/OrganAesthetic.h"

#include "body/limbs/Branch.h"
#include "body/physics/PhysicsEngine.h"

void OrganAesthetic::OnBranchAdded(Branch* branch) {
  if (branch->body != nullptr) {
    for (b2Fixture* f : FixturesInOrder(branch->body)) {
      b2Filter filter = f->GetFilterData();
      filter.maskBits = 0;
      PhysicsEngine::AddMaskBits(filter, "currents");
      f->SetFilterData(filter);
      f->SetDensity(0.025f);
    }
    // Box2D keeps the old mass after SetDensity until the mass data is reset.
    branch->body->ResetMassData();
  }
  branch->drag = 0.25f;
  branch->acceptsLimbs = false;
}

void OrganAesthetic::Update() {
  for (size_t i = 0; i < branches.size(); ++i) {
    Branch* branch = branches[i];
    if (branch->body == nullptr || (!branch->IsDecomposing() && branch->IsAlive())) continue;
    for (b2Fixture* f = branch->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      b2Filter filter = f->GetFilterData();
      filter.maskBits = 0xFFFF;
      f->SetFilterData(filter);
    }
  }
}
