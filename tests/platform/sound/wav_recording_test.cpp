// A headless recording of what a program sounds, checked by frequency.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/launch/run.h"
#include "platform/machine/speaker.h"
#include "memtools/byte_editor.h"
#include "platform/runtime/graph3.h"
#include "platform/sound/voice.h"
#include "platform/sound/wav_recorder.h"
#include "turtle/fly.h"
#include "turtle/rat_maze.h"
#include "platform/runtime/crt.h"
#include "tests/platform/sound/wav_file.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

using testing::Get32;
using testing::ReadWav;
using testing::Wav;

// A tiny program of tones, a pause, the bell and silence.
void Tones() {
  Sound(440);
  Delay(500);
  Sound(3000);
  Delay(250);
  NoSound();
  Delay(100);
  WriteChar(7);  // the bell: 100 ms
  Delay(100);
}

// The frequency between t0 and t1 (seconds), from the first to the last
// zero crossing, each placed between its two samples: a square wave crosses
// twice a cycle.
double FrequencyBetween(const Wav& w, double t0, double t1) {
  const size_t a = static_cast<size_t>(t0 * w.rate), b = static_cast<size_t>(t1 * w.rate);
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = a + 1; i < b && i < w.samples.size(); ++i) {
    const double p = w.samples[i - 1], q = w.samples[i];
    if ((p < 0) != (q < 0)) {
      const double at = static_cast<double>(i - 1) + p / (p - q);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 3) return 0;
  return (crossings - 1) * w.rate / (2 * (last - first));
}

int Peak(const Wav& w, double t0, double t1) {
  int peak = 0;
  for (size_t i = static_cast<size_t>(t0 * w.rate); i < static_cast<size_t>(t1 * w.rate) && i < w.samples.size(); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(w.samples[i])));
  return peak;
}

// Checks that every tone of a speaker log (lines "<ms> <Hz>") long enough to
// measure is in the recording at the timer's frequency, and that every pause
// is silent once its ramp is over. Gives the number of tones checked.
int ExpectFollowsLog(const Wav& w, const std::string& sound_log) {
  std::istringstream log(sound_log);
  std::vector<std::pair<double, unsigned>> changes;  // seconds, Hz
  for (long long ms = 0; log >> ms;) {
    unsigned hz = 0;
    log >> hz;
    changes.push_back({static_cast<double>(ms) / 1000.0, hz});
  }
  changes.push_back({static_cast<double>(w.samples.size()) / w.rate, 0});
  int tones = 0;
  for (size_t i = 0; i + 1 < changes.size(); ++i) {
    const double t0 = changes[i].first, t1 = changes[i + 1].first;
    const unsigned hz = changes[i].second;
    if (hz == 0) {
      if (t1 - t0 > 0.01) {
        EXPECT_EQ(Peak(w, t0 + 0.003, t1), 0) << "at " << t0;
      }
      continue;
    }
    if (t1 - t0 < 0.09) continue;
    const double want = static_cast<double>(kPitHz) / (kPitHz / hz);
    EXPECT_NEAR(FrequencyBetween(w, t0 + 0.005, t1 - 0.005), want, want * 0.005) << hz << " Hz at " << t0;
    ++tones;
  }
  return tones;
}

std::string Record(const std::string& path, ProgramMain program = Tones, const std::string& keys = "",
                   int exit_code = 0) {
  RunOptions o;
  o.frontend = "headless";
  o.wav = path;
  o.keys = keys;
  EXPECT_EQ(RunProgram(program, o), exit_code);
  return testing::ReadFileText(path);
}

TEST(WavRecording, HoldsTheTonesAtTheTimersFrequencies) {
  char dir[] = "/tmp/pc89-wav-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/tones.wav";
  const Wav w = ReadWav(Record(path));
  ASSERT_EQ(w.rate, 44100);
  ASSERT_EQ(w.channels, 1);
  ASSERT_EQ(w.bits, 16);
  // 1.05 s of emulated time.
  EXPECT_NEAR(static_cast<double>(w.samples.size()), 1.05 * 44100, 2);

  const auto timer = [](unsigned hz) { return static_cast<double>(kPitHz) / (kPitHz / hz); };
  EXPECT_NEAR(FrequencyBetween(w, 0.01, 0.49), timer(440), 0.2);
  EXPECT_NEAR(FrequencyBetween(w, 0.51, 0.74), timer(3000), 1.0);
  EXPECT_NEAR(FrequencyBetween(w, 0.86, 0.94), timer(800), 0.5);  // the bell
  EXPECT_EQ(Peak(w, 0.753, 0.85), 0);  // silence, once the ramp is over
  EXPECT_EQ(Peak(w, 0.953, 1.05), 0);
  EXPECT_GT(Peak(w, 0.1, 0.2), 8000);

  EXPECT_EQ(ExpectFollowsLog(w, "0 440\n500 3000\n750 0\n850 800\n950 0\n"), 3);

  // The same run records the same bytes.
  const std::string again = Record(std::string(dir) + "/again.wav");
  EXPECT_EQ(again, testing::ReadFileText(path));
  unlink(path.c_str());
  unlink((std::string(dir) + "/again.wav").c_str());
  rmdir(dir);
}

TEST(WavRecording, HoldsTheByteEditorsBell) {
  char dir[] = "/tmp/pc89-wav-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/bell.wav";
  // A dump of one byte 7 (an attribute in video memory) rings the bell; the
  // editor then waits for keys that never come.
  const Wav w = ReadWav(Record(path, byte_editor::Main, "B800<Enter>0F05<Enter>1<Enter>", 124));
  unlink(path.c_str());
  rmdir(dir);
  size_t first = 0, last = 0;
  for (size_t i = 0; i < w.samples.size(); ++i)
    if (w.samples[i] != 0) {
      if (!first) first = i;
      last = i;
    }
  ASSERT_GT(last, first);
  const double t0 = static_cast<double>(first) / w.rate, t1 = static_cast<double>(last) / w.rate;
  EXPECT_NEAR(t1 - t0, 0.1015, 0.002);  // 100 ms, and the ramp down
  EXPECT_NEAR(FrequencyBetween(w, t0 + 0.005, t1 - 0.005), static_cast<double>(kPitHz) / (kPitHz / 800), 0.5);
}

// A long tone, or a tone ended just before the program ends.
void ToneUntilBreak() {
  Sound(440);
  Delay(2000);
}
void ToneCutShort() {
  Sound(440);
  Delay(300);
  NoSound();
}

// However a run ends, the file ends as the device does: the tone ramps down
// to silence over the ramp's 1.5 ms after the end, with no step to 0 (a
// click when the file is played).
TEST(WavRecording, EndsWithTheRampToSilenceAfterAnyEnd) {
  const struct {
    const char* what;
    ProgramMain program;
    std::string keys;
    int exit_code;
  } cases[] = {{"Ctrl-Break in mid-tone", ToneUntilBreak, "<wait 0.3><Ctrl-Break>", 255},
               {"a tone ended as the program ends", ToneCutShort, "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char dir[] = "/tmp/pc89-wav-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/end.wav";
    const Wav w = ReadWav(Record(path, c.program, c.keys, c.exit_code));
    unlink(path.c_str());
    rmdir(dir);
    const size_t n = w.samples.size();
    ASSERT_GT(n, 200u);
    const double ramp = SquareVoice::kRampSeconds * w.rate;
    // At most what the ramp leaves of the level, sample by sample, down to 0.
    for (size_t k = 1; k <= 64; ++k)
      EXPECT_LE(std::abs(static_cast<int>(w.samples[n - k])), 8192.0 * (static_cast<double>(k) / ramp) + 300) << k;
    EXPECT_EQ(w.samples[n - 1], 0);
    // The tone was at full level just before.
    EXPECT_GT(Peak(w, static_cast<double>(n) / w.rate - 0.02, static_cast<double>(n) / w.rate - 0.002), 7000);
  }
}

// The fly buzzes through its pauses: each of its tones is in the recording.
TEST(WavRecording, TheFlysBuzzFollowsItsSoundLog) {
  char tmpl[] = "/tmp/pc89-wav-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  RunOptions o;
  o.frontend = "headless";
  o.seed = 1;
  o.keys = "<wait 40><Esc>";
  o.wav = dir + "/fly.wav";
  o.sound_log = dir + "/fly.log";
  const int code = RunProgram(fly::Main, o);
  const Wav w = ReadWav(testing::ReadFileText(o.wav));
  const std::string log = testing::ReadFileText(o.sound_log);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(code, 0);

  EXPECT_GE(ExpectFollowsLog(w, log), 5) << "the fly hardly buzzed";
}

// Records 0.7 s of tones straight through a WavRecorder; gives its warning.
std::string RecordTones(const std::string& path, std::string& error, bool& ok,
                        uint64_t limit = WavRecorder::kMaxDataBytes) {
  WavRecorder wav(limit);
  ok = wav.Open(path, error);
  if (!ok) return {};
  const uint16_t d440 = static_cast<uint16_t>(kPitHz / 440), d3000 = static_cast<uint16_t>(kPitHz / 3000);
  wav.Change(ToneChange{0, 440, d440});
  wav.Change(ToneChange{300'000, 3000, d3000});
  wav.Change(ToneChange{600'000, 0, 0});
  ok = wav.Close(700'000, error);
  return wav.TakeWarning();
}

// Through a pipe the header cannot be rewritten: it says "length unknown",
// and sox, reading the stream, gives back every sample of a file's recording.
TEST(WavRecording, ThroughAPipeSoxReadsEverySample) {
  char tmpl[] = "/tmp/pc89-wav-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::string error;
  bool ok = false;
  RecordTones(dir + "/file.wav", error, ok);
  ASSERT_TRUE(ok) << error;
  const std::string file = testing::ReadFileText(dir + "/file.wav");
  ASSERT_EQ(file.size(), 44u + 2 * 30870);  // 0.7 s
  EXPECT_EQ(Get32(file, 4), file.size() - 8);
  EXPECT_EQ(Get32(file, 40), file.size() - 44);

  const std::string command = "tee " + dir + "/stream.wav | sox -V1 -t wav - -t s16 " + dir + "/samples.raw";
  FILE* sox = popen(command.c_str(), "w");
  ASSERT_NE(sox, nullptr);
  RecordTones("/dev/fd/" + std::to_string(fileno(sox)), error, ok);
  EXPECT_TRUE(ok) << error;
  ASSERT_EQ(pclose(sox), 0) << "sox refused the stream";
  const std::string stream = testing::ReadFileText(dir + "/stream.wav");
  ASSERT_EQ(stream.size(), file.size());
  EXPECT_EQ(Get32(stream, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Get32(stream, 40), 0xFFFFFFFFu);
  EXPECT_TRUE(testing::ReadFileText(dir + "/samples.raw") == file.substr(44)) << "sox read other samples";
  std::filesystem::remove_all(dir);
}

// At the size limit (here made small) the recording stops, complete up to
// there, with one warning; a failed write is reported and leaves nothing.
TEST(WavRecording, StopsAtItsLimitAndReportsAFailedWrite) {
  static_assert(WavRecorder::kMaxDataBytes == 0xFFFFFFFFull - 37);
  char tmpl[] = "/tmp/pc89-wav-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, path = dir + "/cut.wav";
  std::string error;
  bool ok = false;
  const std::string warning = RecordTones(path, error, ok, 1000);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(warning, path + ": the recording stopped at 0:00:00, the WAV format's 4 GiB limit");
  const std::string cut = testing::ReadFileText(path);
  ASSERT_EQ(cut.size(), 44u + 1000);
  EXPECT_EQ(Get32(cut, 4), 1036u);
  EXPECT_EQ(Get32(cut, 40), 1000u);
  EXPECT_EQ(ReadWav(cut).samples.size(), 500u);

  WavRecorder full;
  ASSERT_TRUE(full.Open("/dev/full", error)) << error;
  full.Change(ToneChange{0, 440, static_cast<uint16_t>(kPitHz / 440)});
  EXPECT_FALSE(full.Close(2'000'000, error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  EXPECT_FALSE(full.Open(dir + "/none/x.wav", error));
  EXPECT_EQ(error, "cannot write " + dir + "/none/x.wav: No such file or directory");
  std::filesystem::remove_all(dir);
}

// The rat next to the cheese: its step ends in the celebration, 3000 Hz
// and 30, 60, 90 Hz after 100 ms waits.
TEST(WavRecording, TheRatsCelebration) {
  char tmpl[] = "/tmp/pc89-wav-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, path = dir + "/rat.wav";
  testing::TestSession s;
  WavRecorder wav;
  std::string error, log;
  ASSERT_TRUE(wav.Open(path, error)) << error;
  s.machine().speaker.SetListener([&](const ToneChange& c) {
    wav.Change(c);
    log += std::to_string(c.time_us / 1000) + " " + std::to_string(c.hz) + "\n";
  });
  GraphColorMode();
  PenUp();
  Circle(35, 25, 9, 3);
  FillShape(35, 25, 2, 3);
  turtle::StepCounter = 0;
  turtle::PreviousDistance = 100;
  SetPosition(42 - 159, 99 - 25);  // 7 pixels from the cheese
  turtle::RatStep();
  ASSERT_TRUE(wav.Close(s.machine().clock.Now(), error)) << error;
  const Wav w = ReadWav(testing::ReadFileText(path));
  std::filesystem::remove_all(dir);
  EXPECT_NE(log.find(" 3000\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" 90\n"), std::string::npos) << log;
  // 20 Hz of the step, then three times 3000 Hz, 30 and 60 Hz; the 90 Hz is
  // silenced at once.
  EXPECT_EQ(ExpectFollowsLog(w, log), 6) << log;
}

}  // namespace
}  // namespace pc89
