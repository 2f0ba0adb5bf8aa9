#include "platform/launch/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "platform/launch/frontend_choice.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"

namespace pc89 {

int RunProgram(ProgramMain main, const RunOptions& options) {
  std::string error;
  const std::string name = options.frontend.empty() ? DefaultFrontend() : options.frontend;
  std::unique_ptr<Frontend> frontend = MakeFrontend(name, options, error);
  if (!frontend) {
    std::fprintf(stderr, "pc89: %s\n", error.c_str());
    return exit_status::kRefused;
  }
  auto session = std::make_unique<Session>();
  session->fixed_seed = options.seed;
  Machine& m = session->machine;
  m.host = frontend.get();
  if (!frontend->Start(m, error)) {
    std::fprintf(stderr, "pc89: %s\n", error.c_str());
    return exit_status::kRefused;
  }
  SetCurrent(session.get());
  int code = 0;
  try {
    SeedRandom(0);
    InitConsole();
    main();
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    frontend->Abort(m);
    SetCurrent(nullptr);
    std::fprintf(stderr, "pc89: %s\n", e.what());
    return exit_status::kPlatformFault;
  }
  code = frontend->Finish(m, code);
  SetCurrent(nullptr);
  return code;
}

int RunStandalone(const char* name, ProgramMain main, int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::printf("usage: %s\nTakes no arguments. Set PC89_FRONTEND to terminal, window or headless,\n"
                  "or run pc89 [OPTIONS] %s for every option.\n", name, name);
      return 0;
    }
    std::fprintf(stderr, "%s: takes no arguments; for options run: pc89 [OPTIONS] %s\n", name, name);
    return exit_status::kRefused;
  }
  RunOptions options;
  options.program = name;
  if (const char* f = std::getenv("PC89_FRONTEND"); f && *f) {
    if (!IsFrontendName(f)) {
      std::fprintf(stderr, "%s: PC89_FRONTEND is '%s'; choose %s\n", name, f, FrontendNames().c_str());
      return exit_status::kRefused;
    }
    options.frontend = f;
  }
  return RunProgram(main, options);
}

}  // namespace pc89
