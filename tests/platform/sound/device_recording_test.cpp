// A real run in the terminal front-end, its sound both played (SDL's disk
// driver writes every sample the device pulls to a file) and recorded with
// --wav: the device plays the recording's very samples, from the first tone
// on, and where Ctrl-Break ends the run while the tone sounds, the device's
// tone ramps down where the recording stops.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/sound/voice.h"
#include "platform/sound/wav_recorder.h"
#include "tests/platform/sound/wav_file.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

using testing::Runs;

// Runs `argv` on a pseudo-terminal, answering the front-end's probe; types
// `keys` once `ready()` holds, and gives the exit status (-1: it did not end).
int RunInTerminal(const std::vector<std::string>& argv, const std::function<bool()>& ready, const std::string& keys) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int fd = -1;
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  std::string out;
  bool typed = false;
  const auto start = std::chrono::steady_clock::now();
  int status = -1;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    if (!typed && ready()) {
      typed = write(fd, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      char buf[65536];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) out.append(buf, static_cast<size_t>(n));
      if (out.find("\x1b[c") != std::string::npos) {
        out.clear();
        if (write(fd, "\x1b[?62;22c", 9) != 9) break;  // an xterm without pixels
      }
    }
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
  }
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(fd);
  return status;
}

TEST(DeviceAndRecording, TheFlyPlaysItsRecordingFromTheFirstToneToARampedEnd) {
  char tmpl[] = "/tmp/pc89-device-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, wav = dir + "/fly.wav", disk = dir + "/device.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", disk.c_str(), 1);
  // The driver sleeps this long for each 23.2 ms buffer: a device clock
  // somewhat slow, as the tone needs no silence to stay in time then.
  setenv("SDL_DISKAUDIODELAY", "24", 1);
  // The fly's tone starts after its first 2.5 s pause and never stops:
  // Ctrl-C once the device has played a good half second of it.
  const auto sounded = [&] {
    const std::vector<int16_t> s = testing::FloatSamples(testing::ReadFileText(disk));
    const auto first = std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; });
    return s.end() - first > WavRecorder::kRate * 6 / 10;
  };
  const int status = RunInTerminal({PC89, "--frontend", "terminal", "--seed", "5", "--wav", wav, "fly"}, sounded, "\x03");
  const testing::Wav recorded = testing::ReadWav(testing::ReadFileText(wav));
  const std::string bytes = testing::ReadFileText(disk);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(status, 255);
  const std::vector<int16_t> played = testing::FloatSamples(bytes);
  const std::vector<testing::Run> want = Runs(recorded.samples), got = Runs(played);
  ASSERT_EQ(want.size(), 1u);
  ASSERT_EQ(got.size(), 1u) << "samples pulled: " << played.size();
  const std::vector<int16_t>& w = want[0].samples;
  const std::vector<int16_t>& g = got[0].samples;
  ASSERT_GT(w.size(), static_cast<size_t>(WavRecorder::kRate / 2));
  ASSERT_GE(g.size(), w.size());
  EXPECT_TRUE(std::equal(w.begin(), w.end(), g.begin())) << "the device played other samples";
  // The recording stops with the program; the device ramps down from there.
  const int ramp = static_cast<int>(std::ceil(SquareVoice::kRampSeconds * WavRecorder::kRate));
  EXPECT_LE(g.size() - w.size(), static_cast<size_t>(ramp));
  for (size_t i = w.size(); i < g.size(); ++i) {
    const double left = static_cast<double>(ramp - static_cast<int>(i - w.size())) / ramp;
    EXPECT_LE(std::abs(g[i]), 32767 * SquareVoice::kLevel * left + 1) << i - w.size() << " samples into the ramp";
  }
}

}  // namespace
}  // namespace pc89
