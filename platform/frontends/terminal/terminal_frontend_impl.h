// The terminal front-end's class, whose work is split by what it does:
// terminal_frontend.cpp starts and ends the run and gives the terminal
// back, terminal_open.cpp asks the terminal its questions and takes the
// screen, terminal_input.cpp takes in keys and signals and sleeps until
// the next, terminal_layout.cpp places the picture and shows the notices,
// terminal_frames.cpp draws each display tick's picture, and
// terminal_pictures.cpp the pixel protocols' images.
#pragma once
#include <poll.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontends/frontend.h"
#include "platform/frontends/live/live_run.h"
#include "platform/frontends/terminal/graphics_art.h"
#include "platform/frontends/terminal/key_decoder.h"
#include "platform/frontends/terminal/screen_cells.h"
#include "platform/frontends/terminal/screen_layout.h"
#include "platform/frontends/terminal/terminal_probe.h"
#include "platform/frontends/terminal/terminal_screen.h"
#include "platform/host/stop_signals.h"
#include "platform/machine/video.h"
#include "platform/render/raster.h"

namespace pc89 {

class TerminalFrontend final : public Frontend {
 public:
  explicit TerminalFrontend(const LiveOptions& options) : options_(options) {}
  ~TerminalFrontend() override;

  bool Start(Machine& m, std::string& error) override;
  bool PlaysSound() const override { return true; }
  int Finish(Machine& m, int exit_code) override;
  void AfterRun() override;
  void Abort(Machine& m) override;
  void Poll(Machine& m, PollKind kind) override;

 protected:
  void TakeInput(Machine& m, WaitKind kind, bool first) override;
  bool Sleep(Machine& m, int64_t deadline, WaitKind) override;

 private:
  static constexpr int kImageId = 89;  // the kitty image we show and replace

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
    int64_t drawn_at = -1;    // the host time of the last frame drawn
    bool held = false;        // a change waits for its frame
    bool force = false;       // the next frame draws everything afresh
  };

  // terminal_frontend.cpp
  std::string Leave() const;
  void Restore(Machine& m);

  // terminal_open.cpp
  bool OpenScreen(std::string& typed, std::string& error);
  void AskBothRounds(std::string& typed);
  std::string ReadReplies(bool second);

  // terminal_input.cpp
  void SetUpKeys(Machine& m, const std::string& typed);
  void Pump(Machine& m, int64_t now, const pollfd* polled);
  void ReadKeys(Machine& m, int64_t now);
  void Deliver(Machine& m, const std::vector<TermInput>& inputs);
  void HandleSignals();
  bool SleepUntil(int64_t until);
  int64_t NextTimer(int64_t now) const;

  // terminal_layout.cpp
  Layout LayoutFor(bool graphics, bool pixels) const;
  bool TakeLayout(const Layout& layout, bool force);
  void ReadCellPixels();
  void ShowTooSmall();
  void ShowStatus(const Machine& m);

  // terminal_frames.cpp
  void Redraw(int64_t now, bool force);
  void DrawText(const Machine& m, bool blink_on);

  // terminal_pictures.cpp
  void DrawPixels(const Machine& m);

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

}  // namespace pc89
