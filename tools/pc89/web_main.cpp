// The browser module's entry. With no arguments it lists the programs for
// the page's menu; otherwise it takes the launcher's options and a program
// name, runs it, and tells the page how it ended. An unknown name lists the
// programs too, so the page can offer them.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/charset/quote.h"
#include "platform/launch/exit_status.h"
#include "platform/launch/options.h"
#include "platform/launch/run.h"
#include "tools/pc89/programs.h"

EM_JS(void, pc89_js_program, (const char* name, const char* what),
      { Module.pc89Program(UTF8ToString(name), UTF8ToString(what)); });
EM_JS(void, pc89_js_ended, (int code), { Module.pc89Ended(code); });

namespace {

int Run(int argc, char** argv) {
  using namespace pc89;
  auto list = [] {
    size_t n = 0;
    const ProgramEntry* all = Programs(n);
    for (size_t i = 0; i < n; ++i) pc89_js_program(all[i].name, all[i].what);
  };
  if (argc < 2) {
    list();
    return 0;
  }
  // The page puts the program's name last, as it came in the address: it is
  // looked up before anything parses it, so it can only ever name a program.
  const ProgramEntry* program = FindProgram(argv[argc - 1]);
  if (!program) {
    std::fprintf(stderr, "pc89: unknown program '%s'; pick one from the list\n", QuoteForMessage(argv[argc - 1]).c_str());
    list();
    return exit_status::kRefused;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  ParsedCommand cmd;
  std::string error;
  if (!ParseCommandLine(args, cmd, error)) {
    std::fprintf(stderr, "pc89: %s\n", error.c_str());
    return exit_status::kRefused;
  }
  cmd.options.program = program->name;
  return RunProgram(program->main, cmd.options);
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run(argc, argv);
  if (argc >= 2) pc89_js_ended(code);
  return code;
}
