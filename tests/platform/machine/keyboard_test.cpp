#include <gtest/gtest.h>

#include "platform/machine/keymap.h"
#include "platform/machine/machine.h"

namespace pc89 {
namespace {

TEST(Keyboard, LosesNoKeyBeyondTheBiosBuffer) {
  Machine m;
  for (int i = 0; i < 40; ++i) m.keyboard.Type(Key{static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i)});
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(m.keyboard.HasKey());
    const Key k = m.keyboard.Take();
    EXPECT_EQ(k.ch, 'a' + i % 26);
    EXPECT_EQ(k.scan, i);
  }
  EXPECT_FALSE(m.keyboard.HasKey());
}

TEST(Keyboard, BufferLivesInTheBiosDataArea) {
  Machine m;
  m.keyboard.Type(Key{'x', 0x2D});
  const uint16_t head = static_cast<uint16_t>(m.memory.Read(0x41A) | m.memory.Read(0x41B) << 8);
  EXPECT_EQ(m.memory.Read(0x400 + head), 'x');
  EXPECT_EQ(m.memory.Read(0x400 + head + 1), 0x2D);
  m.keyboard.Flush();
  EXPECT_FALSE(m.keyboard.HasKey());
}

TEST(Keymap, CharactersAndNamedKeysGiveTheirScanCodes) {
  EXPECT_EQ(KeyForChar('a'), (Key{'a', 0x1E}));
  EXPECT_EQ(KeyForChar('S'), (Key{'S', 0x1F}));
  EXPECT_EQ(KeyForChar('1'), (Key{'1', 0x02}));
  EXPECT_EQ(KeyForChar(13), (Key{13, 0x1C}));
  EXPECT_EQ(KeyForChar(27), (Key{27, 0x01}));
  Key k;
  ASSERT_TRUE(NamedKey("F9", k));
  EXPECT_EQ(k, (Key{0, 67}));
  ASSERT_TRUE(NamedKey("f10", k));
  EXPECT_EQ(k, (Key{0, 68}));
  ASSERT_TRUE(NamedKey("Ctrl-End", k));
  EXPECT_EQ(k, (Key{0, 117}));
  ASSERT_TRUE(NamedKey("Left", k));
  EXPECT_EQ(k, (Key{0, 75}));
  EXPECT_FALSE(NamedKey("F13", k));
  EXPECT_FALSE(NamedKey("Enterr", k));
}

}  // namespace
}  // namespace pc89
