// The page's keys. The page names each key as the key script spells it
// ("Enter", "F9", "Ctrl-End", "Space") or by the character it types, and the
// name becomes the BIOS pair here, through the machine's key tables, so the
// page keeps no table of scan codes of its own.
#pragma once
#include <string_view>

#include "platform/machine/keyboard.h"

namespace pc89 {

// Modifier bits of a key on the host's keyboard.
inline constexpr int kWebShift = 1, kWebCtrl = 2, kWebAlt = 4;

// `name`: a key-script name or one character (UTF-8). `physical`: the key at
// that place on a US keyboard, as a name or the character it types there; it
// gives the scan code, so other layouts keep the PC's key positions; empty
// when unknown. False for what the PC has no key for.
bool WebKey(std::string_view name, std::string_view physical, int modifiers, Key& out);

}  // namespace pc89
