#pragma once
#include <string>
#include <vector>

class VoronoiPolygon;

// The cells of the list that pass one stamp condition: a name, optionally
// prefixed "not_" and followed by ":" and parameters separated by ",".
// Conditions that list neighbours can give a cell more than once. A negated
// condition logs four lines with the counts and gives the input cells not in
// the positive result. `used` (may be null) is what "untouched" excludes.
std::vector<VoronoiPolygon*> FilterTilesByRule(const std::vector<VoronoiPolygon*>& cells,
                                               const std::vector<VoronoiPolygon*>* used, const std::string& condition);
