// The console's standard input as the run time reads it: line input with
// echo (Backspace, Esc clears the line, Enter ends it, 127 characters at
// most), then reads of a character, a string or a checked integer from the
// line, and the text-to-integer conversion Val.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pc89 {

// Reads one line from the keyboard with echo at the cursor; the result holds
// the typed characters (CP437) without the line end.
std::string ReadLine();

// Discards the rest of the current input line (reading one if none is left).
void ReadLn();
// The next character of the input; CR when the line is used up.
void Read(char& c);
void ReadLn(char& c);
// The rest of the current line (without its end), then the line is done.
void ReadLn(std::string& s);
// A number: blanks and empty lines are skipped, then up to 32 characters up
// to the next blank: an optional sign, then decimal digits or "$" and
// hexadecimal digits, fitting 32 bits. Anything else is run-time error 106.
// The variable gets the low bits of the value.
void Read(int32_t& v);
void Read(int16_t& v);
void Read(uint16_t& v);
void ReadLn(int32_t& v);
void ReadLn(int16_t& v);
void ReadLn(uint16_t& v);

// Text to a 32-bit integer: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits. `code` is 0 on success, else the
// 1-based position of the first character that does not fit (v is then 0).
void Val(std::string_view text, int32_t& v, int& code);
void Val(std::string_view text, int16_t& v, int& code);

}  // namespace pc89
