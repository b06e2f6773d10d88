#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/files/Assets.h"
#include "app/services/BodyServices.h"
#include "app/Log.h"
#include "app/files/ScriptFiles.h"
#include "app/TextUtils.h"

// A maker of limbs or cells from one script of its folder.
class Generator {
 public:
  virtual ~Generator() = default;
  // Loads the script of that name; without it the generator has no template.
  virtual void LoadScript(const std::string& name) = 0;
  // The template's name; "" without a template.
  virtual std::string GetName() const = 0;
  // A template was made from the script.
  virtual bool HasTemplate() const = 0;
};

// A generator name as a script folder may hold it: ".mc" cut, then letters,
// digits, "_" and "-", with at most one "/" when `allowFolder`.
bool IsGeneratorName(const std::string& name, bool allowFolder);

// The generators of one script folder by lower-case name, loaded a script
// per call of LoadFolder. `G` is the generator kind; its Kind() names the
// kind in messages ("cell", "limb") and AllowFolder() says whether names may
// hold one "/".
template <class G>
class GeneratorRegistry final : public IGeneratorRegistry {
 public:
  // One step: 0 lists the folder, 1 loads one script per call until none is
  // left, 2 finishes. n scripts take n + 3 calls.
  void LoadFolder(const std::string& newFolder) override {
    folder = newFolder;
    const int state = loadState++;
    if (state == 0) {
      pendingFiles = ListScriptFiles(folder, ".mc");
      loadedNames.clear();
    } else if (state == 1) {
      if (!pendingFiles.empty()) {
        const std::string name = pendingFiles.front();
        pendingFiles.erase(pendingFiles.begin());
        if (G* made = MakeGenerator(name)) loadedNames.push_back(made->GetName());
        loadState = 1;
      }
    } else {
      done = true;
    }
  }
  bool Finished() const override { return done; }
  void Clear() override {
    generators.clear();
    retired_.clear();
    byFile_.clear();
    pendingFiles.clear();
    loadedNames.clear();
    loadState = 0;
    done = false;
  }
  // Empties the registry and loads the stored folder again at once.
  void LoadAll() {
    const std::string again = folder;
    Clear();
    do {
      LoadFolder(again);
    } while (!done);
  }

  // A new generator from the script of that name, filed under its lower-case
  // name; an unsafe name is refused with the kind's error line and gives none.
  G* MakeGenerator(const std::string& name) {
    if (!IsGeneratorName(name, G::AllowFolder())) {
      Log("ERROR: could not make script for " + std::string(G::Kind()) + " file '" + name + "'");
      return nullptr;
    }
    auto generator = std::make_unique<G>();
    generator->LoadScript(name);
    G* made = generator.get();
    auto& slot = generators[LowerCase(made->GetName())];
    // A generator handed out before stays alive until the registry is emptied.
    if (slot) retired_.push_back(std::move(slot));
    slot = std::move(generator);
    byFile_[LowerCase(StripExtension(name))] = made;
    return made;
  }

  // The generator of that name (case ignored), made on the spot when absent;
  // none for a refused name or a script that made no template (reported
  // once).
  G* Find(const std::string& name) {
    const std::string lower = LowerCase(name);
    auto it = generators.find(lower);
    if (it != generators.end() && it->second->HasTemplate() && !lower.empty()) return it->second.get();
    // A file loaded before (under another name, or without a template) is
    // not loaded again until the registry is emptied.
    auto file = byFile_.find(StripExtension(lower));
    if (file != byFile_.end()) return file->second->HasTemplate() ? file->second : nullptr;
    G* made = MakeGenerator(lower);
    return made && made->HasTemplate() ? made : nullptr;
  }

  // The names of the generators, lower case and sorted ("" of a template-less one left out).
  std::vector<std::string> ListGenerators() const {
    std::vector<std::string> names;
    for (const auto& [key, generator] : generators) {
      if (!key.empty()) names.push_back(key);
    }
    return names;
  }

  std::string folder;                                    // the folder being loaded
  int loadState = 0;                                     // 0 list, 1 load, 2 finish
  std::vector<std::string> pendingFiles;                 // scripts still to load
  std::vector<std::string> loadedNames;                  // names of the generators made, in load order
  std::map<std::string, std::unique_ptr<G>> generators;  // by lower-case name
  bool done = false;                                     // the folder is loaded

 private:
  std::vector<std::unique_ptr<G>> retired_;  // replaced under their name, kept for who holds them
  std::map<std::string, G*> byFile_;         // by the lower-case file name each was loaded from
};
