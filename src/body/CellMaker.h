#pragma once
#include <string>

class Biobit;
class Brain;
class HexTile;

// Makes cells from the game's cell scripts by name, for the body parts that
// need a soma (relays of muscles, organs and photophores). The script
// bindings implement it and install it at start-up.
class ICellMaker {
 public:
  virtual ~ICellMaker() = default;
  // A new cell from the cell generator of that name (case ignored): a soma
  // of a new cell without parent, else an axon tile of the parent's cell;
  // placed on the tile when one is given. None when the name is refused.
  virtual Biobit* MakeCell(const std::string& generatorName, Brain& brain, HexTile* tile, Biobit* parent) = 0;
};

// The installed cell maker, or none (then no soma is made).
ICellMaker* GetCellMaker();
void SetCellMaker(ICellMaker* maker);
