#pragma once
#include <functional>
#include <string>

#include "brain/channels/IonConcentration.h"

// The ions of the nervous system. Four are named; the first two (sodium 0,
// potassium 1) are simulated and index every per-ion array.
inline constexpr int kSimulatedIons = 2;

// "Sodium" or "Potassium" for 0 and 1, empty text otherwise.
std::string IonName(int ion);

// "Na" or "K" for 0 and 1, empty text otherwise.
std::string IonSymbol(int ion);

// The valence of the four named ions (1, 1, -1, 2); 0 outside 0..3.
int IonValence(int ion);

// The Nernst reversal potential of one simulated ion in mV:
// ln(outside / inside) x (2494.2 / (valence x 96485)) x 1000, the quotient in
// single precision, the logarithm in double precision narrowed to single.
float NernstPotential(int ion, float outside, float inside);

// Defines ion_na = 0 and ion_k = 1 through the given definer; the script
// bindings pass one that stores number values in a script scope.
void RegisterIonConstants(const std::function<void(const std::string&, float)>& define);
