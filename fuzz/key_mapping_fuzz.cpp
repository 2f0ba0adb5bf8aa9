// The window's key mapping: any run of SDL key and text events. Each input
// is a list of 8-byte events: type, scancode (2), key symbol (2), modifiers
// (2), length of text that follows (for text input).
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/frontends/window/key_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc89::KeyMapper mapper;
  pc89::KeyInput in;
  for (size_t i = 0; i + 8 <= size;) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    const uint8_t kind = data[i] % 4;
    const auto sc = static_cast<SDL_Scancode>((data[i + 1] | data[i + 2] << 8) % SDL_NUM_SCANCODES);
    const auto sym = static_cast<SDL_Keycode>(data[i + 3] | data[i + 4] << 8);
    const auto mod = static_cast<uint16_t>(data[i + 5] | data[i + 6] << 8);
    const size_t text = std::min<size_t>(data[i + 7] % SDL_TEXTINPUTEVENT_TEXT_SIZE, size - i - 8);
    if (kind == 0 || kind == 1) {
      e.type = kind == 0 ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = kind == 0 ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = sc;
      e.key.keysym.sym = sym;
      e.key.keysym.mod = mod;
    } else if (kind == 2) {
      e.type = SDL_TEXTINPUT;
      std::memcpy(e.text.text, data + i + 8, text);
      e.text.text[text] = '\0';
    } else {
      e.type = SDL_TEXTEDITING;
    }
    mapper.Feed(e, in);
    if (pc89::PcScanCode(sc) > 0x85) {  // beyond the last key of a PC keyboard (F12)
      std::fprintf(stderr, "scancode %d gives PC scan code %d\n", sc, pc89::PcScanCode(sc));
      std::abort();
    }
    i += 8 + (kind == 2 ? text : 0);
  }
  // Every key typed is a pair the BIOS could give: a character, or an extended key's scan code.
  for (const pc89::Key& k : in.keys)
    if (k.ch == 0 && k.scan == 0) {
      std::fprintf(stderr, "a key (0, 0) was typed\n");
      std::abort();
    }
  return 0;
}
