#include "platform/outputs/screen_gif.h"

#include "platform/machine/machine.h"

namespace pc89 {

namespace {
constexpr int64_t kFrameUs = 20'000;  // 50 frames a second, as the GIF shows them at most
}  // namespace

bool ScreenGif::Open(const std::string& path, const GifOptions& options, std::string& error) {
  gif_ = OpenGif(path, options, error);
  watch_.Start(0);
  return gif_ != nullptr;
}

void ScreenGif::Wait(Machine& m, int64_t deadline, WaitKind kind) {
  const bool working = kind == WaitKind::kPace;
  Look(m, working);
  front_end_.Wait(m, deadline, kind);
  Look(m, working);
}

void ScreenGif::Poll(Machine& m, PollKind kind) {
  front_end_.Poll(m, kind);
  Look(m, true);
}

void ScreenGif::Look(const Machine& m, bool working) {
  if (!gif_) return;
  const int64_t now = m.clock.Now();
  if (working && now - looked_ < kFrameUs) return;
  // Nothing drawn since the last look: only the blinks changed meanwhile,
  // each at its own time.
  if (started_ && !watch_.Changed(m, looked_))
    for (int64_t t = watch_.NextPhaseChange(m, looked_); t <= now; t = watch_.NextPhaseChange(m, t)) Add(m, t);
  if (!started_ || watch_.Changed(m, now)) Add(m, now);
  looked_ = now;
  started_ = true;
}

void ScreenGif::Add(const Machine& m, int64_t t) {
  RenderFrame(m, frame_, watch_.Show(m, t));
  gif_->Add(frame_, t);
}

bool ScreenGif::Close(const Machine& m, std::string& error) {
  if (!gif_) return true;
  Look(m, false);
  const bool ok = gif_->Close(m.clock.Now(), error);
  gif_.reset();
  return ok;
}

}  // namespace pc89
