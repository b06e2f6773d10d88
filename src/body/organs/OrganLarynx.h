#pragma once
#include <string>

#include "body/organs/Organ.h"

// Names a creature call sound and carries a motor soma; it calls once each
// time the soma fires.
class OrganLarynx : public Organ {
 public:
  OrganLarynx();
  // Plays the call when the soma's voltage rises through kCallVoltage; it
  // calls again only after the soma has fallen back below kQuietVoltage, so a
  // held or a spiking voltage does not fill every channel.
  void Act() override;

  static constexpr float kCallVoltage = 0.0f;
  static constexpr float kQuietVoltage = -50.0f;

  std::string call;      // the call sound's path
  bool calling = false;  // fired and not yet quiet again
};

// The call sound path a larynx name names ("larynx_3": sfx/creatures/call_3.wav),
// empty when it names none.
std::string LarynxCallPath(const std::string& name);
