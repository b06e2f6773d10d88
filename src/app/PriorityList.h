#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include "platform/ConsolePrint.h"

// Items kept in one list per integer priority and handed out in ascending
// priority order, items of one priority front to back. Used as Add at the
// back plus PopLowest it is a priority queue that serves the lowest priority
// first and, within one priority, the earliest item first.
//
// A priority is entered as soon as its list is asked for (GetList), even
// with no item in it; Pop removes a priority it has just emptied and
// RemovePriority removes one outright. Nothing else removes priorities.
template <typename T>
class PriorityList {
 public:
  using List = std::list<T>;
  using Map = std::map<int32_t, List>;

  // The list of a priority, entered empty when missing. Callers may remove
  // items from it.
  List& GetList(int32_t priority) { return map_[priority]; }

  // Adds the item at the back of its priority's list, or at the front.
  void Add(const T& item, int32_t priority, bool atFront = false) {
    List& list = GetList(priority);
    if (atFront) {
      list.push_front(item);
    } else {
      list.push_back(item);
    }
  }

  // Every item, priorities ascending, each list front to back.
  std::vector<T> ToList() const {
    std::vector<T> out;
    for (const auto& [priority, list] : map_) out.insert(out.end(), list.begin(), list.end());
    return out;
  }

  // The same order, as the stack (array-backed sequence) its users walk.
  std::vector<T> ToStack() const { return ToList(); }

  // The largest priority entered, and never below -1: -1 when nothing is
  // entered or every priority is below -1.
  int32_t HighestPriority() const {
    int32_t highest = -1;
    for (const auto& entry : map_)
      if (entry.first > highest) highest = entry.first;
    return highest;
  }

  // Takes the first item of the priority; removes the priority when that
  // empties it. An empty (or missing) priority prints "tried to pop an empty
  // priority list", stays entered, and gives nothing.
  std::optional<T> Pop(int32_t priority) {
    List& list = GetList(priority);
    if (list.empty()) {
      ConsolePrint("tried to pop an empty priority list");
      return std::nullopt;
    }
    T item = std::move(list.front());
    list.pop_front();
    if (list.empty()) map_.erase(priority);
    return item;
  }

  // Pop of the lowest priority entered; of priority 0 when nothing is.
  std::optional<T> PopLowest() { return Pop(map_.empty() ? 0 : map_.begin()->first); }

  // True when no priority is entered (an entered empty list counts).
  bool IsEmpty() const { return map_.empty(); }

  // Drops the priority and its list; nothing when it is not entered.
  void RemovePriority(int32_t priority) { map_.erase(priority); }

  // The priorities and their lists in ascending order, for callers that walk
  // them together.
  Map& Entries() { return map_; }
  const Map& Entries() const { return map_; }

 private:
  Map map_;
};
