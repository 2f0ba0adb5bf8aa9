#include "platform/frontends/web/web_keys.h"

#include <string>

#include "platform/charset/cp437.h"
#include "platform/machine/keymap.h"

namespace pc89 {

namespace {

// The CP437 code of `name` when it is one character, else -1 (a key name, or
// a character CP437 lacks).
int OneCharacter(std::string_view name) {
  char32_t c = 0;
  if (name.empty() || DecodeUtf8(name, 0, c) != name.size()) return -1;
  return c < 0x20 ? static_cast<int>(c) : UnicodeToCp437(c);
}

// The scan code of the physical key, 0 when it is unknown.
uint8_t ScanOf(std::string_view physical) {
  const int c = OneCharacter(physical);
  if (c >= 0) return c < 128 ? KeyForChar(static_cast<uint8_t>(c)).scan : 0;
  Key k;
  return NamedKey(physical, k) ? k.scan : 0;
}

}  // namespace

bool WebKey(std::string_view name, std::string_view physical, int modifiers, Key& out) {
  const bool shift = modifiers & kWebShift, ctrl = modifiers & kWebCtrl, alt = modifiers & kWebAlt;
  const int c = OneCharacter(name);
  if (c < 0) {
    // A key without a character: with a modifier as the key script names the
    // pair ("Ctrl-End"); a pair it has no name for types the key alone.
    const char* prefix = alt ? "Alt-" : ctrl ? "Ctrl-" : shift ? "Shift-" : nullptr;
    if (prefix && NamedKey(prefix + std::string(name), out)) return true;
    return NamedKey(name, out);
  }
  if (alt) {
    // Alt with a letter or a digit, by the key's place: (0, scan).
    const int p = OneCharacter(physical);
    const int base = p >= 0 && p < 128 ? p : c;
    return base < 128 && AltKey(KeyForChar(static_cast<uint8_t>(base)).scan, out);
  }
  const uint8_t place = ScanOf(physical);
  if (ctrl) {
    // Ctrl with the character the layout gives: the control codes.
    return c < 128 && CtrlKey(static_cast<uint8_t>(c), place ? place : KeyForChar(static_cast<uint8_t>(c)).scan, out);
  }
  out = KeyForChar(static_cast<uint8_t>(c));
  if (place) out.scan = place;
  return true;
}

}  // namespace pc89
