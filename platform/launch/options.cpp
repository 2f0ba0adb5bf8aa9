#include "platform/launch/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace pc89 {

namespace {

constexpr double kMinSpeed = 1e-6, kMaxSpeed = 1e6;

bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseSeed(const std::string& s, uint32_t& out) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: pc89 [OPTIONS] PROGRAM\n"
         "Runs one of the PC programs (see --list) on the emulated PC.\n"
         "\n"
         "  --frontend terminal|window|headless   where to run it (default: terminal when\n"
         "                        started from one, else a window; headless when a headless\n"
         "                        option below is given)\n"
         "  --speed X             emulated time runs X times as fast (default 1)\n"
         "  --seed N              the seed Randomize takes instead of the clock\n"
         "  --mute                no sound\n"
         "  --wav FILE            record the speaker to a WAV file\n"
         "  --keys SCRIPT         headless: the keys typed; <Enter> <Esc> <F9> <wait S>\n"
         "                        <snap NAME> ... (see man pc89)\n"
         "  --max-time S          headless: stop after S seconds of emulated time (3600)\n"
         "  --screen-text FILE    headless: the last screen as text\n"
         "  --screen-attrs FILE   headless: the last screen's attributes in hex\n"
         "  --screen-png FILE     headless: the last frame as PNG\n"
         "  --sound-log FILE      headless: one line per speaker change: ms hertz\n"
         "  --list                the programs\n"
         "  -h, --help            this text\n"
         "  -V, --version         the version\n"
         "\n"
         "Exit status: the program's own (0, 106, 255 ...); 124 when a headless run\n"
         "ended with the program still running; 2 for a bad command line.\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, ParsedCommand& out, std::string& error) {
  out = ParsedCommand{};
  bool headless_option = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool has_inline_value = false;
    if (arg.rfind("--", 0) == 0) {
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        has_inline_value = true;
      }
    }
    auto take_value = [&](std::string& dst) {
      if (has_inline_value) {
        dst = value;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = "option " + arg + " needs a value";
        return false;
      }
      dst = args[++i];
      return true;
    };
    auto no_value = [&] {
      if (has_inline_value) {
        error = "option " + arg + " takes no value";
        return false;
      }
      return true;
    };
    auto take_file = [&](std::string& dst) {
      if (!take_value(dst)) return false;
      if (dst.empty()) {
        error = "option " + arg + " needs a file name";
        return false;
      }
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      if (!no_value()) return false;
      out.help = true;
    } else if (arg == "--list") {
      if (!no_value()) return false;
      out.list = true;
    } else if (arg == "--version" || arg == "-V") {
      if (!no_value()) return false;
      out.version = true;
    } else if (arg == "--mute") {
      if (!no_value()) return false;
      out.options.mute = true;
    } else if (arg == "--frontend") {
      if (!take_value(v)) return false;
      if (v != "terminal" && v != "window" && v != "headless") {
        error = "unknown front-end '" + v + "': choose terminal, window or headless";
        return false;
      }
      out.options.frontend = v;
    } else if (arg == "--speed") {
      if (!take_value(v)) return false;
      // Bounded so that scaled time always fits the clock's 64-bit microseconds.
      if (!ParseDouble(v, out.options.speed) || out.options.speed < kMinSpeed || out.options.speed > kMaxSpeed) {
        error = "--speed takes a number from 0.000001 to 1000000, not '" + v + "'";
        return false;
      }
    } else if (arg == "--seed") {
      if (!take_value(v)) return false;
      uint32_t seed = 0;
      if (!ParseSeed(v, seed)) {
        error = "--seed takes a whole number from 0 to 4294967295, not '" + v + "'";
        return false;
      }
      out.options.seed = seed;
    } else if (arg == "--max-time") {
      if (!take_value(v)) return false;
      if (!ParseDouble(v, out.options.max_time) || out.options.max_time <= 0) {
        error = "--max-time takes a number of seconds above 0, not '" + v + "'";
        return false;
      }
      headless_option = true;
    } else if (arg == "--wav") {
      if (!take_file(out.options.wav)) return false;
    } else if (arg == "--keys") {
      if (!take_value(out.options.keys)) return false;
      headless_option = true;
    } else if (arg == "--screen-text") {
      if (!take_file(out.options.screen_text)) return false;
      headless_option = true;
    } else if (arg == "--screen-attrs") {
      if (!take_file(out.options.screen_attrs)) return false;
      headless_option = true;
    } else if (arg == "--screen-png") {
      if (!take_file(out.options.screen_png)) return false;
      headless_option = true;
    } else if (arg == "--sound-log") {
      if (!take_file(out.options.sound_log)) return false;
      headless_option = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + arg + "' (see pc89 --help)";
      return false;
    } else {
      if (!out.program.empty()) {
        error = "one program at a time: '" + out.program + "' and '" + arg + "' were both named";
        return false;
      }
      out.program = arg;
    }
  }
  if (out.help || out.list || out.version) return true;
  if (out.program.empty()) {
    error = "no program named (see pc89 --list)";
    return false;
  }
  if (headless_option) {
    if (out.options.frontend.empty()) {
      out.options.frontend = "headless";
    } else if (out.options.frontend != "headless") {
      error = "--keys, --max-time, --screen-* and --sound-log work only with --frontend headless";
      return false;
    }
  }
  return true;
}

}  // namespace pc89
