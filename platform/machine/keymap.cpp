#include "platform/machine/keymap.h"

#include <cctype>
#include <cstdlib>
#include <string>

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

bool AltKeyFor(char c, Key& out) {
  const auto lc = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(c)));
  if (lc >= 'a' && lc <= 'z') {
    out = {0, AsciiScan(lc)};
    return true;
  }
  if (lc >= '1' && lc <= '9') {
    out = {0, static_cast<uint8_t>(120 + lc - '1')};
    return true;
  }
  if (lc == '0') {
    out = {0, 129};
    return true;
  }
  return false;
}

bool NamedKey(std::string_view name, Key& out) {
  std::string n;
  for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  struct Named {
    const char* name;
    Key key;
  };
  static const Named kNames[] = {
      {"enter", {13, scan::kEnter}}, {"esc", {27, scan::kEsc}},       {"bs", {8, scan::kBackspace}},
      {"tab", {9, scan::kTab}},      {"left", {0, scan::kLeft}},      {"right", {0, scan::kRight}},
      {"up", {0, scan::kUp}},        {"down", {0, scan::kDown}},      {"home", {0, scan::kHome}},
      {"end", {0, scan::kEnd}},      {"pgup", {0, scan::kPgUp}},      {"pgdn", {0, scan::kPgDn}},
      {"ins", {0, scan::kIns}},      {"del", {0, scan::kDel}},        {"ctrl-end", {0, scan::kCtrlEnd}},
      {"lt", {'<', 0x33}},           {"space", {' ', scan::kSpace}},  {"f11", {0, scan::kF11}},
      {"f12", {0, scan::kF12}},
  };
  for (const Named& k : kNames)
    if (n == k.name) {
      out = k.key;
      return true;
    }
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
    const int f = std::atoi(n.c_str() + 1);
    // Compared without building "f" + digits: GCC 12 at -O3 warns falsely on that.
    if (f >= 1 && f <= 10 && n.compare(1, std::string::npos, std::to_string(f)) == 0) {
      out = {0, static_cast<uint8_t>(scan::kF1 + f - 1)};
      return true;
    }
  }
  return false;
}

}  // namespace pc89
