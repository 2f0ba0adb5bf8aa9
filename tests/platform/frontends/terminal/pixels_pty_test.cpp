// The graphics screen on terminals that speak a pixel protocol, with a
// pseudo-terminal that answers the front-end's probe as each kind would.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

class FakeTerminal {
 public:
  explicit FakeTerminal(std::string reply) : reply_(std::move(reply)) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ws.ws_xpixel = 640;
    ws.ws_ypixel = 400;
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("PC89_FRONTEND", "terminal", 1);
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
      if (!answered_ && out_.find("\x1b[c") != std::string::npos) {
        answered_ = true;
        Type(reply_);
      }
    }
    return true;
  }
  void Type(const std::string& s) { ASSERT_EQ(write(fd_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  std::string& out() { return out_; }

 private:
  std::string reply_;
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  bool answered_ = false;
};

TEST(TerminalPixels, ShowsTheGraphicsScreenTheWayTheTerminalAnswered) {
  const struct {
    const char* name;
    std::string reply;
    std::string shows, never;
  } cases[] = {
      // 640x400 pixels less the last row, at 4:3.
      {"sixel", "\x1b[?62;4;22c", "\x1bP0;1;0q\"1;1;512;384", "\x1b_Ga=T"},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", "\x1b_Ga=T,q=2,C=1,f=24,o=z,i=89,p=1,s=512,v=384", "\x1bP0;1"},
      {"cells", "\x1b[?62;22c", "\xe2\x96\x84\xe2\x96\x84\xe2\x96\x84", "\x1bP0;1"},
  };
  for (const auto& c : cases) {
    FakeTerminal t(c.reply);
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

}  // namespace
