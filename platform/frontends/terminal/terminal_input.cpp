// Taking in keys and signals, and sleeping until the next.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/frontends/player.h"
#include "platform/frontends/terminal/terminal_frontend_impl.h"
#include "platform/frontends/terminal/tty_guard.h"
#include "platform/host/host_clock.h"
#include "platform/machine/machine.h"
#include "platform/stops/stops.h"

namespace pc89 {

namespace {

constexpr int64_t kKeyboardCheckUs = 1'000;  // input checks while the program polls the keyboard
constexpr int64_t kWorkCheckUs = 10'000;     // and while it only works

}  // namespace

void TerminalFrontend::Poll(Machine& m, PollKind kind) {
  if (live_.TakeStop(m)) return;
  const int64_t now = HostMonotonicUs();
  const int64_t every = kind == PollKind::kKeyboard ? kKeyboardCheckUs : kWorkCheckUs;
  if (now - input_.last_check < every && !live_.FrameDue(now)) return;
  Pump(m, now, nullptr);
}

void TerminalFrontend::TakeInput(Machine& m, WaitKind kind, bool first) {
  // A pace wait is short and comes a hundred times a second: its sleep's
  // ppoll alone takes in what comes meanwhile, so its first turn does not look.
  if (first) {
    input_.polled = kind == WaitKind::kPace;
    input_.fds[0].revents = input_.fds[1].revents = 0;
  }
  Pump(m, HostMonotonicUs(), input_.polled ? input_.fds : nullptr);
}

bool TerminalFrontend::Sleep(Machine& m, int64_t deadline, WaitKind kind) {
  // A pace wait with less than a display period left ends at the frame
  // this turn drew rather than waking the host again a few milliseconds
  // on: the program keeps that much more lead, and the host wakes for
  // frames only.
  if (kind == WaitKind::kPace && frames_.drawn_at == input_.last_check &&
      m.clock.HostTimeAt(deadline) - input_.last_check < live_.presenter().period_us())
    return false;
  // A terminal too small shows no picture, and a pixel image held back
  // has its own timer.
  const bool frames = !layout_.too_small && !frames_.held;
  input_.polled = SleepUntil(live_.PlanWake(m, deadline, NextTimer(input_.last_check), input_.last_check, frames));
  return true;
}

// The terminal's own key sequences, and the keys typed meanwhile.
void TerminalFrontend::SetUpKeys(Machine& m, const std::string& typed) {
  input_.decoder = KeyDecoder(static_cast<int64_t>(screen_.escape_delay_ms()) * 1000);
  for (const auto& [bytes, name] : screen_.KeySequences(KeyDecoder::CapabilityNames()))
    input_.decoder.DefineCapability(name, bytes);
  std::vector<TermInput> early;
  input_.decoder.Feed(typed, HostMonotonicUs(), early);
  Deliver(m, early);
}

// Takes in keys and signals, and redraws when due. `polled`: what a ppoll
// just found on the terminal and the signal pipe; null to look now.
void TerminalFrontend::Pump(Machine& m, int64_t now, const pollfd* polled) {
  input_.last_check = now;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {StopSignals::WakeFd(), POLLIN, 0}};
  const timespec zero{0, 0};
  if (polled) {
    fds[0].revents = polled[0].revents;
    fds[1].revents = polled[1].revents;
  } else if (ppoll(fds, 2, &zero, nullptr) <= 0) {
    fds[0].revents = fds[1].revents = 0;
  }
  if (fds[1].revents & POLLIN) HandleSignals();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadKeys(m, now);
  std::vector<TermInput> inputs;
  input_.decoder.Expire(now, inputs);
  Deliver(m, inputs);
  if (live_.TakeStop(m)) return;
  if (input_.hung_up) return m.RequestStop(stops::FatalSignal(SIGHUP));
  if (frames_.force || (!layout_.too_small && live_.FrameDue(now))) Redraw(now, false);
  ShowStatus(m);
}

void TerminalFrontend::ReadKeys(Machine& m, int64_t now) {
  char buf[4096];
  const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    input_.hung_up = true;  // the terminal has gone
    return;
  }
  if (n < 0) return;
  std::vector<TermInput> inputs;
  input_.decoder.Feed(std::string_view(buf, static_cast<size_t>(n)), now, inputs);
  Deliver(m, inputs);
}

void TerminalFrontend::Deliver(Machine& m, const std::vector<TermInput>& inputs) {
  for (const TermInput& in : inputs) {
    switch (in.kind) {
      case TermInput::kBreak:
        if (!player_ || !player_->TakeBreak(m)) m.keyboard.PressBreak();
        break;
      case TermInput::kKey:
        if (!player_ || !player_->TakeKey(m, in.key)) m.keyboard.Press(in.key);
        break;
      case TermInput::kWindowPixels:
      case TermInput::kCellPixels:
        // The answer to the question asked at a resize: the picture is laid out again.
        (in.kind == TermInput::kWindowPixels ? replies_.window_width : replies_.cell_width) = in.width;
        (in.kind == TermInput::kWindowPixels ? replies_.window_height : replies_.cell_height) = in.height;
        ReadCellPixels();
        frames_.force = true;
        break;
    }
  }
}

void TerminalFrontend::HandleSignals() {
  StopSignals::Drain();
  const unsigned events = tty_guard::TakeEvents();
  if (events & tty_guard::kContinued) {
    // The shell may have changed the settings while we were stopped.
    tcsetattr(STDIN_FILENO, TCSADRAIN, &program_mode_);
  }
  if (events & (tty_guard::kResized | tty_guard::kContinued)) {
    screen_.Resize();
    // Until the terminal tells its new size in pixels, the cells'.
    const bool told = replies_.window_width > 0 || replies_.cell_width > 0;
    replies_.window_width = replies_.window_height = 0;
    ReadCellPixels();
    if (told) screen_.WriteRaw(PixelSizeQuery());
    frames_.force = true;
  }
}

// Sleeps until host time `until` or until a key or signal comes. Returns
// whether input_.fds hold what came (false: nothing was looked at).
bool TerminalFrontend::SleepUntil(int64_t until) {
  pollfd (&fds)[2] = input_.fds;
  fds[0] = {STDIN_FILENO, POLLIN, 0};
  fds[1] = {StopSignals::WakeFd(), POLLIN, 0};
  if (until == kForever) return ppoll(fds, 2, nullptr, nullptr) >= 0;
  const int64_t left = until - HostMonotonicUs();
  if (left <= 0) return false;
  const timespec ts{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
  return ppoll(fds, 2, &ts, nullptr) >= 0;
}

// The terminal's own timers: a key sequence's end, a pixel image held back.
int64_t TerminalFrontend::NextTimer(int64_t now) const {
  int64_t t = input_.decoder.deadline();
  if (frames_.held) t = std::min(t, std::max(frames_.next_pixels, now));
  return t;
}

}  // namespace pc89
