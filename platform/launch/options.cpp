/*
 * Turns the command line into a ParsedCommand by way of one table, whose rows say how an option is
 * spelled, what it takes, which front-end it needs and how its value is stored. Parsing,
 * suggestions and the --help text draw on those same rows. ParseCommandLine goes through the
 * arguments once, storing values as it meets them, and checks how options combine only afterwards,
 * because they may come in any order. A failure is a false return with the message in error.
 */
#include "platform/launch/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/charset/quote.h"
#include "platform/keyscript/numbers.h"
#include "platform/launch/frontend_choice.h"
#include "platform/spelling/suggest.h"

namespace pc89 {

namespace {

// Bounded so that scaled time always fits the clock's 64-bit microseconds.
constexpr int64_t kMaxSpeedMillionths = 1'000'000'000'000;  // 10^6
// In microseconds this is 10^15, well inside a signed 64-bit integer.
constexpr int64_t kMaxTimeMillionths = 1'000'000'000'000'000;  // 10^9 s

bool ParseSeed(const std::string& s, uint32_t& out) {
  uint64_t v = 0;
  // The limit is applied before the narrowing cast, so 4294967296 is refused instead of wrapping
  // to 0.
  if (!ParseWholeNumber(s, 0xFFFFFFFFull, v)) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// A number of the one grammar (platform/keyscript/numbers.h) from 0.000001
// to `most`.
bool ParsePositive(const std::string& s, int64_t most_millionths, double& out) {
  int64_t v = 0;
  // Zero is good grammar, as "0" or "0.000000", so it has to be refused separately. The smallest
  // number accepted is "0.000001", which is v = 1.
  if (!ParseMillionths(s, most_millionths, v) || v == 0) return false;
  out = static_cast<double>(v) / 1e6;
  return true;
}

}  // namespace

namespace {

// One option of the command line; adding an option is adding a row.
struct Option {
  const char* name;
  const char* alias;  // a short spelling, or null
  // kFile differs from kValue in two ways: an empty value is refused, and messages call it a file.
  enum Takes { kNothing, kValue, kFile } takes;
  enum Scope {
    kAny,       // every front-end
    kHeadless,  // the headless front-end only, which it then chooses
  } scope;
  // Takes the option's value into the command; false, with a message, when
  // the value will not do.
  bool (*take)(ParsedCommand& c, const std::string& value, std::string& error);
  const char* help;   // its lines in --help, or null
};

// The take of an option whose value is kept as it is.
template <std::string RunOptions::*field>
bool Keep(ParsedCommand& c, const std::string& value, std::string&) {
  // The field is a template argument, so each use in the table is a separate function with the
  // plain signature that Option::take needs.
  c.options.*field = value;
  return true;
}

// The order of the rows is their order in --help. ParseCommandLine also uses a row's position as
// its index when it marks options as given.
const Option kOptions[] = {
    {"--frontend", nullptr, Option::kValue, Option::kAny,
     [](ParsedCommand& c, const std::string& v, std::string& e) {
       // The comma operator sets the message and then yields false as the result; the other rows
       // and TakeValue use the same form.
       if (!IsFrontendName(v)) return e = UnknownFrontend(QuoteForMessage(v)), false;
       c.options.frontend = v;
       return true;
     },
     "--frontend terminal|window|headless   where to run it (default: terminal when\n"
     "                        started from one, else a window; headless when --keys,\n"
     "                        --keys-file or --max-time is given)"},
    {"--speed", nullptr, Option::kValue, Option::kAny,
     [](ParsedCommand& c, const std::string& v, std::string& e) {
       // Bounded so that scaled time always fits the clock's 64-bit microseconds.
       if (!ParsePositive(v, kMaxSpeedMillionths, c.options.speed))
         return e = "--speed takes a number from 0.000001 to 1000000, not '" + QuoteForMessage(v) + "'", false;
       return true;
     },
     "--speed X             emulated time runs X times as fast (default 1)"},
    {"--seed", nullptr, Option::kValue, Option::kAny,
     [](ParsedCommand& c, const std::string& v, std::string& e) {
       uint32_t seed = 0;
       if (!ParseSeed(v, seed)) return e = "--seed takes a whole number from 0 to 4294967295, not '" + QuoteForMessage(v) + "'", false;
       c.options.seed = seed;
       return true;
     },
     "--seed N              the run's seed, for the same random numbers each run\n"
     "                        (default: a key script's <seed N>, else the clock's)"},
    {"--mute", nullptr, Option::kNothing, Option::kAny,
     [](ParsedCommand& c, const std::string&, std::string&) { return c.options.mute = true; },
     "--mute                no sound"},
    {"--wav", nullptr, Option::kFile, Option::kAny,
     Keep<&RunOptions::wav>,
     "--wav FILE            record the speaker to a WAV file"},
    {"--screen-gif", nullptr, Option::kFile, Option::kAny,
     Keep<&RunOptions::screen_gif>,
     "--screen-gif FILE     the run as an animated GIF, timed by the emulated clock"},
    {"--gif-scale", nullptr, Option::kValue, Option::kAny,
     [](ParsedCommand& c, const std::string& v, std::string& e) {
       if (v != "native" && v != "4:3") return e = "--gif-scale takes native or 4:3, not '" + QuoteForMessage(v) + "'", false;
       // "native" stores false, so this field cannot show whether the option was used. The later
       // check against --screen-gif asks the table of given options instead.
       c.options.gif_4_3 = v == "4:3";
       return true;
     },
     "--gif-scale native|4:3   the GIF at the CGA's size (640x200, the default) or\n"
     "                        at 640x480, as a 4:3 monitor shows it"},
    {"--keys", nullptr, Option::kValue, Option::kHeadless,
     Keep<&RunOptions::keys>,
     "--keys SCRIPT         headless: the keys typed; <Enter> <Esc> <F9> <wait S>\n"
     "                        <snap NAME> ... (see man pc89)"},
    {"--keys-file", nullptr, Option::kFile, Option::kHeadless,
     Keep<&RunOptions::keys_file>,
     "--keys-file FILE      headless: the key script in FILE, any size (- for standard\n"
     "                        input); a recorded one plays its session back"},
    {"--record-keys", nullptr, Option::kFile, Option::kAny,
     Keep<&RunOptions::record_keys>,
     "--record-keys FILE    record the keys typed, at their times, the seed and how the\n"
     "                        session ended, as a key script that --keys-file plays back;\n"
     "                        a FILE that is there is kept unless --overwrite is given"},
    {"--overwrite", nullptr, Option::kNothing, Option::kAny,
     [](ParsedCommand& c, const std::string&, std::string&) { return c.options.overwrite = true; },
     "--overwrite           let --record-keys replace a file that is there"},
    {"--play", nullptr, Option::kFile, Option::kAny,
     Keep<&RunOptions::play>,
     "--play FILE           play a recording live, in the terminal or the window, at its\n"
     "                        own pace with its sound: Space pauses, + and - change the\n"
     "                        speed, . steps a frame while paused, > skips 10 s, q stops;\n"
     "                        at its end the keyboard is yours"},
    {"--play-exit", nullptr, Option::kNothing, Option::kAny,
     [](ParsedCommand& c, const std::string&, std::string&) { return c.options.play_exit = true; },
     "--play-exit           end a --play as its session ended, with its status"},
    {"--max-time", nullptr, Option::kValue, Option::kHeadless,
     [](ParsedCommand& c, const std::string& v, std::string& e) {
       // Kept beside the number and handed on with it, so that the headless front-end can tell a
       // limit that was asked for from a default.
       c.options.max_time_given = true;
       if (!ParsePositive(v, kMaxTimeMillionths, c.options.max_time))
         return e = "--max-time takes a number of seconds from 0.000001 to 1000000000, not '" + QuoteForMessage(v) + "'",
                false;
       return true;
     },
     "--max-time S          headless: stop after S seconds of emulated time (3600, or\n"
     "                        the length of a longer recording)"},
    {"--screen-text", nullptr, Option::kFile, Option::kAny,
     Keep<&RunOptions::screen_text>,
     "--screen-text FILE    the last screen as text"},
    {"--screen-attrs", nullptr, Option::kFile, Option::kAny,
     Keep<&RunOptions::screen_attrs>,
     "--screen-attrs FILE   the last screen's attributes in hex"},
    {"--screen-png", nullptr, Option::kFile, Option::kAny,
     Keep<&RunOptions::screen_png>,
     "--screen-png FILE     the last frame as PNG"},
    {"--screen-cursor", nullptr, Option::kFile, Option::kAny,
     Keep<&RunOptions::screen_cursor>,
     "--screen-cursor FILE  the last text cursor: column row shown|hidden\n"
     "                        start-line end-line"},
    {"--sound-log", nullptr, Option::kFile, Option::kAny,
     Keep<&RunOptions::sound_log>,
     "--sound-log FILE      one line per speaker change: ms hertz"},
    {"--list", nullptr, Option::kNothing, Option::kAny,
     [](ParsedCommand& c, const std::string&, std::string&) { return c.list = true; },
     "--list                the programs"},
    {"--help", "-h", Option::kNothing, Option::kAny,
     [](ParsedCommand& c, const std::string&, std::string&) { return c.help = true; },
     "-h, --help            this text"},
    {"--version", "-V", Option::kNothing, Option::kAny,
     [](ParsedCommand& c, const std::string&, std::string&) { return c.version = true; },
     "-V, --version         the version"},
};

const Option* FindOption(const std::string& arg) {
  // The whole spelling must match, case included; a shortened name such as "--scr" finds nothing
  // and ends up as an unknown option.
  for (const Option& o : kOptions)
    if (arg == o.name || (o.alias && arg == o.alias)) return &o;
  return nullptr;
}

// The option's value: after '=' in the argument, else the next argument.
bool TakeValue(const Option& o, const std::vector<std::string>& args, size_t& i, const std::string& arg,
               std::optional<std::string> inline_value, std::string& value, std::string& error) {
  if (o.takes == Option::kNothing) {
    // Tests whether there was an '=', not whether text followed it, so "--mute=" is refused just
    // as "--mute=1" is.
    if (inline_value) return error = "option " + arg + " takes no value", false;
    return true;
  }
  if (inline_value) {
    value = *inline_value;
  } else if (i + 1 < args.size()) {
    // Moves the caller's index on, so the loop does not read the value again as an argument. The
    // value is taken as it stands even if it begins with a dash, which is how "--keys-file -" can
    // name standard input.
    value = args[++i];
  } else {
    return error = "option " + arg + " needs a value", false;
  }
  // Covers both "--wav=" and an empty next argument. A kValue option passes here with an empty
  // value and leaves the judgement to its take function.
  if (o.takes == Option::kFile && value.empty()) return error = "option " + arg + " needs a file name", false;
  return true;
}

}  // namespace

std::string Usage() {
  std::string text =
      "usage: pc89 [OPTIONS] PROGRAM\n"
      "Runs one of the PC programs (see --list) on the emulated PC.\n"
      "\n";
  // Rows with a null help are left out. The help texts carry their own line breaks and indents, so
  // only the first line of each is indented here.
  for (const Option& o : kOptions)
    if (o.help) text.append("  ").append(o.help).append("\n");
  return text +
         "\n"
         "Exit status:\n"
         "  0, 106 ...  the program's own (106: a malformed number in turtle_demos)\n"
         "  255         Ctrl-Break, or the window closed\n"
         "  128+N       ended by signal N (SIGHUP 129, SIGINT from outside 130, SIGTERM 143)\n"
         "  124         headless: the key script ran out or --max-time passed\n"
         "  2           refused before the run: a bad command line, an output that cannot\n"
         "              be written there, a front-end that cannot run here\n"
         "  1           an output could not be written (instead of any status above but\n"
         "              128+N), or the display was lost\n";
}

// Works in three stages: the loop stores options and the program name, then the requests for
// information return early, then the combinations are checked. On failure `out` may be partly
// filled, so callers should use it only after true.
bool ParseCommandLine(const std::vector<std::string>& args, ParsedCommand& out, std::string& error,
                      const std::vector<std::string>& programs) {
  out = ParsedCommand{};
  std::vector<std::pair<const Option*, std::string>> taken_apart;  // the values given as the next argument
  // Kept so that the message about a wrong front-end can name an option the user really typed.
  const Option* headless_only = nullptr;  // the first option that needs the headless front-end
  // One flag per row of kOptions, at the same index.
  bool given[sizeof kOptions / sizeof kOptions[0]] = {};
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inline_value;
    // Only long options are split at '='; "-h=x" is looked up whole and is unknown.
    if (arg.rfind("--", 0) == 0) {
      // The first '=' is the divider, so "--wav=a=b.wav" names the file "a=b.wav".
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        inline_value = arg.substr(eq + 1);
        // From here on arg is the bare name, so lookup, messages and suggestions do not see the
        // value.
        arg.resize(eq);
      }
    }
    if (const Option* o = FindOption(arg)) {
      // The last one winning would hide a slip in a long command line.
      if (std::exchange(given[o - kOptions], true))
        return error = std::string("option ") + o->name + " given twice: give it once", false;
      std::string value;
      // TakeValue moves i only when it uses the next argument; comparing with the old index is how
      // a separate value is told from one after '='.
      const size_t at = i;
      if (!TakeValue(*o, args, i, arg, inline_value, value, error) || !o->take(out, value, error)) return false;
      if (i != at) taken_apart.emplace_back(o, value);
      if (o->scope == Option::kHeadless && !headless_only) headless_only = o;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not get here: it is one character long and is read as a program name.
      std::vector<std::string> names;
      for (const Option& o : kOptions) {
        names.push_back(o.name);
        if (o.alias) names.push_back(o.alias);
      }
      // When there is no near spelling the text is empty, and the message points to --help
      // instead.
      const std::string near = DidYouMean(arg, names);
      error = "unknown option '" + QuoteForMessage(arg) + "'" + (near.empty() ? " (see pc89 --help)" : near);
      return false;
    } else if (!out.options.program.empty()) {
      error = "one program at a time: '" + QuoteForMessage(out.options.program) + "' and '" + QuoteForMessage(arg) + "' were both named";
      return false;
    } else {
      // Options may follow the program as well as precede it, since the loop goes on after storing
      // the name.
      out.options.program = arg;
    }
  }
  // Comes before the checks below, so "pc89 --list" needs no program. Arguments that the loop
  // itself refuses still fail, even beside --help.
  if (out.help || out.list || out.version) return true;
  if (out.options.program.empty()) {
    error = "no program named (see pc89 --list)";
    // "pc89 --record-keys fly": the program went as the option's value.
    for (const auto& [o, value] : taken_apart)
      for (const std::string& program : programs)
        if (EqualIgnoringCase(value, program)) {
          const std::string what = o->takes == Option::kFile ? "file" : "value";
          // Replaces the general message above. For "pc89 --record-keys fly", with fly among the
          // programs, it says that 'fly' was taken as the file of --record-keys and suggests
          // "--record-keys FILE fly". If several values match, the last match gives the message.
          error = "no program named: '" + value + "' was taken as the " + what + " of " + o->name + "; give the " +
                  what + " first, as in " + o->name + (o->takes == Option::kFile ? " FILE " : " VALUE ") + program;
        }
    return false;
  }
  const auto given_name = [&](std::string_view name) {
    for (const Option& o : kOptions)
      if (name == o.name) return given[&o - kOptions];
    return false;
  };
  // Asked here and not in the option's own take function, because --screen-gif may come later on
  // the line.
  if (given_name("--gif-scale") && out.options.screen_gif.empty()) {
    error = "--gif-scale shapes the picture of --screen-gif: give --screen-gif FILE too";
    return false;
  }
  if (out.options.play_exit && out.options.play.empty()) {
    error = "--play-exit ends a --play as its session ended: give --play FILE too";
    return false;
  }
  if (!out.options.play.empty()) {
    // Both a script on the command line and one in a file would be a second source of keys beside
    // the recording.
    if (!out.options.keys.empty() || !out.options.keys_file.empty()) {
      error = "--play types the recording's keys: give no --keys or --keys-file with it";
      return false;
    }
    // Compares the text, not the pointer, since the option is a std::string.
    if (out.options.frontend == kHeadlessFrontend) {
      error = "--play shows a recording live, in the terminal or the window; headless, replay it with --keys-file FILE";
      return false;
    }
  }
  // Must come before the next check, which would otherwise refuse "--keys" given without a
  // --frontend. With no headless option the name stays empty, meaning that none was chosen.
  if (headless_only && out.options.frontend.empty()) out.options.frontend = kHeadlessFrontend;
  // Reached with a conflict only when --frontend named another one: "--frontend window --max-time
  // 5" is refused with "--max-time works only with --frontend headless, not window".
  if (headless_only && out.options.frontend != kHeadlessFrontend) {
    error = std::string(headless_only->name) + " works only with --frontend " + kHeadlessFrontend + ", not " +
            out.options.frontend;
    return false;
  }
  return true;
}

}  // namespace pc89
