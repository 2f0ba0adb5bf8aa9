// The window's key mapping: any run of SDL key and text events. Each input
// is a list of 8-byte events: type, scancode (2), key symbol (2), modifiers
// (2), length of text that follows (for text input).
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/frontends/window/key_mapping.h"
#include "platform/machine/keymap.h"

namespace {

// The scan codes the BIOS gives with character 0: the extended keys with
// every modifier, Alt with a key, Ctrl with a key, Shift+Tab.
std::set<uint8_t> BiosExtendedCodes() {
  std::set<uint8_t> codes = {15};
  pc89::Key k;
  for (int key = 0; key < 256; ++key) {
    for (unsigned mods = 0; mods < 8; ++mods)
      if (pc89::ExtendedKey(static_cast<uint8_t>(key), mods, k)) codes.insert(k.scan);
    if (pc89::AltKey(static_cast<uint8_t>(key), k)) codes.insert(k.scan);
  }
  for (int ch = 0; ch < 128; ++ch)
    if (pc89::CtrlKey(static_cast<uint8_t>(ch), 0, k) && k.ch == 0) codes.insert(k.scan);
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::set<uint8_t> extended = BiosExtendedCodes();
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
    if (k.ch == 0 && !extended.count(k.scan)) {
      std::fprintf(stderr, "a key (0, %d) was typed\n", k.scan);
      std::abort();
    }
  return 0;
}
