#include "platform/runtime/graph3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/runtime/pace.h"
#include "platform/runtime/session.h"

namespace pc89 {

namespace {

constexpr int kOriginX = 159, kOriginY = 99;
// Far beyond any screen; keeps a runaway turtle's position convertible.
constexpr double kFarAway = 1e15;

Video& V() { return Current().machine.video; }
GraphState& G() { return Current().graph; }
bool OnScreen() { return V().graphics(); }

// Sines of whole degrees, exact where they can be, so that turtle moves
// along the axes and at 30-degree steps land on whole pixels.
const std::array<double, 360>& SinTable() {
  static const std::array<double, 360> table = [] {
    std::array<double, 360> t{};
    for (int d = 0; d < 360; ++d) t[d] = std::sin(d * 3.14159265358979323846 / 180.0);
    for (int d : {0, 180}) t[d] = 0;
    t[90] = 1;
    t[270] = -1;
    for (int d : {30, 150}) t[d] = 0.5;
    for (int d : {210, 330}) t[d] = -0.5;
    return t;
  }();
  return table;
}
double SinDeg(int d) { return SinTable()[d]; }
double CosDeg(int d) { return SinTable()[(d + 90) % 360]; }

int NormalDegrees(int64_t d) { return static_cast<int>(((d % 360) + 360) % 360); }

// A turtle coordinate to its whole pixel: nearest, halves upwards, so that
// every pixel covers the same width and the frame wraps evenly.
int64_t WholePixel(double v) {
  v = std::clamp(v, -kFarAway, kFarAway);
  return static_cast<int64_t>(std::floor(v + 0.5));
}
int16_t Low16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFF)); }

int64_t ScreenX(double x) { return WholePixel(x) + kOriginX; }
int64_t ScreenY(double y) { return kOriginY - WholePixel(y); }

// Brings a coordinate back into [low, low + span).
double WrapInto(double v, double low, double span) {
  double r = std::fmod(v - low, span);
  if (r < 0) r += span;
  return r + low;
}

// The pixels of a line: along the longer axis one pixel per step; across
// it the nearest pixel, halves rounded away from the start.
struct LinePixels {
  int64_t major0, minor0;  // the start
  int major_step, minor_step;
  int64_t n, across;       // steps along, distance across
  bool x_major;
  int64_t Minor(int64_t i) const {
    const __int128 num = static_cast<__int128>(2) * i * across + n;
    return minor0 + minor_step * static_cast<int64_t>(num / (2 * static_cast<__int128>(n)));
  }
  int64_t Major(int64_t i) const { return major0 + major_step * i; }
};

LinePixels MakeLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t dx = x2 - x1, dy = y2 - y1;
  LinePixels l{};
  l.x_major = std::llabs(dx) >= std::llabs(dy);
  if (l.x_major) {
    l.major0 = x1, l.minor0 = y1, l.n = std::llabs(dx), l.across = std::llabs(dy);
    l.major_step = dx < 0 ? -1 : 1, l.minor_step = dy < 0 ? -1 : 1;
  } else {
    l.major0 = y1, l.minor0 = x1, l.n = std::llabs(dy), l.across = std::llabs(dx);
    l.major_step = dy < 0 ? -1 : 1, l.minor_step = dx < 0 ? -1 : 1;
  }
  return l;
}

// First i in [lo, hi] where `ok(i)` holds, for a predicate that goes false
// to true; hi + 1 when it never does.
template <typename F>
int64_t FirstTrue(int64_t lo, int64_t hi, F ok) {
  int64_t a = lo, b = hi + 1;
  while (a < b) {
    const int64_t mid = a + (b - a) / 2;
    if (ok(mid))
      b = mid;
    else
      a = mid + 1;
  }
  return a;
}

// Draws the part of the line that is on the screen: the range of steps is
// cut to the screen first, so a line's cost is what it shows.
int64_t RasterClipped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t color) {
  Video& v = V();
  const LinePixels l = MakeLine(x1, y1, x2, y2);
  if (l.n == 0) {
    if (x1 < 0 || y1 < 0 || x1 >= kGraphWidth || y1 >= kGraphHeight) return 0;
    v.SetPixel(static_cast<int>(x1), static_cast<int>(y1), color);
    return 1;
  }
  const int64_t major_max = (l.x_major ? kGraphWidth : kGraphHeight) - 1;
  const int64_t minor_max = (l.x_major ? kGraphHeight : kGraphWidth) - 1;
  // Along the major axis: major0 + step * i within [0, major_max].
  int64_t lo, hi;
  if (l.major_step > 0) {
    lo = -l.major0, hi = major_max - l.major0;
  } else {
    lo = l.major0 - major_max, hi = l.major0;
  }
  lo = std::max<int64_t>(lo, 0);
  hi = std::min(hi, l.n);
  if (lo > hi) return 0;
  // Across: Minor(i) is monotonic, so the visible steps are one range.
  auto inside_from_below = [&](int64_t i) { return l.minor_step > 0 ? l.Minor(i) >= 0 : l.Minor(i) <= minor_max; };
  auto beyond = [&](int64_t i) { return l.minor_step > 0 ? l.Minor(i) > minor_max : l.Minor(i) < 0; };
  lo = FirstTrue(lo, hi, inside_from_below);
  hi = FirstTrue(lo, hi, beyond) - 1;
  for (int64_t i = lo; i <= hi; ++i) {
    const int64_t a = l.Major(i), b = l.Minor(i);
    if (l.x_major)
      v.SetPixel(static_cast<int>(a), static_cast<int>(b), color);
    else
      v.SetPixel(static_cast<int>(b), static_cast<int>(a), color);
  }
  return hi >= lo ? hi - lo + 1 : 0;
}

// A line of a wrapping turtle: every pixel of it comes back onto the
// screen, so each one is drawn and paid for, in slices that let Ctrl-Break in.
void RasterWrapped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t color) {
  Video& v = V();
  const LinePixels l = MakeLine(x1, y1, x2, y2);
  constexpr int64_t kSlice = 256;
  for (int64_t i = 0; i <= l.n; ++i) {
    const int64_t a = l.Major(i), b = l.Minor(i);
    const int64_t x = l.x_major ? a : b, y = l.x_major ? b : a;
    v.SetPixel(static_cast<int>(((x % kGraphWidth) + kGraphWidth) % kGraphWidth),
               static_cast<int>(((y % kGraphHeight) + kGraphHeight) % kGraphHeight), color);
    if (i % kSlice == kSlice - 1) Work(kSlice * pace::kPixelUs);
  }
  Work((l.n + 1) % kSlice * pace::kPixelUs);
}

void ShowMarker() {
  if (!OnScreen()) return;
  const GraphState& g = G();
  TurtleMarker m;
  m.visible = g.shown;
  if (g.shown) {
    m.x = static_cast<double>(ScreenX(g.x));
    m.y = static_cast<double>(ScreenY(g.y));
    m.heading = g.heading;
  }
  V().SetMarker(m);
  if (g.shown) Work(pace::kMarkerUs);
}

void KeepOnScreen() {
  GraphState& g = G();
  if (g.wrap) {
    g.x = WrapInto(g.x, -kOriginX - 0.5, kGraphWidth);
    g.y = WrapInto(g.y, kOriginY + 0.5 - kGraphHeight, kGraphHeight);
  } else {
    g.x = std::clamp(g.x, -kFarAway, kFarAway);
    g.y = std::clamp(g.y, -kFarAway, kFarAway);
  }
}

void Move(double distance) {
  Touch();
  GraphState& g = G();
  const double nx = g.x + distance * SinDeg(g.heading), ny = g.y + distance * CosDeg(g.heading);
  if (g.pen_down && OnScreen()) {
    const int64_t x1 = ScreenX(g.x), y1 = ScreenY(g.y), x2 = ScreenX(nx), y2 = ScreenY(ny);
    if (g.wrap)
      RasterWrapped(x1, y1, x2, y2, g.pen_color);
    else
      Work(RasterClipped(x1, y1, x2, y2, g.pen_color) * pace::kPixelUs);
  }
  g.x = nx;
  g.y = ny;
  KeepOnScreen();
  Work(pace::kTurtleOpUs);
  ShowMarker();
}

void Turn(int64_t degrees) {
  Touch();
  GraphState& g = G();
  g.heading = NormalDegrees(g.heading + degrees);
  Work(pace::kTurtleOpUs);
  ShowMarker();
}

}  // namespace

void GraphColorMode() {
  Touch();
  V().SetMode(4);  // palette 0, black background, cleared, cursor top left
  G() = GraphState{};
  Work(pace::kClearScreenUs);
}

void Palette(int n) {
  Touch();
  Video& v = V();
  v.SetColorSelect(static_cast<uint8_t>((v.color_select() & 0x0F) | ((n & 1) ? 0x20 : 0) | ((n & 2) ? 0x10 : 0)));
  Work(pace::kConsoleOpUs);
}

void GraphBackground(int color) {
  Touch();
  Video& v = V();
  v.SetColorSelect(static_cast<uint8_t>((v.color_select() & 0x30) | (color & 0x0F)));
  Work(pace::kConsoleOpUs);
}

void Draw(int x1, int y1, int x2, int y2, int color) {
  Touch();
  int64_t pixels = 0;
  if (OnScreen()) pixels = RasterClipped(x1, y1, x2, y2, static_cast<uint8_t>(color & 3));
  Work(pace::kTurtleOpUs + pixels * pace::kPixelUs);
}

void Circle(int x, int y, int radius, int color) {
  Touch();
  int64_t pixels = 0;
  if (OnScreen()) {
    Video& v = V();
    const uint8_t c = static_cast<uint8_t>(color & 3);
    const int r = std::abs(radius);
    auto plot = [&](int px, int py) {
      if (px < 0 || py < 0 || px >= kGraphWidth || py >= kGraphHeight) return;
      v.SetPixel(px, py, c);
      ++pixels;
    };
    // Midpoint circle: one octant, mirrored eight ways.
    int dx = r, dy = 0, err = 1 - r;
    while (dx >= dy) {
      plot(x + dx, y + dy), plot(x - dx, y + dy), plot(x + dx, y - dy), plot(x - dx, y - dy);
      plot(x + dy, y + dx), plot(x - dy, y + dx), plot(x + dy, y - dx), plot(x - dy, y - dx);
      ++dy;
      if (err < 0) {
        err += 2 * dy + 1;
      } else {
        --dx;
        err += 2 * (dy - dx) + 1;
      }
    }
  }
  Work(pace::kTurtleOpUs + pixels * pace::kPixelUs);
}

void FillShape(int x, int y, int fill, int border) {
  Touch();
  int64_t pixels = 0;
  Video& v = V();
  const uint8_t f = static_cast<uint8_t>(fill & 3), b = static_cast<uint8_t>(border & 3);
  auto open = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= kGraphWidth || py >= kGraphHeight) return false;
    const uint8_t c = v.Pixel(px, py);
    return c != f && c != b;
  };
  if (OnScreen() && open(x, y)) {
    // Scan-line flood, four-connected: fill a run, then seed the rows above and below.
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
      auto [sx, sy] = seeds.back();
      seeds.pop_back();
      if (!open(sx, sy)) continue;
      int left = sx, right = sx;
      while (open(left - 1, sy)) --left;
      while (open(right + 1, sy)) ++right;
      for (int px = left; px <= right; ++px) v.SetPixel(px, sy, f);
      pixels += right - left + 1;
      for (int ny : {sy - 1, sy + 1}) {
        bool in_run = false;
        for (int px = left; px <= right; ++px) {
          const bool o = open(px, ny);
          if (o && !in_run) seeds.emplace_back(px, ny);
          in_run = o;
        }
      }
    }
  }
  Work(pace::kTurtleOpUs + pixels * pace::kPixelUs);
}

int GetDotColor(int x, int y) {
  Touch();
  Work(pace::kTurtleOpUs);
  return OnScreen() ? V().Pixel(x, y) : 0;
}

void SetPenColor(int color) {
  Touch();
  G().pen_color = static_cast<uint8_t>(color & 3);
}

void SetPosition(int x, int y) {
  Touch();
  GraphState& g = G();
  g.x = x;
  g.y = y;
  KeepOnScreen();
  Work(pace::kTurtleOpUs);
  ShowMarker();
}

void Forwd(int distance) { Move(distance); }
void Back(int distance) { Move(-static_cast<double>(distance)); }
void TurnLeft(int degrees) { Turn(-static_cast<int64_t>(degrees)); }
void TurnRight(int degrees) { Turn(degrees); }

void SetHeading(int degrees) {
  Touch();
  G().heading = NormalDegrees(degrees);
  Work(pace::kTurtleOpUs);
  ShowMarker();
}

int Heading() { return G().heading; }

int16_t Xcor() {
  Touch();
  Work(pace::kTurtleOpUs);
  return Low16(WholePixel(G().x));
}

int16_t Ycor() {
  Touch();
  Work(pace::kTurtleOpUs);
  return Low16(WholePixel(G().y));
}

void PenUp() {
  Touch();
  G().pen_down = false;
}

void PenDown() {
  Touch();
  G().pen_down = true;
}

void ShowTurtle() {
  Touch();
  G().shown = true;
  ShowMarker();
}

void HideTurtle() {
  Touch();
  G().shown = false;
  ShowMarker();
}

void Wrap() {
  Touch();
  G().wrap = true;
  KeepOnScreen();
}

void NoWrap() {
  Touch();
  G().wrap = false;
}

}  // namespace pc89
