#include <cstdio>
int main() {
  std::puts("zeb-sim: no machines yet");
  return 0;
}
