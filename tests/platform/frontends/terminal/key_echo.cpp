// A small program for the terminal tests: shows the BIOS codes of every key
// it reads; "g" shows a graphics screen with one-pixel lines until the next
// key, "b" a blinking word, "!" aborts (a crash), "q" ends it. With
// --record-keys FILE it records the keys as pc89 does (for the terminal
// matrix, tests/terminals); with --by-itself after that, it shows the
// blinking word, the graphics screen and the text again in turn, on a
// timer, for a terminal that cannot be typed into.
#include <cstdlib>
#include <cstring>

#include "platform/launch/options.h"

#include "platform/launch/run.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"

using namespace pc89;

namespace {

void Graphics() {
  Video& v = Current().machine.video;
  v.SetMode(4);
  for (int x = 0; x < kGraphWidth; ++x) v.SetPixel(x, 101, 2);
  for (int y = 0; y < kGraphHeight; ++y) v.SetPixel(33, y, 3);
  v.DrawGlyphCell(30, 2, 'H', 1);
  v.DrawGlyphCell(31, 2, 'i', 1);
  ReadKey();
  v.SetMode(3);
}

void ByItself() {
  WriteLn("keys:");
  Delay(1500);
  TextColor(14 + 16);
  Write("blink");
  TextColor(7);
  WriteLn(" end");
  Delay(2000);
  Video& v = Current().machine.video;
  v.SetMode(4);
  for (int x = 0; x < kGraphWidth; ++x) v.SetPixel(x, 101, 2);
  for (int y = 0; y < kGraphHeight; ++y) v.SetPixel(33, y, 3);
  Delay(2500);
  v.SetMode(3);
}

void Main() {
  WriteLn("keys:");
  for (;;) {
    const auto c = static_cast<uint8_t>(ReadKey());
    if (c == 0)
      WriteLn("(0,", static_cast<int>(static_cast<uint8_t>(ReadKey())), ")");
    else
      WriteLn("(", static_cast<int>(c), ")");
    if (c == 'q') return;
    if (c == 'g') Graphics();
    if (c == '!') std::abort();
    if (c == 'b') {
      TextColor(14 + 16);
      Write("blink");
      TextColor(7);
      WriteLn(" end");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--record-keys") == 0) {
    const bool by_itself = argc == 4 && std::strcmp(argv[3], "--by-itself") == 0;
    RunOptions options;
    options.program = "key_echo";
    options.standalone = true;
    options.mute = true;
    options.record_keys = argv[2];
    if (const char* f = std::getenv("PC89_FRONTEND"); f && *f) options.frontend = f;
    return RunProgram(by_itself ? ByItself : Main, options);
  }
  return RunStandalone("key_echo", Main, argc, argv);
}
