// The PNG writer's failures: libpng's own error returns through its jump
// without skipping a destructor (a sanitizer build sees any leak), and a
// failed write leaves no file.
#include "platform/outputs/image_files.h"
#include "platform/outputs/png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace pc89 {
namespace {

TEST(Png, FailuresAreReportedWithNothingLeft) {
  Frame tiny;
  tiny.width = tiny.height = 1;
  tiny.pixels = {4};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(EncodePng(tiny, bytes, error));
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

  // Wider than libpng takes: its error jumps out of the encoding.
  EXPECT_FALSE(EncodePng(tiny, bytes, error, 1'100'000, 1));
  EXPECT_EQ(error, "PNG encoding failed: Invalid IHDR data");
  EXPECT_TRUE(bytes.empty());

  char tmpl[] = "/tmp/pc89-png-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  EXPECT_FALSE(WritePng(dir + "/wide.png", tiny, error, 1'100'000, 1));
  EXPECT_EQ(error, "cannot write " + dir + "/wide.png: PNG encoding failed: Invalid IHDR data");
  EXPECT_FALSE(WritePng("/dev/full", tiny, error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pc89
