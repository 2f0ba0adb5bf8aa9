// PrintScreen's pictures: two PNG files under names new in their folder, the
// second at 4:3 from the nearest rows; a folder that cannot be written is a
// message naming the file.
#include "platform/frontends/window/screenshot.h"
#include "platform/render/scale.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace pc89 {
namespace {

namespace fs = std::filesystem;

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  const auto be = [&](int at) { return h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
  return {be(16), be(20)};
}

Frame Pattern(int w, int h) {
  Frame f;
  f.width = w;
  f.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.pixels.push_back(static_cast<uint8_t>((x + 7 * y) % 16));
  return f;
}

TEST(Screenshot, TwoPicturesUnderNewNamesEachTime) {
  char tmpl[] = "/tmp/pc89-shot-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  std::string first, second, error;
  ASSERT_TRUE(SaveScreenshot(Pattern(320, 200), "turtle_demos", dir, first, error)) << error;
  EXPECT_TRUE(std::regex_match(first, std::regex(R"(turtle_demos-\d{8}-\d{6}\.png)"))) << first;
  const std::string stem = first.substr(0, first.size() - 4);
  EXPECT_EQ(PngSize(dir / first), std::make_pair(320, 200));
  EXPECT_EQ(PngSize(dir / (stem + "-4x3.png")), std::make_pair(640, 480));
  // Taken again, even within the second: nothing is overwritten.
  ASSERT_TRUE(SaveScreenshot(Pattern(640, 200), "a/../b c", dir, second, error)) << error;
  EXPECT_TRUE(std::regex_match(second, std::regex(R"(abc-\d{8}-\d{6}\.png)"))) << second;
  std::string third;
  ASSERT_TRUE(SaveScreenshot(Pattern(640, 200), "abc", dir, third, error)) << error;
  EXPECT_NE(third, second);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 6);

  EXPECT_FALSE(SaveScreenshot(Pattern(320, 200), "fly", (dir / "gone").string(), first, error));
  EXPECT_TRUE(std::regex_match(error, std::regex(R"(cannot write .*/gone/fly-\d{8}-\d{6}\.png: .+)"))) << error;
  fs::remove_all(dir);
}

// Every source row shows, two or three times and in order, and a graphics
// pixel is two wide: square pixels on a 4:3 screen.
TEST(Screenshot, FourByThreeRepeatsEachRowTwoOrThreeTimes) {
  for (const int w : {320, 640}) {
    SCOPED_TRACE(w);
    const Frame f = Pattern(w, 200);
    const Frame out = FourByThree(f);
    ASSERT_EQ(out.width, 640);
    ASSERT_EQ(out.height, 480);
    const auto across = [&](int r) {
      std::vector<uint8_t> line;
      for (int x = 0; x < w; ++x) line.insert(line.end(), 640 / w, f.at(x, r));
      return line;
    };
    std::vector<int> shown(200, 0);
    int row = 0;
    for (int y = 0; y < 480; ++y) {
      const std::vector<uint8_t> line(out.pixels.begin() + y * 640, out.pixels.begin() + (y + 1) * 640);
      while (row < 200 && line != across(row)) ++row;
      ASSERT_LT(row, 200) << "row " << y << " is no source row after the last";
      ++shown[static_cast<size_t>(row)];
    }
    for (int r = 0; r < 200; ++r) EXPECT_TRUE(shown[static_cast<size_t>(r)] == 2 || shown[static_cast<size_t>(r)] == 3) << r;
  }
}

}  // namespace
}  // namespace pc89
