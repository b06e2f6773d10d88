#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "body/CreatureParts.h"
#include "body/muscles/Relay.h"
#include "geometry/Vector2.h"

class ZelLight;

// A relay that makes a group of the creature's lights glow with its soma's
// voltage. Section [9] of the creature document holds the photophores.
class Photophore : public Relay, public ICreaturePhotophore {
 public:
  Photophore();
  ~Photophore() override;

  // A photophore of the lights with a soma made in the direction of their
  // mean position (seen from origin when given); none for no lights.
  static std::unique_ptr<Photophore> Create(const std::vector<std::shared_ptr<ZelLight>>& lights, Brain* brain,
                                            const std::optional<Vector2>& origin);
  // Once per frame: brightness from the soma's voltage into every light's
  // "alpha"; removed lights are dropped, and with none left the photophore
  // removes itself at once.
  void Update() override;
  bool IsRemoved() const override { return removed; }
  // Destroys the soma (when there is one), forgets it and sets removed.
  void Remove();

  // Section [9]: {"cell"?, "lids"} per photophore.
  static nlohmann::ordered_json ToJson(const std::vector<const Photophore*>& photophores);
  // Photophores from section [9]; lights are every light of the creature,
  // matched by id (1 or more) against "lids".
  static std::vector<std::unique_ptr<Photophore>> FromJson(const std::vector<std::shared_ptr<ZelLight>>& lights,
                                                           const nlohmann::ordered_json& records, Brain* brain);

  std::vector<std::shared_ptr<ZelLight>> lights;  // the lights it drives
  bool removed = false;                           // nothing left to drive; the creature drops it
  float brightness = 0.0f;                        // 0..1 to 4 decimals, as of the last update
  std::vector<ZelLight*> lightRemovals;           // scratch of the update
};
