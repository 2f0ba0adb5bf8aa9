// The launcher's command line: NUL-separated arguments. Any list is either
// refused with a short message or gives options a run can start with.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/launch/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back().push_back(static_cast<char>(data[i]));
  }
  pc89::ParsedCommand cmd;
  std::string error;
  if (!pc89::ParseCommandLine(args, cmd, error)) {
    // A message quotes only the start of what it refuses (40 characters at
    // most, two pieces at most, an escape such as \u009b for each control
    // character), on one line, with no control byte for the terminal.
    if (error.empty() || error.size() > 700) std::abort();
    for (const char c : error)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    return 0;
  }
  if (cmd.help || cmd.list || cmd.version) return 0;
  const pc89::RunOptions& o = cmd.options;
  if (o.program.empty() || !(o.speed >= 1e-6 && o.speed <= 1e6) || !(o.max_time > 0)) std::abort();
  // Only the options that script a run choose the headless front-end.
  const bool headless_only = !o.keys.empty() || !o.keys_file.empty();
  if (headless_only && o.frontend != "headless") std::abort();
  if (o.gif_4_3 && o.screen_gif.empty()) std::abort();
  return 0;
}
