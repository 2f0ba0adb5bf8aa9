#include "platform/sound/tone_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pc89 {

TonePlayer::TonePlayer(int sample_rate) : voice_(sample_rate), clock_(sample_rate) {}

int64_t TonePlayer::SampleOf(int64_t play_us) const {
  // As the WAV recording counts them, so that both play the same samples.
  return play_us * voice_.sample_rate() / 1'000'000;
}

void TonePlayer::Add(const TimedTone& t) {
  if (pending_.size() >= kMaxPending) pending_.pop_front();
  pending_.push_back({t, false});
}

void TonePlayer::SilenceNow() { silence_now_ = true; }

// Where offset_ should be for `t` to be asked for at its host time plus the
// latency.
int64_t TonePlayer::Want(const TimedTone& t) const {
  return std::llround(clock_.SampleAt(static_cast<double>(t.host_us + kLatencyUs)).value_or(0)) - SampleOf(t.play_us);
}

// A tone that starts after silence may start earlier or later to bring
// device and host together again: later by whatever it takes, earlier by at
// most half the silence before it, and never into the ramp down before it,
// so that a gap is never lost.
void TonePlayer::Retime(const Pending& p, int64_t from) {
  const int64_t move = Want(p.tone) - *offset_;
  if (std::abs(move) * 1'000'000 <= kToleranceUs * voice_.sample_rate()) return;
  const int64_t start = SampleOf(p.tone.play_us) + *offset_;
  const int64_t gap = start - silence_from_;
  const int64_t ramp = static_cast<int64_t>(std::ceil(SquareVoice::kRampSeconds * voice_.sample_rate())) + 1;
  const int64_t earliest = std::max(from, silence_from_ + std::max(gap / 2, std::min(gap, ramp)));
  *offset_ += std::max(start + move, std::min(earliest, start)) - start;
}

void TonePlayer::Fill(float* out, int n, int64_t host_us) {
  clock_.Request(host_us, played_, n);
  int pos = 0;
  if (silence_now_) {
    silence_now_ = false;
    pending_.clear();
    if (voice_.tone() > 0) silence_from_ = played_;
    voice_.SetTone(0);
  }
  while (!pending_.empty()) {
    Pending& p = pending_.front();
    if (!offset_) {
      offset_ = Want(p.tone);
    } else if (!p.placed && voice_.tone() == 0 && p.tone.hz > 0) {
      Retime(p, played_ + pos);
    }
    p.placed = true;
    int64_t at = SampleOf(p.tone.play_us) + *offset_ - played_;
    // Its time has passed (the device opened late, the program fell behind):
    // it starts now, and everything after it keeps its spacing.
    if (at < pos) {
      *offset_ += pos - at;
      at = pos;
    }
    if (at >= n) break;
    voice_.Render(out + pos, static_cast<int>(at) - pos);
    pos = static_cast<int>(at);
    if (p.tone.hz <= 0 && voice_.tone() > 0) silence_from_ = played_ + pos;
    voice_.SetTone(p.tone.hz);
    pending_.pop_front();
  }
  voice_.Render(out + pos, n - pos);
  for (int i = n; i > 0; --i)
    if (out[i - 1] != 0) {
      last_audible_ = played_ + i;
      break;
    }
  played_ += n;
}

}  // namespace pc89
