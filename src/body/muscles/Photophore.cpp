#include "body/muscles/Photophore.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "app/Log.h"
#include "brain/Biobit.h"
#include "geometry/Angles.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "render/ZelLight.h"

using nlohmann::ordered_json;

namespace {
constexpr float kDarkVoltage = -70.0f;  // mV at or below which the lights are off
constexpr float kFullVoltage = -20.0f;  // mV at or above which they are fully on
// More lights than a creature can carry; a document's excess is dropped.
constexpr size_t kMaxLights = 1024;
}  // namespace

Photophore::Photophore() = default;
Photophore::~Photophore() = default;

std::unique_ptr<Photophore> Photophore::Create(const std::vector<std::shared_ptr<ZelLight>>& lights, Brain* brain,
                                               const std::optional<Vector2>& origin) {
  if (lights.empty()) return nullptr;
  auto photophore = std::make_unique<Photophore>();
  photophore->brain = brain;
  Vector2 centre;
  for (const auto& light : lights) {
    photophore->lights.push_back(light);
    centre.x += light->position.x;
    centre.y += light->position.y;
  }
  centre.x /= static_cast<float>(lights.size());
  centre.y /= static_cast<float>(lights.size());
  if (origin) {
    centre.x -= origin->x;
    centre.y -= origin->y;
  }
  photophore->somaScript = "soma_photophore.mc";
  photophore->CreateCell(std::atan2(centre.x, centre.y) * kRadiansToDegrees);
  return photophore;
}

std::unique_ptr<ICreaturePhotophore> MakePhotophore(const PhotophoreRequest& request) {
  return Photophore::Create(request.lights, request.brain, request.origin);
}

void Photophore::Update() {
  float b = 0.0f;
  if (std::optional<float> voltage = SomaVoltage(); voltage && std::isfinite(*voltage)) {
    if (*voltage >= kFullVoltage) {
      b = 1.0f;
    } else if (*voltage > kDarkVoltage) {
      b = (*voltage - kDarkVoltage) / (kFullVoltage - kDarkVoltage);
    }
  }
  brightness = SnapToDecimals(4, b);
  lightRemovals.clear();
  for (const auto& light : lights) {
    light->params["alpha"] = brightness;
    if (light->expired) lightRemovals.push_back(light.get());
  }
  for (ZelLight* gone : lightRemovals) {
    std::erase_if(lights, [gone](const std::shared_ptr<ZelLight>& light) { return light.get() == gone; });
  }
  lightRemovals.clear();
  if (lights.empty()) Remove();
}

void Photophore::Remove() {
  Biobit* soma = cell;
  SetCell(nullptr);
  if (soma != nullptr) soma->Destroy();
  removed = true;
}

ordered_json Photophore::ToJson(const std::vector<const Photophore*>& photophores) {
  ordered_json section = ordered_json::array();
  for (const Photophore* photophore : photophores) {
    ordered_json record = ordered_json::object();
    if (photophore->cell != nullptr) record["cell"] = photophore->cell->Id();
    ordered_json ids = ordered_json::array();
    for (const auto& light : photophore->lights) ids.push_back(light->id);
    record["lids"] = std::move(ids);
    section.push_back(std::move(record));
  }
  return section;
}

std::vector<std::unique_ptr<Photophore>> Photophore::FromJson(const std::vector<std::shared_ptr<ZelLight>>& lights,
                                                              const ordered_json& records, Brain* brain) {
  std::vector<std::unique_ptr<Photophore>> result;
  if (!records.is_array()) return result;
  const NeuronsById neurons = IndexNeurons(brain);
  // The creature's place of each light, by id: a record finds its own in
  // the creature's order without walking them all.
  std::unordered_map<int, std::vector<size_t>> placesOf;
  for (size_t at = 0; at < lights.size(); ++at) {
    const auto& light = lights[at];
    if (light != nullptr && light->id >= 1) placesOf[light->id].push_back(at);
  }
  std::vector<int> named;      // the ids of one record
  std::vector<size_t> driven;  // the places of one record's lights
  for (const ordered_json& record : records) {
    if (!record.is_object()) {
      Log("ERROR: a photophore record is not an object; skipped");
      continue;
    }
    auto photophore = std::make_unique<Photophore>();
    photophore->brain = brain;
    // No "cell" is how a part without a neuron is written: nothing to find.
    if (record.contains("cell")) photophore->LinkToNeuronId(Json::GetInt(record, "cell", 0), neurons);
    // A light named again adds nothing but a walk at every step: each id
    // counts once.
    named.clear();
    if (const ordered_json* ids = Json::GetArray(record, "lids")) {
      for (const ordered_json& id : *ids) named.push_back(Json::AsInt(id, 0));
    }
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    driven.clear();
    for (const int id : named) {
      auto places = placesOf.find(id);
      if (places == placesOf.end()) continue;
      // Distinct ids have distinct places: no more than the creature's lights.
      driven.insert(driven.end(), places->second.begin(), places->second.end());
    }
    std::sort(driven.begin(), driven.end());
    if (driven.size() > kMaxLights) {
      Log("ERROR: a photophore names too many lights; the rest are dropped");
      driven.resize(kMaxLights);
    }
    for (const size_t at : driven) photophore->lights.push_back(lights[at]);
    result.push_back(std::move(photophore));
  }
  return result;
}
