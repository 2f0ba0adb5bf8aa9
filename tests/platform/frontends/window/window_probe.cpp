// A small program for the window's smoke test: it echoes what is typed in
// yellow on blue, beeps for each key, and ends on Esc with exit code 3.
// Takes the launcher's options: window_probe [OPTIONS].
#include <cstdio>
#include <string>
#include <vector>

#include "platform/launch/options.h"
#include "platform/launch/run.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/system.h"

namespace {

void Probe() {
  using namespace pc89;
  TextBackground(Blue);
  TextColor(Yellow);
  ClrScr();
  GotoXY(2, 2);
  Write("pc89 ventana: ");
  for (;;) {
    const char c = ReadKey();
    if (c == 27) break;
    if (c == 0) {
      ReadKey();
      continue;
    }
    Sound(440);
    Delay(20);
    NoSound();
    WriteChar(static_cast<uint8_t>(c));
  }
  Halt(3);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  args.push_back("window_probe");
  pc89::ParsedCommand cmd;
  std::string error;
  if (!pc89::ParseCommandLine(args, cmd, error)) {
    std::fprintf(stderr, "window_probe: %s\n", error.c_str());
    return 2;
  }
  cmd.options.program = "window_probe";
  return pc89::RunProgram(Probe, cmd.options);
}
