#include "platform/launch/run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset/quote.h"
#if !defined(__EMSCRIPTEN__)
#include "platform/frontends/headless/headless_frontend.h"  // ReadScriptFile, for --play
#endif
#include "platform/launch/exit_status.h"
#include "platform/launch/frontend_choice.h"
#include "platform/launch/play_recording.h"
#include "platform/launch/run_outputs.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"

namespace pc89 {

namespace {

// Where a front-end cannot run here at all, the others might: name them, and
// how to choose one, which depends on the executable.
std::string FrontendRefusal(const RunOptions& options, const std::string& name, std::string error) {
  const std::string others = FrontendNames(name);
  if (!TakeNotHere(error) || others.empty()) return error;
  return error + ", or choose the " + others + " front-end" +
         (options.standalone ? " with PC89_FRONTEND" : " with --frontend");
}

void Say(const std::string& line) { std::fprintf(stderr, "pc89: %s\n", line.c_str()); }

int Refuse(const std::string& error) {
  Say(error);
  return exit_status::kRefused;
}

// How the run ended, for the last line of its recording.
ScriptEnd EndOfRun(const Session& s, const Frontend& frontend, int code) {
  const Machine& m = s.machine;
  ScriptEnd end;
  end.time_us = m.clock.Now();
  using stops::Cause;
  if (m.stop) {
    switch (stops::CauseOf(*m.stop)) {
      case Cause::kFatalSignal:
        end.how = ScriptEnd::kSignal;
        end.value = m.stop->status - exit_status::kSignalBase;
        break;
      case Cause::kScriptDone:
      case Cause::kTimeLimit: end.how = ScriptEnd::kRanOut; break;
      case Cause::kDisplayLost: end.how = ScriptEnd::kDisplayLost; break;
      case Cause::kHostFault: end.how = ScriptEnd::kFault; break;
      case Cause::kNone:
      case Cause::kRecordingEnd:
      case Cause::kPlayStopped: end.value = m.stop->status; break;
    }
  } else if (s.breaking) {
    end.how = frontend.WindowClosed() ? ScriptEnd::kWindowClosed : ScriptEnd::kBreak;
  } else {
    end.value = code;
  }
  return end;
}

// --play FILE: the recording, read whole before the run; null, with a
// message, when it cannot be played.
std::unique_ptr<Player> LoadPlayer(const RunOptions& o, ScriptHeader& header, std::string& error) {
  std::string text;
  PlayRecording recording;
#if defined(__EMSCRIPTEN__)
  // The page reads its recordings itself and drives the player (docs/recordings.md).
  return error = "--play: the page plays recordings with its own Play", nullptr;
#else
  if (!ReadScriptFile(o.play, text, error)) return nullptr;
#endif
  if (!ReadRecording(text, recording, header, error)) {
    error = "--play " + o.play + ": " + error;
    return nullptr;
  }
  if (const std::string cut = CutNotice(header); !cut.empty()) Say(o.play + ": " + cut);
  return std::make_unique<Player>(std::move(recording), PlayOptions{.speed = o.speed, .exit_at_end = o.play_exit});
}

// A run that has started: what plays it back, where it runs, its machine
// and its files.
struct Run {
  ScriptHeader played;
  std::unique_ptr<Player> player;
  std::unique_ptr<Frontend> frontend;
  std::unique_ptr<Session> session;
  RunOutputs outputs;
};

// Everything before the program; false, with the refusal, when the run
// cannot start here (then nothing of it is left).
bool StartRun(const RunOptions& options, Run& run, std::string& error) {
  if (!RunOutputs::Check(options, error)) return false;
  if (!options.play.empty() && !(run.player = LoadPlayer(options, run.played, error))) return false;
  const std::string name = options.frontend.empty() ? DefaultFrontend() : options.frontend;
  run.frontend = MakeFrontend(name, options, error);
  if (!run.frontend) return error = FrontendRefusal(options, name, error), false;
  if (!RunOutputs::CheckOwnFiles(options, *run.frontend, error)) return false;
  run.session = std::make_unique<Session>();
  Machine& m = run.session->machine;
  m.host = run.frontend.get();
  if (!run.frontend->Start(m, error)) return error = FrontendRefusal(options, name, error), false;
  // A recording played starts its BIOS clock where the session's did.
  if (run.player && run.played.time_of_day_us) m.clock.SetStartOfDay(*run.played.time_of_day_us);
  // The run's seed, so that its recording can repeat it: the command line's,
  // else the key script's or the recording's, else the clock's as the run starts.
  const std::optional<uint32_t> given =
      options.seed ? options.seed : run.player ? run.played.seed : run.frontend->ScriptSeed();
  run.session->seed = given ? *given : ClockSeed(m.clock);
  if (!run.outputs.Start(options, m, *run.frontend, run.session->seed, error)) {
    run.frontend->Abort(m);
    return false;
  }
  if (run.player) {
    run.player->Attach(m);
    run.frontend->SetPlayer(run.player.get());
  }
  return true;
}

// The program, from the start-up of the run time: its exit code, or none
// when the platform failed (said, and the host given back).
std::optional<int> RunMain(ProgramMain main, Run& run) {
  Machine& m = run.session->machine;
  SetCurrent(run.session.get());
  try {
    SeedRandom(0);
    InitConsole();
    main();
  } catch (const ProgramExit& e) {
    return e.code;
  } catch (const std::exception& e) {
    if (run.player) run.player->Detach(m);
    run.outputs.Abandon(m);
    run.frontend->Abort(m);
    SetCurrent(nullptr);
    Say(e.what());
    return std::nullopt;
  }
  return 0;
}

// The program has ended with `code`: the outputs completed at its end,
// before the front-end gives the host back (the window may stay open for a
// last key, and a fatal signal ends the process there); their messages
// after, on the shell's screen. Gives the run's exit status.
int FinishRun(Run& run, int code) {
  Machine& m = run.session->machine;
  if (run.player) {
    run.player->Detach(m);
    run.frontend->SetPlayer(nullptr);
  }
  std::vector<std::string> errors;
  const bool written = run.outputs.Finish(m, EndOfRun(*run.session, *run.frontend, code), errors);
  code = run.frontend->Finish(m, code);
  SetCurrent(nullptr);
  for (const std::string& notice : run.outputs.TakeNotices()) Say(notice);
  for (const std::string& e : errors) Say(e);
  run.frontend->AfterRun();
  return exit_status::AfterOutputs(code, written);
}

}  // namespace

int RunProgram(ProgramMain main, const RunOptions& options) {
  // A closed pipe or a file size limit (ulimit -f) is then an output that
  // could not be written, which the run reports, rather than a kill that
  // leaves the other outputs unwritten.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  Run run;
  std::string error;
  if (!StartRun(options, run, error)) return Refuse(error);
  const std::optional<int> code = RunMain(main, run);
  if (!code) return exit_status::kPlatformFault;
  return FinishRun(run, *code);
}

int PrintInfo(const std::string& text, const char* who) {
  // SIGPIPE ignored, so a closed pipe is a failed write like a full disk.
  std::signal(SIGPIPE, SIG_IGN);
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  const int err = errno ? errno : EIO;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", who, std::strerror(err));
  return exit_status::kOutputFailed;
}

int RunStandalone(const char* name, ProgramMain main, int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      return PrintInfo(std::string("usage: ") + name +
                           "\nTakes no arguments. Set PC89_FRONTEND to " + FrontendNames() + ",\n"
                           "or run pc89 [OPTIONS] " + name + " for every option.\n",
                       name);
    }
    std::fprintf(stderr, "%s: takes no arguments; for options run: pc89 [OPTIONS] %s\n", name, name);
    return exit_status::kRefused;
  }
  RunOptions options;
  options.program = name;
  options.standalone = true;
  if (const char* f = std::getenv("PC89_FRONTEND"); f && *f) {
    if (!IsFrontendName(f)) {
      std::fprintf(stderr, "%s: PC89_FRONTEND is '%s'; choose %s\n", name, QuoteForMessage(f).c_str(),
                   FrontendNames().c_str());
      return exit_status::kRefused;
    }
    options.frontend = f;
  }
  return RunProgram(main, options);
}

}  // namespace pc89
