#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/bios.h"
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

// Keys from a host or a timed script go in only at the program's places:
// where it looks at the keyboard or waits (keys and Ctrl-Break), or works
// (Ctrl-Break only).
TEST(Keyboard, APressedKeyGoesInAtTheNextPlaceAfterTheLastOne) {
  Machine m;
  std::vector<KeyEvent> seen;
  m.keyboard.SetListener([&](const KeyEvent& e) { seen.push_back(e); });
  m.clock.AdvanceTo(100);
  m.keyboard.Press(Key{'a', 0x1E});
  m.AdmitInput(false);  // work takes no key
  EXPECT_FALSE(m.keyboard.HasKey());
  Registers r;
  r.AH = 0x01;  // a look at the keyboard does
  ASSERT_TRUE(BiosInterrupt(m, 0x16, r));
  EXPECT_EQ(r.AL, 'a');
  // Pressed after the look at 100: not at another place at 100, at the next one after it.
  m.keyboard.Press(Key{'b', 0x30});
  m.AdmitInput(true);
  EXPECT_EQ(m.keyboard.NextDue(true), 101);
  m.clock.AdvanceTo(150);
  m.AdmitInput(true);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].time, 100);
  EXPECT_EQ(seen[1].key, (Key{'b', 0x30}));
  EXPECT_EQ(seen[1].time, 150);
  // Ctrl-Break goes in wherever the program works, ahead of keys on their way.
  m.keyboard.Press(Key{'c', 0x2E});
  m.keyboard.PressBreak();
  m.clock.AdvanceTo(160);
  m.AdmitInput(false);
  EXPECT_TRUE(m.break_pending);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].kind, KeyEvent::kBreak);
  EXPECT_EQ(seen[2].time, 160);
}

TEST(Keyboard, TimedKeysGoInAtTheirTimeWhateverTheBufferHolds) {
  Machine m;
  int given = 0;
  m.keyboard.SetSource([&](KeyEvent& e) {
    if (given == 21) return false;
    e = given < 20 ? KeyEvent{KeyEvent::kKey, KeyForChar(static_cast<uint8_t>('a' + given)), 1000}
                   : KeyEvent{KeyEvent::kBreak, {}, 2000};
    ++given;
    return true;
  });
  m.clock.AdvanceTo(999);
  m.AdmitInput(true);
  EXPECT_FALSE(m.keyboard.HasKey());
  EXPECT_EQ(m.keyboard.NextDue(true), 1000);
  m.clock.AdvanceTo(1000);
  m.AdmitInput(true);
  EXPECT_EQ(m.keyboard.queued(), 5u);  // 15 in the BIOS buffer, the rest behind it
  EXPECT_EQ(m.keyboard.NextDue(true), 2000);
  EXPECT_FALSE(m.break_pending);
  m.clock.AdvanceTo(2000);
  m.AdmitInput(false);
  EXPECT_TRUE(m.break_pending);
  EXPECT_FALSE(m.keyboard.Arriving());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m.keyboard.Take().ch, 'a' + i);
}

// A recording taken over: its next key, already on its way, never goes in;
// the host's keys after it do.
TEST(Keyboard, AStoppedSourceDropsWhatItGaveAndGivesNoMore) {
  for (const auto kind : {KeyEvent::kKey, KeyEvent::kBreak}) {
    Machine m;
    int asked = 0;
    m.keyboard.SetSource([&](KeyEvent& e) {
      ++asked;
      e = {kind, KeyForChar('e'), 4000};
      return true;
    });
    m.clock.AdvanceTo(100);
    m.AdmitInput(true);
    EXPECT_EQ(m.keyboard.NextDue(true), 4000);
    m.keyboard.Press(KeyForChar('0'));
    m.keyboard.StopSource();
    m.clock.AdvanceTo(4000);
    m.AdmitInput(true);
    EXPECT_FALSE(m.break_pending);
    ASSERT_TRUE(m.keyboard.HasKey());
    EXPECT_EQ(m.keyboard.Take().ch, '0');
    EXPECT_FALSE(m.keyboard.Arriving());
    EXPECT_EQ(asked, 1);
  }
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
  const struct {
    const char* name;
    Key key;
  } held[] = {{"Alt-X", {0, 45}},  {"alt-1", {0, 120}}, {"Alt-Enter", {0, 28}}, {"Ctrl-C", {3, 46}},
              {"Shift-Tab", {0, 15}}, {"Ctrl-2", {0, 3}}, {"Ctrl-Left", {0, 115}}, {"Alt-F4", {0, 107}},
              {"Ctrl-BS", {127, 14}}, {"Ctrl-Tab", {0, 148}}, {"Ctrl-6", {30, 7}}, {"Ctrl-[", {27, 26}}};
  for (const auto& h : held) {
    ASSERT_TRUE(NamedKey(h.name, k)) << h.name;
    EXPECT_EQ(k, h.key) << h.name;
  }
  EXPECT_FALSE(NamedKey("Alt-!", k));  // a key is named by its unshifted character
  EXPECT_FALSE(NamedKey("Ctrl-Space", k));
}

TEST(Keymap, EveryNameReadsBackAsItsKey) {
  int named = 0;
  for (int ch = 0; ch < 256; ++ch)
    for (int scan = 0; scan < 256; ++scan) {
      const Key key{static_cast<uint8_t>(ch), static_cast<uint8_t>(scan)};
      const std::string name = KeyName(key);
      if (name.empty()) continue;
      ++named;
      Key back;
      ASSERT_TRUE(NamedKey(name, back)) << name;
      EXPECT_EQ(back, key) << name;
    }
  // Every key without a character (with its modifiers), Alt with the keys
  // that type one, Ctrl with the letters.
  EXPECT_GE(named, 160);
  EXPECT_EQ(KeyName(Key{0, 137}), "Ctrl-F11");
  EXPECT_EQ(KeyName(Key{0, 45}), "Alt-X");
  EXPECT_EQ(KeyName(Key{13, 28}), "Enter");
  EXPECT_EQ(KeyName(Key{'5', 76}), "");
}

}  // namespace
}  // namespace pc89
