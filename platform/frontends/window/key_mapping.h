// The window's keyboard: SDL key and text events to the (character, scan
// code) pairs a PC's BIOS gives. The scan code comes from the physical key;
// the character from the text the host's layout makes of it, in CP437, so
// other layouts (Spanish: ñ, ¿, accents through dead keys) type what their
// keys say. Keys that make no text (function, cursor and edit keys, Enter,
// Esc, Backspace, Tab) and Ctrl and Alt combinations come on key-down, from
// the keyboard map every front-end uses (platform/machine/keymap.h). Left
// Alt is Alt; right Alt is AltGr, which only makes text.
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/machine/keyboard.h"

namespace pc89 {

struct KeyInput {
  std::vector<Key> keys;     // to type, in order
  bool ctrl_break = false;   // Ctrl+Break, Ctrl+Pause or Ctrl+C
  bool toggle_fullscreen = false;  // Alt+Enter
};

// The PC scan code of a physical key (set 1 make code), 0 for keys a PC has not.
uint8_t PcScanCode(SDL_Scancode sc);

class KeyMapper {
 public:
  // Takes one event (others than key and text events are ignored) and adds
  // what it means to `out`.
  void Feed(const SDL_Event& e, KeyInput& out);

 private:
  void KeyDown(const SDL_Keysym& k, KeyInput& out);
  void Text(const char* utf8, KeyInput& out);

  uint16_t mods_ = 0;       // modifiers as of the last key event
  uint8_t last_scan_ = 0;   // the physical key of the text that follows
};

}  // namespace pc89
