#include "platform/launch/run.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/launch/frontend_choice.h"
#include "platform/launch/key_recording.h"
#include "platform/launch/run_outputs.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"

namespace pc89 {

namespace {

// A front-end that cannot run here names the ones that would do; how to
// choose one depends on the executable.
std::string FrontendRefusal(const RunOptions& options, const std::string& error) {
  const std::string tail = "front-end";
  if (error.size() < tail.size() || error.compare(error.size() - tail.size(), tail.size(), tail) != 0) return error;
  return error + (options.standalone ? " with PC89_FRONTEND" : " with --frontend");
}

}  // namespace

int RunProgram(ProgramMain main, const RunOptions& options) {
  // A closed pipe is then an output that could not be written, which the
  // run reports, rather than a kill that leaves the other outputs unwritten.
  std::signal(SIGPIPE, SIG_IGN);
  std::string error;
  if (!RunOutputs::Check(options, error)) {
    std::fprintf(stderr, "pc89: %s\n", error.c_str());
    return exit_status::kRefused;
  }
  const std::string name = options.frontend.empty() ? DefaultFrontend() : options.frontend;
  std::unique_ptr<Frontend> frontend = MakeFrontend(name, options, error);
  if (!frontend) {
    std::fprintf(stderr, "pc89: %s\n", FrontendRefusal(options, error).c_str());
    return exit_status::kRefused;
  }
  auto session = std::make_unique<Session>();
  Machine& m = session->machine;
  RunOutputs outputs;
  if (!outputs.Start(options, *frontend, m.host, error) || !frontend->Start(m, error)) {
    std::fprintf(stderr, "pc89: %s\n", FrontendRefusal(options, error).c_str());
    return exit_status::kRefused;
  }
  // Opened only once the run is sure to start: opening replaces the file,
  // and a refused run must leave an earlier recording as it was.
  KeyRecording recording;
  if (!options.record_keys.empty() && !recording.Open(options.record_keys, error)) {
    frontend->Abort(m);
    std::fprintf(stderr, "pc89: %s\n", error.c_str());
    return exit_status::kRefused;
  }
  // The run's seed, so that its recording can repeat it: the command line's,
  // else the key script's, else the clock's as the run starts.
  const std::optional<uint32_t> given = options.seed ? options.seed : frontend->ScriptSeed();
  session->fixed_seed = given ? *given : ClockSeed(m.clock);
  if (!options.record_keys.empty()) recording.Begin(*session->fixed_seed, m.clock.start_of_day(), m.keyboard);
  SetCurrent(session.get());
  int code = 0;
  try {
    SeedRandom(0);
    InitConsole();
    main();
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    recording.Close(error);
    frontend->Abort(m);
    SetCurrent(nullptr);
    std::fprintf(stderr, "pc89: %s\n", e.what());
    return exit_status::kPlatformFault;
  }
  // At the program's end, before the front-end gives the host back (the
  // window may stay open for a last key, and a fatal signal ends the process
  // there); their messages after, on the shell's screen.
  std::string record_error, output_error;
  const bool recorded = recording.Close(record_error);
  const bool written = outputs.Finish(m, output_error);
  code = frontend->Finish(m, code);
  SetCurrent(nullptr);
  if (!recorded) std::fprintf(stderr, "pc89: %s\n", record_error.c_str());
  if (!written) std::fprintf(stderr, "pc89: %s\n", output_error.c_str());
  return exit_status::AfterOutputs(code, recorded && written);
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
  options.standalone = true;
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
