/*
 * Holds the adapter's registers, cursor and marker as members, and draws cells, pixels and glyphs
 * straight into the emulated video RAM. Front-ends learn of changes through two counters: drawing
 * calls TouchVram for the bytes it altered, while changes outside video memory bump generation_.
 * Drawing compares before it stores, so repeating the same picture costs no redraw. Changes that
 * emulated programs can read in the BIOS data area are copied there after the members are set,
 * mostly by SyncBda.
 */
#include "platform/machine/video.h"

#include <array>
#include <cstring>

#include "platform/machine/font.h"
#include "platform/machine/memory.h"

namespace pc89 {

const std::array<Rgb, 16> kCgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

Video::Video(Memory& memory) : memory_(memory) { SetMode(3); }

// Sets mode_ first because graphics(), which picks the way to clear, reads it. Modes other than 4
// and 5 are cleared as text. The cursor goes home and the marker is reset, but the cursor's shape
// is kept.
void Video::SetMode(int mode) {
  mode_ = mode;
  uint8_t* vram = memory_.Vram();
  if (graphics()) {
    std::memset(vram, 0, kVramSize);
    color_select_ = 0;  // palette 0, black background
  } else {
    // Fills the whole 16 KB with grey-on-black blanks, not just the 4000 bytes of the visible
    // screen.
    for (uint32_t i = 0; i < kVramSize; i += 2) {
      vram[i] = ' ';
      vram[i + 1] = 0x07;
    }
    color_select_ = 0;
  }
  cursor_col_ = cursor_row_ = 0;
  marker_ = TurtleMarker{};
  memory_.TouchVram();
  ++generation_;
  SyncBda();
}

void Video::SetColorSelect(uint8_t v) {
  // The register has six bits in use: FF is kept as 3F.
  color_select_ = v & 0x3F;
  ++generation_;
  SyncBda();
}

void Video::SetCursor(int col, int row) {
  if (col == cursor_col_ && row == cursor_row_) return;
  cursor_col_ = col;
  cursor_row_ = row;
  ++generation_;
  // Every character written moves it: only its own two bytes change.
  uint8_t* bda = memory_.Raw();
  bda[bda::kCursorPos] = static_cast<uint8_t>(cursor_col_);
  bda[bda::kCursorPos + 1] = static_cast<uint8_t>(cursor_row_);
}

void Video::SetCursorShape(uint8_t start, uint8_t end) {
  cursor_start_ = start;
  cursor_end_ = end;
  ++generation_;
  SyncBda();
}

void Video::SetMarker(const TurtleMarker& m) {
  if (m == marker_) return;
  marker_ = m;
  ++generation_;
}

VideoState Video::state() const {
  return {mode_, color_select_, cursor_col_, cursor_row_, cursor_start_, cursor_end_, marker_};
}

// Assigns the members directly, since SetMode would clear video memory. An equal state returns
// early and leaves generation_ alone, so nothing is redrawn.
void Video::SetState(const VideoState& s) {
  if (s == state()) return;
  mode_ = s.mode;
  color_select_ = s.color_select;
  cursor_col_ = s.cursor_col;
  cursor_row_ = s.cursor_row;
  cursor_start_ = s.cursor_start;
  cursor_end_ = s.cursor_end;
  marker_ = s.marker;
  ++generation_;
  SyncBda();
}

uint8_t Video::Char(int col, int row) const { return memory_.Vram()[(row * kTextCols + col) * 2]; }
uint8_t Video::Attr(int col, int row) const { return memory_.Vram()[(row * kTextCols + col) * 2 + 1]; }

// Column and row are not checked here, nor in Char and Attr, so the caller keeps them on the
// screen. Column 2 of row 1 is at (80 + 2) * 2 = byte 164.
void Video::PutCell(int col, int row, uint8_t ch, uint8_t attr) {
  uint8_t* p = memory_.Vram() + (row * kTextCols + col) * 2;
  if (p[0] == ch && p[1] == attr) return;
  p[0] = ch;
  p[1] = attr;
  memory_.TouchVram(static_cast<uint32_t>((row * kTextCols + col) * 2), 2);
}

// Reads the attributes of 2000 cells, so `vram` must hold at least 4000 bytes.
bool TextBlinks(const uint8_t* vram, bool blink_enabled) {
  if (!blink_enabled) return false;
  for (int i = 0; i < kTextCols * kTextRows; ++i)
    if (vram[2 * i + 1] & 0x80) return true;
  return false;
}

bool Video::cursor_visible() const {
  return !graphics() && !(cursor_start_ & 0x20) && cursor_col_ < kTextCols && cursor_row_ < kTextRows;
}

bool Video::any_blinking() const { return !graphics() && TextBlinks(memory_.Vram(), blink_enabled()); }

namespace {
// Pixel (5, 3) lies in the odd bank: 0x2000 + 80 + 1 = byte 8273, and PixelShift gives 4, as the
// leftmost pixel of a byte has the highest bits.
inline uint32_t PixelByte(int x, int y) { return GraphicsRowOffset(y) + static_cast<uint32_t>(x >> 2); }
inline int PixelShift(int x) { return 6 - 2 * (x & 3); }
}  // namespace

uint8_t Video::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kGraphWidth || y >= kGraphHeight) return 0;
  return (memory_.Vram()[PixelByte(x, y)] >> PixelShift(x)) & 3;
}

void Video::SetPixel(int x, int y, uint8_t color) {
  if (x < 0 || y < 0 || x >= kGraphWidth || y >= kGraphHeight) return;
  uint8_t& b = memory_.Vram()[PixelByte(x, y)];
  const int s = PixelShift(x);
  // Replaces only this pixel's two bits; colour 5 is cut to 1. With shift 4, FF becomes CF, then
  // DF.
  const uint8_t nb = static_cast<uint8_t>((b & ~(3 << s)) | ((color & 3) << s));
  if (nb != b) {
    b = nb;
    memory_.TouchVram(PixelByte(x, y), 1);
  }
}

// Colour 0 is the background from bits 0-3 and ignores the intensity bit, which adds 8 to the
// other three. A register of 31 hex gives 1, 11, 13, 15; after SetMode it is 0, giving 0, 2, 4, 6.
std::array<uint8_t, 4> Video::GraphicsColors() const {
  const uint8_t bright = (color_select_ & 0x10) ? 8 : 0;
  if (color_select_ & 0x20) return {static_cast<uint8_t>(color_select_ & 0x0F), static_cast<uint8_t>(3 | bright),
                                    static_cast<uint8_t>(5 | bright), static_cast<uint8_t>(7 | bright)};
  return {static_cast<uint8_t>(color_select_ & 0x0F), static_cast<uint8_t>(2 | bright),
          static_cast<uint8_t>(4 | bright), static_cast<uint8_t>(6 | bright)};
}

namespace {

// The eight bits of a glyph row, each as a two-bit pixel of value 1, the
// leftmost highest: times a colour, the row's two bytes in that colour.
constexpr std::array<uint16_t, 256> kSpreadBits = [] {
  std::array<uint16_t, 256> t{};
  for (int bits = 0; bits < 256; ++bits)
    for (int gx = 0; gx < 8; ++gx)
      if (bits & (0x80 >> gx)) t[static_cast<size_t>(bits)] |= static_cast<uint16_t>(1 << (14 - 2 * gx));
  return t;
}();

}  // namespace

// The spread row has 0 or 1 in each two-bit pixel, so multiplying by a colour up to 3 never
// carries into a neighbour: row 81 hex spreads to 4001, and colour 3 makes it C003. The high byte
// is stored first because it holds the left four pixels.
void Video::DrawGlyphCell(int col, int row, uint8_t ch, uint8_t color) {
  if (col < 0 || row < 0 || col >= kGraphCols || row >= kTextRows) return;
  uint8_t* vram = memory_.Vram();
  const uint8_t c = color & 3;
  for (int gy = 0; gy < 8; ++gy) {
    const int y = row * 8 + gy;
    // Two bytes hold the cell's eight pixels of this row.
    const uint16_t word = static_cast<uint16_t>(kSpreadBits[kFont8x8[ch][gy]] * c);
    // Worked out afresh for each row, since neighbouring rows lie in different banks.
    uint8_t* p = vram + PixelByte(col * 8, y);
    const uint8_t hi = static_cast<uint8_t>(word >> 8), lo = static_cast<uint8_t>(word);
    if (p[0] != hi || p[1] != lo) {
      p[0] = hi;
      p[1] = lo;
      memory_.TouchVram(static_cast<uint32_t>(p - vram), 2);
    }
  }
}

// Writes through Raw and Poke16, so these stores do not count as changes of video RAM. The marker
// has no field here, which is why SetMarker does not call this.
void Video::SyncBda() {
  uint8_t* m = memory_.Raw();
  m[bda::kVideoMode] = static_cast<uint8_t>(mode_);
  memory_.Poke16(bda::kColumns, static_cast<uint16_t>(text_cols()));
  memory_.Poke16(bda::kPageSize, graphics() ? 0x4000 : 0x1000);
  m[bda::kCursorPos] = static_cast<uint8_t>(cursor_col_);
  m[bda::kCursorPos + 1] = static_cast<uint8_t>(cursor_row_);
  m[bda::kCursorShape] = cursor_end_;
  m[bda::kCursorShape + 1] = cursor_start_;
  m[bda::kActivePage] = 0;
  memory_.Poke16(bda::kCrtcPort, 0x3D4);
  m[bda::kModeSelect] = graphics() ? 0x2A : 0x29;
  m[bda::kColorSelect] = color_select_;
  m[bda::kRows] = 24;
}

}  // namespace pc89
