// Whole-process figures of pc89, each beside its yardstick, measured in the
// same run: start-up, CPU while waiting, peak memory, bytes written to the
// terminal, headless speed. Figures of a front-end that cannot run here (no
// pseudo-terminal, no X display) are skipped with a line saying why.
//
// usage: pc89_measure --pc89 PATH [--yardstick PATH] [--x-first-frame PATH]
//                     [--sdl-yardstick PATH] [--x-blink PATH] [--web DIR --web-script PATH]
//                     [--window SECONDS] [--runs N] [--only SECTION,...]
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::vector<char*> Argv(const Args& args) {
  std::vector<char*> v;
  for (const std::string& a : args) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int failures = 0;

// One line per figure: the figure, its yardstick and whether the target is met.
void Report(const std::string& what, const std::string& figure, const std::string& beside, bool has_target,
            bool met) {
  std::printf("  %-52s %-12s %s%s\n", what.c_str(), figure.c_str(), beside.c_str(),
              has_target ? (met ? "  [met]" : "  [NOT MET]") : "");
  if (has_target && !met) ++failures;
}

void Skip(const std::string& what, const std::string& why) { std::printf("  %-52s skipped: %s\n", what.c_str(), why.c_str()); }

std::string Fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// Run time of all threads of `pid` in seconds, or -1 when unavailable.
double SchedSeconds(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  double total = 0;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream f(dir + "/" + e->d_name + "/schedstat");
    long long ns = 0;
    if (f >> ns) {
      total += static_cast<double>(ns) / 1e9;
      any = true;
    }
  }
  closedir(d);
  return any ? total : -1;
}

// ---- Plain child processes (no terminal) ----

struct Finished {
  double wall_ms = 0;
  int status = -1;   // exit status, or 128 + signal
  long maxrss_kb = 0;
};

Finished RunToEnd(const Args& args) {
  const int64_t t0 = NowUs();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    auto v = Argv(args);
    execvp(v[0], v.data());
    _exit(127);
  }
  int st = 0;
  rusage ru{};
  wait4(pid, &st, 0, &ru);
  Finished f;
  f.wall_ms = static_cast<double>(NowUs() - t0) / 1000.0;
  f.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  f.maxrss_kb = ru.ru_maxrss;
  return f;
}

// ---- Children on a pseudo-terminal, as a user's terminal would run them ----

// A terminal's size in cells, and its name in a figure.
struct PtySize {
  int cols = 80, rows = 25;
  std::string Name() const { return std::to_string(cols) + "x" + std::to_string(rows); }
};

class PtyChild {
 public:
  // Starts `args` on a fresh pty (80x25 unless told); the clock starts just before fork.
  explicit PtyChild(const Args& args, const std::vector<std::string>& env = {}, PtySize size = {}) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(size.rows);
    ws.ws_col = static_cast<unsigned short>(size.cols);
    start_us_ = NowUs();
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("COLORTERM", "truecolor", 1);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      auto v = Argv(args);
      execvp(v[0], v.data());
      _exit(127);
    }
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      Reap();
    }
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return pid_ > 0 && fd_ >= 0; }
  pid_t pid() const { return pid_; }

  // Reads until `until_us` (absolute) or the child's end; returns the bytes.
  // Answers the queries a terminal answers (device attributes, cursor position).
  std::string ReadUntil(int64_t until_us, int64_t quiet_us = 0) {
    std::string got;
    int64_t last = NowUs();
    for (;;) {
      const int64_t now = NowUs();
      if (now >= until_us) break;
      if (quiet_us > 0 && !got.empty() && now - last >= quiet_us) break;
      int64_t wait_us = until_us - now;
      if (quiet_us > 0 && !got.empty()) wait_us = std::min(wait_us, quiet_us - (now - last));
      pollfd p{fd_, POLLIN, 0};
      const int r = poll(&p, 1, static_cast<int>(std::max<int64_t>(1, wait_us / 1000)));
      if (r <= 0) continue;
      char buf[65536];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) {
        eof_ = true;
        break;
      }
      if (first_byte_us_ < 0) first_byte_us_ = NowUs() - start_us_;
      last = NowUs();
      got.append(buf, static_cast<size_t>(n));
      Answer(std::string_view(buf, static_cast<size_t>(n)));
    }
    total_ += got.size();
    return got;
  }
  void Send(const std::string& bytes) {
    if (write(fd_, bytes.data(), bytes.size()) < 0) std::perror("pc89_measure: write to pty");
  }
  bool eof() const { return eof_; }
  double first_byte_ms() const { return first_byte_us_ < 0 ? -1 : static_cast<double>(first_byte_us_) / 1000.0; }
  int64_t start_us() const { return start_us_; }

  // CPU of the whole process so far, in seconds: the run time of every thread
  // (/proc/PID/task/*/schedstat, nanoseconds), else user plus system time
  // from /proc/PID/stat (10 ms ticks).
  double CpuSeconds() const {
    const double precise = SchedSeconds(pid_);
    if (precise >= 0) return precise;
    std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream in(s.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
      if (i == 14) utime = std::atoll(field.c_str());
      if (i == 15) stime = std::atoll(field.c_str());
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  bool Exited() {
    if (reaped_) return true;
    int st = 0;
    rusage ru{};
    if (wait4(pid_, &st, WNOHANG, &ru) == pid_) {
      Done(st, ru);
      return true;
    }
    return false;
  }
  // Ends the child (SIGTERM, then SIGKILL) and returns its peak memory in KB.
  long Stop() {
    if (!reaped_) {
      kill(pid_, SIGTERM);
      const int64_t until = NowUs() + 2'000'000;
      while (!Exited() && NowUs() < until) ReadUntil(NowUs() + 20'000);
      if (!reaped_) {
        kill(pid_, SIGKILL);
        Reap();
      }
    }
    return maxrss_kb_;
  }
  int status() const { return status_; }

 private:
  void Reap() {
    int st = 0;
    rusage ru{};
    if (wait4(pid_, &st, 0, &ru) == pid_) Done(st, ru);
  }
  void Done(int st, const rusage& ru) {
    reaped_ = true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    maxrss_kb_ = ru.ru_maxrss;
  }
  void Answer(std::string_view out) {
    if (out.find("\x1b[c") != std::string_view::npos || out.find("\x1b[0c") != std::string_view::npos)
      Send("\x1b[?62;22c");
    if (out.find("\x1b[6n") != std::string_view::npos) Send("\x1b[1;1R");
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  int64_t start_us_ = 0;
  int64_t first_byte_us_ = -1;
  size_t total_ = 0;
  bool eof_ = false;
  bool reaped_ = false;
  int status_ = -1;
  long maxrss_kb_ = 0;
};

struct Config {
  std::string pc89;
  std::string yardstick;      // an ncurses program that changes two columns
  std::string x_first_frame;  // times a window's first frame
  std::string sdl_yardstick;  // a plain SDL2 window
  std::string x_blink;        // a bare X client blinking one cell
  std::string web;            // the web build (web/dist)
  std::string web_script;     // what measures it in a browser
  std::string only;           // the sections to run, "," between; empty: all
  double window_s = 5;
  int runs = 15;
};

// The terminal front-end runs here when pc89 runs marquee on a pty for a
// moment without refusing.
bool TerminalRuns(const Config& c, std::string& why) {
  PtyChild p({c.pc89, "--frontend", "terminal", "--mute", "marquee"});
  const std::string out = p.ReadUntil(NowUs() + 1'500'000);
  if (p.Exited() && p.status() != 0) {
    why = out.substr(0, out.find('\n'));
    while (!why.empty() && (why.back() == '\r' || why.back() == '\n')) why.pop_back();
    if (why.empty()) why = "pc89 --frontend terminal ended with " + std::to_string(p.status());
    return false;
  }
  p.Stop();
  return true;
}

// ---- The figures ----

void Headless(const Config& c) {
  std::printf("headless\n");
  std::vector<double> pc, echo;
  for (int i = 0; i < c.runs; ++i) {
    pc.push_back(RunToEnd({c.pc89, "--frontend", "headless", "--max-time", "0.01", "--screen-text", "/dev/null",
                           "marquee"})
                     .wall_ms);
    echo.push_back(RunToEnd({"/bin/echo", "x"}).wall_ms);
  }
  Report("start-up to the first frame (marquee)", Fmt("%.2f ms", Median(pc)),
         "/bin/echo: " + Fmt("%.2f ms", Median(echo)), false, true);

  const Finished hour =
      RunToEnd({c.pc89, "--frontend", "headless", "--max-time", "3600", "--screen-text", "/dev/null", "marquee"});
  Report("an hour of the marquee", Fmt("%.3f s", hour.wall_ms / 1000), "target < 1 s", true,
         hour.status == 124 && hour.wall_ms < 1000);
  Report("  emulated seconds per real second", Fmt("%.0f", 3600.0 / (hour.wall_ms / 1000)), "", false, true);
  const Finished echo_mem = RunToEnd({"/bin/echo", "x"});
  Report("peak memory, headless marquee hour", Fmt("%.1f MB", static_cast<double>(hour.maxrss_kb) / 1024),
         "/bin/echo: " + Fmt("%.1f MB", static_cast<double>(echo_mem.maxrss_kb) / 1024) + "; target < 10 MB", true,
         hour.maxrss_kb < 10 * 1024);

  // A 10 MB key script from a file: the menu asked again five million times.
  // It is read an item at a time, so the run holds the text and no more.
  const std::string script = "/tmp/pc89-measure-keys-" + std::to_string(getpid()) + ".keys";
  {
    std::ofstream keys(script, std::ios::binary);
    for (int i = 0; i < 5'000'000; ++i) keys << "9\n";
  }
  const Finished big = RunToEnd({c.pc89, "--frontend", "headless", "--max-time", "1e9", "--keys-file", script,
                                 "--screen-text", "/dev/null", "turtle_demos"});
  std::remove(script.c_str());
  Report("peak memory, a 10 MB key script (--keys-file)", Fmt("%.1f MB", static_cast<double>(big.maxrss_kb) / 1024),
         Fmt("%.2f s; target < the marquee hour's + 15 MB", big.wall_ms / 1000), true,
         big.status == 124 && big.maxrss_kb < hour.maxrss_kb + 15 * 1024);

  // Ten minutes of the rat (menu option 3), then Enter and option 4. Its
  // forward steps are counted by their 20 Hz click in the sound log.
  const std::string log = "/tmp/pc89-measure-rat-" + std::to_string(getpid()) + ".log";
  const double rat_s = 600;
  const Finished rat = RunToEnd({c.pc89, "--frontend", "headless", "--max-time", "3600", "--sound-log", log, "--keys",
                                 "3<Enter><wait " + Fmt("%.0f", rat_s) + "><Enter>4<Enter>", "turtle_demos"});
  std::ifstream in(log);
  std::string line;
  long clicks = 0;
  while (std::getline(in, line))
    if (line.size() > 3 && line.compare(line.size() - 3, 3, " 20") == 0) ++clicks;
  std::remove(log.c_str());
  const double wall_s = rat.wall_ms / 1000;
  Report("rat steps per real second (forward steps)", Fmt("%.0f", static_cast<double>(clicks) / wall_s),
         std::to_string(clicks) + " steps in " + Fmt("%.0f emulated s, ", rat_s) + Fmt("%.3f s real", wall_s), false,
         true);
  Report("  emulated seconds per real second (rat)", Fmt("%.0f", rat_s / wall_s),
         rat.status == 0 ? "" : "(turtle_demos ended with " + std::to_string(rat.status) + ")", false, true);
}

// What plain ncurses writes for the marquee's first screen, one step (two
// changed columns) and one echoed character; -1 when it is not available.
void NcursesBytes(const Config& c, long& first, long& step, long& echo) {
  first = step = echo = -1;
  if (c.yardstick.empty()) return;
  PtyChild y({c.yardstick});
  const std::string out = y.ReadUntil(NowUs() + 3'000'000);
  const size_t at = out.find("FIRST ");
  if (at != std::string::npos) std::sscanf(out.c_str() + at, "FIRST %ld STEP %ld ECHO %ld", &first, &step, &echo);
}

// A wait to watch: a program, the keys that bring it there (sent one at a
// time, as a person types), and what kind of wait it is.
struct WaitCase {
  const char* figure;
  const char* program;
  std::vector<std::string> keys;
  Args options = {};       // more options for pc89
  double settle_s = 0.5;   // from the last key to the start of the watch
  double watch_s = 0;      // how long to watch; 0: --window
  double target = 0.5;     // % of a core
};

const std::vector<WaitCase>& WaitCases() {
  static const std::vector<WaitCase> cases = {
      {"CPU while waiting in Delay (marquee)", "marquee", {}},
      {"CPU while waiting in line input (memory_viewer)", "memory_viewer", {}},
      {"CPU while waiting in ReadKey (memory_viewer dump)", "memory_viewer", {"B800\r", "0\r"}},
      {"CPU of the bit editor's poll loop", "byte_editor", {"B800\r", "0\r", "2\r", "M", "\r", "S"}},
      // With seed 6 the rat searches for 20 s (Delay), then takes about 150
      // paced steps in a row, from 20.05 s to 21.55 s (its headless sound log).
      {"CPU of the rat's paced steps (turtle_demos)", "turtle_demos", {"3\r"}, {"--seed", "6"}, 20.1, 1.2, 0.3},
  };
  return cases;
}

// Starts `program` on the pty, waits for its first screen, types `keys`.
void BringTo(PtyChild& p, const std::vector<std::string>& keys) {
  p.ReadUntil(p.start_us() + 3'000'000, 300'000);
  for (const std::string& k : keys) {
    p.Send(k);
    p.ReadUntil(NowUs() + 150'000);
  }
}

// Start-up: the first byte on the pty, beside /bin/echo in the same harness.
void TerminalStartUp(const Config& c) {
  std::vector<double> pc, echo;
  for (int i = 0; i < c.runs; ++i) {
    {
      PtyChild p({c.pc89, "--frontend", "terminal", "--mute", "marquee"});
      p.ReadUntil(NowUs() + 2'000'000, 1);
      pc.push_back(p.first_byte_ms());
      p.Stop();
    }
    {
      PtyChild e({"/bin/echo", "x"});
      e.ReadUntil(NowUs() + 2'000'000, 1);
      echo.push_back(e.first_byte_ms());
    }
  }
  const double ratio = Median(pc) / Median(echo);
  Report("start-up to the first byte (marquee)", Fmt("%.2f ms", Median(pc)),
         "/bin/echo: " + Fmt("%.2f ms", Median(echo)) + Fmt(" (%.2fx; target <= 1.3x)", ratio), true, ratio <= 1.3);
}

// Every kind of wait, beside cat waiting for input on a pty; then the peak
// memory of all those runs.
void TerminalWaits(const Config& c, const PtySize& size) {
  PtyChild cat({"cat"}, {}, size);
  cat.ReadUntil(NowUs() + 300'000);
  long peak_kb = 0;
  std::string peak_of;
  for (const WaitCase& w : WaitCases()) {
    Args args = {c.pc89, "--frontend", "terminal", "--mute"};
    args.insert(args.end(), w.options.begin(), w.options.end());
    args.push_back(w.program);
    PtyChild p(args, {}, size);
    BringTo(p, w.keys);
    p.ReadUntil(NowUs() + static_cast<int64_t>(w.settle_s * 1e6));
    const double cpu0 = p.CpuSeconds(), cat0 = cat.CpuSeconds();
    const int64_t t0 = NowUs();
    const std::string written = p.ReadUntil(t0 + static_cast<int64_t>((w.watch_s > 0 ? w.watch_s : c.window_s) * 1e6));
    const double secs = static_cast<double>(NowUs() - t0) / 1e6;
    const double pct = 100.0 * (p.CpuSeconds() - cpu0) / secs;
    const double cat_pct = 100.0 * (cat.CpuSeconds() - cat0) / secs;
    const bool alive = !p.Exited();
    Report(std::string(w.figure) + ", " + size.Name(), alive ? Fmt("%.2f %%", pct) : "(program ended)",
           Fmt("cat: %.2f %%; ", cat_pct) + Fmt("%.0f B/s written; ", static_cast<double>(written.size()) / secs) +
               Fmt("target < %.1f %%", w.target),
           true, alive && pct < w.target);
    const long kb = p.Stop();
    if (kb > peak_kb) {
      peak_kb = kb;
      peak_of = w.program;
    }
  }
  const long cat_kb = cat.Stop();
  Report("peak memory, terminal " + size.Name() + " (muted; largest: " + peak_of + ")",
         Fmt("%.1f MB", static_cast<double>(peak_kb) / 1024),
         Fmt("cat: %.1f MB; target < 10 MB", static_cast<double>(cat_kb) / 1024), true, peak_kb < 10 * 1024);
}

// The bit editor's F10 ends in a bell: the sound device opens for it.
void TerminalWithSound(const Config& c) {
  PtyChild p({c.pc89, "--frontend", "terminal", "byte_editor"}, {"SDL_AUDIODRIVER=dummy"});
  BringTo(p, {"B800\r", "0\r", "2\r", "M", "\r", "S", "\x1b[21~"});
  p.ReadUntil(NowUs() + 1'000'000);
  const long kb = p.Stop();
  Report("peak memory with the sound device (byte_editor's bell)", Fmt("%.1f MB", static_cast<double>(kb) / 1024),
         "SDL's dummy audio driver; target < 25 MB", true, kb < 25 * 1024);
}

// Bytes written: the marquee's first screen and its steps, and one echoed
// key of the memory viewer's prompt, each beside plain ncurses.
void TerminalBytes(const Config& c, const PtySize& size) {
  long nc_first = -1, nc_step = -1, nc_echo = -1;
  NcursesBytes(c, nc_first, nc_step, nc_echo);
  {
    const double speed = 5;
    PtyChild p({c.pc89, "--frontend", "terminal", "--mute", "--speed", "5", "marquee"}, {}, size);
    const std::string first = p.ReadUntil(p.start_us() + 3'000'000, 300'000);
    Report("bytes of the first full screen (marquee), " + size.Name(), std::to_string(first.size()) + " B",
           nc_first >= 0 ? "ncurses: " + std::to_string(nc_first) + " B" : "", false, true);
    const int64_t t0 = NowUs();
    const std::string later = p.ReadUntil(t0 + static_cast<int64_t>(c.window_s * 1e6));
    const double steps = c.window_s * speed / 5.0;
    const double per_step = static_cast<double>(later.size()) / steps;
    Report("bytes of one marquee step (--speed 5), " + size.Name(), Fmt("%.0f B", per_step),
           (nc_step >= 0 ? "ncurses, two columns: " + std::to_string(nc_step) + " B; " : std::string()) +
               "target < 750 B",
           true, per_step < 750);
    p.Stop();
  }
  {
    // Ten emulated minutes in, when many cells blink: at 100 times the pace,
    // a step every 50 ms after 6 s. The blink keeps the host's own time.
    const double speed = 100;
    PtyChild p({c.pc89, "--frontend", "terminal", "--mute", "--speed", "100", "marquee"}, {}, size);
    p.ReadUntil(p.start_us() + 6'000'000);
    const int64_t t0 = NowUs();
    const std::string later = p.ReadUntil(t0 + static_cast<int64_t>(c.window_s * 1e6));
    const double steps = static_cast<double>(NowUs() - t0) / 1e6 * speed / 5.0;
    const double per_step = static_cast<double>(later.size()) / steps;
    Report("bytes of a marquee step after ten minutes, " + size.Name(), Fmt("%.0f B", per_step),
           "--speed 100, the blink included; target < 750 B", true, per_step < 750);
    p.Stop();
  }
  PtyChild p({c.pc89, "--frontend", "terminal", "--mute", "memory_viewer"}, {}, size);
  BringTo(p, {});
  p.Send("A");
  const std::string echoed = p.ReadUntil(NowUs() + 1'000'000, 200'000);
  Report("bytes of one echoed key (memory_viewer), " + size.Name(), std::to_string(echoed.size()) + " B",
         nc_echo >= 0 ? "ncurses: " + std::to_string(nc_echo) + " B" : "", false, true);
  p.Stop();
}

void Terminal(const Config& c) {
  std::printf("terminal (pty 80x25 and 200x60, TERM=xterm-256color, COLORTERM=truecolor)\n");
  std::string why;
  if (!TerminalRuns(c, why)) {
    std::printf("  (pc89 said: %s)\n", why.c_str());
    for (const char* f : {"start-up to the first byte", "CPU while waiting (every kind)", "peak memory, terminal",
                          "peak memory with the sound device",
                          "bytes of the first full screen", "bytes of one marquee step", "bytes of one echoed key"})
      Skip(f, "the terminal front-end does not run here");
    return;
  }
  TerminalStartUp(c);
  // What the terminal's size changes: nothing of the CPU or the bytes.
  for (const PtySize& size : {PtySize{80, 25}, PtySize{200, 60}}) {
    TerminalWaits(c, size);
    TerminalBytes(c, size);
  }
  TerminalWithSound(c);
}

// ---- The window, on an X display (Xvfb when there is none) ----

// The last CPU this process may run on; -1 when that cannot be known.
int LastCpu() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return -1;
  for (int i = CPU_SETSIZE - 1; i >= 0; --i)
    if (CPU_ISSET(i, &set)) return i;
  return -1;
}

// A child with its own environment, no terminal; output kept in a pipe;
// held to CPU `cpu` when given one.
class Child {
 public:
  Child(const Args& args, const std::vector<std::string>& env, int cpu = -1) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
      }
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      close(fds[0]);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      auto v = Argv(args);
      execvp(v[0], v.data());
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    Stop();
    if (fd_ >= 0) close(fd_);
  }
  std::string Output() {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) out_.append(buf, static_cast<size_t>(n));
    return out_;
  }
  bool Exited() {
    if (reaped_) return true;
    int st = 0;
    rusage ru{};
    if (wait4(pid_, &st, WNOHANG, &ru) == pid_) Done(st, ru);
    return reaped_;
  }
  bool WaitFor(double seconds) {
    const int64_t until = NowUs() + static_cast<int64_t>(seconds * 1e6);
    while (!Exited() && NowUs() < until) usleep(5000);
    return reaped_;
  }
  double CpuSeconds() const {
    const double precise = SchedSeconds(pid_);
    if (precise >= 0) return precise;
    std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
    std::string st((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = st.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream in(st.substr(close + 2));
    std::string field;
    long long t = 0;
    for (int i = 3; i <= 15 && in >> field; ++i)
      if (i == 14 || i == 15) t += std::atoll(field.c_str());
    return static_cast<double>(t) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // The peak of its resident memory so far (VmHWM), in KB; 0 once it ended.
  long PeakKb() const {
    std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(f, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
  }
  long Stop() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGTERM);
      if (!WaitFor(2)) {
        kill(pid_, SIGKILL);
        int st = 0;
        rusage ru{};
        if (wait4(pid_, &st, 0, &ru) == pid_) Done(st, ru);
      }
    }
    return maxrss_kb_;
  }
  int status() const { return status_; }

 private:
  void Done(int st, const rusage& ru) {
    reaped_ = true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    maxrss_kb_ = ru.ru_maxrss;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
  bool reaped_ = false;
  int status_ = -1;
  long maxrss_kb_ = 0;
};

// The display to use: $DISPLAY, else a fresh Xvfb with room for the
// window's 1600x1200 (kept in `xvfb`).
std::string Display(std::unique_ptr<Child>& xvfb) {
  if (const char* d = std::getenv("DISPLAY"); d && *d) return d;
  int fds[2];
  if (pipe(fds) != 0) return "";
  xvfb = std::make_unique<Child>(Args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1300x24",
                                      "-nolisten", "tcp"},
                                 std::vector<std::string>{});
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const int64_t until = NowUs() + 5'000'000;
  char ch;
  while (NowUs() < until && poll(&p, 1, 100) >= 0) {
    if (!(p.revents & POLLIN)) continue;
    if (read(fds[0], &ch, 1) != 1 || ch == '\n') break;
    number.push_back(ch);
  }
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

// What `args` writes before it ends (at most `seconds`).
std::string OutputOf(const Args& args, const std::vector<std::string>& env, double seconds = 10) {
  Child c(args, env);
  c.WaitFor(seconds);
  return c.Output();
}

// Types `keys` (xdotool's names) into the window whose title has `title`,
// 150 ms apart, as a person types; false when no such window came up.
bool TypeInto(const std::string& title, const std::vector<std::string>& keys, const std::vector<std::string>& env) {
  std::string id = OutputOf({"xdotool", "search", "--sync", "--name", title}, env, 5);
  id = id.substr(0, id.find('\n'));
  if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return false;
  OutputOf({"xdotool", "windowfocus", "--sync", id}, env, 5);
  for (const std::string& k : keys) {
    OutputOf({"xdotool", "key", k}, env, 5);
    usleep(150'000);
  }
  return true;
}

// A window to watch: a program, the keys that bring it there, and the
// figure's target (a share of one core; 0 for none).
struct WindowCase {
  const char* figure;
  const char* program;
  std::vector<std::string> keys;
  Args options = {};
  double settle_s = 1.5;   // from the last key to the start of the watch
  double watch_s = 0;      // how long to watch; 0: --window
  double target_pct = 0;
  bool idle_text = false;  // waits on a text screen: read against the blinking client too
};

const std::vector<WindowCase>& WindowCases() {
  static const std::vector<WindowCase> cases = {
      {"CPU while waiting in Delay (marquee)", "marquee", {}, {}, 1.5, 0, 0.05, true},
      {"CPU while waiting in line input (memory_viewer)", "memory_viewer", {}, {}, 1.5, 0, 0.05, true},
      // As in the terminal: with seed 6 the rat takes its paced steps from
      // 20.05 s to 21.55 s after option 3.
      {"CPU of the rat's paced steps (turtle_demos)", "turtle_demos", {"3", "Return"}, {"--seed", "6"}, 20.1, 1.2, 0.5},
      {"CPU while the fly flies (fly)", "fly", {}, {"--seed", "5"}, 1.5, 0, 0},
  };
  return cases;
}

void WindowFigures(const Config& c) {
  std::printf("window (X display; Xvfb 1920x1300 when DISPLAY is unset; the window 1600x1200)\n");
  const char* figures[] = {"start-up to the first frame", "CPU while waiting (every case)", "peak memory, window (muted)"};
  if (c.x_first_frame.empty() || c.sdl_yardstick.empty()) {
    for (const char* f : figures) Skip(f, "this build has no X11 or SDL2 (x_first_frame, sdl_blue_window)");
    return;
  }
  // xdotool finds each window (and types its keys): without it every case
  // would read as a window that never came up.
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
    for (const char* f : figures) Skip(f, "no xdotool (tools/setup-deps.sh bench installs it)");
    return;
  }
  std::unique_ptr<Child> xvfb;
  const std::string display = Display(xvfb);
  if (display.empty()) {
    for (const char* f : figures) Skip(f, "no X display and no Xvfb");
    return;
  }
  const std::vector<std::string> env = {"DISPLAY=" + display};
  {
    Child probe({c.pc89, "--frontend", "window", "--mute", "marquee"}, env);
    if (probe.WaitFor(1.5) && probe.status() != 0) {
      std::string why = probe.Output();
      why = why.substr(0, why.find('\n'));
      std::printf("  (pc89 said: %s)\n", why.c_str());
      for (const char* f : figures) Skip(f, "the window front-end does not run here");
      return;
    }
  }
  // The yardsticks: plain SDL2 presenting one frame, with SDL's software
  // renderer and no accelerated framebuffer, and with OpenGL.
  const Args software = {c.sdl_yardstick, "--software"}, opengl = {c.sdl_yardstick};

  auto first_frame = [&](const Args& program, std::string* size = nullptr) {
    Args a = {c.x_first_frame, "--timeout", "10", "--"};
    a.insert(a.end(), program.begin(), program.end());
    const std::string out = OutputOf(a, env, 15);
    double map_ms = -1, frame_ms = -1;
    char wxh[32] = "";
    std::sscanf(out.c_str(), "MAP %lf FRAME %lf SIZE %31s", &map_ms, &frame_ms, wxh);
    if (size) *size = wxh;
    return frame_ms;
  };
  // The first frame is timed beside a software window of pc89's own size
  // too: drawing a first frame costs the X server by the window's area.
  std::vector<double> pc, soft, soft_same, gl;
  std::string size;
  for (int i = 0; i < std::min(c.runs, 9); ++i) {
    pc.push_back(first_frame({c.pc89, "--frontend", "window", "--mute", "marquee"}, &size));
    soft.push_back(first_frame(software));
    if (!size.empty()) soft_same.push_back(first_frame({c.sdl_yardstick, "--software", "--size", size}));
    gl.push_back(first_frame(opengl));
  }
  const double same = soft_same.empty() ? -1 : Median(soft_same);
  const double ratio = Median(pc) / same;
  Report("start-up to the first frame (marquee, " + size + ")", Median(pc) < 0 ? "(no frame)" : Fmt("%.1f ms", Median(pc)),
         "software SDL2 window of that size: " + Fmt("%.1f ms", same) + Fmt(" (%.2fx; target <= 1.2x); ", ratio) +
             "at 640x480: " + Fmt("%.1f ms", Median(soft)) + Fmt(" (%.2fx); ", Median(pc) / Median(soft)) +
             "OpenGL at 640x480: " + Fmt("%.1f ms", Median(gl)),
         true, Median(pc) > 0 && same > 0 && ratio <= 1.2);

  // The idle yardsticks run all along; each case is watched beside the
  // software one and the bare X client blinking a cell over the same seconds,
  // the client and pc89 on the same CPU, so that both wake on the same core.
  Child soft_idle(software, env), gl_idle(opengl, env);
  const int cpu = LastCpu();
  Child blink(c.x_blink.empty() ? Args{"sleep", "600"} : Args{c.x_blink}, env, cpu);
  usleep(1'000'000);
  long marquee_kb = 0, peak_kb = 0;
  std::string peak_of;
  for (const WindowCase& w : WindowCases()) {
    Args args = {c.pc89, "--frontend", "window", "--mute"};
    args.insert(args.end(), w.options.begin(), w.options.end());
    args.push_back(w.program);
    Child p(args, env, cpu);
    if (!TypeInto(std::string(w.program) + " - pc89", w.keys, env)) {
      Skip(w.figure, "its window did not come up");
      continue;
    }
    usleep(static_cast<useconds_t>(w.settle_s * 1e6));
    const double cpu0 = p.CpuSeconds(), y0 = soft_idle.CpuSeconds(), b0 = blink.CpuSeconds();
    const int64_t t0 = NowUs();
    usleep(static_cast<useconds_t>((w.watch_s > 0 ? w.watch_s : c.window_s) * 1e6));
    const double secs = static_cast<double>(NowUs() - t0) / 1e6;
    const auto pct_of = [&](const Child& x, double from) { return 100.0 * (x.CpuSeconds() - from) / secs; };
    const double pct = pct_of(p, cpu0);
    const bool alive = !p.Exited();
    const double blink_pct = pct_of(blink, b0);
    const std::string beside = Fmt("idle software SDL2 window: %.3f %%", pct_of(soft_idle, y0)) +
                               (c.x_blink.empty() ? ""
                                                  : Fmt(", bare X client blinking a cell: %.3f %%", blink_pct) +
                                                        (w.idle_text && blink_pct > 0
                                                             ? Fmt(" (%.2fx; target <= 1.2x: ", pct / blink_pct) +
                                                                   (pct / blink_pct <= 1.2 ? "met)" : "NOT MET)")
                                                             : "")) +
                               (w.target_pct > 0 ? Fmt("; target <= %.2f %%", w.target_pct) : std::string());
    Report(w.figure, alive ? Fmt("%.3f %%", pct) : "(program ended)", beside, w.target_pct > 0,
           alive && pct <= w.target_pct);
    // Its peak while it ran, not what ending it may add.
    const long kb = p.PeakKb();
    if (std::string(w.program) == "marquee") marquee_kb = kb;
    if (kb > peak_kb) {
      peak_kb = kb;
      peak_of = w.program;
    }
    p.Stop();
  }
  const long soft_kb = soft_idle.PeakKb(), gl_kb = gl_idle.PeakKb();
  soft_idle.Stop();
  gl_idle.Stop();
  blink.Stop();
  Report("peak memory, window (muted, marquee)", Fmt("%.1f MB", static_cast<double>(marquee_kb) / 1024),
         Fmt("software SDL2 window (640x480): %.1f MB", static_cast<double>(soft_kb) / 1024) +
             Fmt(", target <= %.1f MB; ", static_cast<double>(soft_kb) / 1024 + 0.5) +
             Fmt("OpenGL: %.1f MB; ", static_cast<double>(gl_kb) / 1024) + "largest of the runs above: " + peak_of +
             Fmt(", %.1f MB", static_cast<double>(peak_kb) / 1024),
         true, marquee_kb > 0 && marquee_kb <= soft_kb + 512);
}

// ---- The browser: the page in Chromium ----

void BrowserFigures(const Config& c) {
  std::printf("browser (Chromium, headless; the page served on 127.0.0.1)\n");
  const char* figures[] = {"first frame (marquee)", "gzipped size of the first load"};
  if (c.web.empty() || access((c.web + "/index.html").c_str(), R_OK) != 0) {
    for (const char* f : figures) Skip(f, "no web build (make web)");
    return;
  }
  const std::string out =
      OutputOf({"node", c.web_script, c.web, std::to_string(std::min(c.runs, 9))}, {}, 180);
  double pc_ms = -1, blank_ms = -1;
  long gz = -1, raw = -1, wasm_gz = -1;
  const size_t at = out.find("FIRST ");
  if (at == std::string::npos ||
      std::sscanf(out.c_str() + at, "FIRST %lf BLANK %lf GZIP %ld RAW %ld WASM %ld", &pc_ms, &blank_ms, &gz, &raw,
                  &wasm_gz) != 5) {
    std::string why = out.substr(0, out.find('\n'));
    for (const char* f : figures) Skip(f, why.empty() ? "the browser did not run" : why);
    return;
  }
  Report("first frame (marquee)", Fmt("%.0f ms", pc_ms),
         Fmt("a page drawing one canvas frame: %.0f ms", blank_ms), false, true);
  Report("gzipped size of the first load", Fmt("%.0f KB", static_cast<double>(gz) / 1024),
         Fmt("%.0f KB unzipped; ", static_cast<double>(raw) / 1024) +
             Fmt("pc89.wasm %.0f KB of it", static_cast<double>(wasm_gz) / 1024),
         false, true);
}

}  // namespace

int main(int argc, char** argv) {
  Config c;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--pc89") c.pc89 = next();
    else if (a == "--yardstick") c.yardstick = next();
    else if (a == "--x-first-frame") c.x_first_frame = next();
    else if (a == "--sdl-yardstick") c.sdl_yardstick = next();
    else if (a == "--x-blink") c.x_blink = next();
    else if (a == "--web") c.web = next();
    else if (a == "--web-script") c.web_script = next();
    else if (a == "--only") c.only = "," + next() + ",";
    else if (a == "--window") c.window_s = std::atof(next().c_str());
    else if (a == "--runs") c.runs = std::max(1, std::atoi(next().c_str()));
    else {
      std::fprintf(stderr,
                   "usage: pc89_measure --pc89 PATH [--yardstick PATH] [--x-first-frame PATH] [--sdl-yardstick PATH] [--x-blink PATH]\n"
                   "                    [--web DIR --web-script PATH] [--window SECONDS] [--runs N]\n"
                   "                    [--only headless,terminal,window,browser]\n");
      return 2;
    }
  }
  if (c.pc89.empty() || access(c.pc89.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "pc89_measure: --pc89 must name the pc89 executable\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const auto wanted = [&](const char* section) { return c.only.empty() || c.only.find(std::string(",") + section + ",") != std::string::npos; };
  if (wanted("headless")) Headless(c);
  if (wanted("terminal")) Terminal(c);
  if (wanted("window")) WindowFigures(c);
  if (wanted("browser")) BrowserFigures(c);
  if (failures) std::printf("%d figure(s) missed their target\n", failures);
  return 0;
}
