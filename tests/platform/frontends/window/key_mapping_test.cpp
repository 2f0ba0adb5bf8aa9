/*
 * Feeds made-up SDL events to a KeyMapper and compares the result with the character and scan code
 * pairs a PC's BIOS would give. A key that types a character counts only when its text event
 * comes, with the scan code of the press before it; function keys, arrows and Ctrl or Alt
 * combinations count at the press itself. The order of events within a case therefore matters.
 * Break and full screen come back as flags, not as keys.
 */
#include "platform/frontends/window/key_mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace pc89 {
namespace {

// A made-up event, as SDL would deliver it.
struct Ev {
  enum { kDown, kUp, kText } kind;
  // The place of the key on the board, whatever the layout prints on it; sym is what the layout
  // makes of it.
  SDL_Scancode sc = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = 0;
  uint16_t mod = 0;
  // UTF-8, as SDL sends it; the expected keys hold CP437 codes instead.
  const char* text = "";
};
Ev Down(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) { return {Ev::kDown, sc, sym, mod, ""}; }
Ev Text(const char* utf8, uint16_t mod = 0) { return {Ev::kText, SDL_SCANCODE_UNKNOWN, 0, mod, utf8}; }

// One mapper takes all the events of a case, since it has to remember the last press until its
// text arrives. Each call starts with a new one, so nothing carries over between cases.
KeyInput Feed(const std::vector<Ev>& events) {
  KeyMapper mapper;
  KeyInput out;
  for (const Ev& x : events) {
    SDL_Event e{};
    if (x.kind == Ev::kText) {
      e.type = SDL_TEXTINPUT;
      // The event was zeroed above, so copying at most one byte less than the array leaves a
      // terminating zero. SDL's text event has no field for modifiers, so in these events only the
      // presses carry them.
      std::strncpy(e.text.text, x.text, sizeof e.text.text - 1);
    } else {
      e.type = x.kind == Ev::kDown ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.scancode = x.sc;
      e.key.keysym.sym = x.sym;
      e.key.keysym.mod = x.mod;
    }
    mapper.Feed(e, out);
  }
  return out;
}

struct Case {
  const char* what;
  std::vector<Ev> events;
  // Character first, then scan code. A character of 0 marks a key without one: Left is 0, 75.
  std::vector<Key> keys;
};

// Also requires both flags to stay false, so a case that should set one belongs in
// BreakAndFullScreen.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const KeyInput in = Feed(c.events);
    EXPECT_EQ(in.keys, c.keys) << c.what;
    EXPECT_FALSE(in.ctrl_break) << c.what;
    EXPECT_FALSE(in.toggle_fullscreen) << c.what;
  }
}

// Modifiers can change either half of the pair: F1 is 0, 59 and with Shift 0, 84, while Ctrl A
// keeps scan code 30 and becomes character 1. Keypad 8 is 0, 72 as an arrow and '8', 72 with Num
// Lock. Where the pressed key has no PC scan code, as F13 here, or no press came before the text,
// the code is found from the character: Ctrl A still gives 30, a lone q gives 16.
TEST(KeyMapping, UsLayout) {
  Check({
      {"a", {Down(SDL_SCANCODE_A, SDLK_a), Text("a")}, {{'a', 30}}},
      {"shift A", {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), Down(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), Text("A")},
       {{'A', 30}}},
      {"digit", {Down(SDL_SCANCODE_7, SDLK_7), Text("7")}, {{'7', 8}}},
      {"space", {Down(SDL_SCANCODE_SPACE, SDLK_SPACE), Text(" ")}, {{' ', 57}}},
      {"Enter", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {{13, 28}}},
      {"keypad Enter", {Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {{13, 28}}},
      {"Esc", {Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {{27, 1}}},
      {"Backspace", {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {{8, 14}}},
      {"Tab", {Down(SDL_SCANCODE_TAB, SDLK_TAB)}, {{9, 15}}},
      {"Shift Tab", {Down(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT)}, {{0, 15}}},
      {"F1", {Down(SDL_SCANCODE_F1, SDLK_F1)}, {{0, 59}}},
      {"F9", {Down(SDL_SCANCODE_F9, SDLK_F9)}, {{0, 67}}},
      {"F10", {Down(SDL_SCANCODE_F10, SDLK_F10)}, {{0, 68}}},
      {"Shift F1", {Down(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT)}, {{0, 84}}},
      {"Alt F4", {Down(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT)}, {{0, 107}}},
      {"Left", {Down(SDL_SCANCODE_LEFT, SDLK_LEFT)}, {{0, 75}}},
      {"Right", {Down(SDL_SCANCODE_RIGHT, SDLK_RIGHT)}, {{0, 77}}},
      {"Up", {Down(SDL_SCANCODE_UP, SDLK_UP)}, {{0, 72}}},
      {"PgDn", {Down(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN)}, {{0, 81}}},
      {"Del", {Down(SDL_SCANCODE_DELETE, SDLK_DELETE)}, {{0, 83}}},
      {"Ctrl End", {Down(SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL)}, {{0, 117}}},
      {"Ctrl Left", {Down(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_RCTRL)}, {{0, 115}}},
      {"keypad 8 without Num Lock", {Down(SDL_SCANCODE_KP_8, SDLK_KP_8)}, {{0, 72}}},
      {"keypad 8 with Num Lock", {Down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), Text("8", KMOD_NUM)}, {{'8', 72}}},
      {"Ctrl A", {Down(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL)}, {{1, 30}}},
      {"Ctrl Enter", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL)}, {{10, 28}}},
      {"Ctrl 2 is NUL", {Down(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL)}, {{0, 3}}},
      {"Ctrl 2 on a key the PC lacks", {Down(SDL_SCANCODE_F13, SDLK_2, KMOD_LCTRL)}, {{0, 3}}},
      {"Ctrl @ where the layout has it", {Down(SDL_SCANCODE_APOSTROPHE, SDLK_AT, KMOD_LCTRL)}, {{0, 3}}},
      {"Ctrl @ on a key the PC lacks", {Down(SDL_SCANCODE_F13, SDLK_AT, KMOD_LCTRL)}, {{0, 3}}},
      {"Ctrl A on a key the PC lacks is the A key's", {Down(SDL_SCANCODE_F13, SDLK_a, KMOD_LCTRL)}, {{1, 30}}},
      {"Ctrl ] on a key the PC lacks", {Down(SDL_SCANCODE_F13, SDLK_RIGHTBRACKET, KMOD_LCTRL)}, {{29, 27}}},
      {"Ctrl Backspace", {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL)}, {{127, 14}}},
      {"Ctrl Shift Tab", {Down(SDL_SCANCODE_TAB, SDLK_TAB, static_cast<uint16_t>(KMOD_LCTRL | KMOD_LSHIFT))}, {{0, 148}}},
      {"Ctrl Esc", {Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LCTRL)}, {{27, 1}}},
      {"Ctrl 6 and Ctrl Space", {Down(SDL_SCANCODE_6, SDLK_6, KMOD_LCTRL), Down(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL)}, {{30, 7}, {32, 57}}},
      {"Alt X, its text ignored", {Down(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), Text("x")}, {{0, 45}}},
      {"Alt 1", {Down(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), Text("1")}, {{0, 120}}},
      {"a modifier alone types nothing", {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT)}, {}},
      {"text with no key before it", {Text("q")}, {{'q', 16}}},
  });
}

// The scan code follows the place of the key and the character follows the text: ñ comes from the
// key right of L, so it is 0xA4 with 39. A dead accent gives nothing by itself; the á that follows
// takes the code of the A key, 30, as the latest press. A character that CP437 lacks gives no key
// at all.
TEST(KeyMapping, SpanishLayout) {
  // The right Alt selects a character here, so it must not turn the press into an Alt code, which
  // for 2 would be a pair with character 0.
  const uint16_t altgr = KMOD_RALT;
  Check({
      {"ñ on the key right of L",
       {Down(SDL_SCANCODE_SEMICOLON, 0xF1), Text("ñ")}, {{0xA4, 39}}},
      {"Ñ", {Down(SDL_SCANCODE_SEMICOLON, 0xF1, KMOD_LSHIFT), Text("Ñ")}, {{0xA5, 39}}},
      {"¡ and ¿ on the key right of 0",
       {Down(SDL_SCANCODE_EQUALS, 0xA1), Text("¡"), Down(SDL_SCANCODE_EQUALS, 0xA1, KMOD_LSHIFT), Text("¿")},
       {{0xAD, 13}, {0xA8, 13}}},
      {"á through the dead acute",
       {Down(SDL_SCANCODE_APOSTROPHE, 0xB4), Down(SDL_SCANCODE_A, SDLK_a), Text("á")}, {{0xA0, 30}}},
      {"AltGr 2 is @, not Alt 2",
       {Down(SDL_SCANCODE_RALT, SDLK_RALT, altgr), Down(SDL_SCANCODE_2, SDLK_2, altgr), Text("@", altgr)},
       {{'@', 3}}},
      {"Ctrl and AltGr together are AltGr (as on Windows)",
       {Down(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL | altgr), Text("@", KMOD_LCTRL | altgr)}, {{'@', 3}}},
      {"< on the extra key left of Z", {Down(SDL_SCANCODE_NONUSBACKSLASH, '<'), Text("<")}, {{'<', 86}}},
      {"€ is not in CP437", {Down(SDL_SCANCODE_E, SDLK_e, altgr), Text("€", altgr)}, {}},
  });
}

// Ctrl with C is a break only without AltGr, because Ctrl and AltGr together count as AltGr.
TEST(KeyMapping, BreakAndFullScreen) {
  struct Special {
    const char* what;
    std::vector<Ev> events;
    bool brk, full;
  } cases[] = {
      {"Ctrl C", {Down(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL)}, true, false},
      {"Ctrl Pause", {Down(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL)}, true, false},
      {"Ctrl Scroll Lock", {Down(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_LCTRL)}, true, false},
      {"Alt Enter", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}, false, true},
      {"AltGr C is no break", {Down(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_RALT)}, false, false},
  };
  for (const Special& c : cases) {
    const KeyInput in = Feed(c.events);
    EXPECT_EQ(in.ctrl_break, c.brk) << c.what;
    EXPECT_EQ(in.toggle_fullscreen, c.full) << c.what;
    // The flag replaces the key: Ctrl C must not also leave a character 3 to be read, nor Alt
    // Enter an Enter. In the AltGr case no text follows the press, so there is nothing to type
    // either.
    EXPECT_TRUE(in.keys.empty()) << c.what;
  }
}

}  // namespace
}  // namespace pc89
