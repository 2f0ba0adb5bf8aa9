// Every front-end takes its keys from the one keyboard map, so each gives
// the same BIOS pair for every modifier: the terminal's decoder, the
// window's key mapping, the page's keys and the key script's names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frontends/terminal/key_decoder.h"
#include "platform/frontends/web/web_keys.h"
#include "platform/frontends/window/key_mapping.h"
#include "platform/machine/keymap.h"

namespace pc89 {
namespace {

// One key as each front-end knows it. The page test passes the name twice, as the key's name and
// as its physical key.
struct ExtendedCase {
  const char* name;     // as the key script spells it
  SDL_Scancode sdl;     // the window's key
  SDL_Keycode sym;
  std::string xterm;    // the terminal's sequence, "%" where the modifier goes
};

// xterm's forms: CSI 1;m A for the cursor keys, Home, End and F1-F4; CSI n;m ~ for the rest.
const ExtendedCase kKeys[] = {
    {"F1", SDL_SCANCODE_F1, SDLK_F1, "\x1b[1;%P"},     {"F2", SDL_SCANCODE_F2, SDLK_F2, "\x1b[1;%Q"},
    {"F3", SDL_SCANCODE_F3, SDLK_F3, "\x1b[1;%R"},     {"F4", SDL_SCANCODE_F4, SDLK_F4, "\x1b[1;%S"},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, "\x1b[15;%~"},    {"F6", SDL_SCANCODE_F6, SDLK_F6, "\x1b[17;%~"},
    {"F7", SDL_SCANCODE_F7, SDLK_F7, "\x1b[18;%~"},    {"F8", SDL_SCANCODE_F8, SDLK_F8, "\x1b[19;%~"},
    {"F9", SDL_SCANCODE_F9, SDLK_F9, "\x1b[20;%~"},    {"F10", SDL_SCANCODE_F10, SDLK_F10, "\x1b[21;%~"},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, "\x1b[23;%~"}, {"F12", SDL_SCANCODE_F12, SDLK_F12, "\x1b[24;%~"},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, "\x1b[1;%H"}, {"Up", SDL_SCANCODE_UP, SDLK_UP, "\x1b[1;%A"},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, "\x1b[5;%~"}, {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, "\x1b[1;%D"},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, "\x1b[1;%C"}, {"End", SDL_SCANCODE_END, SDLK_END, "\x1b[1;%F"},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, "\x1b[1;%B"}, {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, "\x1b[6;%~"},
    {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, "\x1b[2;%~"}, {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, "\x1b[3;%~"},
};

// The same modifier combination in three encodings, which must agree within a row. Ctrl+Shift is 1
// + 1 + 4 = 6 for the terminal, while the window and the page combine flag bits with no 1 added.
struct ModifierCase {
  const char* name;
  uint16_t sdl;  // the window's modifier state
  int xterm;     // the terminal's parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl)
  int web;       // the page's modifier bits
};
const ModifierCase kModifiers[] = {
    {"plain", 0, 1, 0},
    {"Shift", KMOD_LSHIFT, 2, kWebShift},
    {"Alt", KMOD_LALT, 3, kWebAlt},
    {"Ctrl", KMOD_LCTRL, 5, kWebCtrl},
    {"Ctrl+Shift", KMOD_LCTRL | KMOD_LSHIFT, 6, kWebCtrl | kWebShift},
    {"Ctrl+Alt", KMOD_LCTRL | KMOD_LALT, 7, kWebCtrl | kWebAlt},
};

// Decodes one sequence with a new decoder and keeps just the keys. The sequence must contain a
// "%": without one, find gives npos and replace throws.
std::vector<Key> FromTerminal(std::string seq, int modifier) {
  // For F5 with Ctrl, "15;%~" becomes "15;5~"; a plain key still carries the parameter 1.
  seq.replace(seq.find('%'), 1, std::to_string(modifier));
  KeyDecoder d;
  std::vector<TermInput> in;
  d.Feed(seq, 0, in);
  // The time is far past the 0 given to Feed, so input the decoder was still holding back would
  // show up as extra keys.
  d.Expire(1'000'000, in);
  std::vector<Key> keys;
  for (const TermInput& t : in) keys.push_back(t.key);
  return keys;
}

// Sends a single key-down event through a new mapper, so no state passes from one case to the
// next. A key that maps to nothing gives an empty list.
std::vector<Key> FromWindow(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  KeyMapper mapper;
  KeyInput in;
  mapper.Feed(e, in);
  return in.keys;
}

// A refused key becomes an empty list, the same form FromWindow gives, so the two can be compared
// directly.
std::vector<Key> FromWeb(const char* name, const char* physical, int modifiers) {
  Key k;
  if (!WebKey(name, physical, modifiers, k)) return {};
  return {k};
}

// The window's result is the reference for the terminal and the page. It must first be exactly one
// key with a nonzero scan code, otherwise the front-ends could agree on having no key at all.
TEST(ExtendedKeys, EveryFrontEndGivesTheSamePairForEveryModifier) {
  for (const ExtendedCase& k : kKeys) {
    for (const ModifierCase& mod : kModifiers) {
      const std::vector<Key> window = FromWindow(k.sdl, k.sym, mod.sdl);
      ASSERT_EQ(window.size(), 1u) << mod.name << "+" << k.name;
      EXPECT_NE(window[0].scan, 0) << mod.name << "+" << k.name;
      EXPECT_EQ(FromTerminal(k.xterm, mod.xterm), window) << mod.name << "+" << k.name;
      EXPECT_EQ(FromWeb(k.name, k.name, mod.web), window) << "page: " << mod.name << "+" << k.name;
    }
    Key named;
    // The script's name is compared with the unmodified key only.
    ASSERT_TRUE(NamedKey(k.name, named)) << k.name;
    EXPECT_EQ(FromWindow(k.sdl, k.sym, 0), std::vector<Key>{named}) << k.name;
  }
}

TEST(ExtendedKeys, AltWithTheCursorKeysGivesTheBiosCodes) {
  const struct {
    SDL_Scancode sc;
    uint8_t alt;
  } cases[] = {{SDL_SCANCODE_UP, 152}, {SDL_SCANCODE_HOME, 151}, {SDL_SCANCODE_PAGEUP, 153},
               {SDL_SCANCODE_DELETE, 163}, {SDL_SCANCODE_F12, 140}};
  // The key symbol is 0 here, so the pair has to come from the scan code and the modifier. The
  // character half is 0 and the code fills the other half: Alt+Up is {0, 152}.
  for (const auto& c : cases) EXPECT_EQ(FromWindow(c.sc, 0, KMOD_LALT), (std::vector<Key>{{0, c.alt}})) << c.alt;
}

TEST(ExtendedKeys, AltWithACharacterKeyAgreesToo) {
  const struct {
    SDL_Scancode sc;
    const char* typed;  // what the terminal sends after Esc (Esc [ would open a sequence)
    uint8_t alt;
  } cases[] = {{SDL_SCANCODE_X, "x", 45},           {SDL_SCANCODE_1, "1", 120},    {SDL_SCANCODE_EQUALS, "=", 131},
               {SDL_SCANCODE_SEMICOLON, ";", 39}, {SDL_SCANCODE_SLASH, "/", 53}, {SDL_SCANCODE_TAB, "\t", 165},
               {SDL_SCANCODE_BACKSPACE, "\x7f", 14}};
  for (const auto& c : cases) {
    const std::vector<Key> want{{0, c.alt}};
    EXPECT_EQ(FromWindow(c.sc, 0, KMOD_LALT), want) << c.typed;
    KeyDecoder d;
    std::vector<TermInput> in;
    // Esc and the character arrive in one Feed and must give one key, not an Esc followed by a
    // character. Expire is not called, so the key has to be ready at once.
    d.Feed(std::string("\x1b") + c.typed, 0, in);
    ASSERT_EQ(in.size(), 1u) << c.typed;
    EXPECT_EQ(in[0].key, want[0]) << c.typed;
  }
}

// Covers the pairs where Ctrl changes the character: A gives 1 and "[" gives 27, the low five bits
// of their ASCII codes, while 2 gives character 0 with scan code 3. The terminal is not compared
// here.
TEST(ExtendedKeys, CtrlWithACharacterKeyAgreesInTheWindowAndThePage) {
  const struct {
    SDL_Scancode sc;
    SDL_Keycode sym;
    const char* name;  // the page's name for it
    const char* physical;
    // A list rather than a single key, so that it can be empty: Ctrl with "=" must produce no key
    // in either front-end.
    std::vector<Key> want;
  } cases[] = {
      {SDL_SCANCODE_A, SDLK_a, "a", "a", {{1, 30}}},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, "[", "[", {{27, 26}}},
      {SDL_SCANCODE_2, SDLK_2, "2", "2", {{0, 3}}},
      {SDL_SCANCODE_6, SDLK_6, "6", "6", {{30, 7}}},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, "-", "-", {{31, 12}}},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, " ", " ", {{' ', 57}}},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "BS", "BS", {{127, 14}}},
      {SDL_SCANCODE_TAB, SDLK_TAB, "Tab", "Tab", {{0, 148}}},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "Esc", "Esc", {{27, 1}}},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, "=", "=", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FromWindow(c.sc, c.sym, KMOD_LCTRL), c.want) << c.name;
    EXPECT_EQ(FromWeb(c.name, c.physical, kWebCtrl), c.want) << "page: " << c.name;
  }
}

}  // namespace
}  // namespace pc89
