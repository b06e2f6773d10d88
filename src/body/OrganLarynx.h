#pragma once
#include "body/Organ.h"

// Names a creature call sound and carries a motor soma; it acts on nothing.
class OrganLarynx : public Organ {
 public:
  OrganLarynx();
  void Act() override {}
};
