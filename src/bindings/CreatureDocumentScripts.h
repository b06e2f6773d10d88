#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "brain/ScriptTable.h"

class Brain;
class DocumentScripts;
class ZelLight;

// The script tables of the creature document: cell scripts [5], channel
// scripts [6] and light scripts [7], each an array of {"hash", "script"}.

// Section [5] for the brain's biobits (deleted ones are freed first): the
// text of each distinct cell script, with every double-quoted channel script
// name passed to "add_channel(" replaced by that script's hash. A rewritten
// text is entered under its own hash, and `rehashed` (when given) maps the
// biobits' hash to it, so that the saved biobits name a text that checks.
nlohmann::ordered_json SaveBiobitScripts(Brain& brain, std::map<int32_t, int32_t>* rehashed = nullptr);

// Section [7]: the text of each distinct light script of the lights; a
// light whose script has no text anywhere is left out.
nlohmann::ordered_json SaveLightScripts(const std::vector<std::shared_ptr<ZelLight>>& lights);

// Enters the checked entries of sections [6], [5] and [7] (none: absent)
// in the document's own table.
void LoadDocumentScripts(DocumentScripts& scripts, const nlohmann::ordered_json* channels,
                         const nlohmann::ordered_json* cells, const nlohmann::ordered_json* lights);
