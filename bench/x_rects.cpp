// Yardstick for the window's frames: a bare Xlib window of the same size
// putting the same rectangles at the same times as pc89's window took them
// (x_frames' lines), each from a prepared image, then flushing; it waits in
// ppoll on its connection in between. Writes "FRAMES n LATEST_US l CPU_US c"
// to the result file: the frames put, the latest a flush ended after its
// time, and its CPU from the first frame to the last.
// usage: x_rects WIDTH HEIGHT SCHEDULE RESULT   (needs DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

struct Frame {
  int64_t at_us;
  std::vector<XRectangle> rects;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: x_rects WIDTH HEIGHT SCHEDULE RESULT\n");
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  std::vector<Frame> frames;
  std::ifstream in(argv[3]);
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    double ms = 0;
    if (!(is >> ms)) continue;
    Frame f{static_cast<int64_t>(ms * 1000), {}};
    for (std::string r; is >> r;) {
      int x, y, w, h;
      if (std::sscanf(r.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4)
        f.rects.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
                           static_cast<unsigned short>(h)});
    }
    frames.push_back(f);
  }
  if (frames.empty()) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  const int screen = DefaultScreen(d);
  const Window win = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, 0, 0);
  XMapWindow(d, win);
  const GC gc = XCreateGC(d, win, 0, nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0x0000AAu);
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), width, height, 32, width * 4);
  XSync(d, False);
  const int64_t start = NowUs() + 300'000 - frames.front().at_us;
  int64_t latest = 0;
  timespec cpu0{}, cpu1{};
  for (size_t i = 0; i < frames.size(); ++i) {
    const int64_t due = start + frames[i].at_us;
    for (;;) {
      const int64_t left = due - NowUs();
      if (left <= 0) break;
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      const timespec ts{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
      ppoll(&p, 1, &ts, nullptr);
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
      }
    }
    if (i == 0) clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    for (const XRectangle& r : frames[i].rects) {
      const int x = std::min<int>(r.x, width - 1), y = std::min<int>(r.y, height - 1);
      XPutImage(d, win, gc, image, x, y, x, y, std::min<int>(r.width, width - x), std::min<int>(r.height, height - y));
    }
    XFlush(d);
    latest = std::max(latest, NowUs() - due);
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  const long long cpu_us = (cpu1.tv_sec - cpu0.tv_sec) * 1'000'000LL + (cpu1.tv_nsec - cpu0.tv_nsec) / 1000;
  if (FILE* r = std::fopen(argv[4], "w")) {
    std::fprintf(r, "FRAMES %zu LATEST_US %lld CPU_US %lld\n", frames.size(), static_cast<long long>(latest), cpu_us);
    std::fclose(r);
  }
  return 0;
}
