/*
 * Narrows or replaces a list of cells according to one textual condition. The text is first split
 * into a negation flag, a name and parameters. The name then selects a way to build the positive
 * result: a test on each input cell, a gathering of the cells' neighbour lists, or the pick of one
 * cell by place or by chance. Negation comes last and subtracts that result from the input, so
 * every named condition but a malformed position gets its opposite without code of its own.
 */
#include "world/rooms/StampConditions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "app/Log.h"
#include "app/MathUtils.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "script/vm/VMConversions.h"

namespace {

using Cells = std::vector<VoronoiPolygon*>;

struct Condition {
  bool negated = false;
  std::string name;
  std::vector<std::string> parameters;
};

// For example "not_position:0.5,1" gives negated, the name "position" and the parameters "0.5" and
// "1". Only one "not_" is taken off.
Condition ParseCondition(const std::string& text) {
  Condition c;
  std::string rest = text;
  if (rest.rfind("not_", 0) == 0) {
    c.negated = true;
    rest = rest.substr(4);
  }
  size_t colon = rest.find(':');
  if (colon == std::string::npos) {
    c.name = rest;
    return c;
  }
  c.name = rest.substr(0, colon);
  std::string list = rest.substr(colon + 1);
  size_t start = 0;
  // The piece is stored before the end is tested, so the last one is kept too, and "name:" yields
  // one empty parameter where "name" yields none.
  while (true) {
    size_t comma = list.find(',', start);
    c.parameters.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return c;
}

// Keeps the input's order and its duplicates.
Cells Where(const Cells& cells, const std::function<bool(const VoronoiPolygon*)>& test) {
  Cells out;
  for (VoronoiPolygon* cell : cells)
    if (test(cell)) out.push_back(cell);
  return out;
}

// The result can hold cells that were not in the input, since it joins the lists and not the cells
// they belong to.
template <class ListOf>
Cells Gather(const Cells& cells, ListOf listOf) {
  Cells out;
  for (VoronoiPolygon* cell : cells) {
    const Cells& list = listOf(*cell);
    out.insert(out.end(), list.begin(), list.end());
  }
  return out;
}

// The cell whose site is nearest (by the fast distance) to the point at the
// given fractions of the box around the sites; the earliest wins a tie.
Cells Nearest(const Cells& cells, float fx, float fy) {
  // These start values suit sites with coordinates from 0 up to 999999.
  float minX = 999999, minY = 999999, maxX = 0, maxY = 0;
  for (const VoronoiPolygon* cell : cells) {
    minX = std::min(minX, cell->site.x);
    minY = std::min(minY, cell->site.y);
    maxX = std::max(maxX, cell->site.x);
    maxY = std::max(maxY, cell->site.y);
  }
  // With sites from x = 100 to x = 500, a fraction of 0.25 aims at x = 200.
  const float tx = minX + (maxX - minX) * fx;
  const float ty = minY + (maxY - minY) * fy;
  VoronoiPolygon* best = nullptr;
  float bestDistance = 9999999;
  for (VoronoiPolygon* cell : cells) {
    float dx = std::fabs(cell->site.x - tx), dy = std::fabs(cell->site.y - ty);
    // An estimate of the length without a square root: offsets of 30 and 40 give about 12.92 +
    // 39.34 = 52.26, where the exact distance is 50.
    float d = 0.4306640625f * std::min(dx, dy) + 0.9833984375f * std::max(dx, dy);
    if (d < bestDistance) {
      best = cell;
      bestDistance = d;
    }
  }
  return best ? Cells{best} : Cells{};
}

float ParameterNumber(const std::string& text) {
  return static_cast<float>(LeadingDecimal(std::u16string(text.begin(), text.end())));
}

bool Contains(const Cells& cells, const VoronoiPolygon* cell) {
  return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

}  // namespace

std::vector<VoronoiPolygon*> FilterTilesByRule(const std::vector<VoronoiPolygon*>& cells,
                                               const std::vector<VoronoiPolygon*>* used, const std::string& condition) {
  // The single pick below relies on this: with no cells its index would be -1.
  if (cells.empty()) return {};
  const Condition c = ParseCondition(condition);
  const std::string& name = c.name;
  Cells positive;
  if (name == "filled") {
    positive = Where(cells, [](const VoronoiPolygon* p) { return p->fill; });
  } else if (name == "empty") {
    positive = Where(cells, [](const VoronoiPolygon* p) { return !p->fill; });
  } else if (name == "ceiling") {
    positive = Where(cells, [](const VoronoiPolygon* p) { return p->IsCeiling(); });
  } else if (name == "floor") {
    positive = Where(cells, [](const VoronoiPolygon* p) { return p->IsFloor(); });
  } else if (name == "floor_island") {
    positive = Where(cells, [](const VoronoiPolygon* p) { return p->island != nullptr; });
  } else if (name == "adjacent") {
    positive = Gather(cells, [](const VoronoiPolygon& c) -> const Cells& { return c.neighbours; });
  } else if (name == "below") {
    positive = Gather(cells, std::mem_fn(&VoronoiPolygon::Below));
  } else if (name == "above") {
    positive = Gather(cells, std::mem_fn(&VoronoiPolygon::Above));
  } else if (name == "right") {
    positive = Gather(cells, std::mem_fn(&VoronoiPolygon::Right));
  } else if (name == "left") {
    positive = Gather(cells, std::mem_fn(&VoronoiPolygon::Left));
  } else if (name == "backdrop") {
    positive = Where(cells, [](const VoronoiPolygon* p) { return p->back; });
  } else if (name == "untouched") {
    // Without a used list every cell counts as untouched.
    positive = Where(cells, [&](const VoronoiPolygon* p) { return !used || !Contains(*used, p); });
  } else if (name == "bubbled") {
    positive = Where(cells, [](const VoronoiPolygon* p) {
      // A cell without neighbours passes as well, as all_of holds for an empty range.
      return std::all_of(p->neighbours.begin(), p->neighbours.end(),
                         [&](const VoronoiPolygon* n) { return n->fill == p->fill; });
    });
  } else if (name == "center") {
    positive = Nearest(cells, 0.5f, 0.5f);
  } else if (name == "position") {
    // A malformed rule is the stamp author's mistake: it is reported and
    // picks nothing rather than ending the game.
    if (c.parameters.size() != 2) {
      // Returning here also skips the negation, so a malformed "not_position" picks nothing
      // instead of the whole input.
      Log("ERROR: incorrect number of params for item position");
      return {};
    }
    positive = Nearest(cells, ParameterNumber(c.parameters[0]), ParameterNumber(c.parameters[1]));
  } else if (name == "single") {
    // Rounding can bring the draw up to the count itself.
    int index = std::min(RandomInt(0, static_cast<int>(cells.size())), static_cast<int>(cells.size()) - 1);
    // With 3 cells a draw of 3 becomes index 2.
    positive = {cells[static_cast<size_t>(index)]};
  }
  if (!c.negated) return positive;

  Log("for rule " + name);
  Log("not modifier start group : " + std::to_string(cells.size()));
  Log("           in not group: " + std::to_string(positive.size()));
  // For the neighbour conditions this removes input cells that another input cell lists: if A's
  // Below list holds B and both are in the input, "not_below" drops B. A name matched by no branch
  // leaves the positive result empty, so its negated form gives back the whole input.
  std::unordered_set<const VoronoiPolygon*> excluded(positive.begin(), positive.end());
  Cells result = Where(cells, [&](const VoronoiPolygon* p) { return !excluded.count(p); });
  Log("        new group : " + std::to_string(result.size()));
  return result;
}
