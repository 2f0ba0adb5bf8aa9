// The (character, scan code) pairs a PC keyboard with the US layout gives,
// for front-ends that receive characters or key names from the host.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/machine/keyboard.h"

namespace pc89 {

// Scan codes of the keys that carry no character (extended keys: (0, scan)).
namespace scan {
inline constexpr uint8_t kEsc = 1, kBackspace = 14, kTab = 15, kEnter = 28, kSpace = 57;
inline constexpr uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                         kPgDn = 81, kIns = 82, kDel = 83, kCtrlEnd = 117;
}  // namespace scan

// The key that types CP437 character `ch`: its scan code on a US keyboard
// (letters and digits by their key, control codes by Ctrl+letter), 0 when no
// key of that layout has it (the BIOS gives 0 for Alt+keypad characters).
Key KeyForChar(uint8_t ch);
// Alt+letter or Alt+digit: (0, scan) as the BIOS gives it; false for others.
bool AltKeyFor(char c, Key& out);
// A named key as the key script and the docs spell it ("Enter", "F9",
// "Ctrl-End", ...), case-insensitive; false when there is no such key.
bool NamedKey(std::string_view name, Key& out);

}  // namespace pc89
