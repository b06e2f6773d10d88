#pragma once

class Biobit;

// The body-side user of a soma (a muscle, organ or photophore). The body
// layer implements it; the brain only rebinds it when a ghost is replaced.
class BiobitRelay {
 public:
  virtual ~BiobitRelay() = default;
  // Binds the relay to this soma (and makes the soma undeletable).
  virtual void SetCell(Biobit* soma) = 0;
  // The soma is being freed: a relay still bound to it lets go of it.
  virtual void ForgetCell(Biobit* soma) { (void)soma; }
};
