#pragma once
#include <cstdint>

// Names the interpreter looks for, interned once.
struct VMNames {
  int32_t arguments, length, toString, trueName, falseName, print, typeOf;
  static const VMNames& Get() {
    static const VMNames names = Make();
    return names;
  }
  // True for the root entries a contained run may not change.
  static bool IsProtectedRootName(int32_t atom);

 private:
  static VMNames Make();
};
