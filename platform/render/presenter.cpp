#include "platform/render/presenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pc89 {

Presenter::Presenter(int64_t period_us) : period_us_(period_us), shown_(std::make_unique<Machine>()) {}

Presenter::~Presenter() = default;

void Presenter::Attach(Machine& m) {
  Detach();
  live_ = &m;
  spare_.clear();  // copies of another machine's video memory
  shown_known_ = false;
  FollowSpeed();
  m.clock.SetMarkHandler([this](int64_t at, int64_t to) { OnMark(at, to); });
  m.clock.SetMark(TickAfter(m.clock.Now()));
  ShowNow();
}

void Presenter::Detach() {
  if (!live_) return;
  live_->clock.SetMarkHandler(nullptr);
  live_->clock.SetMark(kForever);
  live_ = nullptr;
  DropPending();
}

void Presenter::Recycle(Picture& p) { spare_.push_back(Spare{std::move(p.vram), p.generation}); }

void Presenter::DropPending() {
  for (Picture& p : pending_) Recycle(p);
  pending_.clear();
}

bool Presenter::LiveChanged() const {
  return live_->memory.vram_generation() != taken_vram_ || live_->video.generation() != taken_video_;
}

// Emulated time is about to move past the tick `at`: the machine holds the
// picture of every time from its last change up to `to`, first due at `at`.
void Presenter::OnMark(int64_t at, int64_t to) {
  Take(at);
  FollowSpeed();
  live_->clock.SetMark(TickAfter(to));
}

// The ticks keep the display's period on the host's clock when the speed
// changes during the run (a played recording's speed, say).
void Presenter::FollowSpeed() {
  tick_us_ = std::max<int64_t>(1, std::llround(static_cast<double>(period_us_) * live_->clock.speed()));
}

void Presenter::Take(int64_t tick) {
  if (!LiveChanged()) return;
  taken_vram_ = live_->memory.vram_generation();
  taken_video_ = live_->video.generation();
  if (pending_.size() == kRing) {
    Recycle(pending_.front());
    pending_.pop_front();
  }
  Picture p;
  p.tick = tick;
  p.due = live_->clock.HostTimeAt(tick);
  // Copies are used again: only as many are ever made as the program's
  // lead needs at once, a few; one is brought up to date where video
  // memory changed since it was taken.
  const uint8_t* vram = live_->memory.Vram();
  if (spare_.empty()) {
    p.vram.assign(vram, vram + kVramSize);
  } else {
    Spare& s = spare_.back();
    p.vram = std::move(s.vram);
    for (uint32_t at = 0; at < kVramSize; at += kVramBlock)
      if (live_->memory.vram_block_generation(at) > s.generation) std::memcpy(p.vram.data() + at, vram + at, kVramBlock);
    spare_.pop_back();
  }
  p.generation = live_->memory.vram_generation();
  p.video = live_->video.state();
  pending_.push_back(std::move(p));
}

void Presenter::Show(const Picture& p) {
  // A picture differs from the last in a few bytes: only the blocks that
  // differ are written, and touched as such in shown()'s memory, so that a
  // front-end can look at those alone.
  static_assert(kVramSize % kVramBlock == 0);
  // Only the blocks the live machine wrote after the picture shown was
  // taken can differ.
  uint8_t* vram = shown_->memory.Vram();
  const bool since = live_ && shown_known_;
  for (uint32_t at = 0; at < kVramSize; at += kVramBlock) {
    if (since && live_->memory.vram_block_generation(at) <= shown_generation_) continue;
    if (std::memcmp(vram + at, p.vram.data() + at, kVramBlock) == 0) continue;
    std::memcpy(vram + at, p.vram.data() + at, kVramBlock);
    shown_->memory.TouchVram(at, kVramBlock);
  }
  shown_generation_ = p.generation;
  shown_known_ = true;
  shown_->video.SetState(p.video);
  shown_tick_ = p.tick;
  shown_due_ = p.due;
}

bool Presenter::Present(int64_t host_us) {
  if (pending_.empty() || pending_.front().due > host_us) return false;
  // The latest one due; those before it are never shown.
  while (pending_.size() > 1 && pending_[1].due <= host_us) {
    Recycle(pending_.front());
    pending_.pop_front();
  }
  const uint64_t vram = shown_->memory.vram_generation(), video = shown_->video.generation();
  Show(pending_.front());
  Recycle(pending_.front());
  pending_.pop_front();
  return shown_->memory.vram_generation() != vram || shown_->video.generation() != video;
}

int64_t Presenter::NextDue() const {
  if (!pending_.empty()) return pending_.front().due;
  if (live_ && LiveChanged()) return live_->clock.HostTimeAt(live_->clock.mark());
  return kForever;
}

void Presenter::ShowNow() {
  if (!live_) return;
  DropPending();
  taken_vram_ = ~0ull;
  Take(live_->clock.Now());
  Show(pending_.back());
  Recycle(pending_.back());
  pending_.pop_back();
}

}  // namespace pc89
