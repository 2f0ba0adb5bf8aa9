// The memory tools' text conversions: ParseHex against a plain reading of
// hexadecimal, and the hex and bit writers against printf, on the screen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "memtools/console_helpers.h"
#include "platform/machine/machine.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"

namespace {

using namespace pc89;

void Check(bool ok) {
  if (!ok) std::abort();
}

// All hex digits, at least one, fitting 32 bits (leading zeros are free).
int32_t ReferenceHex(std::string_view t) {
  // Empty text and refused text both give 0, the same result as a true zero.
  if (t.empty()) return 0;
  uint64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    v = v * 16 + static_cast<uint64_t>(d);
    // Tested after each digit, so v stays below 2^36 and cannot wrap, however long the text is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  // Eight digits can reach the sign bit: FFFFFFFF comes back as -1.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Built on the first call and kept for the whole process, so each input writes on the screen the
// one before left.
Session& TheSession() {
  static Session* s = [] {
    auto* session = new Session();
    SetCurrent(session);
    SeedRandom(1);
    InitConsole();
    return session;
  }();
  return *s;
}

// What the writer put at the start of row 1, as CP437 bytes.
template <typename F>
std::string Written(F write, size_t n) {
  // Comes before GotoXY because the first call makes the session current.
  Session& s = TheSession();
  GotoXY(1, 1);
  write();
  std::string out;
  // Char counts cells from 0, so GotoXY's (1, 1) is column 0, row 0 here.
  for (size_t col = 0; col < n; ++col) out.push_back(static_cast<char>(s.machine.video.Char(static_cast<int>(col), 0)));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A byte, a 16-bit word and a 32-bit value take 7 bytes; what follows, perhaps nothing, is the
  // hex text.
  if (size < 7) return 0;
  const uint8_t b = data[0];
  const auto w = static_cast<uint16_t>(data[1] | data[2] << 8);
  uint32_t bits;
  std::memcpy(&bits, data + 3, 4);
  const auto v = static_cast<int32_t>(bits);
  const std::string_view text(reinterpret_cast<const char*>(data + 7), size - 7);

  Check(memtools::ParseHex(text) == ReferenceHex(text));

  char want[16];
  std::snprintf(want, sizeof want, "%02X", b);
  Check(Written([&] { memtools::WriteHex2(b); }, 2) == want);
  std::snprintf(want, sizeof want, "%04X", w);
  Check(Written([&] { memtools::WriteHex4(w); }, 4) == want);
  std::snprintf(want, sizeof want, "%08X", bits);
  const std::string hex8 = Written([&] { memtools::WriteHex8(v); }, 8);
  Check(hex8 == want);
  Check(memtools::ParseHex(hex8) == v);

  // For b = A5 the bar is B3, 1010, B3, 0101, B3: 11 cells, the count read back below.
  std::string bar = "\xB3";
  for (int bit = 7; bit >= 0; --bit) {
    bar.push_back((b >> bit) & 1 ? '1' : '0');
    if (bit == 4) bar += "\xB3";
  }
  bar += "\xB3";
  Check(Written([&] { memtools::WriteBits(b); }, 11) == bar);
  for (int bit = 0; bit < 8; ++bit) {
    uint8_t x = b;
    memtools::SetBit(x, bit);
    Check(memtools::BitIsSet(x, bit) && (x & ~(1 << bit)) == (b & ~(1 << bit)));
    // The bit is set at this point whatever b held, so clearing always has something to clear.
    memtools::ClearBit(x, bit);
    Check(!memtools::BitIsSet(x, bit) && x == (b & ~(1 << bit)));
  }
  return 0;
}
