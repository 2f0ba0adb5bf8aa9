#include "platform/frontends/headless/headless_frontend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/charset/cp437.h"
#include "platform/keyscript/key_script.h"
#include "platform/host/stop_signals.h"
#include "platform/machine/machine.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/screen_files.h"
#include "platform/stops/stops.h"

namespace pc89 {

namespace {

// A limit beyond what 64-bit microseconds hold is no limit (llround would
// give a negative number and stop the run at once).
int64_t MaxTimeUs(double seconds) {
  return seconds * 1e6 < 9.2e18 ? static_cast<int64_t>(std::llround(seconds * 1e6)) : kForever;
}

// A script of keys beyond this is no script a run could take (/dev/zero).
constexpr size_t kMaxScriptBytes = size_t{1} << 30;

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
  const bool from_stdin = path == "-";
  const std::string name = from_stdin ? std::string("the keys from standard input") : path;
  const int fd = from_stdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  auto fail = [&](const std::string& why) {
    error = "cannot read " + name + ": " + why;
    if (!from_stdin && fd >= 0) close(fd);
    return false;
  };
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMaxScriptBytes)
    text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  size_t checked = 0;  // the bytes before are UTF-8
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    if (text.size() + static_cast<size_t>(n) > kMaxScriptBytes) return fail("a key script is at most 1 GiB");
    text.append(buf, static_cast<size_t>(n));
    // A script is UTF-8 text throughout: at the first byte that is not
    // (/dev/zero, a binary file), stop reading; the check of the script then
    // names that byte. A character cut by the read waits for the next.
    char32_t c;
    while (checked + 4 <= text.size()) {
      const size_t len = DecodeUtf8(text, checked, c);
      if (len == 0 || c == 0) {
        text.resize(checked + 4);
        if (!from_stdin) close(fd);
        return true;
      }
      checked += len;
    }
  }
  if (!from_stdin) close(fd);
  return true;
}

namespace {

class HeadlessFrontend final : public Frontend {
 public:
  HeadlessFrontend(const HeadlessOptions& options, std::string script, const ScriptHeader& header)
      : options_(options),
        script_(std::move(script)),
        reader_(script_),
        header_(header),
        max_us_(MaxTimeUs(options.max_time)) {
    // A recording longer than the default limit replays to its own end.
    if (header_.end && !options.max_time_given) max_us_ = std::max(max_us_, header_.end->time_us);
  }

  bool Start(Machine& m, std::string& error) override {
    // The snapshots' folders are checked with the other outputs, before the run.
    for (const std::string& name : header_.snaps)
      if (error = CheckOutputPath(options_.snap_dir + name + ".txt"); !error.empty()) return false;
    // A recorded session's BIOS clock starts where the session's did.
    if (header_.time_of_day_us) m.clock.SetStartOfDay(*header_.time_of_day_us);
    if (header_.timed) m.keyboard.SetSource([this](KeyEvent& e) { return NextTimed(e); });
    return true;
  }

  std::optional<uint32_t> ScriptSeed() const override { return header_.seed; }
  std::vector<OwnFile> OwnFiles() const override {
    std::vector<OwnFile> files;
    for (const std::string& name : header_.snaps) {
      const ScreenFiles f = SnapshotFiles(options_.snap_dir + name);
      for (const std::string* path : {&f.text, &f.attrs, &f.cursor, &f.png}) files.push_back({"<snap " + name + ">", *path});
    }
    return files;
  }

  // A replay of a session that ended by closing its window ends so too.
  bool WindowClosed() const override { return header_.end && header_.end->how == ScriptEnd::kWindowClosed; }

  int Finish(Machine& m, int exit_code) override {
    m.keyboard.SetSource(nullptr);
    return stops::AfterOutputs(exit_code, snaps_ok_);
  }

  void Poll(Machine& m, PollKind kind) override {
    if (const int sig = StopSignals::Caught()) return m.RequestStop(stops::FatalSignal(sig));
    if (m.clock.Now() > max_us_) return m.RequestStop(stops::TimeLimit());
    if (m.clock.Now() >= EndStopTime()) return StopAtEnd(m);
    // Keys and Ctrl-Break also arrive while the program works (so a break
    // ends a long drawing); snapshots wait for a wait of the program.
    Process(m, kind == PollKind::kKeyboard);
  }

 protected:
  void TakeInput(Machine& m, WaitKind kind, bool) override {
    if (m.clock.Now() >= EndStopTime()) return StopAtEnd(m);
    Process(m, kind != WaitKind::kPace);
  }

  // Virtual time: sleeping is moving the clock to the next thing that happens.
  bool Sleep(Machine& m, int64_t deadline, WaitKind kind) override {
    if (const int sig = StopSignals::Caught()) return Stop(m, stops::FatalSignal(sig));
    // Waiting for a key that will never come (a recording's end comes).
    const int64_t end = EndStopTime(true);
    if (WantsKey(kind) && !MoreToCome(m) && end == kForever) return Stop(m, stops::ScriptDone());
    const int64_t target = std::min({deadline, NextEventTime(m), end});
    if (target == kForever) return Stop(m, stops::ScriptDone());
    if (target > max_us_) {
      m.clock.AdvanceTo(max_us_);
      return Stop(m, stops::TimeLimit());
    }
    m.clock.AdvanceTo(target);
    if (target == end) return StopAtEnd(m), false;
    return true;
  }

 private:
  struct Snap {
    std::string name;
    int64_t time;
  };

  static bool Stop(Machine& m, const StopRequest& why) {
    m.RequestStop(why);
    return false;
  }

  // A recording's end: where the session was stopped from outside, the
  // replay stops at that time with that status; where the program ended it,
  // the replay gets there on its own, and is only stopped once past it.
  // A script that ran out ran out in a wait: a replay's work goes on to it.
  int64_t EndStopTime(bool in_sleep = false) const {
    if (!header_.end) return kForever;
    const bool at = !header_.end->ByProgram() && (in_sleep || header_.end->how != ScriptEnd::kRanOut);
    return header_.end->time_us + (at ? 0 : 1);
  }
  void StopAtEnd(Machine& m) {
    if (m.stop) return;
    const ScriptEnd& end = *header_.end;
    const double at = static_cast<double>(end.time_us) / 1e6;
    if (end.how == ScriptEnd::kDisplayLost)
      std::fprintf(stderr, "pc89: the recorded session lost its display here, at %.6f s: the replay ends with it\n", at);
    if (end.ByProgram())
      std::fprintf(stderr, "pc89: the replay went past the session's end (%.6f s, status %d) and was stopped there: "
                   "it did not run as the session did\n", at, end.Status());
    m.RequestStop(end.Stop());
  }

  // The script's next item, read when first asked for.
  const ScriptItem* Peek() {
    std::string error;  // the script was checked whole before the run
    if (!peeked_) peeked_ = reader_.Next(item_, error);
    return peeked_ ? &item_ : nullptr;
  }

  // A timed script, to the keyboard: each key and Ctrl-Break at its time on
  // the timeline; the snapshots on the way wait for a wait of the program.
  bool NextTimed(KeyEvent& e) {
    for (const ScriptItem* item; (item = Peek()) != nullptr;) {
      peeked_ = false;
      switch (item->kind) {
        case ScriptItem::kWait:
          timeline_ += item->wait_us;
          break;
        case ScriptItem::kSnap:
          snaps_.push_back({item->name, timeline_});
          break;
        case ScriptItem::kEnd:
          break;
        case ScriptItem::kKey:
        case ScriptItem::kBreak:
          e = {item->kind == ScriptItem::kKey ? KeyEvent::kKey : KeyEvent::kBreak, item->key, timeline_};
          return true;
      }
    }
    return false;
  }

  bool MoreToCome(Machine& m) {
    if (header_.timed) return m.keyboard.Arriving() || !snaps_.empty();
    return Peek() != nullptr;
  }

  // Carries out the script's items whose time has come. A hand-written
  // script's keys go into an empty BIOS buffer one at a time (a timed
  // script's go in through the keyboard); snapshots wait for a wait.
  void Process(Machine& m, bool at_wait) {
    if (header_.timed) {
      while (at_wait && !snaps_.empty() && snaps_.front().time <= m.clock.Now()) {
        Snapshot(m, snaps_.front().name);
        snaps_.pop_front();
      }
      return;
    }
    for (const ScriptItem* item; (item = Peek()) != nullptr;) {
      const int64_t now = m.clock.Now();
      if (now < ready_at_) return;
      switch (item->kind) {
        case ScriptItem::kKey:
          if (m.keyboard.HasKey()) return;
          m.keyboard.Type(item->key);
          break;
        case ScriptItem::kBreak:
          if (m.keyboard.HasKey()) return;
          m.TypeBreak();
          break;
        case ScriptItem::kWait:
          ready_at_ = now + item->wait_us;
          break;
        case ScriptItem::kSnap:
          if (!at_wait || m.keyboard.HasKey()) return;
          Snapshot(m, item->name);
          break;
        case ScriptItem::kEnd:  // only in a timed script
          break;
      }
      peeked_ = false;
    }
  }

  int64_t NextEventTime(const Machine& m) {
    // A timed script's next key is in the wait's deadline already.
    if (header_.timed) return snaps_.empty() ? kForever : snaps_.front().time;
    if (!Peek()) return kForever;
    if (m.clock.Now() < ready_at_) return ready_at_;
    // The next item waits for the program to read the keys it has.
    return kForever;
  }

  // A snapshot's failures, each on a line of its own as it happens; the
  // run then ends with 1.
  void Snapshot(const Machine& m, const std::string& name) {
    std::vector<std::string> errors;
    if (WriteScreenFiles(m, SnapshotFiles(options_.snap_dir + name), errors)) return;
    for (const std::string& e : errors) std::fprintf(stderr, "pc89: %s\n", e.c_str());
    snaps_ok_ = false;
  }

  HeadlessOptions options_;
  const std::string script_;
  KeyScriptReader reader_;
  ScriptHeader header_;
  ScriptItem item_;
  bool peeked_ = false;
  int64_t ready_at_ = 0;  // a hand-written script: when its wait is over
  int64_t timeline_ = 0;  // a timed script: the time of its next key
  std::deque<Snap> snaps_;
  int64_t max_us_;
  StopSignals stop_signals_;
  bool snaps_ok_ = true;
};

}  // namespace

std::unique_ptr<Frontend> MakeHeadlessFrontend(const HeadlessOptions& options, std::string& error) {
  std::string script = options.keys;
  std::string where;
  if (!options.keys_file.empty()) {
    if (!options.keys.empty()) {
      error = "give the keys once: --keys or --keys-file, not both";
      return nullptr;
    }
    if (!ReadScriptFile(options.keys_file, script, error)) return nullptr;
    where = (options.keys_file == "-" ? std::string("standard input") : options.keys_file) + ": ";
  }
  ScriptHeader header;
  if (!CheckKeyScript(script, header, error)) {
    error = where + error;
    return nullptr;
  }
  if (const std::string cut = CutNotice(header); !cut.empty()) std::fprintf(stderr, "pc89: %s%s\n", where.c_str(), cut.c_str());
  return std::make_unique<HeadlessFrontend>(options, std::move(script), header);
}

}  // namespace pc89
