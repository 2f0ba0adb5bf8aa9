// What work costs in emulated time, on a PC of the day. The one place where
// the pace of the programs is set: text on the graphics screen costs about
// half a millisecond a character, so a step of the rat (a line of text and a
// move of the shown turtle) takes about 10 ms.
#pragma once
#include <cstdint>

namespace pc89::pace {

inline constexpr int64_t kTextCharUs = 20;          // a character on the text screen
inline constexpr int64_t kGraphicsCharUs = 500;     // a character drawn on the graphics screen
inline constexpr int64_t kConsoleOpUs = 5;          // GotoXY, TextColor, ClrEol and the like
inline constexpr int64_t kClearScreenUs = 200;      // ClrScr, a scroll, a mode change
inline constexpr int64_t kBiosCallUs = 20;          // one int 10h call
inline constexpr int64_t kMemoryAccessUs = 1;       // a byte read or written through Mem
inline constexpr int64_t kTurtleOpUs = 20;          // a turn, a move's fixed cost, a query
inline constexpr int64_t kPixelUs = 1;              // each pixel a line, circle or fill sets
inline constexpr int64_t kMarkerUs = 1'000;         // erasing and redrawing the shown turtle after it moves
inline constexpr int64_t kBellUs = 100'000;         // the bell of character 7
inline constexpr uint32_t kBellHz = 800;

}  // namespace pc89::pace
