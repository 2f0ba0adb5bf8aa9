#include "platform/frontends/headless/headless_frontend.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/frontends/headless/key_script.h"
#include "platform/host/stop_signals.h"
#include "platform/machine/machine.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/image_files.h"
#include "platform/render/raster.h"
#include "platform/sound/speaker_outputs.h"

namespace pc89 {

namespace {

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A limit beyond what 64-bit microseconds hold is no limit (llround would
// give a negative number and stop the run at once).
int64_t MaxTimeUs(double seconds) {
  return seconds * 1e6 < 9.2e18 ? static_cast<int64_t>(std::llround(seconds * 1e6)) : kForever;
}

class HeadlessFrontend final : public Frontend {
 public:
  HeadlessFrontend(const HeadlessOptions& options, std::vector<ScriptItem> script)
      : options_(options),
        script_(std::move(script)),
        max_us_(MaxTimeUs(options.max_time)),
        snap_dir_(DirOf(options.screen_text)) {}

  bool Start(Machine& m, std::string& error) override {
    // The snapshots' folder is checked with the other outputs, before the run.
    for (const ScriptItem& item : script_) {
      if (item.kind != ScriptItem::kSnap) continue;
      if (error = CheckOutputPath(snap_dir_ + item.name + ".txt"); !error.empty()) return false;
    }
    return speaker_.Open(m, {.wav = options_.wav, .log = options_.sound_log}, error);
  }

  int Finish(Machine& m, int exit_code) override {
    // Each output is tried, whatever became of the others.
    const Output outputs[] = {{options_.screen_text, &ScreenText},
                              {options_.screen_attrs, &ScreenAttrs},
                              {options_.screen_cursor, &ScreenCursor}};
    for (const Output& o : outputs)
      if (!o.path.empty()) Report(WriteOutputFile(o.path, o.make(m), error_), error_);
    if (!options_.screen_png.empty()) {
      Frame f;
      RenderFrame(m, f);
      Report(WritePng(options_.screen_png, f, error_), error_);
    }
    std::string error;
    Report(speaker_.Close(m, error), error);
    if (const std::string notice = speaker_.TakeNotice(); !notice.empty()) std::fprintf(stderr, "pc89: %s\n", notice.c_str());
    return exit_status::AfterOutputs(exit_code, outputs_ok_);
  }

  void Poll(Machine& m, PollKind kind) override {
    if (const int sig = StopSignals::Caught()) return m.RequestStop(StopRequest::FatalSignal(sig));
    if (m.clock.Now() > max_us_) return m.RequestStop(StopRequest::TimeLimit());
    // Keys and Ctrl-Break also arrive while the program works (so a break
    // ends a long drawing); snapshots wait for a wait of the program.
    Process(m, kind == PollKind::kKeyboard);
  }

 protected:
  void TakeInput(Machine& m, WaitKind kind, bool) override { Process(m, kind != WaitKind::kPace); }

  // Virtual time: sleeping is moving the clock to the next thing that happens.
  bool Sleep(Machine& m, int64_t deadline, WaitKind kind) override {
    if (const int sig = StopSignals::Caught()) return Stop(m, StopRequest::FatalSignal(sig));
    // Waiting for a key that will never come.
    if (WantsKey(kind) && next_ >= script_.size()) return Stop(m, StopRequest::ScriptDone());
    const int64_t target = std::min(deadline, NextEventTime(m));
    if (target == kForever) return Stop(m, StopRequest::ScriptDone());
    if (target > max_us_) {
      m.clock.AdvanceTo(max_us_);
      return Stop(m, StopRequest::TimeLimit());
    }
    m.clock.AdvanceTo(target);
    return true;
  }

 private:
  static bool Stop(Machine& m, const StopRequest& why) {
    m.RequestStop(why);
    return false;
  }

  // Carries out the script's items whose time has come: keys go into an
  // empty BIOS buffer one at a time; snapshots wait for a wait of the program.
  void Process(Machine& m, bool at_wait) {
    while (next_ < script_.size()) {
      const ScriptItem& item = script_[next_];
      const int64_t now = m.clock.Now();
      if (now < ready_at_) return;
      switch (item.kind) {
        case ScriptItem::kKey:
          if (m.keyboard.HasKey()) return;
          m.keyboard.Type(item.key);
          break;
        case ScriptItem::kBreak:
          if (m.keyboard.HasKey()) return;
          m.break_pending = true;
          break;
        case ScriptItem::kWait:
          ready_at_ = now + item.wait_us;
          break;
        case ScriptItem::kSnap:
          if (!at_wait || m.keyboard.HasKey()) return;
          Snapshot(m, item.name);
          break;
      }
      ++next_;
    }
  }

  int64_t NextEventTime(const Machine& m) const {
    if (next_ >= script_.size()) return kForever;
    if (m.clock.Now() < ready_at_) return ready_at_;
    // The next item waits for the program to read the keys it has.
    return kForever;
  }

  // One output's text, from the machine.
  struct Output {
    const std::string& path;
    std::string (*make)(const Machine&);
  };

  // An output's failure, on a line of its own; the run then ends with 1.
  void Report(bool ok, const std::string& error) {
    if (ok) return;
    std::fprintf(stderr, "pc89: %s\n", error.c_str());
    outputs_ok_ = false;
  }

  void Snapshot(const Machine& m, const std::string& name) {
    const std::string base = snap_dir_ + name;
    const std::string outputs[][2] = {{base + ".txt", ScreenText(m)},
                                      {base + ".attrs", ScreenAttrs(m)},
                                      {base + ".cursor", ScreenCursor(m)}};
    for (const auto& [path, text] : outputs) Report(WriteOutputFile(path, text, error_), error_);
    Frame f;
    RenderFrame(m, f);
    Report(WritePng(base + ".png", f, error_), error_);
  }

  HeadlessOptions options_;
  std::vector<ScriptItem> script_;
  size_t next_ = 0;
  int64_t ready_at_ = 0;
  int64_t max_us_;
  std::string snap_dir_;
  SpeakerOutputs speaker_;
  StopSignals stop_signals_;
  bool outputs_ok_ = true;
  std::string error_;
};

}  // namespace

std::unique_ptr<Frontend> MakeHeadlessFrontend(const HeadlessOptions& options, std::string& error) {
  std::vector<ScriptItem> script;
  if (!ParseKeyScript(options.keys, script, error)) return nullptr;
  return std::make_unique<HeadlessFrontend>(options, std::move(script));
}

}  // namespace pc89
