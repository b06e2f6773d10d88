// Linked into every benchmark program: the heap goes on large pages before
// main, as the game's main puts it, so the figures are the game's.
#include "platform/HeapPages.h"

namespace {

const bool kHeapAsInTheGame = [] {
  UseLargePagesForTheHeap();
  return true;
}();

}  // namespace
