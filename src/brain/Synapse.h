#pragma once
#include <memory>

class Biobit;
class IonChannel;

// A link from a pre biobit to a post biobit through a pre and a post channel.
// Structural part only: types, transmission and records join it with the
// synapse dynamics.
class Synapse {
 public:
  // One substep of transmission (nothing yet).
  void Transmit() {}

  Biobit* pre = nullptr;                    // the biobit that owns it
  std::shared_ptr<IonChannel> preChannel;   // lives in the pre biobit's channels
  Biobit* post = nullptr;                   // the biobit it ends on
  std::shared_ptr<IonChannel> postChannel;  // lives in the post biobit's channels
  float strength = 1.0f;                    // its strength
};
