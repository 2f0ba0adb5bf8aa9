/*
 * Converts text-mode video memory to terminal cells, and writes cells out as coloured UTF-8 lines.
 * TextCells produces the array that FormatScrollback can consume; the latter trims blank cells and
 * builds its output in the caller's buffer with AppendSgr and the local Put helpers.
 */
#include "platform/frontends/terminal/screen_cells.h"

#include "platform/charset/cp437.h"
#include "platform/machine/video.h"

namespace pc89 {

void TextCells(const uint8_t* vram, bool blink_enabled, bool blink_on, TermCell* out) {
  for (int i = 0; i < kTextCols * kTextRows; ++i) {
    const uint8_t ch = vram[2 * i], attr = vram[2 * i + 1];
    TermCell c{kCp437ToUnicode[ch], static_cast<uint8_t>(attr & 15), static_cast<uint8_t>(attr >> 4)};
    if (blink_enabled) {
      // The top bit now means blink, so it leaves the background: attribute 0x9E is yellow on blue
      // 1, not 9. In the off phase the glyph alone goes and the background stays.
      c.bg &= 7;
      if ((attr & 0x80) && !blink_on) c.glyph = U' ';
    }
    out[i] = c;
  }
}

namespace {
bool Blank(const TermCell& c) { return c.bg == 0 && (c.glyph == U' ' || c.glyph == 0xA0 || c.fg == c.bg); }

void PutUtf8(char32_t c, char* buf, size_t& len, size_t cap) {
  char tmp[4];
  size_t n;
  if (c < 0x80) tmp[0] = static_cast<char>(c), n = 1;
  else if (c < 0x800) tmp[0] = static_cast<char>(0xC0 | c >> 6), tmp[1] = static_cast<char>(0x80 | (c & 0x3F)), n = 2;
  else if (c < 0x10000)
    tmp[0] = static_cast<char>(0xE0 | c >> 12), tmp[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F)),
    tmp[2] = static_cast<char>(0x80 | (c & 0x3F)), n = 3;
  else
    tmp[0] = static_cast<char>(0xF0 | c >> 18), tmp[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F)),
    tmp[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F)), tmp[3] = static_cast<char>(0x80 | (c & 0x3F)), n = 4;
  // A character goes in whole or not at all, so the buffer's end cannot split a UTF-8 sequence.
  if (len + n > cap) return;
  for (size_t i = 0; i < n; ++i) buf[len++] = tmp[i];
}

void Put(const char* s, char* buf, size_t& len, size_t cap) {
  while (*s && len < cap) buf[len++] = *s++;
}
}  // namespace

size_t FormatScrollback(const TermCell* cells, int cols, int rows, SgrStyle style, char* buf, size_t cap) {
  size_t len = 0;
  // Stays -1 when all cells are blank, and then nothing is written.
  int last_row = -1;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (!Blank(cells[r * cols + c])) last_row = r;
  for (int r = 0; r <= last_row; ++r) {
    const TermCell* row = cells + r * cols;
    int end = cols;
    while (end > 0 && Blank(row[end - 1])) --end;
    // Starts afresh on each row, because the reset before the line break drops the colours set so
    // far.
    bool have = false;
    TermCell cur;
    for (int c = 0; c < end; ++c) {
      if (!have || row[c].fg != cur.fg || row[c].bg != cur.bg) {
        AppendSgr(style, row[c].fg, row[c].bg, buf, len, cap);
        cur = row[c];
        have = true;
      }
      PutUtf8(row[c].glyph == 0 ? U' ' : row[c].glyph, buf, len, cap);
    }
    if (have && style != SgrStyle::kNone) Put("\x1b[0m", buf, len, cap);
    Put("\r\n", buf, len, cap);
  }
  return len;
}

}  // namespace pc89
