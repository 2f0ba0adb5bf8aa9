// What a run is given on the command line (or by the environment for the
// plain program executables).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc89 {

struct RunOptions {
  std::string program;   // the program's name (a window's title)
  bool standalone = false;  // a plain program executable: the front-end is chosen by PC89_FRONTEND
  std::string frontend;  // empty: the default for where we run
  double speed = 1.0;
  std::optional<uint32_t> seed;
  bool mute = false;
  std::string wav;
  std::string keys;
  std::string keys_file;    // the key script's file, "-" for standard input
  std::string record_keys;  // where the keys typed are recorded
  bool overwrite = false;   // --record-keys may replace a file that is there
  std::string play;         // a recording to play live
  bool play_exit = false;   // and end as its session did, rather than take over
  double max_time = 3600;
  bool max_time_given = false;  // else a recording's own length may pass 3600
  std::string screen_text, screen_attrs, screen_png, screen_cursor, sound_log;
  std::string screen_gif;  // the run as an animated GIF, in any front-end
  bool gif_4_3 = false;    // that GIF at 640x480, as a 4:3 monitor shows it
};

struct ParsedCommand {
  RunOptions options;  // the program named is options.program
  bool help = false;
  bool list = false;
  bool version = false;
};

// Parses `pc89 [OPTIONS] PROGRAM`; false with a message naming the fault
// (`programs`, the names a program may have, tell when one was taken as an
// option's value).
bool ParseCommandLine(const std::vector<std::string>& args, ParsedCommand& out, std::string& error,
                      const std::vector<std::string>& programs = {});
std::string Usage();

}  // namespace pc89
