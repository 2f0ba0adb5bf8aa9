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
#include "platform/launch/frontend_choice.h"
#include "platform/launch/play_recording.h"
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
  using Cause = StopRequest::Cause;
  if (m.stop) {
    switch (m.stop->cause) {
      case Cause::kFatalSignal:
        end.how = ScriptEnd::kSignal;
        end.value = m.stop->status - exit_status::kSignalBase;
        break;
      case Cause::kScriptDone:
      case Cause::kTimeLimit: end.how = ScriptEnd::kRanOut; break;
      case Cause::kDisplayLost: end.how = ScriptEnd::kDisplayLost; break;
      case Cause::kHostFault: end.how = ScriptEnd::kFault; break;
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

}  // namespace

int RunProgram(ProgramMain main, const RunOptions& options) {
  // A closed pipe or a file size limit (ulimit -f) is then an output that
  // could not be written, which the run reports, rather than a kill that
  // leaves the other outputs unwritten.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::string error;
  if (!RunOutputs::Check(options, error)) return Refuse(error);
  ScriptHeader played;
  std::unique_ptr<Player> player;
  if (!options.play.empty() && !(player = LoadPlayer(options, played, error))) return Refuse(error);
  const std::string name = options.frontend.empty() ? DefaultFrontend() : options.frontend;
  std::unique_ptr<Frontend> frontend = MakeFrontend(name, options, error);
  if (!frontend) return Refuse(FrontendRefusal(options, error));
  auto session = std::make_unique<Session>();
  Machine& m = session->machine;
  m.host = frontend.get();
  if (!frontend->Start(m, error)) return Refuse(FrontendRefusal(options, error));
  // A recording played starts its BIOS clock where the session's did.
  if (player && played.time_of_day_us) m.clock.SetStartOfDay(*played.time_of_day_us);
  // The run's seed, so that its recording can repeat it: the command line's,
  // else the key script's or the recording's, else the clock's as the run starts.
  const std::optional<uint32_t> given = options.seed ? options.seed : player ? played.seed : frontend->ScriptSeed();
  session->seed = given ? *given : ClockSeed(m.clock);
  RunOutputs outputs;
  if (!outputs.Start(options, m, *frontend, session->seed, error)) {
    frontend->Abort(m);
    return Refuse(error);
  }
  if (player) {
    player->Attach(m);
    frontend->SetPlayer(player.get());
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
    if (player) player->Detach(m);
    outputs.Abandon(m);
    frontend->Abort(m);
    SetCurrent(nullptr);
    Say(e.what());
    return exit_status::kPlatformFault;
  }
  // At the program's end, before the front-end gives the host back (the
  // window may stay open for a last key, and a fatal signal ends the process
  // there); their messages after, on the shell's screen.
  if (player) {
    player->Detach(m);
    frontend->SetPlayer(nullptr);
  }
  std::vector<std::string> errors;
  const bool written = outputs.Finish(m, EndOfRun(*session, *frontend, code), errors);
  code = frontend->Finish(m, code);
  SetCurrent(nullptr);
  for (const std::string& notice : outputs.TakeNotices()) Say(notice);
  for (const std::string& e : errors) Say(e);
  frontend->AfterRun();
  return exit_status::AfterOutputs(code, written);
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
