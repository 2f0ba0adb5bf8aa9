// Reads a picture written by the headless front-end back as CGA colours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc89::testing {

struct CgaPicture {
  int width = 0, height = 0;
  std::vector<int> pixels;  // CGA palette index, -1 for a colour outside it
  int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int Count(int color) const;
};

// False when the file is missing or not a PNG.
bool ReadCgaPicture(const std::string& path, CgaPicture& out);

// CGA palette indices of the graphics colours of palette 0.
inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kRed = 4, kBrown = 6;

}  // namespace pc89::testing
