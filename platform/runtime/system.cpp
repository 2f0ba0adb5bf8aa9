/*
 * Ends a program by throwing ProgramExit, reports run-time errors on the emulated screen and draws
 * random numbers. Everything but Halt works on the current Session, which holds both the screen's
 * machine and the generator's state. Randomize chooses a seed for SeedRandom; Random and
 * RandomReal then each take one step of the generator.
 */
#include "platform/runtime/system.h"

#include <cstdio>
#include <string>

#include "platform/charset/cp437.h"
#include "platform/runtime/session.h"

#if !defined(__EMSCRIPTEN__)
extern "C" char __executable_start;
#endif

namespace pc89 {

namespace {

// Writes as DOS does to its standard output: at the cursor, keeping the
// attributes on the screen, scrolling the whole screen.
void WriteToDos(const std::string& text) {
  Machine& m = Current().machine;
  Video& v = m.video;
  const int cols = v.text_cols();
  int col = v.cursor_col(), row = v.cursor_row();
  auto line_feed = [&] {
    if (row < kTextRows - 1)
      ++row;
    else
      ScrollUp(m, 0, 0, cols - 1, kTextRows - 1, 1, v.graphics() ? 0 : 0x07);
  };
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      line_feed();
    } else {
      if (v.graphics())
        v.DrawGlyphCell(col, row, c, 3);
      else
        v.PutCell(col, row, c, v.Attr(col, row));
      // Wraps as soon as the last column is filled, so a full line followed by "\r\n" moves down
      // two rows.
      if (++col == cols) {
        col = 0;
        line_feed();
      }
    }
  }
  v.SetCursor(col, row);
}

// PCG32: small, fast and uniform enough for the programs' draws.
uint32_t NextRandom() {
  Session& s = Current();
  const uint64_t old = s.rng_state;
  s.rng_state = old * 6364136223846793005ull + s.rng_inc;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

}  // namespace

void Halt(int code) { throw ProgramExit{code}; }

void RunError(int code, const void* where) {
  uintptr_t place = 0;
#if !defined(__EMSCRIPTEN__)
  // Relative to the program's start, so the load address drops out; offset 0x12345 prints as
  // 0001:2345.
  if (where) place = reinterpret_cast<uintptr_t>(where) - reinterpret_cast<uintptr_t>(&__executable_start);
#else
  (void)where;
#endif
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n", code,
                static_cast<unsigned>((place >> 16) & 0xFFFF), static_cast<unsigned>(place & 0xFFFF));
  WriteToDos(report);
  throw ProgramExit{code};
}

void SeedRandom(uint64_t seed) {
  Session& s = Current();
  s.rng_state = 0;
  // The increment must be odd for the generator to reach its full period.
  s.rng_inc = (seed << 1u) | 1u;
  NextRandom();
  s.rng_state += seed;
  NextRandom();
}

uint32_t ClockSeed(const Clock& clock) { return clock.Ticks(); }

void Randomize() {
  Session& s = Current();
  const uint64_t seed = s.seed;
  // The count has already gone up below: the second call mixes in 2.
  if (s.reseeds++ == 0) return SeedRandom(seed);
  // SplitMix64 of the seed and the count: unrelated seeds, one per set-up.
  uint64_t z = seed + s.reseeds * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  SeedRandom(z ^ (z >> 31));
}

// Scales by the high half of the product: a draw of 0x80000000 with n = 6 gives 3.
uint16_t Random(uint16_t n) { return static_cast<uint16_t>((static_cast<uint64_t>(NextRandom()) * n) >> 32); }

double RandomReal() { return NextRandom() / 4294967296.0; }

}  // namespace pc89
