/*
 * Picks how CGA colours are shown on a terminal and turns them into colour numbers or SGR escapes.
 * ChooseColourMode reduces the terminal's abilities to one mode, and TerminalColour maps a CGA
 * index to a number under that mode. AppendSgr is a separate path, driven by an SgrStyle, that
 * writes escapes into a caller's fixed buffer. Both paths rest on AnsiColour and Nearest256, and
 * no state is kept between calls.
 */
#include "platform/frontends/terminal/palette.h"

namespace pc89 {

ColourMode ChooseColourMode(const ColourCaps& caps) {
  if (caps.colors < 8) return ColourMode::kMono;
  // A terminal that answers palette queries takes all sixteen entries, even
  // where its description names only eight colours.
  if (caps.answers_palette || (caps.redefinable && caps.colors >= 16)) return ColourMode::kRedefined;
  // Reached when the palette cannot be set, so redefinition wins over direct colour where a
  // terminal offers both.
  if (caps.direct) return ColourMode::kDirect;
  if (caps.colors >= 256) return ColourMode::kNearest256;
  if (caps.colors >= 16) return ColourMode::kAnsi16;
  return ColourMode::kAnsi8;
}


// CGA has blue in bit 0 and red in bit 2, ANSI the reverse, so the table swaps those bits and the
// bright bit passes through: CGA 12 becomes 1 + 8 = 9.
int AnsiColour(uint8_t cga) {
  static const int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[cga & 7] + (cga & 8);
}

int Nearest256(Rgb c) {
  static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto dist = [&](int r, int g, int b) {
    return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
  };
  // The strict comparisons keep the earlier entry on a tie, so the cube wins over the grey ramp.
  // For (170,170,170) the cube's best is 175 at distance 75, but grey 168 is at 12, giving entry
  // 248.
  int best = 16, best_d = 1 << 30;
  for (int i = 0; i < 216; ++i) {
    const int d = dist(kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]);
    if (d < best_d) best = 16 + i, best_d = d;
  }
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + 10 * i;
    if (const int d = dist(v, v, v); d < best_d) best = 232 + i, best_d = d;
  }
  return best;
}

int RedefinedEntry(uint8_t cga, int colors) {
  return colors >= 256 ? Nearest256(kCgaPalette[cga & 15]) : AnsiColour(cga);
}

// Rounds up, because truncating loses one on the way back: 170 gives 667, and 667 * 255 / 1000 is
// 170 again, where 666 would give 169.
int CursesLevel(uint8_t v) { return (v * 1000 + 254) / 255; }

int TerminalColour(ColourMode mode, uint8_t cga, int colors) {
  const Rgb c = kCgaPalette[cga & 15];
  switch (mode) {
    case ColourMode::kRedefined: return colors >= 16 ? RedefinedEntry(cga, colors) : AnsiColour(cga) & 7;
    case ColourMode::kDirect: return c.r << 16 | c.g << 8 | c.b;
    case ColourMode::kNearest256: return Nearest256(c);
    case ColourMode::kAnsi16: return AnsiColour(cga);
    case ColourMode::kAnsi8: return AnsiColour(cga) & 7;
    case ColourMode::kMono: return -1;
  }
  return -1;
}

namespace {
void Put(const char* s, char* buf, size_t& len, size_t cap) {
  while (*s && len < cap) buf[len++] = *s++;
}
void PutInt(int v, char* buf, size_t& len, size_t cap) {
  char digits[12];
  int n = 0;
  // Digits come out lowest first and are copied in reverse; testing after the first step makes 0
  // print as "0". Expects v >= 0.
  do digits[n++] = static_cast<char>('0' + v % 10), v /= 10;
  while (v > 0);
  while (n > 0 && len < cap) buf[len++] = digits[--n];
}
}  // namespace

void AppendSgr(SgrStyle style, uint8_t fg, uint8_t bg, char* buf, size_t& len, size_t cap) {
  if (style == SgrStyle::kNone) return;
  // The leading 0 resets earlier attributes, so bold from a bright k8 cell does not carry over to
  // a dark one.
  Put("\x1b[0", buf, len, cap);
  const Rgb f = kCgaPalette[fg & 15], b = kCgaPalette[bg & 15];
  switch (style) {
    case SgrStyle::kTrueColour:
      Put(";38;2;", buf, len, cap), PutInt(f.r, buf, len, cap), Put(";", buf, len, cap), PutInt(f.g, buf, len, cap);
      Put(";", buf, len, cap), PutInt(f.b, buf, len, cap);
      Put(";48;2;", buf, len, cap), PutInt(b.r, buf, len, cap), Put(";", buf, len, cap), PutInt(b.g, buf, len, cap);
      Put(";", buf, len, cap), PutInt(b.b, buf, len, cap);
      break;
    case SgrStyle::k256:
      Put(";38;5;", buf, len, cap), PutInt(Nearest256(f), buf, len, cap);
      Put(";48;5;", buf, len, cap), PutInt(Nearest256(b), buf, len, cap);
      break;
    case SgrStyle::k16: {
      const int af = AnsiColour(fg), ab = AnsiColour(bg);
      Put(";", buf, len, cap), PutInt(af < 8 ? 30 + af : 90 + af - 8, buf, len, cap);
      Put(";", buf, len, cap), PutInt(ab < 8 ? 40 + ab : 100 + ab - 8, buf, len, cap);
      break;
    }
    case SgrStyle::k8:
      if (fg & 8) Put(";1", buf, len, cap);
      Put(";", buf, len, cap), PutInt(30 + (AnsiColour(fg) & 7), buf, len, cap);
      Put(";", buf, len, cap), PutInt(40 + (AnsiColour(bg) & 7), buf, len, cap);
      break;
    case SgrStyle::kNone: break;
  }
  Put("m", buf, len, cap);
}

}  // namespace pc89
