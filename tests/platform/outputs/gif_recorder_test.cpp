// The animated GIF, read back with giflib's own decoder: frames, delays,
// palette and pictures as given; the 50 frames a second; a long run's memory;
// and whole runs recorded as the launcher records them (--screen-gif).
#include "platform/outputs/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "memtools/memory_viewer.h"
#include "platform/machine/video.h"
#include "platform/outputs/screen_gif.h"
#include "platform/render/raster.h"
#include "platform/runtime/session.h"
#include "platform/stops/stops.h"
#include "tests/support/headless_run.h"
#include "tests/turtle/png_pixels.h"
#include "turtle/fly.h"

namespace pc89 {
namespace {

struct Decoded {
  int width = 0, height = 0, aspect = 0;
  bool loops = false;
  std::vector<Rgb> palette;
  std::vector<int> delays;                  // centiseconds
  std::vector<std::vector<uint8_t>> shown;  // the whole screen after each frame
  std::vector<GifImageDesc> rects;
};

Decoded Decode(const std::string& path, bool keep_pictures = true) {
  Decoded d;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
    return d;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return d;
  }
  d.width = gif->SWidth, d.height = gif->SHeight, d.aspect = gif->AspectByte;
  for (int i = 0; gif->SColorMap && i < gif->SColorMap->ColorCount; ++i) {
    const GifColorType c = gif->SColorMap->Colors[i];
    d.palette.push_back({c.Red, c.Green, c.Blue});
  }
  std::vector<uint8_t> screen(static_cast<size_t>(d.width) * d.height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    for (int e = 0; e < img.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = img.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 && !memcmp(b.Bytes, "NETSCAPE2.0", 11))
        d.loops = true;
    }
    GraphicsControlBlock gcb{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
    EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT);
    d.delays.push_back(gcb.DelayTime);
    d.rects.push_back(img.ImageDesc);
    if (!keep_pictures) continue;
    const GifImageDesc& r = img.ImageDesc;
    for (int y = 0; y < r.Height; ++y)
      for (int x = 0; x < r.Width; ++x) {
        const uint8_t v = img.RasterBits[y * r.Width + x];
        if (v != gcb.TransparentColor) screen[static_cast<size_t>(r.Top + y) * d.width + r.Left + x] = v;
      }
    d.shown.push_back(screen);
  }
  DGifCloseFile(gif, &error);
  return d;
}

// A frame of colour `bg` with a block of colour `fg` at (x, y).
Frame Picture(int width, uint8_t bg, int x = -1, int y = 0, uint8_t fg = 15, int size = 8) {
  Frame f;
  f.width = width, f.height = 200;
  f.pixels.assign(static_cast<size_t>(width) * 200, bg);
  for (int dy = 0; x >= 0 && dy < size; ++dy)
    for (int dx = 0; dx < size; ++dx) f.pixels[static_cast<size_t>(y + dy) * width + x + dx] = fg;
  return f;
}

// `f` as the GIF's 640x200 (or 640x480) screen should show it.
std::vector<uint8_t> Expected(const Frame& f, int height = 200) {
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 640; ++x) out.push_back(f.at(x * f.width / 640, y * 200 / height));
  return out;
}

struct GifTest : ::testing::Test {
  std::string dir, path;
  void SetUp() override {
    char tmpl[] = "/tmp/pc89-gif-XXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/run.gif";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(GifTest, FramesDelaysAndPaletteAsGiven) {
  GifRecorder gif;
  std::string error;
  ASSERT_TRUE(gif.Open(path, error)) << error;
  // Text, then graphics, then text: one 640x200 screen, graphics doubled across.
  const std::vector<std::pair<Frame, int64_t>> given = {
      {Picture(640, 1), 0},
      {Picture(640, 1, 100, 50, 14), 137'000},
      {Picture(320, 0, 10, 10, 3), 1'000'000},
      {Picture(320, 0, 10, 10, 3), 1'100'000},  // no change: no frame
      {Picture(640, 7, 600, 190, 4, 10), 1'234'500},
  };
  for (const auto& [frame, t] : given) gif.Add(frame, t);
  ASSERT_TRUE(gif.Close(5'000'300, error)) << error;

  const Decoded d = Decode(path);
  EXPECT_EQ(d.width, 640);
  EXPECT_EQ(d.height, 200);
  EXPECT_EQ(d.aspect, 12);  // (12 + 15) / 64: the CGA's pixels at 4:3
  EXPECT_TRUE(d.loops);
  ASSERT_EQ(d.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(d.palette[i].r, kCgaPalette[i].r) << i;
    EXPECT_EQ(d.palette[i].g, kCgaPalette[i].g) << i;
    EXPECT_EQ(d.palette[i].b, kCgaPalette[i].b) << i;
  }
  // Starts at 0, 14, 100 and 123 cs (rounded); the run ends at 500.
  EXPECT_EQ(d.delays, (std::vector<int>{14, 86, 23, 377}));
  ASSERT_EQ(d.shown.size(), 4u);
  EXPECT_TRUE(d.shown[0] == Expected(given[0].first));
  EXPECT_TRUE(d.shown[1] == Expected(given[1].first));
  EXPECT_TRUE(d.shown[2] == Expected(given[2].first));
  EXPECT_TRUE(d.shown[3] == Expected(given[4].first));
  // The small change is a small rectangle.
  EXPECT_EQ(d.rects[1].Left, 100);
  EXPECT_EQ(d.rects[1].Top, 50);
  EXPECT_EQ(d.rects[1].Width, 8);
  EXPECT_EQ(d.rects[1].Height, 8);
}

// A change every 5 ms for a second: 50 frames of 20 ms, each showing the
// newest picture at its start, and the last picture last.
TEST_F(GifTest, AtMostFiftyFramesASecond) {
  GifRecorder gif;
  std::string error;
  ASSERT_TRUE(gif.Open(path, error, GifOptions{false, false})) << error;
  std::vector<Frame> given;
  for (int i = 0; i < 200; ++i) {
    given.push_back(Picture(320, 0, i, 100, 2, 1));
    gif.Add(given.back(), i * 5000);
  }
  ASSERT_TRUE(gif.Close(1'000'000, error)) << error;
  const Decoded d = Decode(path);
  EXPECT_FALSE(d.loops);
  // The last picture, 5 ms before the end, still gets its 20 ms.
  EXPECT_NEAR(std::accumulate(d.delays.begin(), d.delays.end(), 0), 100, 2);
  EXPECT_GE(d.delays.size(), 49u);
  EXPECT_LE(d.delays.size(), 51u);
  int start = 0;
  for (size_t k = 0; k < d.delays.size(); ++k) {
    EXPECT_GE(d.delays[k], 2) << k;
    // The newest picture given by the frame's start (times rounded to cs).
    int newest = 0;
    while (newest + 1 < 200 && ((newest + 1) * 5000 + 5000) / 10000 <= start) ++newest;
    EXPECT_TRUE(d.shown[k] == Expected(given[newest])) << "frame " << k << " at " << start << " cs";
    start += d.delays[k];
  }
  EXPECT_TRUE(d.shown.back() == Expected(given.back()));
}

TEST_F(GifTest, ScaledToFourThreeByNearestRows) {
  GifRecorder gif;
  std::string error;
  ASSERT_TRUE(gif.Open(path, error, GifOptions{true, true})) << error;
  Frame f = Picture(320, 0);
  for (int y = 0; y < 200; ++y) f.pixels[static_cast<size_t>(y) * 320 + y] = static_cast<uint8_t>(y % 16);
  gif.Add(f, 0);
  Frame g = f;
  for (int y : {99, 100})
    for (int x : {50, 51}) g.pixels[static_cast<size_t>(y) * 320 + x] = 3;
  gif.Add(g, 500'000);
  ASSERT_TRUE(gif.Close(1'000'000, error)) << error;
  const Decoded d = Decode(path);
  EXPECT_EQ(d.height, 480);
  EXPECT_EQ(d.aspect, 0);  // square pixels
  ASSERT_EQ(d.shown.size(), 2u);
  EXPECT_TRUE(d.shown[0] == Expected(f, 480));
  EXPECT_TRUE(d.shown[1] == Expected(g, 480));
  // Source rows 99 and 100 are rows 238 to 242 of 480.
  EXPECT_EQ(d.rects[1].Top, 238);
  EXPECT_EQ(d.rects[1].Height, 5);
}

// An hour's worth of changes: the heap stays as it was after the first
// few frames (nothing kept per frame), and a picture unchanged for longer
// than a GIF delay holds (655 s) still lasts its whole time.
TEST_F(GifTest, LongRunHoldsNoFrames) {
  GifRecorder gif;
  std::string error;
  ASSERT_TRUE(gif.Open(path, error)) << error;
  int64_t t = 0;
  auto add = [&](int n) {
    for (int i = 0; i < n; ++i, t += 20'000) gif.Add(Picture(640, 1, (i * 7) % 600, (i * 3) % 190, 14), t);
  };
  add(200);
  const size_t before = mallinfo2().uordblks;
  add(20000);
  const size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + 64 * 1024) << "the recorder grows with the run";
  ASSERT_TRUE(gif.Close(t + 2000'000'000, error)) << error;
  const Decoded d = Decode(path, false);
  const int64_t total = std::accumulate(d.delays.begin(), d.delays.end(), int64_t{0});
  EXPECT_EQ(total, (t + 2000'000'000) / 10'000);
  EXPECT_EQ(d.delays.size(), 20200u + 3);  // 2000 s: the last frame and three that carry the time on
  EXPECT_LT(std::filesystem::file_size(path), 20200u * 200);
}

TEST_F(GifTest, FailuresReportedAndNothingHalfWritten) {
  GifRecorder gif;
  std::string error;
  ASSERT_TRUE(gif.Open("/dev/full", error)) << error;
  for (int i = 0; i < 100; ++i) gif.Add(Picture(640, static_cast<uint8_t>(i % 16), i, 0), i * 100'000);
  EXPECT_FALSE(gif.Close(10'000'000, error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");

  EXPECT_FALSE(gif.Open(dir + "/none/run.gif", error));
  EXPECT_EQ(error, "cannot write " + dir + "/none/run.gif: No such file or directory");
  {
    GifRecorder abandoned;
    ASSERT_TRUE(abandoned.Open(path, error));
    abandoned.Add(Picture(640, 1), 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// What a run left: its exit status, its GIF, and the snapshot named
// "first" and the --screen-png beside it.
struct RecordedRun {
  int exit_code = -1;
  Decoded gif;
  testing::CgaPicture first, last;
};

RecordedRun Record(ProgramMain main, const std::string& dir, const std::string& keys, double max_time,
                   bool gif_4_3 = false) {
  RunOptions o;
  o.frontend = "headless";
  o.seed = 2;
  o.keys = keys;
  o.max_time = max_time;
  o.screen_text = dir + "/screen.txt";
  o.screen_png = dir + "/screen.png";
  o.screen_gif = dir + "/run.gif";
  o.gif_4_3 = gif_4_3;
  RecordedRun r;
  r.exit_code = RunProgram(main, o);
  r.gif = Decode(o.screen_gif);
  EXPECT_TRUE(testing::ReadCgaPicture(dir + "/first.png", r.first));
  EXPECT_TRUE(testing::ReadCgaPicture(o.screen_png, r.last));
  return r;
}

// A still picture as the GIF's 640x200 screen shows it.
std::vector<uint8_t> AsShown(const testing::CgaPicture& p) {
  std::vector<uint8_t> out;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) out.push_back(static_cast<uint8_t>(p.at(x * p.width / 640, y)));
  return out;
}

int TotalCs(const Decoded& d) { return std::accumulate(d.delays.begin(), d.delays.end(), 0); }

// The fly for 30 s of emulated time: the delays add up to the run, within a
// frame; the palette is the CGA's; the GIF begins with the first screen and
// ends with the still picture of the last.
TEST_F(GifTest, ARunFromItsFirstScreenToItsLast) {
  const RecordedRun r = Record(fly::Main, dir, "<snap first>", 30);
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_NEAR(TotalCs(r.gif), 3000, 2);
  EXPECT_GE(r.gif.delays.size(), 10u);
  ASSERT_EQ(r.gif.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const Rgb got = r.gif.palette[i], want = kCgaPalette[i];
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b) << i;
  }
  ASSERT_FALSE(r.gif.shown.empty());
  EXPECT_EQ(r.first.width, 320);
  EXPECT_TRUE(r.gif.shown.front() == AsShown(r.first));
  EXPECT_TRUE(r.gif.shown.back() == AsShown(r.last));
}

// A text screen that waits for a line: the cursor blinks in the GIF as on a
// CGA, a frame every 8 of its 60 Hz frames, while nothing else changes; a
// key typed at 2 s ends the run.
TEST_F(GifTest, TheCursorBlinksWhileTheProgramWaits) {
  const RecordedRun r = Record(memory_viewer::Main, dir, "<snap first><wait 2>0", 10);
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_NEAR(TotalCs(r.gif), 200, 2);
  ASSERT_GE(r.gif.shown.size(), 14u);
  EXPECT_TRUE(r.gif.shown.front() == AsShown(r.first));
  // After the first screen, every frame but the key's is the cursor on or
  // off: 13 or 14 cs.
  for (size_t k = 1; k + 2 < r.gif.delays.size(); ++k) {
    EXPECT_NEAR(r.gif.delays[k], 13.3, 0.7) << k;
    EXPECT_LE(r.gif.rects[k].Width * r.gif.rects[k].Height, 8 * 8) << k;
    EXPECT_FALSE(r.gif.shown[k] == r.gif.shown[k - 1]) << k;
    if (k >= 2) {
      EXPECT_TRUE(r.gif.shown[k] == r.gif.shown[k - 2]) << k;
    }
  }
  // And at 4:3, the same run is 480 rows high.
  EXPECT_EQ(Record(memory_viewer::Main, dir, "<snap first><wait 2>0", 10, true).gif.height, 480);
}

// The fly's whole flight as the launcher records it (a long one, 35
// minutes): well under 1 MB.
class VirtualHost final : public Host {
 public:
  void Wait(Machine& m, int64_t deadline, WaitKind kind) override {
    if (kind == WaitKind::kKey || m.clock.Now() > 3600'000'000) return m.RequestStop(stops::ScriptDone());
    if (deadline != kForever) m.clock.AdvanceTo(deadline);
  }
  void Poll(Machine&, PollKind) override {}
};

TEST_F(GifTest, TheFlysFlightIsSmall) {
  testing::TestSession s;
  VirtualHost host;
  ScreenGif gif(host);
  std::string error;
  ASSERT_TRUE(gif.Open(path, {}, error)) << error;
  s.machine().host = &gif;
  s.session().seed = 2;
  try {
    fly::Main();
  } catch (const ProgramExit&) {
  }
  const int64_t end = s.machine().clock.Now();
  ASSERT_TRUE(gif.Close(s.machine(), error)) << error;
  const Decoded d = Decode(path, false);
  std::printf("fly: %.1f s, %zu frames, %ju bytes\n", end / 1e6, d.delays.size(),
              static_cast<uintmax_t>(std::filesystem::file_size(path)));
  EXPECT_GT(end, 2000'000'000);
  EXPECT_GT(d.delays.size(), 500u);
  EXPECT_LT(std::filesystem::file_size(path), 1'000'000u);
}

}  // namespace
}  // namespace pc89
