// The terminal front-end on a pseudo-terminal that answers its questions as
// each kind of terminal would: the graphics screen as pixels or cells, the
// user's cursor style and colours given back, one write per redraw.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class FakeTerminal {
 public:
  // `reply`: the answers to the second round of questions; `identity`: those
  // to the first, before the cursor position report.
  explicit FakeTerminal(std::string reply, int cols = 80, int rows = 25, std::string identity = "",
                        bool background = false, const char* term = "xterm-256color")
      : reply_(std::move(reply)), identity_(std::move(identity)) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_xpixel = static_cast<unsigned short>(8 * cols);
    ws.ws_ypixel = static_cast<unsigned short>(16 * rows);
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      setenv("TERM", term, 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("PC89_FRONTEND", "terminal", 1);
      unsetenv("TMUX");
      unsetenv("STY");
      if (background) {
        // In a process group of its own, not the terminal's foreground one.
        const pid_t child = fork();
        if (child == 0) {
          setpgid(0, 0);
          execl(PC89_KEY_ECHO, PC89_KEY_ECHO, static_cast<char*>(nullptr));
          _exit(127);
        }
        int status = 0;
        waitpid(child, &status, WUNTRACED);
        if (WIFSTOPPED(status)) kill(child, SIGKILL), _exit(126);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
      }
      execl(PC89_KEY_ECHO, PC89_KEY_ECHO, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~FakeTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  // Reads what the program writes until `text` has come (5 s at most),
  // answering the probe on the way.
  bool ReadUntil(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[65536];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      out_.append(buf, static_cast<size_t>(n));
      if (!identified_ && out_.find("\x1b[6n") != std::string::npos) {
        identified_ = true;
        Type(identity_ + "\x1b[1;1R");
      }
      if (identified_ && !answered_ && out_.find("\x1b[c") != std::string::npos) {
        answered_ = true;
        Type(reply_);
      }
    }
    return true;
  }
  void Type(const std::string& s) { ASSERT_EQ(write(fd_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  std::string& out() { return out_; }
  void Signal(int sig) { kill(pid_, sig); }
  // A new size, as a terminal's window that was resized (no pixels told).
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(fd_, TIOCSWINSZ, &ws);
    kill(pid_, SIGWINCH);
  }
  // The program's exit status, once it has ended (5 s at most); -1 if not.
  int Wait() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      Settle(10);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      poll(nullptr, 0, 1);  // the terminal has closed: wait for the process itself
    }
    return -1;
  }
  // The program's write calls so far (the kernel's count, /proc/PID/io).
  long Writes() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string key;
    long value = -1;
    while (io >> key >> value)
      if (key == "syscw:") return value;
    return -1;
  }
  // Reads until the program has been quiet for `ms`.
  void Settle(int ms) {
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) return;
      char buf[65536];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      out_.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  std::string reply_;
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  std::string identity_;
  bool identified_ = false, answered_ = false;
};

TEST(TerminalPixels, ShowsTheGraphicsScreenTheWayTheTerminalAnswered) {
  const struct {
    const char* name;
    std::string reply;
    std::string shows, never;
    int cols = 80, rows = 25;
  } cases[] = {
      // 640x400 pixels less the last row: 320x240, the largest whole factor.
      {"sixel", "\x1b[?62;4;22c", "\x1bP0;1;0q\"1;1;320;240", "\x1b_Ga=T"},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", "\x1b_Ga=T,q=2,C=1,f=24,o=z,i=89,p=1,s=320,v=240", "\x1bP0;1"},
      // 1600x944 would take three times 320x240; the terminal takes less, and says so.
      {"sixel within its geometry", "\x1b[?2;0;700;600S\x1b[?62;4;22c", "\x1bP0;1;0q\"1;1;640;480", "\x1b_Ga=T",
       200, 60},
      {"sixel within xterm's own limit", "\x1b[?62;4;22c", "\x1bP0;1;0q\"1;1;960;720", "\x1b_Ga=T", 200, 60},
      {"cells", "\x1b[?62;22c", "\xe2\x96\x84\xe2\x96\x84\xe2\x96\x84", "\x1bP0;1"},
  };
  for (const auto& c : cases) {
    FakeTerminal t(c.reply, c.cols, c.rows);
    ASSERT_TRUE(t.ReadUntil("keys:")) << c.name;
    t.out().clear();
    t.Type("g");
    EXPECT_TRUE(t.ReadUntil(c.shows)) << c.name << ": " << t.out().substr(0, 200);
    EXPECT_EQ(t.out().find(c.never), std::string::npos) << c.name;
    t.Type("xq");
    t.out().clear();
    EXPECT_TRUE(t.ReadUntil("(113)")) << c.name;
  }
}

// The window's size in pixels as the terminal tells it (XTWINOPS 14 and 16)
// rules over the kernel's, and is asked again at every resize: a kitty of
// 240x75 cells of 16x32 pixels takes nine times 320x240, centred.
TEST(TerminalPixels, FillsTheWindowTheTerminalTellsAgainOnEveryResize) {
  FakeTerminal t("\x1b_Gi=31;OK\x1b\\\x1b[4;2400;3840t\x1b[6;32;16t\x1b[?62;22c", 240, 75);
  ASSERT_TRUE(t.ReadUntil("keys:"));
  t.out().clear();
  t.Type("g");
  // 2880x2160 is 180x68 cells: from column 31 and row 4 of the 74 above the last.
  ASSERT_TRUE(t.ReadUntil("s=2880,v=2160")) << t.out().substr(0, 300);
  EXPECT_NE(t.out().find("\x1b[4;31H"), std::string::npos);
  t.out().clear();
  t.Resize(120, 40);
  ASSERT_TRUE(t.ReadUntil("\x1b[14t\x1b[16t"));
  t.Type("\x1b[4;1000;1920t\x1b[6;32;16t");  // a shorter window than its cells say
  EXPECT_TRUE(t.ReadUntil("s=1280,v=960")) << t.out().substr(0, 300);
  t.Type("xq");
  EXPECT_TRUE(t.ReadUntil("(113)"));
}

// What an xterm answers: DA1 without sixel, the user's steady underline
// cursor and two colours of their own; the rest of the palette unanswered.
const std::string kXtermReply =
    "\x1bP1$r4 q\x1b\\\x1b]4;3;rgb:1212/3434/5656\x1b\\\x1b]4;130;rgb:0101/0202/0303\x1b\\\x1b[?64;1;2;22c";

TEST(TerminalPty, SetsTheCgaColoursAndGivesBackTheUsersOwn) {
  FakeTerminal t(kXtermReply);
  ASSERT_TRUE(t.ReadUntil("keys:"));
  // xterm-256color: the CGA's brown in the entry nearest to it, 130.
  EXPECT_NE(t.out().find("\x1b]4;130;rgb:aa/55/00\x1b\\"), std::string::npos);
  // Stopped, the user's colours come back; continued, the CGA's again.
  // (Alone in its session the program is not really stopped: it goes on at once.)
  t.out().clear();
  t.Signal(SIGTSTP);
  const std::string theirs = "\x1b]4;130;rgb:0101/0202/0303\x1b\\";
  ASSERT_TRUE(t.ReadUntil(theirs));
  t.out().erase(0, t.out().find(theirs) + theirs.size());
  t.Signal(SIGCONT);
  ASSERT_TRUE(t.ReadUntil("\x1b]4;130;rgb:aa/55/00\x1b\\"));
  t.out().clear();
  t.Type("q");
  ASSERT_TRUE(t.ReadUntil("(113)"));
  t.Settle(300);
  const std::string& end = t.out();
  EXPECT_NE(end.find("\x1b[4 q"), std::string::npos) << "the cursor style is not given back";
  EXPECT_NE(end.find("\x1b]4;130;rgb:0101/0202/0303\x1b\\"), std::string::npos) << "colour 130 is not given back";
  // An entry whose colour was not told gets the terminal's default, and
  // the palette as a whole is never reset.
  EXPECT_NE(end.find("\x1b]104;19\x1b\\"), std::string::npos);
  EXPECT_EQ(end.find("\x1b]104\a"), std::string::npos);
  EXPECT_EQ(end.find("\x1b]4;3;"), std::string::npos) << "an entry pc89 did not change is touched";
}

TEST(TerminalPty, WritesEachRedrawOnce) {
  for (const auto& [cols, rows] : {std::pair{80, 25}, std::pair{200, 60}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    FakeTerminal t(kXtermReply, cols, rows);
    ASSERT_TRUE(t.ReadUntil("keys:"));
    t.Settle(200);
    // Each key is read, echoed on a line of its own and drawn: one redraw.
    for (const char key : std::string("acdef")) {  // not "b", which starts a word blinking
      const long before = t.Writes();
      t.Type(std::string(1, key));
      ASSERT_TRUE(t.ReadUntil("(" + std::to_string(key) + ")"));
      t.Settle(150);
      EXPECT_EQ(t.Writes() - before, 1) << "key " << key;
    }
    t.Type("q");
    ASSERT_TRUE(t.ReadUntil("(113)"));
  }
}

}  // namespace

namespace {

constexpr auto npos = std::string::npos;

// Under tmux 3.3 neither APC nor DCS is asked: it would take the kitty
// query for the pane's title, which stays after the end. The palette is
// asked, but tmux 3.3 answers without the entry's number (as here), which
// names no colour: nothing is set, nothing written back.
TEST(TerminalPty, AsksNeitherApcNorDcsUnderAnOldTmux) {
  FakeTerminal t("\x1b]4;rgb:1212/3434/5656\x1b\\\x1b[?62;22c", 80, 25, "\x1b[>84;0;0c\x1bP>|tmux 3.3a\x1b\\", false,
                 "tmux-256color");
  ASSERT_TRUE(t.ReadUntil("keys:"));
  t.Type("q");
  ASSERT_TRUE(t.ReadUntil("(113)"));
  t.Settle(200);
  for (const char* intro : {"\x1b_", "\x1bP"}) EXPECT_EQ(t.out().find(intro), npos) << intro + 1;
  EXPECT_NE(t.out().find("\x1b]4;130;?"), npos) << "the palette is not asked";
  EXPECT_EQ(t.out().find("\x1b]4;130;rgb"), npos) << "a colour is set that tmux never told";
}

// Palette answers go back at the end only in a colour's own grammar: a C1
// control in UTF-8, or a megabyte of answer, is never written back.
TEST(TerminalPty, GivesBackOnlyColoursInTheirGrammar) {
  const std::string hostile = "\x1b]4;130;rgb:\xc2\x9b" "2J/00/00\x1b\\\x1b]4;34;rgb:" + std::string(1 << 20, 'a') +
                              "\x1b\\\x1b]4;19;rgb:1/2/3\x1b\\\x1b[?64;22c";
  FakeTerminal t(hostile);
  ASSERT_TRUE(t.ReadUntil("keys:"));
  t.out().clear();
  t.Type("q");
  ASSERT_TRUE(t.ReadUntil("(113)"));
  t.Settle(300);
  const std::string& end = t.out();
  EXPECT_LT(end.size(), 64u * 1024) << "an answer is written back";
  EXPECT_EQ(end.find("\xc2\x9b"), npos);
  EXPECT_NE(end.find("\x1b]104;130\x1b\\"), npos) << "entries answered badly get their default";
  EXPECT_NE(end.find("\x1b]104;34\x1b\\"), npos);
  EXPECT_NE(end.find("\x1b]4;19;rgb:1/2/3\x1b\\"), npos) << "a good answer beside bad ones is lost";
}

// Started in the background (as `timeout 5 pc89 fly` does), the terminal
// would stop it at its first change of the settings: it refuses at once.
TEST(TerminalPty, RefusesAtOnceInABackgroundProcessGroup) {
  FakeTerminal t("", 80, 25, "", true);
  EXPECT_EQ(t.Wait(), 2);
  EXPECT_NE(t.out().find("run it in the foreground, or use timeout --foreground"), npos) << t.out();
  EXPECT_EQ(t.out().find("\x1b[6n"), npos) << "asked the terminal before refusing";
}

}  // namespace
