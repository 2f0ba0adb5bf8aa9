#include "platform/frontends/terminal/pixel_protocols.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "platform/render/changes.h"
#include "platform/render/scale.h"

namespace pc89 {
namespace {

Frame Make(int w, int h, uint8_t colour) {
  Frame f;
  f.width = w;
  f.height = h;
  f.pixels.assign(static_cast<size_t>(w) * h, colour);
  return f;
}

TEST(Sixel, EncodesBandsOfSixRowsPerColour) {
  Frame f = Make(4, 7, 0);
  f.pixels[0] = 4;  // red at the top-left
  f.pixels[6 * 4 + 3] = 15;  // white in the second band
  const std::string s = EncodeSixel(f);
  EXPECT_EQ(s.rfind("\x1bP0;1;0q\"1;1;4;7", 0), 0u);
  EXPECT_NE(s.find("#4;2;67;0;0"), std::string::npos);  // AA rounded, so it comes back as AA
  EXPECT_NE(s.find("#15;2;100;100;100"), std::string::npos);
  // Band one: black but for the red pixel at the top-left, then the red one.
  EXPECT_NE(s.find("#0}~~~$#4@-"), std::string::npos) << s.substr(1);
  // Band two: one row high.
  EXPECT_NE(s.find("#0@@@$#15???@-"), std::string::npos) << s.substr(1);
  EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
}

TEST(Sixel, RunsOfMoreThanThreeAreCounted) {
  const std::string s = EncodeSixel(Make(10, 6, 1));
  EXPECT_NE(s.find("#1!10~-"), std::string::npos) << s.substr(1);
}

TEST(Kitty, SendsCompressedRgbInChunksThatReplaceTheImage) {
  Frame f = Make(320, 200, 2);
  f.pixels[5] = 9;
  const std::string s = EncodeKitty(f, 89);
  EXPECT_EQ(s.rfind("\x1b_Ga=T,q=2,C=1,f=24,o=z,i=89,p=1,s=320,v=200,m=", 0), 0u);
  // Base64 payload of every chunk, decoded and inflated, is the RGB frame.
  std::string b64;
  size_t pos = 0;
  int chunks = 0;
  while ((pos = s.find("\x1b_G", pos)) != std::string::npos) {
    const size_t semi = s.find(';', pos), end = s.find("\x1b\\", pos);
    b64 += s.substr(semi + 1, end - semi - 1);
    pos = end;
    ++chunks;
  }
  EXPECT_NE(s.find("m=0;"), std::string::npos);
  static const std::string kAlpha = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string packed;
  uint32_t acc = 0;
  int bits = 0;
  for (const char c : b64) {
    if (c == '=') break;
    acc = acc << 6 | static_cast<uint32_t>(kAlpha.find(c));
    bits += 6;
    if (bits >= 8) packed.push_back(static_cast<char>(acc >> (bits - 8) & 0xFF)), bits -= 8;
  }
  std::vector<uint8_t> rgb(320 * 200 * 3);
  uLongf len = static_cast<uLongf>(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &len, reinterpret_cast<const Bytef*>(packed.data()), packed.size()), Z_OK);
  ASSERT_EQ(len, rgb.size());
  EXPECT_EQ(rgb[0], 0x00);
  EXPECT_EQ(rgb[1], 0xAA);  // green
  EXPECT_EQ(rgb[15], 0x55);  // pixel 5: light blue
  EXPECT_EQ(rgb[17], 0xFF);
  EXPECT_GE(chunks, 1);
  EXPECT_EQ(KittyDelete(89), "\x1b_Ga=d,d=I,q=2,i=89\x1b\\");
}

}  // namespace
}  // namespace pc89

namespace pc89 {
namespace {

TEST(Kitty, SendsOnlyTheRectanglesThatChanged) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // pixels set in a 64x48 frame
    std::vector<Rect> rects;             // in bands of 16 rows
  } cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{10, 20}}, {{10, 16, 1, 16}}},
      {"two apart in one band", {{3, 1}, {60, 14}}, {{3, 0, 58, 16}}},
      {"a step down across two bands, overlapping", {{20, 15}, {21, 16}}, {{20, 0, 2, 32}}},
      {"two bands not overlapping across", {{2, 10}, {50, 20}}, {{2, 0, 1, 16}, {50, 16, 1, 16}}},
      {"two bands with one between", {{5, 0}, {5, 40}}, {{5, 0, 1, 16}, {5, 32, 1, 16}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Frame before = Make(64, 48, 0);
    Frame after = before;
    for (const auto& [x, y] : c.changed) after.pixels[static_cast<size_t>(y) * 64 + x] = 2;
    EXPECT_EQ(ChangedRects(before, after, 16), c.rects);
  }
  // A frame of another size is all new.
  EXPECT_EQ(ChangedRects(Make(4, 4, 0), Make(8, 4, 0), 16), (std::vector<Rect>{{0, 0, 8, 4}}));
}

TEST(Kitty, AnUpdateEditsTheImagesFrameInPlace) {
  Frame f = Make(64, 48, 1);
  const std::string s = EncodeKittyUpdate(f, 89, {8, 16, 4, 2});
  EXPECT_EQ(s.rfind("\x1b_Ga=f,r=1,X=1,q=2,f=24,o=z,i=89,x=8,y=16,s=4,v=2,m=0;", 0), 0u) << s.substr(1, 80);
}

}  // namespace
}  // namespace pc89

namespace pc89 {
namespace {

// Rescaling only the rectangles that changed keeps the picture what a whole
// rescale gives, at sizes that grow by whole and by broken factors, and shrink.
TEST(Kitty, TheChangedRectanglesRescaledMatchAWholeRescale) {
  std::mt19937 rng(6);
  for (const auto& [w, h] : {std::pair{640, 400}, std::pair{1000, 750}, std::pair{533, 400}, std::pair{200, 125}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Frame shown = Make(320, 200, 0), scaled, whole;
    ScaleNearest(shown, w, h, scaled);
    for (int step = 0; step < 50; ++step) {
      Frame now = shown;
      for (int i = static_cast<int>(rng() % 20); i >= 0; --i)
        now.pixels[rng() % now.pixels.size()] = static_cast<uint8_t>(rng() % 16);
      for (const Rect& r : ChangedRects(shown, now, 8)) ScaleNearestArea(now, ScaledArea(r, now, scaled), scaled);
      ScaleNearest(now, w, h, whole);
      ASSERT_EQ(scaled.pixels, whole.pixels) << "step " << step;
      shown = now;
    }
  }
}

}  // namespace
}  // namespace pc89
