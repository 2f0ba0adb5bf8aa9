/*
 * Checks the paths a run names, then opens, feeds and completes the files behind them. The two
 * static checks work on options alone and come before Start, which may put a GIF recorder between
 * the machine and the front-end as m.host. What Start opened lives in files_, which stays null
 * until everything has succeeded. Finish or Abandon then ends the run's outputs, and both do
 * nothing while files_ is null.
 */
#include "platform/launch/run_outputs.h"

#include <sys/stat.h>

#include <utility>

#include "platform/frontends/frontend.h"
#include "platform/launch/key_recording.h"
#include "platform/machine/machine.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/screen_files.h"
#include "platform/outputs/screen_gif.h"
#include "platform/sound/speaker_outputs.h"

namespace pc89 {

namespace {

struct NamedOutput {
  std::string option;
  // A reference, so the string named must outlive this entry: the options do, and a temporary
  // would not.
  const std::string& path;
};

std::vector<NamedOutput> Outputs(const RunOptions& o) {
  return {{"--wav", o.wav},
          {"--screen-gif", o.screen_gif},
          {"--screen-text", o.screen_text},
          {"--screen-attrs", o.screen_attrs},
          {"--screen-png", o.screen_png},
          {"--screen-cursor", o.screen_cursor},
          {"--sound-log", o.sound_log},
          {"--record-keys", o.record_keys}};
}

// The files a run reads: an output there would replace what it plays.
std::vector<NamedOutput> Inputs(const RunOptions& o) {
  // Static because the entry returned keeps a reference to it. Standard input has no path to clash
  // with, so "-" is listed as an empty path, which the checks pass over.
  static const std::string none;
  return {{"--keys-file", o.keys_file == "-" ? none : o.keys_file}, {"--play", o.play}};
}

// Whether `a` and `b` are one file (both named, and the same in their folder).
bool OneFile(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

std::string Clash(const NamedOutput& first, const NamedOutput& second) {
  return first.option + " and " + second.option + " both name " + second.path + ": give each output a file of its own";
}

}  // namespace

// Members go in reverse order when this is destroyed. The GIF exists only when one was asked for,
// and front_end is borrowed, kept so that Abandon can make it the host again.
struct RunOutputs::Files {
  SpeakerOutputs speaker;
  std::unique_ptr<ScreenGif> gif;
  KeyRecording keys;
  ScreenFiles last_screen;
  Host* front_end = nullptr;
};

// Defaulted here rather than in the header, because the unique_ptr can only destroy Files where
// that type is complete.
RunOutputs::RunOutputs() = default;
RunOutputs::~RunOutputs() = default;

bool RunOutputs::Check(const RunOptions& o, std::string& error) {
  const std::vector<NamedOutput> outputs = Outputs(o), inputs = Inputs(o);
  // Stays index for index with outputs; an option not given leaves an empty target, which OneFile
  // never matches.
  std::vector<std::string> targets(outputs.size());
  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedOutput& out = outputs[i];
    if (out.path.empty()) continue;
    if (error = CheckOutputPath(out.path); !error.empty()) return false;
    // The second file written would take the first one's place.
    targets[i] = OutputTarget(out.path);
    // Looking only at earlier outputs meets each pair once. With --wav and --screen-png both
    // naming a.out, the clash is found at --screen-png and the message names --wav first.
    for (size_t j = 0; j < i; ++j)
      if (OneFile(targets[i], targets[j])) return error = Clash(outputs[j], out), false;
    // (A recording may replace the one it plays or reads when --overwrite asks.)
    for (const NamedOutput& in : inputs)
      if (!in.path.empty() && !(&out.path == &o.record_keys && o.overwrite) &&
          OneFile(targets[i], OutputTarget(in.path)))
        return error = Clash(in, out), false;
  }
  // A recording is a session that cannot be had again: never replaced unasked.
  struct stat st;
  // lstat looks at the link itself, so a symbolic link counts as there even when its target is
  // gone. Other kinds, such as a device or a pipe, pass, as they hold no earlier recording.
  if (!o.record_keys.empty() && !o.overwrite && lstat(o.record_keys.c_str(), &st) == 0 &&
      (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
    error = "--record-keys: " + o.record_keys + " is there already: give --overwrite to replace it, or another name";
    return false;
  }
  return true;
}

bool RunOutputs::CheckOwnFiles(const RunOptions& o, const Frontend& front_end, std::string& error) {
  std::vector<NamedOutput> others = Outputs(o);
  // Inputs join the list because a file the front-end writes must not replace what the run reads
  // either.
  for (const NamedOutput& in : Inputs(o)) others.push_back(in);
  for (const Frontend::OwnFile& file : front_end.OwnFiles()) {
    const std::string target = OutputTarget(file.path);
    for (const NamedOutput& other : others)
      if (!other.path.empty() && OneFile(target, OutputTarget(other.path)))
        return error = Clash(other, {file.by, file.path}), false;
  }
  return true;
}

bool RunOutputs::Start(const RunOptions& o, Machine& m, Frontend& front_end, uint32_t seed, std::string& error) {
  // Held locally until the end: on an early return files_ is still null, so a later Finish or
  // Abandon has nothing to do.
  auto files = std::make_unique<Files>();
  files->front_end = &front_end;
  const SpeakerOutputOptions speaker{.device = front_end.PlaysSound() && !o.mute, .wav = o.wav, .log = o.sound_log};
  if (!files->speaker.Open(m, speaker, error)) return false;
  m.host = &front_end;
  if (!o.screen_gif.empty()) {
    files->gif = std::make_unique<ScreenGif>(front_end);
    if (!files->gif->Open(o.screen_gif, {.scale_4_3 = o.gif_4_3}, error)) {
      files->speaker.Abandon(m);
      return false;
    }
    m.host = files->gif.get();
  }
  // Opened last: opening replaces the file, and a run refused on the way
  // must leave an earlier recording as it was.
  if (!o.record_keys.empty()) {
    if (!files->keys.Open(o.record_keys, error)) {
      files->speaker.Abandon(m);
      // Put back before files goes out of scope, which destroys the GIF recorder that m.host may
      // point to.
      m.host = &front_end;
      return false;
    }
    // The seed and the time of day go in at the start, since a replay needs both to repeat the
    // run.
    files->keys.Begin(seed, m.clock.start_of_day(), m.keyboard);
  }
  files->last_screen = {.text = o.screen_text, .attrs = o.screen_attrs, .cursor = o.screen_cursor, .png = o.screen_png};
  files_ = std::move(files);
  return true;
}

bool RunOutputs::Finish(Machine& m, const ScriptEnd& end, std::vector<std::string>& errors) {
  if (!files_) return true;
  Files& f = *files_;
  bool ok = true;
  std::string error;
  // First: keys typed after the program's end are not the session's.
  if (!f.keys.Close(end, error)) errors.push_back(error), ok = false;
  // The call stands left of && so that the screen files are written even after an earlier failure.
  ok = WriteScreenFiles(m, f.last_screen, errors) && ok;
  // One error string serves every step, so it is emptied first, lest an old message be reported
  // again.
  if (error.clear(); !f.speaker.Close(m, error)) errors.push_back(error), ok = false;
  if (f.gif && (error.clear(), !f.gif->Close(m, error))) errors.push_back(error), ok = false;
  return ok;
}

void RunOutputs::Abandon(Machine& m) {
  if (!files_) return;
  std::string error;
  // Closed as a fault at the present emulated time; its error is dropped, as the caller gets no
  // result from here.
  files_->keys.Close({.how = ScriptEnd::kFault, .time_us = m.clock.Now()}, error);
  files_->speaker.Abandon(m);
  // The host must be the front-end again before the recorder is destroyed, or m.host would dangle.
  m.host = files_->front_end;
  files_->gif.reset();
}

std::vector<std::string> RunOutputs::TakeNotices() {
  if (!files_) return {};
  std::string notice = files_->speaker.TakeNotice();
  if (notice.empty()) return {};
  return {std::move(notice)};
}

}  // namespace pc89
