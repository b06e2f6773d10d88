#pragma once
#include <optional>
#include <string>

#include "brain/BiobitRelay.h"

class Biobit;
class Brain;

// The body-side end of the link between a body part and its soma: muscles,
// organs and photophores are relays. It refers to its soma and brain and
// owns neither; the soma refers back to it, and whichever goes first unlinks.
class Relay : public BiobitRelay {
 public:
  Relay();
  ~Relay() override;
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  void SetBrain(Brain* newBrain) { brain = newBrain; }
  // Binds the first live biobit of the brain with that id; false, logged,
  // when there is none (the relay keeps what it had).
  bool LinkToNeuronId(int id);
  // Makes a soma from somaScript through the installed cell maker and places
  // it on the current ganglion near the angle (degrees); nothing when it has
  // a cell or no brain.
  virtual void CreateCell(float angle);
  // Binds the soma: back-link set, deletion refused, cellGraphic applied.
  void SetCell(Biobit* soma) override;
  // The soma is being freed: this relay and those sharing it let go.
  void ForgetCell(Biobit* soma) override;
  // The soma's membrane voltage in mV, none without a soma.
  std::optional<float> SomaVoltage() const;

  Biobit* cell = nullptr;                      // the soma, or none
  std::string somaScript = "soma_default.mc";  // cell script a new soma is made from
  Brain* brain = nullptr;                      // the brain that holds the soma
  std::string cellGraphic;                     // replaces the soma's graphic when not empty

 private:
  // Lets go of the soma; its back-link passes to a relay sharing it.
  void Unbind();

  Relay* nextOnCell_ = nullptr;  // the relay bound to the same soma before this one
};
