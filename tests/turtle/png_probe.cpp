// For the shell tests: the CGA colours of a headless run's PNG at the given
// points. Usage: png_probe FILE X,Y... prints one palette index a point
// (-1 outside the palette); exit 1 when the file is no PNG.
#include <cstdio>

#include "tests/turtle/png_pixels.h"

int main(int argc, char** argv) {
  pc89::testing::CgaPicture p;
  if (argc < 2 || !pc89::testing::ReadCgaPicture(argv[1], p)) return 1;
  for (int i = 2; i < argc; ++i) {
    int x = -1, y = -1;
    if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= p.width || y >= p.height) return 1;
    std::printf("%s%d", i > 2 ? " " : "", p.at(x, y));
  }
  std::printf("\n");
  return 0;
}
