/*
 * Keeps one typed line, with CR LF added, in the session and serves the reads from it. ReadLine
 * edits and echoes keys until Enter, Refill stores the result, and a read waits for the keyboard
 * only when pos has reached the line's end. ParseNumber converts both for the checked reads, which
 * end the program on bad text, and for Val, which reports a position instead.
 */
#include "platform/runtime/textio.h"

#include <cctype>
#include <cstdint>

#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"

// Where a checked read was called from, for the run-time error report.
#if defined(__EMSCRIPTEN__)
#define PC89_CALLER nullptr
#else
#define PC89_CALLER __builtin_return_address(0)
#endif

namespace pc89 {

namespace {

constexpr size_t kMaxLine = 127;
constexpr size_t kMaxNumber = 32;

InputState& In() { return Current().input; }

bool LineUsedUp() { return In().pos >= In().line.size(); }

void Refill() {
  InputState& in = In();
  in.line = ReadLine();
  in.line += "\r\n";
  in.pos = 0;
}

// Even an empty line holds CR LF after Refill, so there is a character to return.
char NextChar() {
  if (LineUsedUp()) Refill();
  return In().line[In().pos++];
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
int HexValue(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(static_cast<unsigned char>(c)) - 'A' + 10); }

// Parses a number in the run time's format; false when it is malformed or
// does not fit 32 bits. Decimal allows -2147483648 to 2147483647;
// hexadecimal up to 8 digits, taken as the bits of the value.
bool ParseNumber(std::string_view s, int32_t& out, size_t& bad) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t value = 0;
  if (i < s.size() && s[i] == '$') {
    ++i;
    if (i == s.size()) { bad = i; return false; }
    for (; i < s.size(); ++i) {
      if (!IsHex(s[i])) { bad = i; return false; }
      value = value * 16 + static_cast<uint64_t>(HexValue(s[i]));
      if (value > 0xFFFFFFFFull) { bad = i; return false; }
    }
    uint32_t bits = static_cast<uint32_t>(value);
    // Negates on the unsigned bits: -$1 gives 0xFFFFFFFF, that is -1, the same as $FFFFFFFF.
    if (negative) bits = ~bits + 1;
    out = static_cast<int32_t>(bits);
    return true;
  }
  if (i == s.size()) { bad = i; return false; }
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) { bad = i; return false; }
    value = value * 10 + static_cast<uint64_t>(s[i] - '0');
    // Tested after each digit, so value stays far from overflowing 64 bits; the negative limit is
    // one larger to admit -2147483648.
    if (value > (negative ? 2147483648ull : 2147483647ull)) { bad = i; return false; }
  }
  out = static_cast<int32_t>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
  return true;
}

// The checked numeric read. `where` identifies the failing read in a report.
int32_t ReadNumber(const void* where) {
  char c;
  // CR and LF count as blanks here, so an empty line leads NextChar on to a new one.
  do {
    c = NextChar();
  } while (static_cast<unsigned char>(c) <= ' ');
  std::string token(1, c);
  // The blank or CR that ends the number is not consumed, so a following ReadLn() still finds the
  // line end.
  while (token.size() < kMaxNumber && !LineUsedUp() && static_cast<unsigned char>(In().line[In().pos]) > ' ')
    token.push_back(In().line[In().pos++]);
  int32_t v = 0;
  size_t bad = 0;
  if (!ParseNumber(token, v, bad)) RunError(106, where);
  return v;
}

}  // namespace

std::string ReadLine() {
  std::string typed;
  auto erase_last = [&] {
    typed.pop_back();
    Write(Chr(8), ' ', Chr(8));
  };
  for (;;) {
    const auto k = static_cast<uint8_t>(ReadKey());
    if (k == 0) {
      ReadKey();  // an extended key's second code: no line-editing key here
      continue;
    }
    if (k == 13) break;
    if (k == 8) {
      if (!typed.empty()) erase_last();
    } else if (k == 27) {
      while (!typed.empty()) erase_last();
    } else if (k >= 32 && typed.size() < kMaxLine) {
      typed.push_back(static_cast<char>(k));
      WriteChar(k);
    }
  }
  WriteChar(13);
  WriteChar(10);
  return typed;
}

void ReadLn() {
  for (;;) {
    const char c = NextChar();
    if (c == '\r') {
      if (!LineUsedUp() && In().line[In().pos] == '\n') ++In().pos;
      return;
    }
  }
}

void Read(char& c) { c = NextChar(); }

void ReadLn(char& c) {
  Read(c);
  ReadLn();
}

void ReadLn(std::string& s) {
  if (LineUsedUp()) Refill();
  InputState& in = In();
  const size_t end = in.line.find('\r', in.pos);
  s = in.line.substr(in.pos, end - in.pos);
  // When the CR is still ahead, pos is left on it, and ReadLn() then takes just the CR LF.
  in.pos = end;
  ReadLn();
}

// Kept out of line so that the return address is that of the call to Read itself, which RunError
// then reports.
__attribute__((noinline)) void Read(int32_t& v) { v = ReadNumber(PC89_CALLER); }
// Keeps the low 16 bits: 70000 arrives as 4464.
__attribute__((noinline)) void Read(int16_t& v) { v = static_cast<int16_t>(ReadNumber(PC89_CALLER)); }
__attribute__((noinline)) void Read(uint16_t& v) { v = static_cast<uint16_t>(ReadNumber(PC89_CALLER)); }
__attribute__((noinline)) void ReadLn(int32_t& v) {
  v = ReadNumber(PC89_CALLER);
  ReadLn();
}
__attribute__((noinline)) void ReadLn(int16_t& v) {
  v = static_cast<int16_t>(ReadNumber(PC89_CALLER));
  ReadLn();
}
__attribute__((noinline)) void ReadLn(uint16_t& v) {
  v = static_cast<uint16_t>(ReadNumber(PC89_CALLER));
  ReadLn();
}

void Val(std::string_view text, int32_t& v, int& code) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t bad = 0;
  int32_t value = 0;
  if (ParseNumber(text.substr(i), value, bad)) {
    v = value;
    code = 0;
  } else {
    v = 0;
    // bad counts from 0 after the skipped blanks: in "  12x" both i and bad are 2, so code is 5,
    // the place of the x.
    code = static_cast<int>(i + bad + 1);
  }
}

void Val(std::string_view text, int16_t& v, int& code) {
  int32_t wide = 0;
  Val(text, wide, code);
  // A number that parses but does not fit 16 bits is reported at the text's last character:
  // "40000" gives code 5.
  if (code == 0 && (wide < -32768 || wide > 32767)) code = static_cast<int>(text.size());
  v = code == 0 ? static_cast<int16_t>(wide) : 0;
}

}  // namespace pc89
