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
#include <ctime>
#include <langinfo.h>

#include "platform/frontends/terminal/graphics_art.h"
#include "platform/frontends/terminal/key_decoder.h"
#include "platform/frontends/terminal/pixel_protocols.h"
#include "platform/frontends/terminal/screen_cells.h"
#include "platform/frontends/terminal/terminal_screen.h"
#include "platform/frontends/terminal/tty_guard.h"
#include "platform/machine/keymap.h"
#include "platform/machine/machine.h"
#include "platform/render/raster.h"
#include "platform/sound/speaker_output.h"
#include "platform/sound/wav_recorder.h"

namespace pc89 {

namespace {

constexpr int64_t kFrameUs = 40'000;         // redraws while the program is busy: 25 a second
constexpr int64_t kPixelFrameUs = 40'000;    // pixel images cost more: fewer of them
constexpr int64_t kBlinkHalfUs = 266'667;    // the CGA blinks at about 1.9 Hz
constexpr int64_t kKeyboardCheckUs = 1'000;  // input checks while the program polls the keyboard
constexpr int64_t kWorkCheckUs = 10'000;     // and while it only works
constexpr int64_t kProbeTimeoutUs = 1'000'000;

int64_t HostNowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

int64_t MicrosSinceMidnight() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * int64_t{1'000'000} + ts.tv_nsec / 1000;
}

// The keys of the terminal's description, by their capability names.
bool KeyForCapability(const std::string& name, Key& k) {
  if (name.size() >= 3 && name[0] == 'k' && name[1] == 'f') return NamedKey(std::string("F").append(name, 2), k);
  static const struct {
    const char* cap;
    Key key;
  } kCaps[] = {{"khome", {0, scan::kHome}}, {"kend", {0, scan::kEnd}},   {"kich1", {0, scan::kIns}},
               {"kdch1", {0, scan::kDel}},  {"kpp", {0, scan::kPgUp}},   {"knp", {0, scan::kPgDn}},
               {"kcuu1", {0, scan::kUp}},   {"kcud1", {0, scan::kDown}}, {"kcub1", {0, scan::kLeft}},
               {"kcuf1", {0, scan::kRight}}, {"kEND5", {0, scan::kCtrlEnd}}, {"kcbt", {0, scan::kTab}}};
  for (const auto& c : kCaps)
    if (name == c.cap) return k = c.key, true;
  return false;
}

class TerminalFrontend final : public Frontend {
 public:
  explicit TerminalFrontend(const RunOptions& options) : options_(options) {}
  ~TerminalFrontend() override {
    if (screen_.open()) {
      screen_.Close();
      tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode_);
    }
    tty_guard::Uninstall();
  }

  bool Start(Machine& m, std::string& error) override {
    // Glyphs go out as UTF-8, whatever the locale's language.
    std::setlocale(LC_CTYPE, "");  // only the character set matters: the rest costs start-up time
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (tcgetattr(STDIN_FILENO, &shell_mode_) != 0) {
      error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
      return false;
    }
    tty_guard::Setup setup;
    setup.fd = STDOUT_FILENO;
    setup.shell_mode = shell_mode_;
    setup.memory = m.memory.Raw();
    if (!tty_guard::Install(setup, error)) return false;
    if (!screen_.Open(error)) {
      tty_guard::Uninstall();
      return false;
    }
    tcgetattr(STDIN_FILENO, &program_mode_);
    tty_guard::SetProgramMode(program_mode_, screen_.EnterSequence());
    decoder_ = KeyDecoder(static_cast<int64_t>(screen_.escape_delay_ms()) * 1000);
    for (const auto& [bytes, name] : screen_.KeySequences()) {
      Key k;
      if (KeyForCapability(name, k)) decoder_.Define(bytes, k);
    }
    ProbePixels();
    tty_guard::SetLeave(Leave(), screen_.scrollback_style());

    m.clock.FollowHost(HostNowUs, options_.speed);
    m.clock.SetStartOfDay(MicrosSinceMidnight());
    start_us_ = HostNowUs();
    Deliver(m, early_keys_);

    output_ = MakeSpeakerOutput(options_.mute);
    if (!options_.wav.empty() && !wav_.Open(options_.wav, error)) {
      Restore(m, false);
      return false;
    }
    m.speaker.SetListener([this](const ToneChange& c) {
      if (output_) output_->Change(c);
      if (!options_.wav.empty()) wav_.Change(c);
    });
    force_ = true;
    Redraw(m, HostNowUs(), true);
    return true;
  }

  int Finish(Machine& m, int exit_code) override {
    m.speaker.SetListener(nullptr);
    output_.reset();
    std::string error;
    bool ok = true;
    if (!options_.wav.empty()) ok = wav_.Close(m.clock.Now(), error);
    const int sig = tty_guard::TerminatingSignal();
    Restore(m, true);
    if (!ok) std::fprintf(stderr, "pc89: %s\n", error.c_str());
    if (sig) tty_guard::DieBy(sig);
    if (!ok && exit_code == 0) return 1;
    return exit_code;
  }

  void Abort(Machine& m) override {
    m.speaker.SetListener(nullptr);
    output_.reset();
    Restore(m, true);
  }

  void Wait(Machine& m, int64_t deadline, WaitKind kind) override {
    const bool wants_key = kind == WaitKind::kKey || kind == WaitKind::kPoll;
    const bool idle = kind != WaitKind::kPace;
    // What the last ppoll found. A pace wait is short and comes a hundred
    // times a second: its sleep's ppoll alone takes in what comes meanwhile.
    pollfd fds[2] = {};
    bool polled = kind == WaitKind::kPace;
    for (;;) {
      const int64_t now = HostNowUs();
      Pump(m, now, idle, polled ? fds : nullptr);
      if (m.interrupted() || (wants_key && m.keyboard.HasKey()) || m.clock.Now() >= deadline) break;
      const int64_t due = deadline == kForever ? kForever : m.clock.HostTimeAt(deadline) + 1;
      polled = Sleep(std::min(due, NextTimer(now)), fds);
    }
    // The program answers what ended its wait and then waits again, which
    // shows the answer at once; until then, no half-drawn frame.
    if (idle) next_frame_ = std::max(next_frame_, HostNowUs() + kFrameUs);
  }

  void Poll(Machine& m, PollKind kind) override {
    if (const int sig = tty_guard::TerminatingSignal()) return m.RequestStop(StopRequest::FatalSignal(sig));
    const int64_t now = HostNowUs();
    const int64_t every = kind == PollKind::kKeyboard ? kKeyboardCheckUs : kWorkCheckUs;
    if (now - last_check_ < every && now < next_frame_) return;
    Pump(m, now, false, nullptr);
  }

 private:
  // Takes in keys and signals, and redraws when due. `polled`: what a ppoll
  // just found on the terminal and the signal pipe; null to look now.
  void Pump(Machine& m, int64_t now, bool idle, const pollfd* polled) {
    last_check_ = now;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {tty_guard::WakeFd(), POLLIN, 0}};
    const timespec zero{0, 0};
    if (polled) {
      fds[0].revents = polled[0].revents;
      fds[1].revents = polled[1].revents;
    } else if (ppoll(fds, 2, &zero, nullptr) <= 0) {
      fds[0].revents = fds[1].revents = 0;
    }
    if (fds[1].revents & POLLIN) HandleSignals(m);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadKeys(m, now);
    std::vector<TermInput> inputs;
    decoder_.Expire(now, inputs);
    Deliver(m, inputs);
    if (const int sig = tty_guard::TerminatingSignal()) return m.RequestStop(StopRequest::FatalSignal(sig));
    if (hung_up_) return m.RequestStop(StopRequest::FatalSignal(SIGHUP));
    if (idle || now >= next_frame_) Redraw(m, now, false);
  }

  void ReadKeys(Machine& m, int64_t now) {
    char buf[4096];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      hung_up_ = true;  // the terminal has gone
      return;
    }
    if (n < 0) return;
    std::vector<TermInput> inputs;
    decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), now, inputs);
    Deliver(m, inputs);
  }

  void Deliver(Machine& m, const std::vector<TermInput>& inputs) {
    for (const TermInput& in : inputs) {
      if (in.kind == TermInput::kBreak)
        m.break_pending = true;
      else
        m.keyboard.Type(in.key);
    }
  }

  void HandleSignals(Machine& m) {
    const unsigned events = tty_guard::TakeEvents();
    if (events & tty_guard::kContinued) {
      // The shell may have changed the settings while we were stopped.
      tcsetattr(STDIN_FILENO, TCSADRAIN, &program_mode_);
    }
    if (events & (tty_guard::kResized | tty_guard::kContinued)) {
      screen_.Resize();
      force_ = true;
    }
    if (events & tty_guard::kInterrupted) m.break_pending = true;
  }

  // Sleeps until host time `until` or until a key or signal comes. Returns
  // whether `fds` hold what came (false: nothing was looked at).
  bool Sleep(int64_t until, pollfd (&fds)[2]) {
    fds[0] = {STDIN_FILENO, POLLIN, 0};
    fds[1] = {tty_guard::WakeFd(), POLLIN, 0};
    if (until == kForever) return ppoll(fds, 2, nullptr, nullptr) >= 0;
    const int64_t left = until - HostNowUs();
    if (left <= 0) return false;
    const timespec ts{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
    return ppoll(fds, 2, &ts, nullptr) >= 0;
  }

  int64_t NextTimer(int64_t now) const {
    int64_t t = decoder_.deadline();
    if (redraw_pending_) t = std::min(t, std::max(next_frame_, now));
    if (blinking_) t = std::min(t, start_us_ + ((now - start_us_) / kBlinkHalfUs + 1) * kBlinkHalfUs);
    return t;
  }

  // What the terminal should show now, written where it differs.
  void Redraw(Machine& m, int64_t now, bool force) {
    force = force || force_;
    const Video& v = m.video;
    const bool blink_on = ((now - start_us_) / kBlinkHalfUs) % 2 == 0;
    const bool changed = force || m.memory.vram_generation() != vram_seen_ || v.generation() != video_seen_ ||
                         (blinking_ && blink_on != blink_on_seen_);
    if (!changed) {
      // Nothing to show: the busy checks can rest for a frame too.
      redraw_pending_ = false;
      next_frame_ = std::max(next_frame_, now + kFrameUs);
      return;
    }
    const bool pixels = v.graphics() && protocol_ != PixelProtocol::kNone;
    if (pixels && !force && now < next_pixel_frame_) {
      // Shown when its time comes, at the latest.
      next_frame_ = next_pixel_frame_;
      redraw_pending_ = true;
      return;
    }
    redraw_pending_ = false;
    next_frame_ = now + kFrameUs;
    vram_seen_ = m.memory.vram_generation();
    video_seen_ = v.generation();
    blink_on_seen_ = blink_on;
    force_ = false;

    const bool too_small = screen_.cols() < kTextCols || screen_.rows() < kTextRows;
    if (force || too_small != was_too_small_ || v.graphics() != was_graphics_ || pixels != was_pixels_) {
      if (was_pixels_ && protocol_ == PixelProtocol::kKitty) screen_.WriteRaw(KittyDelete(kImageId));
      screen_.Invalidate();
      screen_.Blank();
      was_too_small_ = too_small;
      was_graphics_ = v.graphics();
      was_pixels_ = pixels;
      notice_row_shown_ = false;
      if (too_small) ShowTooSmall();
    }
    if (too_small) {
      blinking_ = false;
      return;
    }
    ShowNotice();
    CursorState cursor;
    if (!v.graphics()) {
      blinking_ = v.any_blinking();
      TextCells(m.memory.Vram(), v.blink_enabled(), blink_on, cells_.data());
      cursor.visible = v.cursor_visible();
      cursor.col = v.cursor_col();
      cursor.row = v.cursor_row();
      cursor.block = (v.cursor_end() & 7) - (v.cursor_start() & 7) >= 3;
      screen_.Draw(cells_.data(), kTextCols, kTextRows, cursor);
      return;
    }
    blinking_ = false;
    if (pixels) {
      RenderFrame(m, frame_);
      DrawPixels();
      next_pixel_frame_ = now + kPixelFrameUs;
      return;
    }
    screen_.Draw(art_.Update(m).data(), kTextCols, kTextRows, cursor);
  }

  void DrawPixels() {
    int cw = 8, ch = 16;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && ws.ws_col && ws.ws_row) {
      cw = ws.ws_xpixel / ws.ws_col;
      ch = ws.ws_ypixel / ws.ws_row;
    }
    // The whole terminal but its last line, so the image never scrolls it.
    int w, h;
    FitPicture(cw * screen_.cols(), ch * (screen_.rows() - 1), w, h);
    Prescale(frame_, w, h, scaled_);
    std::string out = "\x1b" "7\x1b[1;1H";
    out += protocol_ == PixelProtocol::kKitty ? EncodeKitty(scaled_, kImageId) : EncodeSixel(scaled_);
    out += "\x1b" "8";
    screen_.WriteRaw(out);
  }

  void ShowTooSmall() {
    const std::string text = "The PC screen needs a terminal of 80x25; this one is " + std::to_string(screen_.cols()) +
                             "x" + std::to_string(screen_.rows()) +
                             ". Make it larger to see the screen: the program goes on meanwhile.";
    const int width = std::max(1, screen_.cols());
    int row = 0;
    for (size_t pos = 0; pos < text.size() && row < screen_.rows(); pos += static_cast<size_t>(width), ++row)
      screen_.Message(row, std::string_view(text).substr(pos, static_cast<size_t>(width)));
  }

  void ShowNotice() {
    if (output_ && notice_.empty()) notice_ = output_->TakeNotice();
    if (notice_.empty() || notice_row_shown_) return;
    if (screen_.rows() > kTextRows) {
      screen_.Message(kTextRows, notice_);
      notice_row_shown_ = notice_shown_ = true;
    }
  }

  // Asks the terminal whether it can show pixels, taking keys typed
  // meanwhile as keys.
  void ProbePixels() {
    screen_.WriteRaw(PixelProbeQuery());
    PixelProbe probe;
    std::string input;
    const int64_t give_up = HostNowUs() + kProbeTimeoutUs;
    while (!probe.done) {
      const int64_t left = give_up - HostNowUs();
      if (left <= 0) break;
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      const timespec ts{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
      if (ppoll(&fd, 1, &ts, nullptr) <= 0) continue;
      char buf[512];
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) break;
      input.append(buf, static_cast<size_t>(n));
      TakeProbeReplies(input, probe);
    }
    protocol_ = probe.Protocol();
    std::vector<TermInput> inputs;
    decoder_.Feed(input, HostNowUs(), inputs);
    early_keys_ = inputs;
  }

  std::string Leave() const {
    std::string s;
    if (protocol_ == PixelProtocol::kKitty) s += KittyDelete(kImageId);
    return s + screen_.LeaveSequence();
  }

  // Gives the terminal back and leaves the last screen in it.
  void Restore(Machine& m, bool print) {
    if (!screen_.open()) return;
    if (was_pixels_ && protocol_ == PixelProtocol::kKitty) screen_.WriteRaw(KittyDelete(kImageId));
    const SgrStyle style = screen_.scrollback_style();
    screen_.Close();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode_);
    if (print) {
      const std::vector<TermCell>* cells = &cells_;
      if (m.video.graphics()) {
        cells = &art_.Update(m);
      } else {
        TextCells(m.memory.Vram(), m.video.blink_enabled(), true, cells_.data());
      }
      std::string text(160 * 1024, '\0');
      text.resize(FormatScrollback(cells->data(), kTextCols, kTextRows, style, text.data(), text.size()));
      screen_.WriteRaw(text);
    }
    tty_guard::Uninstall();
    if (!notice_.empty() && !notice_shown_) std::fprintf(stderr, "pc89: %s\n", notice_.c_str());
  }

  static constexpr int kImageId = 89;

  RunOptions options_;
  TerminalScreen screen_;
  termios shell_mode_{}, program_mode_{};
  KeyDecoder decoder_;
  std::vector<TermInput> early_keys_;
  PixelProtocol protocol_ = PixelProtocol::kNone;
  std::unique_ptr<SpeakerOutput> output_;
  WavRecorder wav_;
  std::string notice_;
  bool notice_shown_ = false, notice_row_shown_ = false;

  int64_t start_us_ = 0;
  int64_t last_check_ = 0;
  int64_t next_frame_ = 0, next_pixel_frame_ = 0;
  bool redraw_pending_ = false;
  bool force_ = false;
  bool hung_up_ = false;
  uint64_t vram_seen_ = ~0ull, video_seen_ = ~0ull;
  bool blinking_ = false, blink_on_seen_ = true;
  bool was_too_small_ = false, was_graphics_ = false, was_pixels_ = false;

  std::vector<TermCell> cells_ = std::vector<TermCell>(kTextCols * kTextRows);
  GraphicsArt art_;
  Frame frame_, scaled_;
};

}  // namespace

std::unique_ptr<Frontend> MakeTerminalFrontend(const RunOptions& options, std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the terminal front-end needs a terminal, but standard input or output is not one: "
            "run the program in a terminal, or choose --frontend headless or --frontend window";
    return nullptr;
  }
  return std::make_unique<TerminalFrontend>(options);
}

}  // namespace pc89
