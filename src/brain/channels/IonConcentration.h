#pragma once

// Concentrations of sodium (0) and potassium (1) in mM.
struct IonConcentration {
  float values[2] = {0.0f, 0.0f};

  // The concentration of an ion, 0 for an index outside 0..1.
  float Get(int ion) const { return ion >= 0 && ion < 2 ? values[ion] : 0.0f; }
  // Sets one concentration; an index outside 0..1 is ignored.
  void Set(float value, int ion) {
    if (ion >= 0 && ion < 2) values[ion] = value;
  }
};
