// pc89 [OPTIONS] PROGRAM: runs one of the programs with options.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/charset/quote.h"
#include "platform/launch/exit_status.h"
#include "platform/launch/options.h"
#include "platform/launch/run.h"
#include "platform/spelling/suggest.h"
#include "tools/pc89/programs.h"

// Turns the command line into one run: help, version and list requests are answered here, and
// otherwise the named program's entry point goes to RunProgram, whose result is the exit status.
// The program table is read before parsing because its names serve both the parser and the
// suggestion for an unknown name.
int main(int argc, char** argv) {
  using namespace pc89;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(Usage().c_str(), stderr);
    return exit_status::kRefused;
  }
  size_t count = 0;
  const ProgramEntry* all = Programs(count);
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back(all[i].name);
  ParsedCommand cmd;
  std::string error;
  if (!ParseCommandLine(args, cmd, error, names)) {
    std::fprintf(stderr, "pc89: %s\n", error.c_str());
    return exit_status::kRefused;
  }
  // If several are set, help wins over version and version over list.
  if (cmd.help) return PrintInfo(Usage());
  if (cmd.version) return PrintInfo("pc89 " PC89_VERSION "\n");
  if (cmd.list) {
    std::string list;
    for (size_t i = 0; i < count; ++i) {
      char line[160];
      // A line over 159 characters is cut and loses its newline.
      std::snprintf(line, sizeof line, "%-14s %s\n", all[i].name, all[i].what);
      list += line;
    }
    return PrintInfo(list);
  }
  const ProgramEntry* program = FindProgram(cmd.options.program);
  if (!program) {
    // Printed right after the closing quote, so the hint must bring its own leading space.
    const std::string near = DidYouMean(cmd.options.program, names);
    std::fprintf(stderr, "pc89: unknown program '%s'%s\n", QuoteForMessage(cmd.options.program).c_str(),
                 near.empty() ? " (see pc89 --list)" : near.c_str());
    return exit_status::kRefused;
  }
  cmd.options.program = program->name;
  return RunProgram(program->main, cmd.options);
}
