/*
 * Feed passes key-downs to KeyDown and text events to Text, and both append to the caller's
 * KeyInput. KeyDown tests its cases in order and stops at the first that applies; a key that fits
 * none adds nothing and waits for its text event. Two fields link the events: last_scan_ carries
 * the key's scan code over to the text, and mods_ lets Text drop what KeyDown has already dealt
 * with. So events must be fed in the order SDL delivers them.
 */
#include "platform/frontends/window/key_mapping.h"

#include "platform/charset/cp437.h"
#include "platform/machine/keymap.h"

namespace pc89 {

namespace {

// The keypad without Num Lock: its cursor keys.
SDL_Scancode KeypadAsCursor(SDL_Scancode sc) {
  // Keypad 5, Enter and the operators have no cursor key here and come back unchanged, so IsKeypad
  // still holds for them afterwards.
  switch (sc) {
    case SDL_SCANCODE_KP_7: return SDL_SCANCODE_HOME;
    case SDL_SCANCODE_KP_8: return SDL_SCANCODE_UP;
    case SDL_SCANCODE_KP_9: return SDL_SCANCODE_PAGEUP;
    case SDL_SCANCODE_KP_4: return SDL_SCANCODE_LEFT;
    case SDL_SCANCODE_KP_6: return SDL_SCANCODE_RIGHT;
    case SDL_SCANCODE_KP_1: return SDL_SCANCODE_END;
    case SDL_SCANCODE_KP_2: return SDL_SCANCODE_DOWN;
    case SDL_SCANCODE_KP_3: return SDL_SCANCODE_PAGEDOWN;
    case SDL_SCANCODE_KP_0: return SDL_SCANCODE_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return SDL_SCANCODE_DELETE;
    default: return sc;
  }
}

bool IsKeypad(SDL_Scancode sc) { return sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD; }

// Decodes one UTF-8 character at `p`, moving `p` past it; U+FFFD for a bad byte.
char32_t NextCodePoint(const char*& p) {
  // Plain char may be signed, so the byte is made unsigned before the range tests below.
  const auto b = static_cast<unsigned char>(*p++);
  if (b < 0x80) return b;
  // The lead byte tells how many bytes follow; -1 marks a continuation byte (0x80 to 0xBF) where a
  // character should start.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the lead byte's payload bits. For ñ, bytes C3 B1: extra is 1, C3 & 1F is 3, and 3 << 6 |
  // 31 gives F1, which is U+00F1.
  char32_t c = b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    const auto n = static_cast<unsigned char>(*p);
    // The offending byte is not consumed: the next call starts with it, and a terminating zero in
    // a cut-off character still ends the caller's loop.
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | (n & 0x3F);
    ++p;
  }
  return c;
}

}  // namespace

uint8_t PcScanCode(SDL_Scancode sc) {
  // Letters A..Z in SDL's order (USB usage 4..29).
  static constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kLetters[sc - SDL_SCANCODE_A];
  // SDL puts 0 after 9, as the PC's number row does, so 1 gives 2 and 0 gives 11.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return static_cast<uint8_t>(2 + (sc - SDL_SCANCODE_1));
  // F1 to F10 run from 59 to 68; F11 and F12 do not continue that run and have their own cases
  // below.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return static_cast<uint8_t>(59 + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 28;
    case SDL_SCANCODE_ESCAPE: return 1;
    case SDL_SCANCODE_BACKSPACE: return 14;
    case SDL_SCANCODE_TAB: return 15;
    case SDL_SCANCODE_SPACE: return 57;
    case SDL_SCANCODE_MINUS: return 12;
    case SDL_SCANCODE_EQUALS: return 13;
    case SDL_SCANCODE_LEFTBRACKET: return 26;
    case SDL_SCANCODE_RIGHTBRACKET: return 27;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 43;
    case SDL_SCANCODE_SEMICOLON: return 39;
    case SDL_SCANCODE_APOSTROPHE: return 40;
    case SDL_SCANCODE_GRAVE: return 41;
    case SDL_SCANCODE_COMMA: return 51;
    case SDL_SCANCODE_PERIOD: return 52;
    case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 86;
    case SDL_SCANCODE_CAPSLOCK: return 58;
    case SDL_SCANCODE_F11: return 87;
    case SDL_SCANCODE_F12: return 88;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 69;
    case SDL_SCANCODE_SCROLLLOCK: return 70;
    case SDL_SCANCODE_KP_MULTIPLY: case SDL_SCANCODE_PRINTSCREEN: return 55;
    case SDL_SCANCODE_KP_MINUS: return 74;
    case SDL_SCANCODE_KP_PLUS: return 78;
    // From here on a cursor or edit key shares its code with its keypad twin, so the code alone
    // cannot tell them apart; KeyDown checks IsKeypad for that.
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_KP_5: return 76;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 83;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 29;
    case SDL_SCANCODE_LSHIFT: return 42;
    case SDL_SCANCODE_RSHIFT: return 54;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 56;
    default: return 0;
  }
}

void KeyMapper::Feed(const SDL_Event& e, KeyInput& out) {
  switch (e.type) {
    case SDL_KEYDOWN:
      KeyDown(e.key.keysym, out);
      break;
    case SDL_KEYUP:
      // A release types nothing, but the modifiers must be kept current, or text arriving after
      // Ctrl or Alt is let go would still be dropped.
      mods_ = e.key.keysym.mod;
      break;
    case SDL_TEXTINPUT:
      Text(e.text.text, out);
      break;
    default:
      break;
  }
}

void KeyMapper::KeyDown(const SDL_Keysym& k, KeyInput& out) {
  mods_ = k.mod;
  const uint8_t scan = PcScanCode(k.scancode);
  // Stored before any return below, so that it belongs to the latest key pressed; 0 when the key
  // has no PC code.
  last_scan_ = scan;
  const bool altgr = mods_ & (KMOD_RALT | KMOD_MODE);
  const bool alt = mods_ & KMOD_LALT;
  // Some systems report AltGr as Ctrl plus right Alt, so Ctrl does not count while AltGr is down;
  // otherwise characters such as @ on many layouts would be taken for control codes.
  const bool ctrl = (mods_ & KMOD_CTRL) && !altgr;
  const bool shift = mods_ & KMOD_SHIFT;
  const bool enter = k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER;

  // KMOD_ALT covers both Alt keys, so AltGr+Enter toggles too. This comes before the Alt branch,
  // which would look Enter up with AltKey.
  if (enter && (mods_ & KMOD_ALT)) {
    out.toggle_fullscreen = true;
    return;
  }
  // C is matched by the layout's symbol, not by its place on the keyboard, and is taken here
  // before CtrlKey could turn it into a control code.
  if (ctrl && (k.scancode == SDL_SCANCODE_PAUSE || k.sym == SDLK_PAUSE || k.scancode == SDL_SCANCODE_SCROLLLOCK ||
               k.sym == SDLK_c)) {
    out.ctrl_break = true;
    return;
  }

  // Keys without a character, from the keyboard map; the keypad is the
  // cursor keys without Num Lock.
  SDL_Scancode sc = k.scancode;
  if (!(mods_ & KMOD_NUM)) sc = KeypadAsCursor(sc);
  const unsigned mods = (alt ? kAlt : 0u) | (ctrl ? kCtrl : 0u) | (shift ? kShift : 0u);
  Key key;
  // With Num Lock on, keypad 7 is still a keypad key here but has Home's code, 71; without the
  // IsKeypad test it could be taken for Home instead of typing its digit through Text.
  if (!IsKeypad(sc) && ExtendedKey(PcScanCode(sc), mods, key)) return out.keys.push_back(key);
  // Left Alt ends here even when AltKey has no entry, and Text ignores the text such a key may
  // produce.
  if (alt) {
    if (AltKey(scan, key)) out.keys.push_back(key);
    return;
  }

  auto type = [&](uint8_t ch, uint8_t s) { out.keys.push_back({ch, s}); };
  // Both Enter keys give scan code 28. This precedes the Ctrl branch because keypad Enter's SDL
  // symbol lies outside ASCII and would fail the range test there.
  if (enter) return type(ctrl ? 10 : 13, 28);
  if (ctrl) {
    // Ctrl with the key the layout names (SDL names BS, Tab and Esc by
    // their ASCII codes): the control codes.
    if (k.sym > 0 && k.sym < 128 && CtrlKey(static_cast<uint8_t>(k.sym), scan, key)) out.keys.push_back(key);
    return;
  }
  switch (k.scancode) {
    case SDL_SCANCODE_ESCAPE: return type(27, 1);
    case SDL_SCANCODE_BACKSPACE: return type(8, 14);
    // Shift+Tab has no character: it is character 0 with Tab's scan code 15.
    case SDL_SCANCODE_TAB: return type(shift ? 0 : 9, 15);
    default: break;
  }
  // Everything else types the text the layout makes of it.
}

void KeyMapper::Text(const char* utf8, KeyInput& out) {
  // With Alt or Ctrl held, the key-down has said what the key means.
  const bool altgr = mods_ & (KMOD_RALT | KMOD_MODE);
  if ((mods_ & KMOD_LALT) || ((mods_ & KMOD_CTRL) && !altgr)) return;
  // The characters are counted first because the pressed key's scan code fits only text of a
  // single character. Characters outside CP437 count too, though they are then skipped.
  size_t count = 0;
  for (const char* p = utf8; *p; NextCodePoint(p)) ++count;
  for (const char* p = utf8; *p;) {
    const int c = UnicodeToCp437(NextCodePoint(p));
    if (c <= 0) continue;  // nothing of CP437
    const auto ch = static_cast<uint8_t>(c);
    // On a Spanish layout ñ comes from the key SDL calls semicolon and so gets scan code 39.
    // Longer text, or text with no key waiting, takes the code KeyForChar gives for each
    // character.
    const uint8_t scan = count == 1 && last_scan_ ? last_scan_ : KeyForChar(ch).scan;
    out.keys.push_back({ch, scan});
  }
  // Used once: text that comes later without a key-down of its own must not inherit this key.
  last_scan_ = 0;
}

}  // namespace pc89
