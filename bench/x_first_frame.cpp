// Times a program's window on an X display: from fork to the window being
// mapped, and to its first frame (the first pixel that is not black in the
// window's middle row: reading the whole window back each time it looks
// would cost a big window more than a small one).
// usage: x_first_frame [--timeout S] -- PROGRAM ARGS...   (needs DISPLAY)
// Prints "MAP ms FRAME ms SIZE WxH" (-1 for what did not happen, the size of
// the window timed), then ends the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// True when a pixel of the window's middle row is not black.
bool HasContent(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width <= 0 || a.height <= 0) return false;
  XImage* img = XGetImage(d, w, 0, a.height / 2, static_cast<unsigned>(a.width), 1, AllPlanes, ZPixmap);
  if (!img) return false;
  bool found = false;
  for (int x = 0; x < a.width && !found; ++x) found = (XGetPixel(img, x, 0) & 0xFFFFFF) != 0;
  XDestroyImage(img);
  return found;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  double timeout_s = 10;
  int first = 1;
  if (first + 1 < argc && std::strcmp(argv[first], "--timeout") == 0) {
    timeout_s = std::atof(argv[first + 1]);
    first += 2;
  }
  if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: x_first_frame [--timeout S] -- PROGRAM ARGS...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "x_first_frame: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  const double t0 = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[first], argv + first);
    _exit(127);
  }
  double map_ms = -1, frame_ms = -1;
  Window w = 0;
  while (NowMs() - t0 < timeout_s * 1000 && frame_ms < 0) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      // Toolkits may map a short-lived window first: the last one mapped counts.
      if (e.type == MapNotify && !e.xmap.override_redirect) {
        map_ms = NowMs() - t0;
        w = e.xmap.window;
      }
      if ((e.type == UnmapNotify && e.xunmap.window == w) || (e.type == DestroyNotify && e.xdestroywindow.window == w))
        w = 0;
    }
    if (w && HasContent(d, w)) {
      frame_ms = NowMs() - t0;
      break;
    }
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) break;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 1);
  }
  XWindowAttributes a{};
  if (!w || !XGetWindowAttributes(d, w, &a)) a.width = a.height = 0;
  std::printf("MAP %.2f FRAME %.2f SIZE %dx%d\n", map_ms, frame_ms, a.width, a.height);
  kill(pid, SIGTERM);
  int st = 0;
  for (int i = 0; i < 200 && waitpid(pid, &st, WNOHANG) == 0; ++i) usleep(10000);
  kill(pid, SIGKILL);
  waitpid(pid, &st, 0);
  XCloseDisplay(d);
  return 0;
}
