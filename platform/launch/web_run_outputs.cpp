// The browser build writes no files: the page has the screen and the sound.
#include "platform/launch/run_outputs.h"

namespace pc89 {

struct RunOutputs::Recording {};

RunOutputs::RunOutputs() = default;
RunOutputs::~RunOutputs() = default;

bool RunOutputs::Check(const RunOptions& o, std::string& error) {
  if (o.wav.empty() && o.screen_gif.empty()) return true;
  error = "the browser writes no files: --wav and --screen-gif are for pc89 on the desktop";
  return false;
}

bool RunOutputs::Start(const RunOptions&, Host& front_end, Host*& host, std::string&) {
  host = &front_end;
  return true;
}

bool RunOutputs::Finish(const Machine&, std::string&) { return true; }

}  // namespace pc89
