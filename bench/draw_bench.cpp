// The drawing primitives on a fresh machine with virtual time: what a line,
// a fill, a character on the graphics screen and a frame cost on the host.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "platform/machine/machine.h"
#include "platform/render/raster.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"

#if __has_include("platform/runtime/graph3.h")
#include "platform/runtime/graph3.h"
#define PC89_HAVE_GRAPH3 1
#endif

namespace {

using namespace pc89;

// One session per benchmark, current while it runs.
struct Bench {
  std::unique_ptr<Session> session = std::make_unique<Session>();
  explicit Bench(int mode) {
    SetCurrent(session.get());
    SeedRandom(1);
    InitConsole();
    if (mode == 4) session->machine.video.SetMode(4);
  }
  ~Bench() { SetCurrent(nullptr); }
};

constexpr char kLine[] = "The rat runs through the maze: 0123456789";  // 40 characters

void TextOnGraphics(benchmark::State& state) {
  Bench b(4);
  for (auto _ : state) {
    GotoXY(1, 12);
    WriteText(kLine);
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(TextOnGraphics);

// Yardstick: the same characters on the text screen.
void TextOnTextScreen(benchmark::State& state) {
  Bench b(3);
  for (auto _ : state) {
    GotoXY(1, 12);
    WriteText(kLine);
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(TextOnTextScreen);

void ScrollTextScreen(benchmark::State& state) {
  Bench b(3);
  for (auto _ : state) ScrollUp(b.session->machine, 0, 0, 79, 24, 1, 0x17);
}
BENCHMARK(ScrollTextScreen);

void ScrollGraphicsScreen(benchmark::State& state) {
  Bench b(4);
  for (auto _ : state) ScrollUp(b.session->machine, 0, 0, 39, 24, 1, 0);
}
BENCHMARK(ScrollGraphicsScreen);

void RenderTextFrame(benchmark::State& state) {
  Bench b(3);
  Frame f;
  for (auto _ : state) {
    RenderFrame(b.session->machine, f);
    benchmark::DoNotOptimize(f.pixels.data());
  }
}
BENCHMARK(RenderTextFrame);

void RenderGraphicsFrame(benchmark::State& state) {
  Bench b(4);
  b.session->machine.video.marker().visible = true;
  Frame f;
  for (auto _ : state) {
    RenderFrame(b.session->machine, f);
    benchmark::DoNotOptimize(f.pixels.data());
  }
}
BENCHMARK(RenderGraphicsFrame);

// Reading text back off the graphics screen (headless --screen-text).
void ScreenTextOfGraphics(benchmark::State& state) {
  Bench b(4);
  for (int row = 1; row <= 25; ++row) {
    GotoXY(1, row);
    WriteText(kLine);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ScreenText(b.session->machine));
}
BENCHMARK(ScreenTextOfGraphics);

#if PC89_HAVE_GRAPH3
void LineAcrossTheScreen(benchmark::State& state) {
  Bench b(3);
  GraphColorMode();
  int c = 1;
  for (auto _ : state) {
    Draw(0, 0, 319, 199, c);
    c = c % 3 + 1;
  }
}
BENCHMARK(LineAcrossTheScreen);

// Clipped before it is rasterised: no dearer than the line across the screen.
void LineOf32767(benchmark::State& state) {
  Bench b(3);
  GraphColorMode();
  int c = 1;
  for (auto _ : state) {
    Draw(-32767, -32767, 32767, 32767, c);
    c = c % 3 + 1;
  }
}
BENCHMARK(LineOf32767);

void LineOutsideTheScreen(benchmark::State& state) {
  Bench b(3);
  GraphColorMode();
  for (auto _ : state) Draw(-32767, -5, 32767, -5, 1);
}
BENCHMARK(LineOutsideTheScreen);

void CircleR90(benchmark::State& state) {
  Bench b(3);
  GraphColorMode();
  int c = 1;
  for (auto _ : state) {
    Circle(160, 100, 90, c);
    c = c % 3 + 1;
  }
}
BENCHMARK(CircleR90);

// A fill of the whole screen, alternating colours so each one floods it all.
void FillWholeScreen(benchmark::State& state) {
  Bench b(3);
  GraphColorMode();
  int c = 1;
  for (auto _ : state) {
    FillShape(160, 100, c, 3);
    c = c == 1 ? 2 : 1;
  }
  state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(FillWholeScreen);
#endif

}  // namespace

int main(int argc, char** argv) {
#if !PC89_HAVE_GRAPH3
  std::printf("draw_bench: skipped lines, circles and fill: the graphics layer has not landed yet\n");
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
