// How the window waits for its next event. On X11: in ppoll() on the
// display connection and the stop signals' pipe, with the next deadline as
// the timeout, so that an idle window wakes only when something is due and
// SDL is asked for events only when the connection has some. Elsewhere: in
// SDL's own wait, which a small thread wakes for a signal.
//
// On X11 it also keeps a lost X server from ending the process inside Xlib
// (whose default is to print its own message and exit): the window is told,
// and ends the run with its outputs complete.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <thread>

namespace pc89 {

class DisplayWait {
 public:
  DisplayWait() = default;
  DisplayWait(const DisplayWait&) = delete;
  DisplayWait& operator=(const DisplayWait&) = delete;
  ~DisplayWait() { Detach(); }

  // For the open `window`; `signal_fd` is readable once a stop signal came.
  void Attach(SDL_Window* window, int signal_fd);
  void Detach();

  // Whether input may be waiting, without blocking: events queued already,
  // or the connection found readable by the last wait (which this takes);
  // `look`: also ask the connection now. The caller then takes SDL's events.
  bool InputDue(bool look);
  // SDL's queue has just been emptied: until input is due again, the wait
  // need not ask SDL for events.
  void Drained() { drained_ = true; }
  // Sends the requests made to the display since the last time, if any.
  void Flush();
  // Blocks until input, a signal, or `timeout_us` from now (negative: no
  // limit). Flushes first.
  void Wait(int64_t timeout_us);
  // The last wait ran out with nothing queued, readable or signalled.
  bool quiet() const { return quiet_; }
  // The connection to the X server is gone: nothing more may be asked of the
  // display, SDL's video included.
  bool lost() const { return lost_; }

 private:
  void* display_ = nullptr;  // Xlib's Display, on X11
  void* xcb_ = nullptr;      // the xcb connection underneath it
  int fd_ = -1;              // its connection
  int signal_fd_ = -1;
  bool readable_ = false;
  bool quiet_ = false;  // the last wait ran out with nothing queued or readable
  bool drained_ = false;  // SDL's queue is empty since the caller took its events
  unsigned long flushed_ = 0;  // the display's request count when last flushed
  bool lost_ = false;
  void* old_io_handler_ = nullptr;
  // Elsewhere: wakes SDL's wait for a signal.
  std::thread relay_;
  int relay_quit_[2] = {-1, -1};
};

}  // namespace pc89
