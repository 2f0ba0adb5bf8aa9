// The text console: text modes, the window, colours, character output with
// wrap and scroll, the keyboard, pauses and the speaker. Positions are
// 1-based and relative to the window, as the programs use them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace pc89 {

inline constexpr int BW40 = 0, CO40 = 1, BW80 = 2, CO80 = 3, Mono = 7;
inline constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6, LightGray = 7,
                     DarkGray = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12,
                     LightMagenta = 13, Yellow = 14, White = 15, Blink = 128;

// Start-up of the console: keeps a text mode, or sets 80x25 colour text;
// records LastMode, takes the whole screen as the window and the attribute
// under the cursor (without blink) as TextAttr.
void InitConsole();

void TextMode(int mode);
int LastMode();
void Window(int x1, int y1, int x2, int y2);
void ClrScr();
void ClrEol();
void GotoXY(int x, int y);
int WhereX();
int WhereY();
void TextColor(int color);
void TextBackground(int color);
uint8_t& TextAttr();

char ReadKey();
bool KeyPressed();
void Delay(unsigned ms);
void Sound(unsigned hz);
void NoSound();

// Output at the cursor in TextAttr: 7 sounds the bell, 8, 10 and 13 move the
// cursor, every other code is a glyph. Text wraps at the window's right edge
// and the window scrolls up past its last row. In graphics mode the text is
// drawn into the 40x25 character cells of the graphics screen.
void WriteChar(uint8_t cp437);
// UTF-8 text; it reaches the screen as CP437.
void WriteText(std::string_view utf8);
void WriteInt(int64_t n);

inline void WriteArg(std::string_view s) { WriteText(s); }
inline void WriteArg(const char* s) { WriteText(s); }
inline void WriteArg(const std::string& s) { WriteText(s); }
inline void WriteArg(char c) { WriteChar(static_cast<uint8_t>(c)); }
template <typename T, typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>>>
inline void WriteArg(T n) { WriteInt(static_cast<int64_t>(n)); }

// Write and WriteLn of strings, characters (char) and integers.
template <typename... Args>
void Write(const Args&... args) { (WriteArg(args), ...); }
template <typename... Args>
void WriteLn(const Args&... args) {
  (WriteArg(args), ...);
  WriteChar(13);
  WriteChar(10);
}

// A CP437 code as a character to write.
inline char Chr(int code) { return static_cast<char>(static_cast<uint8_t>(code)); }

}  // namespace pc89
