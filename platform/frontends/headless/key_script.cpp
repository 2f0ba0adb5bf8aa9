/*
 * Turns the text of a key script into a list of items in one pass from left to right. A tag in
 * angle brackets becomes a wait, a snapshot, a break or a named key, and a character outside them
 * becomes the key of its CP437 code. The first fault ends the pass with a message, and the items
 * read before it stay in the list.
 */
#include "platform/frontends/headless/key_script.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/charset/cp437.h"
#include "platform/machine/keymap.h"

namespace pc89 {

namespace {

std::string Lower(std::string_view s) {
  std::string r;
  for (char c : s) r.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return r;
}

// Neither '/' nor a leading '.' gets through, so a name cannot be ".." or lead into another
// folder.
bool ValidSnapName(std::string_view n) {
  if (n.empty() || n.size() > 100 || n[0] == '.') return false;
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

bool ParseSeconds(const std::string& s, int64_t& us) {
  if (s.empty()) return false;
  // This check comes first because strtod would also take signs, blanks, exponents and "inf".
  // "1.2.3" passes it, but strtod stops at the second dot, which *end shows.
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v) || v < 0 || v > 1e9) return false;
  us = static_cast<int64_t>(std::llround(v * 1e6));
  return true;
}

}  // namespace

bool ParseKeyScript(std::string_view text, std::vector<ScriptItem>& out, std::string& error) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '<') {
      const size_t close = text.find('>', i);
      if (close == std::string_view::npos) {
        // Positions count bytes from 1, not characters: in "é<" the '<' is at position 3.
        error = "key script: '<' at position " + std::to_string(i + 1) +
                " opens a key name that is never closed (write <lt> for a literal '<')";
        return false;
      }
      const std::string inside(text.substr(i + 1, close - i - 1));
      const std::string lower = Lower(inside);
      ScriptItem item;
      // The length test sends a word that only begins with "wait" on to the key names. A bare
      // <wait> comes in here and fails on its empty number.
      if (lower.rfind("wait", 0) == 0 && (lower.size() == 4 || lower[4] == ' ')) {
        item.kind = ScriptItem::kWait;
        const std::string arg = inside.size() > 5 ? inside.substr(5) : "";
        if (!ParseSeconds(arg, item.wait_us)) {
          error = "key script: <" + inside + "> needs a number of seconds, as in <wait 2.5>";
          return false;
        }
      } else if (lower.rfind("snap", 0) == 0 && (lower.size() == 4 || lower[4] == ' ')) {
        item.kind = ScriptItem::kSnap;
        // Cut from `inside`, not `lower`, so the file name keeps its case.
        item.name = inside.size() > 5 ? inside.substr(5) : "";
        if (!ValidSnapName(item.name)) {
          error = "key script: <" + inside + "> needs a file name of letters, digits, '.', '_' and '-', as in <snap menu>";
          return false;
        }
      } else if (lower == "ctrl-break") {
        item.kind = ScriptItem::kBreak;
      } else if (!NamedKey(inside, item.key)) {
        error = "key script: unknown key <" + inside + "> at position " + std::to_string(i + 1);
        return false;
      }
      out.push_back(item);
      i = close + 1;
      continue;
    }
    // One UTF-8 character, typed as its CP437 code.
    size_t n = 1;
    if (b >= 0xF0) n = 4;
    else if (b >= 0xE0) n = 3;
    else if (b >= 0xC0) n = 2;
    const std::string one = Utf8ToCp437(text.substr(i, n));
    const std::string_view raw = text.substr(i, n);
    // A '?' that comes back for anything but a '?' counts as a character CP437 does not have.
    if (one.size() != 1 || (one[0] == '?' && raw != "?")) {
      error = "key script: the character at position " + std::to_string(i + 1) + " has no key on this PC";
      return false;
    }
    uint8_t code = static_cast<uint8_t>(one[0]);
    if (code == '\n') code = 13;  // a line break in the script is Enter
    ScriptItem item;
    item.key = KeyForChar(code);
    out.push_back(item);
    i += n;
  }
  return true;
}

}  // namespace pc89
