// The (character, scan code) pairs a PC keyboard with the US layout gives.
// Every front-end takes its keys from here, so a key gives the same BIOS
// pair in the terminal, the window, the browser and a key script: characters
// and key names from the host, and the keys that carry no character, named
// by their physical key, with the modifiers held.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/keyboard.h"

namespace pc89 {

// Scan codes of the keys that carry no character (extended keys: (0, scan)).
namespace scan {
inline constexpr uint8_t kEsc = 1, kBackspace = 14, kTab = 15, kEnter = 28, kSpace = 57;
inline constexpr uint8_t kF1 = 59;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                         kPgDn = 81, kIns = 82, kDel = 83, kCtrlEnd = 117;
}  // namespace scan

// The physical keys, by their make codes (scan code set 1). For most keys
// the BIOS gives the same number; F11 and F12 came later, and the BIOS gives
// them as 133 and 134.
namespace pc_key {
inline constexpr uint8_t kF11 = 87, kF12 = 88;
// Function key Fn, 1-12.
constexpr uint8_t F(int n) { return n <= 10 ? static_cast<uint8_t>(58 + n) : static_cast<uint8_t>(kF11 + n - 11); }
}  // namespace pc_key

// The modifier keys held with a key, as bits.
enum Modifier : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };

// The key that types CP437 character `ch`: its scan code on a US keyboard
// (letters and digits by their key, control codes by Ctrl+letter), 0 when no
// key of that layout has it (the BIOS gives 0 for Alt+keypad characters).
Key KeyForChar(uint8_t ch);
// A key that carries no character (F1-F12, the cursor and edit keys), named
// by its physical key (scan::kUp, pc_key::F(11) ...), with `modifiers` held:
// (0, code) as the BIOS gives it. Alt ranks over Ctrl, and Ctrl over Shift,
// as in the BIOS. False for any other key.
bool ExtendedKey(uint8_t pc_key, unsigned modifiers, Key& out);
// Alt with a key that types a character (a letter, the digit row,
// punctuation, Tab, Backspace, Enter, Esc), named by its physical key:
// (0, code) as the BIOS gives it. False where the PC has no code for it.
bool AltKey(uint8_t pc_key, Key& out);
// Ctrl with a key that types ASCII `ch` (as the layout gives it; BS, Tab,
// Enter and Esc by their codes) at physical key `place`: the control code
// the BIOS gives (Ctrl+A = 1, Ctrl+BS = 127, Ctrl+2 and Ctrl+@ = (0, 3),
// Ctrl+Tab = (0, 148)); a `place` of 0 (a key the PC has not) takes the US
// key of `ch`. False where Ctrl makes nothing of the key.
bool CtrlKey(uint8_t ch, uint8_t place, Key& out);
// A named key as the key script and the docs spell it ("Enter", "F9",
// "Ctrl-End", and any key without a character after "Shift-", "Ctrl-" or
// "Alt-"; "Ctrl-" before a key Ctrl makes a code of, "Alt-" before a key that types
// a character: "Ctrl-C", "Alt-X", "Alt-1", "Alt-Enter"), case-insensitive;
// false when there is no such key.
bool NamedKey(std::string_view name, Key& out);
// The names NamedKey knows, spelt as the docs spell them (those of keys
// that type a character only with Alt-).
const std::vector<std::string>& KeyNames();
// The name NamedKey reads back as `k`, spelt as the docs spell it; empty
// when the key has none.
std::string KeyName(Key k);

}  // namespace pc89
