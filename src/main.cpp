// Placeholder until the frame loop lands: the game binary builds and exits.
#include <cstdio>

int main() {
  std::puts("dendrell");
  return 0;
}
