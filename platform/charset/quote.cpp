/*
 * Makes text fit to show in a message: QuoteForMessage copies it character by character, writes an
 * escape for each one that Escaped picks out and for each byte that is not valid UTF-8, and cuts
 * long text short.
 */
#include "platform/charset/quote.h"

#include <cstdio>

#include "platform/charset/cp437.h"

namespace pc89 {

namespace {

// Characters a terminal acts on, or that turn the text around.
bool Escaped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0x200E || c == 0x200F || c == 0x061C;
}

void AppendEscape(std::string& q, char32_t c) {
  char buf[12];
  switch (c) {
    case '\n': q += "\\n"; return;
    case '\r': q += "\\r"; return;
    case '\t': q += "\\t"; return;
    case 0x1B: q += "\\e"; return;
    default: break;
  }
  if (c < 0x80) std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
  else std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
  q += buf;
}

}  // namespace

std::string QuoteForMessage(std::string_view text, size_t max_chars) {
  std::string q;
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++chars) {
    // Tested only while text remains, so a text of exactly max_chars characters gets no "...". An
    // escape counts as one character, however long it is written.
    if (chars == max_chars) return q + "...";
    char32_t c;
    const size_t n = DecodeUtf8(text, i, c);
    if (n == 0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[i]));
      q += buf;
      ++i;
    } else {
      if (Escaped(c)) AppendEscape(q, c);
      else q.append(text.substr(i, n));
      i += n;
    }
  }
  return q;
}

}  // namespace pc89
