/*
 * Looks up the names, symbols and valences of ions by index and computes reversal potentials from
 * them, with 0 or empty text for an index out of range.
 */
#include "brain/channels/Ions.h"

#include <cmath>

#include "app/TextUtils.h"

namespace {

const char* const kIonNames[] = {"Sodium", "Potassium", "Chloride", "Calcium"};
const char* const kSymbols[] = {"Na", "K", "Cl", "Ca"};
const int kValences[] = {1, 1, -1, 2};

bool Simulated(int ion) { return ion >= 0 && ion < kSimulatedIons; }

}  // namespace

std::string IonName(int ion) { return Simulated(ion) ? kIonNames[ion] : ""; }

std::string IonSymbol(int ion) { return Simulated(ion) ? kSymbols[ion] : ""; }

int IonValence(int ion) { return ion >= 0 && ion < 4 ? kValences[ion] : 0; }

float NernstPotential(int ion, float outside, float inside) {
  // An unknown ion has valence 0 and leaves here, before the division by the valence below.
  if (IonValence(ion) == 0) return 0.0f;
  float quotient = outside / inside;
  float logarithm = static_cast<float>(std::log(static_cast<double>(quotient)));
  // For valence 1 the factor is about 0.02585; a quotient of 10 has the logarithm 2.3026, which
  // gives about 59.5 mV.
  float factor = 2494.2f / (static_cast<float>(IonValence(ion)) * 96485.0f);
  return logarithm * factor * 1000.0f;
}

void RegisterIonConstants(const std::function<void(const std::string&, float)>& define) {
  for (int ion = 0; ion < kSimulatedIons; ++ion) define("ion_" + LowerCase(IonSymbol(ion)), static_cast<float>(ion));
}
