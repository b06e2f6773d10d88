#pragma once
#include <optional>
#include <string>
#include <unordered_map>

#include "brain/BiobitRelay.h"

class Biobit;
class Brain;
class HexTile;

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
  // The first live biobit of each id in the brain: what LinkToNeuronId finds,
  // for a load that links many relays.
  using NeuronsById = std::unordered_map<int, Biobit*>;
  static NeuronsById IndexNeurons(const Brain* brain);
  // As LinkToNeuronId, through the index.
  bool LinkToNeuronId(int id, const NeuronsById& neurons);
  // Makes a soma from somaScript through the installed cell maker and places
  // it near the angle (degrees) on the current ganglion, or else on the first
  // other ganglion with room; nothing when it has a cell or no brain. When no
  // ganglion has room the soma is destroyed and the relay stays without one
  // (told once in the brain's life, in the log).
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

 protected:
  bool lackedRoom_ = false;  // the last CreateCell found no ganglion with room for the soma

 private:
  // Lets go of the soma; its back-link passes to a relay sharing it.
  void Unbind();
  // A free tile near the angle that takes the soma, or none.
  HexTile* FindRoom(const Biobit& soma, float angle) const;

  Relay* nextOnCell_ = nullptr;  // the relay bound to the same soma before this one
};
