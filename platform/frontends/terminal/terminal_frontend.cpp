/*
 * Takes the terminal over for a live run and hands it back afterwards. Start saves the shell's
 * settings before anything changes them, installs the guard, opens the screen and only then starts
 * the run. Finish and Abort both end the run before restoring the terminal, and AfterRun then acts
 * on the stop signal that Finish noted. The saved shell mode and the screen's open state are
 * shared by these paths and the destructor.
 */
#include "platform/frontends/terminal/terminal_frontend.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/frontends/terminal/pixel_protocols.h"
#include "platform/frontends/terminal/terminal_frontend_impl.h"
#include "platform/frontends/terminal/tty_guard.h"
#include "platform/host/host_clock.h"
#include "platform/machine/machine.h"
#include "platform/render/raster.h"

namespace pc89 {

namespace {

constexpr int64_t kFrameUs = 1'000'000 / 60;  // the terminal shows what changed up to 60 times a second

}  // namespace

TerminalFrontend::~TerminalFrontend() {
  // After Restore the screen is closed and only the guard's removal is repeated, so Uninstall has
  // to accept a second call.
  if (screen_.open()) {
    screen_.Close();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode_);
  }
  tty_guard::Uninstall();
}

bool TerminalFrontend::Start(Machine& m, std::string& error) {
  if (tcgetattr(STDIN_FILENO, &shell_mode_) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  tty_guard::Setup setup;
  setup.fd = STDOUT_FILENO;
  setup.shell_mode = shell_mode_;
  setup.memory = m.memory.Raw();
  // Installed before OpenScreen, so the guard already holds the shell's mode when the terminal
  // starts to change.
  if (!tty_guard::Install(setup, error)) return false;
  std::string typed;
  if (!OpenScreen(typed, error)) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode_);
    tty_guard::Uninstall();
    return false;
  }
  // Read after OpenScreen, so that the guard gets the mode the opened screen runs in, not the
  // shell's.
  tcgetattr(STDIN_FILENO, &program_mode_);
  tty_guard::SetProgramMode(program_mode_, screen_.EnterSequence());
  SetUpKeys(m, typed);
  ReadCellPixels();
  tty_guard::SetLeave(Leave(), screen_.scrollback_style());

  LiveRunOptions live;
  live.speed = options_.speed;
  live.display_period_us = kFrameUs;
  live.blinks_cursor = false;  // the terminal's own cursor blinks by itself; the characters' blink is ours
  live.caught_signal = StopSignals::Caught;
  live_.Start(m, live);
  // Forced, so the first picture does not wait for a frame to fall due.
  Redraw(HostMonotonicUs(), true);
  return true;
}

int TerminalFrontend::Finish(Machine& m, int exit_code) {
  dying_by_ = StopSignals::Caught();
  live_.End();
  Restore(m);
  return exit_code;
}

void TerminalFrontend::AfterRun() {
  // Zero means no signal was caught. This has to follow Finish, which sets the value and restores
  // the terminal.
  if (dying_by_) StopSignals::DieBy(dying_by_);
}

void TerminalFrontend::Abort(Machine& m) {
  live_.End();
  Restore(m);
}

std::string TerminalFrontend::Leave() const {
  std::string s;
  // Built ahead of time for the guard, before it is known whether an image will be showing, so it
  // depends on the protocol alone; Restore can also check the layout.
  if (protocol_ == PixelProtocol::kKitty) s += KittyDelete(kImageId);
  return s + screen_.LeaveSequence();
}

// Gives the terminal back and leaves the last screen in it.
void TerminalFrontend::Restore(Machine& m) {
  // A closed screen means there is nothing to give back, which makes a repeated call harmless.
  if (!screen_.open()) return;
  // The image is deleted and the style read while the screen is still open; the text goes out only
  // after Close and the return to the shell's mode.
  if (layout_.pixels && protocol_ == PixelProtocol::kKitty) screen_.WriteRaw(KittyDelete(kImageId));
  const SgrStyle style = screen_.scrollback_style();
  screen_.Close();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode_);
  const std::vector<TermCell>* cells = &cells_;
  if (m.video.graphics()) {
    cells = &art_.Update(m);
  } else {
    // Blink is passed as on, so blinking characters are not missing from the text left behind.
    TextCells(m.memory.Vram(), m.video.blink_enabled(), true, cells_.data());
  }
  // Room for about 81 bytes in each of the 2000 cells; the resize then cuts the string to the
  // length written.
  std::string text(160 * 1024, '\0');
  text.resize(FormatScrollback(cells->data(), kTextCols, kTextRows, style, text.data(), text.size()));
  screen_.WriteRaw(text);
  tty_guard::Uninstall();
}


std::unique_ptr<Frontend> MakeTerminalFrontend(const LiveOptions& options, std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = NotHere("the terminal front-end needs a terminal, but standard input or output is not one: "
                    "run the program in a terminal");
    return nullptr;
  }
  if (!tty_guard::InForeground(STDIN_FILENO)) {
    error = "the terminal front-end was started in the background of its terminal, which would stop it at once: "
            "run it in the foreground, or use timeout --foreground";
    return nullptr;
  }
  return std::make_unique<TerminalFrontend>(options);
}

}  // namespace pc89
