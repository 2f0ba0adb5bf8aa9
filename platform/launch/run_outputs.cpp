/*
 * Checks output paths before a run and puts a GIF recorder between the machine and its front-end.
 * Start hands back the host to wait on: the front-end itself, or the recorder when a GIF path is
 * set. Finish closes that recorder, and does nothing when there is none.
 */
#include "platform/launch/run_outputs.h"

#include "platform/outputs/output_file.h"
#include "platform/outputs/screen_gif.h"

namespace pc89 {

struct RunOutputs::Recording {
  explicit Recording(Host& front_end) : gif(front_end) {}
  ScreenGif gif;
};

RunOutputs::RunOutputs() = default;
RunOutputs::~RunOutputs() = default;

bool RunOutputs::Check(const RunOptions& o, std::string& error) {
  for (const std::string* path : {&o.wav, &o.screen_gif, &o.screen_text, &o.screen_attrs, &o.screen_png,
                                  &o.screen_cursor, &o.sound_log, &o.record_keys}) {
    if (path->empty()) continue;
    if (error = CheckOutputPath(*path); !error.empty()) return false;
  }
  return true;
}

bool RunOutputs::Start(const RunOptions& o, Host& front_end, Host*& host, std::string& error) {
  host = &front_end;
  if (o.screen_gif.empty()) return true;
  recording_ = std::make_unique<Recording>(front_end);
  if (!recording_->gif.Open(o.screen_gif, {.scale_4_3 = o.gif_4_3}, error)) {
    // A null recording_ tells Finish there is nothing to close; host still points at the
    // front-end.
    recording_.reset();
    return false;
  }
  host = &recording_->gif;
  return true;
}

bool RunOutputs::Finish(const Machine& m, std::string& error) {
  if (!recording_) return true;
  const bool ok = recording_->gif.Close(m, error);
  recording_.reset();
  return ok;
}

}  // namespace pc89
