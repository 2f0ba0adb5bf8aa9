/*
 * Checks when text blinks and when the cursor can be seen, first on a bare buffer of character and
 * attribute pairs, then on a Machine's video state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/machine.h"

namespace pc89 {
namespace {

TEST(Video, BlinkIsAnAttributesTopBitWhileBlinkIsEnabled) {
  std::vector<uint8_t> vram(kTextCols * kTextRows * 2, 0x07);
  vram[1] = 0x9E;  // blinking yellow on blue
  EXPECT_TRUE(TextBlinks(vram.data(), true));
  EXPECT_FALSE(TextBlinks(vram.data(), false));
  // The same colours without bit 7: 0x9E is 0x80 + 0x1E.
  vram[1] = 0x1E;
  EXPECT_FALSE(TextBlinks(vram.data(), true));
}

TEST(Video, TheCursorShowsOnlyInTextModeUnlessItsShapeHidesIt) {
  Machine m;
  EXPECT_TRUE(m.video.cursor_visible());
  m.video.SetCursorShape(0x20, 7);
  EXPECT_FALSE(m.video.cursor_visible());
  // A visible shape again, so that only the position can hide the cursor next.
  m.video.SetCursorShape(6, 7);
  m.video.SetCursor(kTextCols, 0);  // past the last column: nowhere on the screen
  EXPECT_FALSE(m.video.cursor_visible());
  m.video.SetMode(4);
  EXPECT_FALSE(m.video.cursor_visible());
  EXPECT_EQ(m.video.text_cols(), 40);
}

}  // namespace
}  // namespace pc89
