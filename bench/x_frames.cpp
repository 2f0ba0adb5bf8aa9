// Counts a program's frames on an X display, as the X server sees them: it
// starts the program, finds its window, and stamps every damage the window
// takes (XDamage); damages less than 2 ms apart are one frame. Prints
// "WINDOW id PID pid" once the window shows (the caller types into it), then
// one line per frame, "<ms since start> x,y,w,h...", the damaged
// rectangles, until the program ends or the time is up, then ends the
// program. A frame's line is written once the next one starts.
// usage: x_frames SECONDS -- PROGRAM ARGS...   (needs DISPLAY)
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The first mapped top-level window of a size a program's window has.
Window FindWindow(Display* d, Window root, const std::vector<Window>& before) {
  Window r, p, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(d, root, &r, &p, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    bool old = false;
    for (Window b : before) old |= b == kids[i];
    XWindowAttributes a;
    if (!old && XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && a.width >= 320) found = kids[i];
  }
  if (kids) XFree(kids);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: x_frames SECONDS -- PROGRAM ARGS...\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  Display* d = XOpenDisplay(nullptr);
  int event_base = 0, error_base = 0;
  if (!d || !XDamageQueryExtension(d, &event_base, &error_base)) {
    std::fprintf(stderr, "x_frames: no display with the DAMAGE extension\n");
    return 2;
  }
  const Window root = DefaultRootWindow(d);
  std::vector<Window> before;
  {
    Window r, p, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, root, &r, &p, &kids, &n))
      for (unsigned i = 0; i < n; ++i) before.push_back(kids[i]);
    if (kids) XFree(kids);
  }
  const double t0 = NowMs();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  Window w = 0;
  while (!w && NowMs() - t0 < seconds * 1000) {
    w = FindWindow(d, root, before);
    if (!w) usleep(2000);
  }
  if (w) {
    XDamageCreate(d, w, XDamageReportRawRectangles);
    std::printf("WINDOW %lu PID %d\n", static_cast<unsigned long>(w), static_cast<int>(child));
    std::fflush(stdout);
  }
  double last = -1e9;
  while (w && NowMs() - t0 < seconds * 1000) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) break;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 20);
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == event_base + XDamageNotify) {
        const auto* de = reinterpret_cast<XDamageNotifyEvent*>(&e);
        const double now = NowMs() - t0;
        // A frame's first damage starts its line; the rest add their areas.
        if (now - last > 2) std::printf("%s%.3f", last > 0 ? "\n" : "", now);
        std::printf(" %d,%d,%d,%d", de->area.x, de->area.y, de->area.width, de->area.height);
        last = now;
      }
    }
    std::fflush(stdout);
  }
  std::printf("\n");
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return 0;
}
