#include "platform/frontends/terminal/terminal_frontend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>

#include "platform/frontends/live/live_run.h"
#include "platform/frontends/player.h"
#include "platform/frontends/terminal/graphics_art.h"
#include "platform/frontends/terminal/key_decoder.h"
#include "platform/frontends/terminal/palette.h"
#include "platform/frontends/terminal/pixel_protocols.h"
#include "platform/frontends/terminal/screen_cells.h"
#include "platform/frontends/terminal/screen_layout.h"
#include "platform/frontends/terminal/terminal_probe.h"
#include "platform/frontends/terminal/terminal_screen.h"
#include "platform/frontends/terminal/tty_guard.h"
#include "platform/host/host_clock.h"
#include "platform/host/stop_signals.h"
#include "platform/machine/keymap.h"
#include "platform/machine/machine.h"
#include "platform/render/changes.h"
#include "platform/render/raster.h"
#include "platform/render/scale.h"

namespace pc89 {

namespace {

constexpr int64_t kFrameUs = 1'000'000 / 60;  // the terminal shows what changed up to 60 times a second
constexpr int64_t kPixelFrameUs = 40'000;     // pixel images cost more: fewer of them
constexpr int64_t kKeyboardCheckUs = 1'000;  // input checks while the program polls the keyboard
constexpr int64_t kWorkCheckUs = 10'000;     // and while it only works
constexpr int64_t kProbeTimeoutUs = 1'000'000;  // for a terminal that never answers
constexpr int kImageId = 89;                 // the kitty image we show and replace
constexpr int kSixelLimit = 1000;            // what xterm takes unless it says more
constexpr int kKittyBand = 8;                // rows of the PC's picture compared at a time

// The palette entries the colours may be set in, whatever the description
// says: the sixteen ANSI ones and those nearest the CGA's of 256.
std::vector<int> PaletteEntries() {
  std::vector<int> entries;
  for (uint8_t i = 0; i < 16; ++i) entries.push_back(RedefinedEntry(i, 16));
  for (uint8_t i = 0; i < 16; ++i) entries.push_back(RedefinedEntry(i, 256));
  return entries;
}

class TerminalFrontend final : public Frontend {
 public:
  explicit TerminalFrontend(const LiveOptions& options) : options_(options) {}
  ~TerminalFrontend() override {
    if (screen_.open()) {
      screen_.Close();
      tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode_);
    }
    tty_guard::Uninstall();
  }

  bool Start(Machine& m, std::string& error) override {
    if (tcgetattr(STDIN_FILENO, &shell_mode_) != 0) {
      error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
      return false;
    }
    tty_guard::Setup setup;
    setup.fd = STDOUT_FILENO;
    setup.shell_mode = shell_mode_;
    setup.memory = m.memory.Raw();
    if (!tty_guard::Install(setup, error)) return false;
    std::string typed;
    if (!OpenScreen(typed, error)) {
      tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode_);
      tty_guard::Uninstall();
      return false;
    }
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
    Redraw(HostMonotonicUs(), true);
    return true;
  }

  bool PlaysSound() const override { return true; }

  int Finish(Machine& m, int exit_code) override {
    dying_by_ = StopSignals::Caught();
    live_.End();
    Restore(m);
    return exit_code;
  }

  void AfterRun() override {
    if (dying_by_) StopSignals::DieBy(dying_by_);
  }

  void Abort(Machine& m) override {
    live_.End();
    Restore(m);
  }

  void Poll(Machine& m, PollKind kind) override {
    if (live_.TakeStop(m)) return;
    const int64_t now = HostMonotonicUs();
    const int64_t every = kind == PollKind::kKeyboard ? kKeyboardCheckUs : kWorkCheckUs;
    if (now - input_.last_check < every && !live_.FrameDue(now)) return;
    Pump(m, now, nullptr);
  }

 protected:
  void TakeInput(Machine& m, WaitKind kind, bool first) override {
    // A pace wait is short and comes a hundred times a second: its sleep's
    // ppoll alone takes in what comes meanwhile, so its first turn does not look.
    if (first) {
      input_.polled = kind == WaitKind::kPace;
      input_.fds[0].revents = input_.fds[1].revents = 0;
    }
    Pump(m, HostMonotonicUs(), input_.polled ? input_.fds : nullptr);
  }

  bool Sleep(Machine& m, int64_t deadline, WaitKind) override {
    // A terminal too small shows no picture, and a pixel image held back
    // has its own timer.
    const bool frames = !layout_.too_small && !frames_.held;
    input_.polled = SleepUntil(live_.PlanWake(m, deadline, NextTimer(input_.last_check), input_.last_check, frames));
    return true;
  }

 private:
  // What the terminal sends us, and what the last look at it found.
  struct Input {
    KeyDecoder decoder;
    pollfd fds[2] = {};            // the terminal and the signal pipe, as a ppoll found them
    bool polled = false;           // fds hold what came; else look afresh
    bool hung_up = false;
    int64_t last_check = 0;
  };
  // What kind of picture the terminal shows and where: a change starts from
  // a blank terminal.
  struct Layout {
    bool too_small = false, graphics = false, pixels = false;
    int scale = 1;    // of the graphics screen's cells
    CellBox box;      // where the picture is
    int width = 0, height = 0;  // a pixel image's size
    bool operator==(const Layout&) const = default;
  };
  // When the next frames are due.
  struct Frames {
    int64_t next_pixels = 0;  // a pixel image's own, slower rate
    bool held = false;        // a change waits for its frame
    bool force = false;       // the next frame draws everything afresh
  };

  // Takes in keys and signals, and redraws when due. `polled`: what a ppoll
  // just found on the terminal and the signal pipe; null to look now.
  void Pump(Machine& m, int64_t now, const pollfd* polled) {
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
    if (input_.hung_up) return m.RequestStop(StopRequest::FatalSignal(SIGHUP));
    if (frames_.force || (!layout_.too_small && live_.FrameDue(now))) Redraw(now, false);
    ShowStatus(m);
  }

  void ReadKeys(Machine& m, int64_t now) {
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

  void Deliver(Machine& m, const std::vector<TermInput>& inputs) {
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

  // A recording's playing: its status on the line under the picture, where
  // the terminal has one.
  void ShowStatus(const Machine& m) {
    if (!player_ || layout_.too_small) return;
    const int row = layout_.box.row + layout_.box.rows;
    if (row >= screen_.rows()) return;
    std::string text = player_->Status(m);
    if (!player_->taken_over()) text += "    Space pause  + - speed  . step  > skip 10 s  q stop";
    if (text == status_) return;
    status_ = text;
    screen_.Message(row, text);
  }

  void HandleSignals() {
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
  bool SleepUntil(int64_t until) {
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
  int64_t NextTimer(int64_t now) const {
    int64_t t = input_.decoder.deadline();
    if (frames_.held) t = std::min(t, std::max(frames_.next_pixels, now));
    return t;
  }

  // What the terminal should show now, written where it differs: the
  // picture of the tick last due, drawn from the live run's copy.
  void Redraw(int64_t now, bool force) {
    force = force || frames_.force;
    if (!force && !live_.FrameDue(now)) {
      frames_.held = false;
      return;
    }
    if (!force && now < frames_.next_pixels && live_.picture().video.graphics() &&
        protocol_ != PixelProtocol::kNone) {
      // Shown when its time comes, at the latest.
      frames_.held = true;
      return;
    }
    frames_.held = false;
    frames_.force = false;
    const RasterPhase phase = live_.TakeFrame(now);
    const Machine& m = live_.picture();
    const Video& v = m.video;
    const bool pixels = v.graphics() && protocol_ != PixelProtocol::kNone;
    if (!TakeLayout(LayoutFor(v.graphics(), pixels), force)) return;
    const CellBox& box = layout_.box;
    if (!v.graphics()) {
      DrawText(m, phase.blink_on);
    } else if (pixels) {
      DrawPixels(m);
      frames_.next_pixels = now + kPixelFrameUs;
    } else {
      screen_.Draw(art_.Update(m, layout_.scale).data(), box.cols, box.rows, box.col, box.row, CursorState{});
    }
  }

  // Where the picture goes in the terminal as it is now.
  Layout LayoutFor(bool graphics, bool pixels) const {
    Layout l;
    l.graphics = graphics;
    l.pixels = pixels;
    const int cols = screen_.cols(), rows = screen_.rows();
    l.too_small = cols < kTextCols || rows < kTextRows;
    if (l.too_small) return l;
    if (pixels) {
      // The whole terminal but its last line, so the image never scrolls
      // it, within what the terminal takes: its window as it told it, else
      // its cells.
      int max_w = cell_w_ * cols, max_h = cell_h_ * (rows - 1);
      if (window_w_ > 0 && window_h_ > cell_h_) max_w = window_w_, max_h = window_h_ - cell_h_;
      if (protocol_ == PixelProtocol::kSixel) {
        max_w = std::min(max_w, replies_.sixel_width > 0 ? replies_.sixel_width : kSixelLimit);
        max_h = std::min(max_h, replies_.sixel_height > 0 ? replies_.sixel_height : kSixelLimit);
      }
      PixelPictureSize(max_w, max_h, l.width, l.height);
      l.box = Centre(cols, rows - 1, (l.width + cell_w_ - 1) / cell_w_, (l.height + cell_h_ - 1) / cell_h_);
    } else if (graphics) {
      l.scale = GraphicsScale(cols, rows);
      l.box = Centre(cols, rows, kTextCols * l.scale, kTextRows * l.scale);
    } else {
      l.box = Centre(cols, rows, kTextCols, kTextRows);
    }
    return l;
  }

  // Starts from a blank terminal when the kind of picture changes; false
  // while the terminal is too small for any (its notice is shown instead).
  bool TakeLayout(const Layout& layout, bool force) {
    if (force || !(layout == layout_)) {
      if (layout_.pixels && protocol_ == PixelProtocol::kKitty) screen_.WriteRaw(KittyDelete(kImageId));
      screen_.Invalidate();
      screen_.Blank();
      status_.clear();
      layout_ = layout;
      shown_frame_.pixels.clear();  // the next image is sent whole
      if (layout.too_small) ShowTooSmall();
    }
    return !layout.too_small;
  }

  void DrawText(const Machine& m, bool blink_on) {
    const Video& v = m.video;
    TextCells(m.memory.Vram(), v.blink_enabled(), blink_on, cells_.data());
    CursorState cursor;
    const CellBox& box = layout_.box;
    cursor.visible = v.cursor_visible();
    cursor.col = box.col + v.cursor_col();
    cursor.row = box.row + v.cursor_row();
    cursor.block = (v.cursor_end() & 7) - (v.cursor_start() & 7) >= 3;
    screen_.Draw(cells_.data(), kTextCols, kTextRows, box.col, box.row, cursor);
  }

  // The picture as pixels at its place; with a kitty that edits images in
  // place, once the whole has been sent, only the rectangles that changed,
  // found on the PC's 320x200.
  void DrawPixels(const Machine& m) {
    RenderFrame(m, frame_);
    const bool kitty = protocol_ == PixelProtocol::kKitty;
    std::string out;
    if (kitty && replies_.kitty_frames && !shown_frame_.pixels.empty()) {
      std::vector<Rect> rects = ChangedRects(shown_frame_, frame_, kKittyBand);
      if (rects.empty()) return;
      int64_t area = 0;
      for (Rect& r : rects) {
        r = ScaledArea(r, frame_, scaled_);
        area += static_cast<int64_t>(r.w) * r.h;
      }
      if (area * 2 < static_cast<int64_t>(scaled_.pixels.size())) {
        for (const Rect& r : rects) {
          if (r.w <= 0 || r.h <= 0) continue;  // pixels a smaller picture leaves out
          ScaleNearestArea(frame_, r, scaled_);
          out += EncodeKittyUpdate(scaled_, kImageId, r);
        }
        if (out.empty()) {
          shown_frame_ = frame_;
          return;
        }
      }
    }
    if (out.empty()) {
      ScaleNearest(frame_, layout_.width, layout_.height, scaled_);
      out = "\x1b" "7\x1b[" + std::to_string(layout_.box.row + 1) + ";" + std::to_string(layout_.box.col + 1) + "H";
      out += kitty ? EncodeKitty(scaled_, kImageId) : EncodeSixel(scaled_);
      out += "\x1b" "8";
    }
    screen_.WriteRaw(out);
    if (kitty && replies_.kitty_frames) shown_frame_ = frame_;
  }

  void ShowTooSmall() {
    const std::string text = "The PC screen needs a terminal of 80x25; this one is " + std::to_string(screen_.cols()) +
                             "x" + std::to_string(screen_.rows()) +
                             ". Make it larger to see the screen: the program goes on meanwhile.";
    const std::vector<std::string> lines = WrapWords(text, screen_.cols());
    for (size_t row = 0; row < lines.size() && static_cast<int>(row) < screen_.rows(); ++row)
      screen_.Message(static_cast<int>(row), lines[row]);
  }

  // The size of a character cell and of the window in pixels, for the
  // pixel images: as the terminal answered (XTWINOPS), else as the kernel
  // has it, else 8x16 cells.
  void ReadCellPixels() {
    winsize ws{};
    cell_w_ = 8, cell_h_ = 16;
    window_w_ = replies_.window_width, window_h_ = replies_.window_height;
    const bool kernel = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row;
    if (replies_.cell_width > 0 && replies_.cell_height > 0) {
      cell_w_ = replies_.cell_width, cell_h_ = replies_.cell_height;
    } else if (kernel && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      cell_w_ = std::max(1, ws.ws_xpixel / ws.ws_col);
      cell_h_ = std::max(1, ws.ws_ypixel / ws.ws_row);
    } else if (window_w_ > 0 && window_h_ > 0 && kernel) {
      cell_w_ = std::max(1, window_w_ / ws.ws_col);
      cell_h_ = std::max(1, window_h_ / ws.ws_row);
    }
  }

  // Asks the terminal its questions and takes the screen; `typed`: keys
  // that came with the answers. The questions go first, so the terminal
  // answers while the screen library reads its description; not to a
  // terminal known to be dumb.
  bool OpenScreen(std::string& typed, std::string& error) {
    const char* term = std::getenv("TERM");
    const bool ask_first = term && *term && std::strcmp(term, "dumb") != 0;
    // The answers are read, not echoed or held for a line.
    termios quiet = shell_mode_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    // Both rounds are asked on the normal screen, before the library takes
    // the alternate one: kitty answers for the screen it is on, and the
    // alternate screen's cursor style is not the user's.
    if (ask_first) AskBothRounds(typed);
    // Glyphs go out as UTF-8, whatever the locale's language; ncursesw
    // needs it before it starts. Only the character set matters: the rest
    // costs start-up time.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!screen_.Open(error)) {
      if (ask_first && replies_.identified) (void)ReadReplies(true);  // the answers are not left for the shell to read
      return false;
    }
    if (!ask_first) AskBothRounds(typed);
    if (replies_.identified) typed += ReadReplies(true);
    protocol_ = replies_.Protocol();
    screen_.SetUpColours(replies_);
    return true;
  }

  // The terminal's own key sequences, and the keys typed meanwhile.
  void SetUpKeys(Machine& m, const std::string& typed) {
    input_.decoder = KeyDecoder(static_cast<int64_t>(screen_.escape_delay_ms()) * 1000);
    for (const auto& [bytes, name] : screen_.KeySequences(KeyDecoder::CapabilityNames()))
      input_.decoder.DefineCapability(name, bytes);
    std::vector<TermInput> early;
    input_.decoder.Feed(typed, HostMonotonicUs(), early);
    Deliver(m, early);
  }

  // Asks the first round and, once it is answered, sends the second, whose
  // answers are read later (see terminal_probe.h).
  void AskBothRounds(std::string& typed) {
    screen_.WriteRaw(IdentityQuery());
    typed += ReadReplies(false);
    if (replies_.identified)
      screen_.WriteRaw(ProbeQuery(PaletteEntries(), ScopeOfQuestions(TerminalEnv::FromProcess(), replies_)));
  }

  // Reads the answers of the first round (until the cursor position) or the
  // second (until DA1's); returns what else came (keys typed meanwhile). A
  // terminal that never answers is given up on after a second.
  std::string ReadReplies(bool second) {
    std::string input;
    const int64_t give_up = HostMonotonicUs() + kProbeTimeoutUs;
    while (!(second ? replies_.done : replies_.identified)) {
      const int64_t left = give_up - HostMonotonicUs();
      if (left <= 0) break;
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      const timespec ts{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
      if (ppoll(&fd, 1, &ts, nullptr) <= 0) continue;
      char buf[512];
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) break;
      input.append(buf, static_cast<size_t>(n));
      TakeProbeReplies(input, replies_);
    }
    // A DA1 that came in the first round (st answers DA2 so) ends nothing.
    if (!second) replies_.done = replies_.sixel = false;
    return input;
  }

  std::string Leave() const {
    std::string s;
    if (protocol_ == PixelProtocol::kKitty) s += KittyDelete(kImageId);
    return s + screen_.LeaveSequence();
  }

  // Gives the terminal back and leaves the last screen in it.
  void Restore(Machine& m) {
    if (!screen_.open()) return;
    if (layout_.pixels && protocol_ == PixelProtocol::kKitty) screen_.WriteRaw(KittyDelete(kImageId));
    const SgrStyle style = screen_.scrollback_style();
    screen_.Close();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode_);
    const std::vector<TermCell>* cells = &cells_;
    if (m.video.graphics()) {
      cells = &art_.Update(m);
    } else {
      TextCells(m.memory.Vram(), m.video.blink_enabled(), true, cells_.data());
    }
    std::string text(160 * 1024, '\0');
    text.resize(FormatScrollback(cells->data(), kTextCols, kTextRows, style, text.data(), text.size()));
    screen_.WriteRaw(text);
    tty_guard::Uninstall();
  }

  // First, so that it outlives everything the run completes.
  StopSignals stop_signals_;
  LiveOptions options_;
  TerminalScreen screen_;
  termios shell_mode_{}, program_mode_{};
  Input input_;
  TerminalReplies replies_;
  PixelProtocol protocol_ = PixelProtocol::kNone;
  int cell_w_ = 8, cell_h_ = 16;
  int window_w_ = 0, window_h_ = 0;  // the text area in pixels, as the terminal told it; 0: not told
  int dying_by_ = 0;  // the fatal signal that stopped the run, to end the process by
  LiveRun live_;
  Frames frames_;
  Layout layout_;
  std::vector<TermCell> cells_ = std::vector<TermCell>(kTextCols * kTextRows);
  GraphicsArt art_;
  Frame frame_, scaled_;
  Frame shown_frame_;  // what the kitty image shows, unscaled; empty: send it whole
  std::string status_;  // the player's status as the terminal shows it
};

}  // namespace

std::unique_ptr<Frontend> MakeTerminalFrontend(const LiveOptions& options, std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the terminal front-end needs a terminal, but standard input or output is not one: "
            "run the program in a terminal, or choose the headless or window front-end";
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
