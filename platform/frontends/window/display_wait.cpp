#include "platform/frontends/window/display_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#ifdef PC89_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#endif

namespace pc89 {

namespace {

#ifdef PC89_X11_EXIT_HANDLER
// Xlib's own report of a lost connection is two lines of its internals; the
// window says what happened in its own words.
int QuietIoError(Display*) { return 0; }
// Instead of Xlib's exit: the window ends the run itself.
void NoteLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }
#endif

}  // namespace

void DisplayWait::Attach(SDL_Window* window, int signal_fd) {
  Detach();
  signal_fd_ = signal_fd;
  lost_ = false;
#ifdef PC89_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* d = info.info.x11.display;
    display_ = d;
    xcb_ = XGetXCBConnection(d);
    fd_ = ConnectionNumber(d);
#ifdef PC89_X11_EXIT_HANDLER
    old_io_handler_ = reinterpret_cast<void*>(XSetIOErrorHandler(QuietIoError));
    XSetIOErrorExitHandler(d, NoteLost, &lost_);
#endif
    return;
  }
#else
  (void)window;
#endif
  // SDL's wait does not watch our pipe: a thread turns a signal into an
  // event, which wakes it.
  if (signal_fd_ < 0 || pipe2(relay_quit_, O_CLOEXEC) != 0) return;
  relay_ = std::thread([fd = signal_fd_, quit = relay_quit_[0]] {
    pollfd p[2] = {{fd, POLLIN, 0}, {quit, POLLIN, 0}};
    for (;;) {
      if (poll(p, 2, -1) < 0 && errno != EINTR) return;
      if (p[1].revents) return;
      if (p[0].revents) break;
    }
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    // One signal ends the run; the pipe stays readable until the end.
    pollfd q{quit, POLLIN, 0};
    while (poll(&q, 1, -1) < 0 && errno == EINTR) {
    }
  });
}

void DisplayWait::Detach() {
#ifdef PC89_X11_EXIT_HANDLER
  if (display_) XSetIOErrorHandler(reinterpret_cast<XIOErrorHandler>(old_io_handler_));
#endif
  display_ = nullptr;
  xcb_ = nullptr;
  fd_ = -1;
  readable_ = quiet_ = drained_ = false;
  if (relay_.joinable()) {
    const char c = 1;
    [[maybe_unused]] const ssize_t ignored = write(relay_quit_[1], &c, 1);
    relay_.join();
  }
  for (int& fd : relay_quit_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

bool DisplayWait::InputDue(bool look) {
  if (lost_) return false;
  // A wait that ran out found the queues empty and the connection quiet.
  if (quiet_ && !look) return false;
  quiet_ = false;
  // SDL queues events only as it is asked for them (and the window asks
  // until none is left), so an empty queue stays empty until then.
  drained_ = !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  if (!drained_) return true;
  if (fd_ < 0) return look;
#ifdef PC89_HAVE_X11
  // QLength reads the queue's length without locking the display.
  if (QLength(static_cast<Display*>(display_)) > 0) return true;
#endif
  if (readable_) {
    readable_ = false;
    return true;
  }
  if (!look) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

void DisplayWait::Flush() {
#ifdef PC89_HAVE_X11
  Display* d = static_cast<Display*>(display_);
  if (!d || lost_) return;
  // Xlib reads the connection after every flush: two system calls, saved
  // where Xlib was asked nothing since. (The macro reads the count;
  // XNextRequest would lock the display for it.)
  if (NextRequest(d) != flushed_) {
    XFlush(d);
    flushed_ = NextRequest(d);
    if (lost_) return;
  }
  // What went out on the connection underneath (a blink, x11_target.cpp):
  // a write, and a read only if the server has sent something.
  if (xcb_flush(static_cast<xcb_connection_t*>(xcb_)) <= 0) {
    // The connection broke: Xlib is told, so that it reports the loss as
    // it does its own (and is asked nothing more).
    XEventsQueued(d, QueuedAfterReading);
    lost_ = true;
  }
#endif
}

void DisplayWait::Wait(int64_t timeout_us) {
  // Only a wait that runs out with nothing found leaves the queues known empty.
  quiet_ = false;
  if (lost_) return;
  if (fd_ < 0) {
    const int ms = timeout_us < 0 ? -1 : static_cast<int>(std::min<int64_t>((timeout_us + 999) / 1000, 1'000'000));
    // Null: the event stays queued for the caller to take.
    SDL_WaitEventTimeout(nullptr, ms);
    return;
  }
  Flush();
#ifdef PC89_HAVE_X11
  if (lost_ || QLength(static_cast<Display*>(display_)) > 0) return;
#endif
  if (!drained_ && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  pollfd p[2] = {{fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
  timespec ts{};
  if (timeout_us >= 0) {
    ts.tv_sec = static_cast<time_t>(timeout_us / 1'000'000);
    ts.tv_nsec = static_cast<long>(timeout_us % 1'000'000) * 1000;
  }
  const int n = ppoll(p, signal_fd_ >= 0 ? 2 : 1, timeout_us >= 0 ? &ts : nullptr, nullptr);
  if (n > 0 && p[0].revents) readable_ = true;
  quiet_ = n == 0;
}

}  // namespace pc89
