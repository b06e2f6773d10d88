/*
 * Keeps a cell's biobit list, in which the first soma found supplies the short name and lets the
 * setup mark be cleared.
 */
#include "brain/Cell.h"

#include <algorithm>

#include "brain/Biobit.h"
#include "brain/NeuriteTypes.h"

Cell* Cell::Init(int cellId, Brain* owner) {
  id = cellId;
  brain = owner;
  inside.Set(15.0f, 0);
  inside.Set(150.0f, 1);
  return this;
}

void Cell::Update(float) {
  if (ghost || ablated) {
    for (Biobit* b : biobits) b->voltage = -70.0f;
  }
}

void Cell::SetupSolver() {
  if (!GetSoma()) return;
  needsSetup = false;
}

Biobit* Cell::GetSoma() const {
  for (Biobit* b : biobits) {
    if (b->IsSoma()) return b;
  }
  return nullptr;
}

std::string Cell::GetShortName(bool quoted) const {
  Biobit* soma = GetSoma();
  // Returns before the quotes are added, so the text is empty even when quoted.
  if (!soma) return "";
  const std::string& name = ShortNameForId(soma->id);
  return quoted ? "'" + name + "'" : name;
}

void Cell::RemoveBiobit(const Biobit* biobit) {
  // The rest keep their order, which decides the soma GetSoma finds.
  biobits.erase(std::remove(biobits.begin(), biobits.end(), biobit), biobits.end());
}
