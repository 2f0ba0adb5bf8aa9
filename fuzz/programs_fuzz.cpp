// Whole programs, headless, under fuzzed key scripts: the first byte picks
// the program, the rest is the script. A run must end, report its own
// run-time error, or still be waiting; the sanitizers watch every access.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keyscript/key_script.h"
#include "platform/launch/run.h"
#include "tools/pc89/programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t count = 0;
  const pc89::ProgramEntry* all = pc89::Programs(count);
  const pc89::ProgramEntry& program = all[data[0] % count];
  pc89::RunOptions o;
  o.frontend = "headless";
  o.keys.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  o.max_time = 600;
  o.seed = 1;
  std::vector<pc89::ScriptItem> items;
  std::string error;
  if (!pc89::ParseKeyScript(o.keys, items, error)) return 0;
  const int code = pc89::RunProgram(program.main, o);
  // 0, 124 (still waiting), 1 (a placeholder), a run-time error; 70 is a
  // failure of the platform and 2 a refused run.
  if (code == 70 || code == 2 || code < 0) std::abort();
  return 0;
}
