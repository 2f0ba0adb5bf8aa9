// The browser build writes no files: the page has the screen and the sound,
// and keeps the key recording.
#include "platform/launch/run_outputs.h"

#include "platform/frontends/frontend.h"
#include "platform/launch/key_recording.h"
#include "platform/machine/machine.h"

namespace pc89 {

// The key recording is the one output here, so Files holds nothing else.
struct RunOutputs::Files {
  KeyRecording keys;
};

RunOutputs::RunOutputs() = default;
RunOutputs::~RunOutputs() = default;

bool RunOutputs::Check(const RunOptions& o, std::string& error) {
  // --record-keys is left out of this list on purpose: it is the one output the browser build
  // accepts.
  for (const std::string* path : {&o.wav, &o.screen_gif, &o.screen_text, &o.screen_attrs, &o.screen_png,
                                  &o.screen_cursor, &o.sound_log}) {
    if (path->empty()) continue;
    error = "the browser writes no files: --wav, --screen-* and --sound-log are for pc89 on the desktop";
    return false;
  }
  return true;
}

// The page's front-end writes no files of its own.
bool RunOutputs::CheckOwnFiles(const RunOptions&, const Frontend&, std::string&) { return true; }

bool RunOutputs::Start(const RunOptions& o, Machine& m, Frontend& front_end, uint32_t seed, std::string&) {
  m.host = &front_end;
  files_ = std::make_unique<Files>();
  // Begin is called without an Open, as there is no file behind the recording. Without
  // --record-keys nothing is begun, though files_ is still set.
  if (!o.record_keys.empty()) files_->keys.Begin(seed, m.clock.start_of_day(), m.keyboard);
  return true;
}

bool RunOutputs::Finish(Machine&, const ScriptEnd& end, std::vector<std::string>& errors) {
  std::string error;
  // A run that never started has no files_ and counts as written.
  if (files_ && !files_->keys.Close(end, error)) return errors.push_back(error), false;
  return true;
}

void RunOutputs::Abandon(Machine& m) {
  std::string error;
  // Keeps the keys up to the failure, ended as a fault at the present emulated time.
  if (files_) files_->keys.Close({.how = ScriptEnd::kFault, .time_us = m.clock.Now()}, error);
}

std::vector<std::string> RunOutputs::TakeNotices() { return {}; }

}  // namespace pc89
