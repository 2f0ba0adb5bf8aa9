// Yardstick for a window that waits with a blinking cursor: the least an X
// client can do for it. A bare Xlib window that wakes 7.5 times a second,
// as the CGA's cursor blinks, and draws one 20x48 cell (a text cell at
// 1600x1200) on or off, waiting in poll on its connection in between.
// usage: x_blink_cell   (needs DISPLAY; runs until killed)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "x_blink_cell: cannot open the display\n");
    return 2;
  }
  const int screen = DefaultScreen(d);
  const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 640, 480, 0, 0, 0);
  XStoreName(d, w, "x_blink_cell");
  XMapWindow(d, w);
  const GC gc = XCreateGC(d, w, 0, nullptr);
  constexpr int kW = 20, kH = 48;
  std::vector<uint32_t> cell(kW * kH);
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap, 0,
                               reinterpret_cast<char*>(cell.data()), kW, kH, 32, kW * 4);
  const timespec period{0, 1'000'000'000 / 60 * 8};
  for (bool on = false;; on = !on) {
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ppoll(&p, 1, &period, nullptr);
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
    for (uint32_t& px : cell) px = on ? 0xAAAAAAu : 0x0000AAu;
    XPutImage(d, w, gc, image, 0, 0, 100, 100, kW, kH);
    XFlush(d);
  }
}
