// The headless front-end: no host I/O but files. Virtual time; keys from a
// script, and the script's snapshots of the screen. A stop signal (SIGTERM
// ...) ends the run with 128 + N, its outputs written.
#pragma once
#include <memory>
#include <string>

#include "platform/frontends/frontend.h"

namespace pc89 {

struct HeadlessOptions {
  std::string keys;         // the key script
  std::string keys_file;    // or the file that holds it ("-": standard input)
  double max_time = 3600;   // seconds of emulated time before the run stops
  bool max_time_given = false;  // else a recording that says its end runs to it
  std::string snap_dir;     // where <snap NAME> writes its files: "" or a folder ending in '/'
};

// The whole of a key script's file, or of standard input for "-"; false,
// with a message naming it.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

// Null with a message in `error` when the key script cannot be read or is
// malformed.
std::unique_ptr<Frontend> MakeHeadlessFrontend(const HeadlessOptions& options, std::string& error);

}  // namespace pc89
