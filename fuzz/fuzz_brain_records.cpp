// Feeds arbitrary bytes as section [4] of a creature document to the biobit
// loader, then runs a frame and a fixed step, writes the brain back and
// copies a ganglion.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "brain/BiobitRecord.h"
#include "brain/Brain.h"
#include "brain/Ganglion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto records = nlohmann::ordered_json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr,
                                               /*allow_exceptions=*/false);
  if (records.is_discarded()) return 0;
  Brain brain;
  brain.Init();
  LoadBiobitsFromJson(records, brain);
  brain.Update();
  brain.Simulate(1.0f / 60.0f);
  nlohmann::ordered_json doc = nlohmann::ordered_json::array({nullptr, nullptr, nullptr, nullptr});
  doc.push_back(SaveBiobitsToJson(brain));
  if (!brain.Ganglia().empty()) brain.AddGanglionFromJson(brain.Ganglia().back().get(), doc);
  brain.Update();
  brain.DestroyAllBiobits();
  brain.Update();
  return 0;
}
