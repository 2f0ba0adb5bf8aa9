#include "platform/machine/keymap.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace pc89 {

namespace {

// Scan codes of the US layout's character keys, indexed by ASCII code.
// Shifted and unshifted characters share their key's scan code.
uint8_t AsciiScan(uint8_t c) {
  static const char* const rows[] = {
      "1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+",  // 2..13
  };
  for (int i = 0; i < 12; ++i)
    if (c == static_cast<uint8_t>(rows[i][0]) || c == static_cast<uint8_t>(rows[i][1])) return static_cast<uint8_t>(2 + i);
  static const char qwerty[] = "qwertyuiop[]";     // 16..27
  static const char asdf[] = "asdfghjkl;'`";       // 30..41
  static const char zxcv[] = "\\zxcvbnm,./";       // 43..53
  static const char qwertyS[] = "QWERTYUIOP{}";
  static const char asdfS[] = "ASDFGHJKL:\"~";
  static const char zxcvS[] = "|ZXCVBNM<>?";
  for (int i = 0; i < 12; ++i)
    if (c == static_cast<uint8_t>(qwerty[i]) || c == static_cast<uint8_t>(qwertyS[i])) return static_cast<uint8_t>(16 + i);
  for (int i = 0; i < 12; ++i)
    if (c == static_cast<uint8_t>(asdf[i]) || c == static_cast<uint8_t>(asdfS[i])) return static_cast<uint8_t>(30 + i);
  for (int i = 0; i < 11; ++i)
    if (c == static_cast<uint8_t>(zxcv[i]) || c == static_cast<uint8_t>(zxcvS[i])) return static_cast<uint8_t>(43 + i);
  if (c == ' ') return scan::kSpace;
  return 0;
}

}  // namespace

Key KeyForChar(uint8_t ch) {
  switch (ch) {
    case 8: return {8, scan::kBackspace};
    case 9: return {9, scan::kTab};
    case 13: return {13, scan::kEnter};
    case 27: return {27, scan::kEsc};
    case 10: return {10, scan::kEnter};  // Ctrl+Enter
    default: break;
  }
  if (ch >= 1 && ch <= 26) return {ch, AsciiScan(static_cast<uint8_t>('a' + ch - 1))};  // Ctrl+letter
  if (ch < 128) return {ch, AsciiScan(ch)};
  return {ch, 0};
}

namespace {

// The BIOS codes of the keys without a character: plain, with Shift, with
// Ctrl, with Alt.
struct ExtendedCodes {
  uint8_t key, plain, shift, ctrl, alt;
};
constexpr ExtendedCodes kExtended[] = {
    {pc_key::F(1), 59, 84, 94, 104},   {pc_key::F(2), 60, 85, 95, 105},   {pc_key::F(3), 61, 86, 96, 106},
    {pc_key::F(4), 62, 87, 97, 107},   {pc_key::F(5), 63, 88, 98, 108},   {pc_key::F(6), 64, 89, 99, 109},
    {pc_key::F(7), 65, 90, 100, 110},  {pc_key::F(8), 66, 91, 101, 111},  {pc_key::F(9), 67, 92, 102, 112},
    {pc_key::F(10), 68, 93, 103, 113}, {pc_key::F(11), 133, 135, 137, 139}, {pc_key::F(12), 134, 136, 138, 140},
    {scan::kHome, 71, 71, 119, 151},   {scan::kUp, 72, 72, 141, 152},     {scan::kPgUp, 73, 73, 132, 153},
    {scan::kLeft, 75, 75, 115, 155},   {scan::kRight, 77, 77, 116, 157},  {scan::kEnd, 79, 79, 117, 159},
    {scan::kDown, 80, 80, 145, 160},   {scan::kPgDn, 81, 81, 118, 161},   {scan::kIns, 82, 82, 146, 162},
    {scan::kDel, 83, 83, 147, 163},
};

bool IsLetterKey(uint8_t k) { return (k >= 16 && k <= 25) || (k >= 30 && k <= 38) || (k >= 44 && k <= 50); }

}  // namespace

bool ExtendedKey(uint8_t key, unsigned modifiers, Key& out) {
  for (const ExtendedCodes& e : kExtended) {
    if (e.key != key) continue;
    const uint8_t code = (modifiers & kAlt)   ? e.alt
                         : (modifiers & kCtrl)  ? e.ctrl
                         : (modifiers & kShift) ? e.shift
                                                : e.plain;
    out = {0, code};
    return true;
  }
  return false;
}

bool CtrlKey(uint8_t ch, uint8_t place, Key& out) {
  switch (ch) {
    case 8: return out = {127, scan::kBackspace}, true;
    case 9: return out = {0, 148}, true;
    case 13: return out = {10, scan::kEnter}, true;
    case 27: return out = {27, scan::kEsc}, true;
    case ' ': return out = {' ', scan::kSpace}, true;
    case '2': case '@': return out = {0, 3}, true;  // the BIOS's code for NUL
    case '6': ch = '^'; break;            // the keys that type ^ and _ shifted
    case '-': ch = '_'; break;
    default: break;
  }
  const int upper = ch >= 'a' && ch <= 'z' ? ch - 32 : ch;
  if (upper < 'A' || upper > '_') return false;
  // A key the PC has not still gives the scan code of the US key for it.
  if (place == 0) place = AsciiScan(static_cast<uint8_t>(upper));
  return out = {static_cast<uint8_t>(upper - '@'), place}, true;
}

bool AltKey(uint8_t key, Key& out) {
  // Letters and the punctuation keys give their own number; the digit row
  // (1 to =) from 120 on; Tab has a code of its own.
  static constexpr uint8_t kPunctuation[] = {26, 27, 39, 40, 41, 43, 51, 52, 53};
  uint8_t code = 0;
  if (IsLetterKey(key)) code = key;
  else if (key >= 2 && key <= 13) code = static_cast<uint8_t>(key + 118);
  else if (key == scan::kTab) code = 165;
  else if (key == scan::kEsc || key == scan::kBackspace || key == scan::kEnter) code = key;
  for (uint8_t p : kPunctuation)
    if (key == p) code = key;
  if (code == 0) return false;
  out = {0, code};
  return true;
}

namespace {

struct Named {
  const char* name;
  Key key;
};
constexpr Named kNames[] = {
    {"enter", {13, scan::kEnter}}, {"esc", {27, scan::kEsc}},       {"bs", {8, scan::kBackspace}},
    {"tab", {9, scan::kTab}},      {"left", {0, scan::kLeft}},      {"right", {0, scan::kRight}},
    {"up", {0, scan::kUp}},        {"down", {0, scan::kDown}},      {"home", {0, scan::kHome}},
    {"end", {0, scan::kEnd}},      {"pgup", {0, scan::kPgUp}},      {"pgdn", {0, scan::kPgDn}},
    {"ins", {0, scan::kIns}},      {"del", {0, scan::kDel}},        {"lt", {'<', 0x33}},
    {"space", {' ', scan::kSpace}},
};

// The physical key of a lower-case name of a key without a character
// ("up", "f11"), for ExtendedKey; 0 for any other name.
uint8_t ExtendedKeyNamed(const std::string& n) {
  for (const Named& k : kNames)
    if (n == k.name) return k.key.ch == 0 ? k.key.scan : 0;
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
    const int f = std::atoi(n.c_str() + 1);
    // Compared without building "f" + digits: GCC 12 at -O3 warns falsely on that.
    if (f >= 1 && f <= 12 && n.compare(1, std::string::npos, std::to_string(f)) == 0) return pc_key::F(f);
  }
  return 0;
}

// "ctrl-" before a letter or Enter; "alt-" before a key that types a
// character (its unshifted character, or a name among enter, esc, bs, tab).
bool CharacterKeyNamed(const std::string& n, Key& out) {
  if (n == "shift-tab") return out = {0, scan::kTab}, true;
  if (n.rfind("ctrl-", 0) == 0) {
    const std::string rest = n.substr(5);
    if (rest.size() == 1) return CtrlKey(static_cast<uint8_t>(rest[0]), AsciiScan(static_cast<uint8_t>(rest[0])), out);
    for (const Named& k : kNames)
      if (rest == k.name && k.key.ch != 0 && k.key.ch != ' ') return CtrlKey(k.key.ch, k.key.scan, out);
    return false;
  }
  if (n.rfind("alt-", 0) != 0) return false;
  const std::string rest = n.substr(4);
  uint8_t key = 0;
  if (rest.size() == 1 && rest[0] != ' ') {
    // Only the unshifted character names its key ("alt-1", not "alt-!").
    if (std::string_view("!@#$%^&*()_+{}:\"~|<>?").find(rest[0]) == std::string_view::npos)
      key = AsciiScan(static_cast<uint8_t>(rest[0]));
  } else {
    for (const Named& k : kNames)
      if (rest == k.name && k.key.ch != 0 && k.key.ch != '<' && k.key.ch != ' ') key = k.key.scan;
  }
  return key != 0 && AltKey(key, out);
}

}  // namespace

bool NamedKey(std::string_view name, Key& out) {
  std::string n;
  for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const Named& k : kNames)
    if (n == k.name) {
      out = k.key;
      return true;
    }
  // A key without a character, alone or with a modifier held: "F9",
  // "Ctrl-End", "Shift-F1", "Alt-Up".
  static const struct {
    const char* prefix;
    unsigned modifiers;
  } kHeld[] = {{"", 0}, {"shift-", kShift}, {"ctrl-", kCtrl}, {"alt-", kAlt}};
  for (const auto& h : kHeld) {
    const size_t len = std::char_traits<char>::length(h.prefix);
    if (n.compare(0, len, h.prefix) != 0) continue;
    if (const uint8_t key = ExtendedKeyNamed(n.substr(len))) return ExtendedKey(key, h.modifiers, out);
  }
  return CharacterKeyNamed(n, out);
}

const std::vector<std::string>& KeyNames() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> all;
    static constexpr const char* kPlain[] = {"Enter", "Esc", "BS",   "Tab",  "Left", "Right", "Up", "Down",
                                             "Home",  "End", "PgUp", "PgDn", "Ins",  "Del",   "lt", "Space"};
    for (const char* prefix : {"", "Shift-", "Ctrl-", "Alt-"}) {
      for (const char* plain : kPlain) all.push_back(prefix + std::string(plain));
      for (int f = 1; f <= 12; ++f) all.push_back(prefix + ("F" + std::to_string(f)));
    }
    for (char c = 'A'; c <= 'Z'; ++c) all.push_back(std::string("Ctrl-") + c);
    all.push_back("Ctrl-2");
    for (char c = '!'; c < 127; ++c)
      if (!std::islower(static_cast<unsigned char>(c))) all.push_back(std::string("Alt-") + c);
    Key key;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const std::string& n) { return !NamedKey(n, key); }),
              all.end());
    return all;
  }();
  return all;
}

std::string KeyName(Key k) {
  // Every name NamedKey knows, by its key: each key's shortest spelling.
  static const std::map<uint16_t, std::string> names = [] {
    std::map<uint16_t, std::string> by_key;
    for (const std::string& name : KeyNames()) {
      Key key;
      if (NamedKey(name, key)) by_key.emplace(static_cast<uint16_t>(key.ch | key.scan << 8), name);
    }
    return by_key;
  }();
  const auto it = names.find(static_cast<uint16_t>(k.ch | k.scan << 8));
  return it == names.end() ? std::string() : it->second;
}

}  // namespace pc89
