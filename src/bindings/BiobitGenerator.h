#pragma once
#include <memory>
#include <string>

#include "bindings/GeneratorRegistry.h"
#include "body/CellMaker.h"

class Biobit;
class BiobitScriptInterface;
class Brain;
class HexTile;

// Makes cells of one kind from its cell script; its template is a cell made
// by running the script once.
class BiobitGenerator final : public Generator {
 public:
  BiobitGenerator();
  ~BiobitGenerator() override;
  static const char* Kind() { return "cell"; }
  static bool AllowFolder() { return false; }

  // "cells/<name>.mc"; a missing script leaves the generator without template.
  void LoadScript(const std::string& name) override;
  std::string GetName() const override;
  bool HasTemplate() const override { return template_ != nullptr; }
  std::string GetDescription() const;
  const Biobit* Template() const { return template_.get(); }

  // The template's options on the biobit, then the script.
  void ApplyScript(Biobit& biobit) const;
  // A new cell in the brain (see ICellMaker), with the bundle members its
  // script asks for; none when the brain refuses it.
  Biobit* MakeCell(Brain& brain, HexTile* tile, Biobit* parent) const;

  BiobitScriptInterface* script = nullptr;  // the compiled cell script, or none

 private:
  // MakeCell at `depth` levels of bundle members naming further bundles;
  // `membersMade` counts the members the outermost call made so far.
  Biobit* MakeCellNested(Brain& brain, HexTile* tile, Biobit* parent, int depth, int& membersMade) const;

  std::unique_ptr<Biobit> template_;
};

// The cell generators ("cells") the current AppState keeps.
using GeneratorManager2 = GeneratorRegistry<BiobitGenerator>;
GeneratorManager2& CellGenerators();

// The cell generator of that name (case ignored), made on first need; none
// for an unsafe name or a missing script.
BiobitGenerator* FindCellGenerator(const std::string& name);

// The cell maker of the body parts, over the cell generators.
class BoundCellMaker final : public ICellMaker {
 public:
  Biobit* MakeCell(const std::string& generatorName, Brain& brain, HexTile* tile, Biobit* parent) override;
};
