#include <cstdio>

int main() {
  std::puts("veldrask-kit: not built yet");
  return 2;
}
