/*
 * Plays a recording by standing between the machine and its host. Attach saves the old host and
 * feeds the recorded keys to the keyboard; Wait and Poll then pass through to that host, with
 * Check looking for the recording's end. Until then the user's keys only steer the playback. At
 * the end the run either stops as the recording did or is handed to the user, after which only a
 * stop is still obeyed.
 */
#include "platform/frontends/player.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/machine/machine.h"

namespace pc89 {

namespace {

constexpr double kFactors[] = {0.25, 0.5, 1, 2, 4, 8, 16};
constexpr int kSteps = sizeof kFactors / sizeof kFactors[0];

std::string MinutesSeconds(int64_t us) {
  const int64_t s = us / 1'000'000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02d", static_cast<long long>(s / 60), static_cast<int>(s % 60));
  return text;
}

}  // namespace

Player::Player(PlayRecording recording, const PlayOptions& options)
    : recording_(std::move(recording)), options_(options) {}

void Player::Attach(Machine& m) {
  // Saved before it is replaced, since Wait and Poll go on to it.
  inner_ = m.host;
  m.host = this;
  m.keyboard.SetSource([this](KeyEvent& e) {
    if (next_key_ >= recording_.keys.size()) return false;
    e = recording_.keys[next_key_++];
    return true;
  });
}

void Player::Detach(Machine& m) {
  m.keyboard.SetSource(nullptr);
  // A host that was put in place after the player is left there.
  if (m.host == this) m.host = inner_;
}

double Player::factor() const { return kFactors[speed_step_]; }

bool Player::paused(const Machine& m) const { return m.clock.held(); }

void Player::Do(Machine& m, Control c) {
  if (taken_over_ && c != Control::kStop) return;
  Clock& clock = m.clock;
  switch (c) {
    case Control::kPause:
      if (clock.held())
        clock.Release();
      else
        clock.HoldAt(clock.Now());
      return;
    case Control::kFaster:
    case Control::kSlower:
      speed_step_ = std::clamp(speed_step_ + (c == Control::kFaster ? 1 : -1), 0, kSteps - 1);
      clock.SetSpeed(options_.speed * factor());
      return;
    case Control::kStep:
      // A frame further, then held again.
      if (!clock.held()) return;
      clock.Release();
      clock.HoldAt(clock.Now() + kFrameUs);
      return;
    case Control::kSkip: {
      // Near the end the skip is cut to the recording's length; at the end, or during another
      // skip, nothing is done.
      const int64_t to = std::min(clock.Now() + kSkipUs, recording_.length_us);
      if (to <= clock.Now() || clock.skipping()) return;
      const bool was_held = clock.held();
      clock.Release();
      clock.SkipTo(to);
      if (was_held) clock.HoldAt(to);  // paused, it stays paused where the skip ends
      return;
    }
    case Control::kStop:
      m.RequestStop(stops::PlayStopped());
      return;
  }
}

bool Player::TakeKey(Machine& m, Key k) {
  // False leaves the key to the caller; before the take-over every key counts as taken, even one
  // without a control.
  if (taken_over_) return false;
  switch (k.ch) {
    case ' ': Do(m, Control::kPause); break;
    case '+': case '=': Do(m, Control::kFaster); break;
    case '-': Do(m, Control::kSlower); break;
    case '.': Do(m, Control::kStep); break;
    case '>': Do(m, Control::kSkip); break;
    case 'q': case 'Q': Do(m, Control::kStop); break;
    default: break;  // no key of the session's
  }
  return true;
}

bool Player::TakeBreak(Machine& m) {
  if (taken_over_) return false;
  Do(m, Control::kStop);
  return true;
}

std::string Player::Status(const Machine& m) const {
  // The clock can run past the length, after a take-over for one, but the time shown stops there.
  const int64_t now = std::min(m.clock.Now(), recording_.length_us);
  std::string s = MinutesSeconds(now) + " / " + MinutesSeconds(recording_.length_us) + " / ";
  if (taken_over_) return s + "taken over";
  const double f = factor();
  // 0.25 is shown as "1/4x" (1 / 0.25 = 4), and 2 as "2x".
  s += f < 1 ? "1/" + std::to_string(static_cast<int>(1 / f)) + "x" : std::to_string(static_cast<int>(f)) + "x";
  if (m.clock.skipping()) return s + " skipping";
  if (m.clock.held()) return s + " paused";
  return s;
}

void Player::Check(Machine& m) {
  const int64_t now = m.clock.Now();
  // Time alone is not enough: the keyboard must also have fetched the last recorded key. at_end_
  // then stays set, so the take-over happens once.
  if (!at_end_ && now >= recording_.length_us && next_key_ >= recording_.keys.size()) {
    at_end_ = true;
    if (!options_.exit_at_end) {
      // The user goes on from here, at the run's own pace.
      taken_over_ = true;
      m.clock.Release();
      // Index 2 of kFactors is the factor 1, so factor() agrees with the speed set next; a change
      // to the table has to keep this in step.
      speed_step_ = 2;
      m.clock.SetSpeed(options_.speed);
    }
  }
  // A program that ended the session should end the replay by itself, so it is stopped only once
  // past the length: with 5,000,000 us, from 5,000,001 on. Other recordings are stopped at the
  // length itself.
  if (at_end_ && options_.exit_at_end && !m.stop &&
      (!recording_.ended_by_program || now > recording_.length_us))
    m.RequestStop(recording_.end);
}

// Splits one wait of the program into shorter waits of the inner host, with Check run before each.
void Player::Wait(Machine& m, int64_t deadline, WaitKind kind) {
  for (;;) {
    Check(m);
    if (m.interrupted()) return;  // the run ends here, at this time
    // Woken at the recording's end, to take over or end there.
    const bool watch = !at_end_ || (options_.exit_at_end && recording_.ended_by_program);
    const int64_t end = recording_.ended_by_program && at_end_ ? recording_.length_us + 1 : recording_.length_us;
    // An end already reached is no bound, as a wait until then would be over at once and the loop
    // would turn without time passing.
    int64_t until = watch && end > m.clock.Now() ? std::min(deadline, end) : deadline;
    // A recorded key goes in at its own time, not at the host's wake-up
    // after it; the status's time is shown as each second passes.
    if (!taken_over_) {
      until = std::min(until, m.keyboard.NextDue(kind != WaitKind::kPace));
      // The next whole second, always after now: 2,300,000 gives 3,000,000, and 3,000,000 gives
      // 4,000,000.
      if (kind != WaitKind::kPace) until = std::min(until, (m.clock.Now() / 1'000'000 + 1) * 1'000'000);
    }
    inner_->Wait(m, until, kind);
    // Reaching a bound the player set itself goes round again. A clock still short of `until`
    // means the inner host ended the wait early, and that is passed on to the program.
    if (until == deadline || m.interrupted() || (WantsKey(kind) && m.keyboard.HasKey()) || m.clock.Now() < until)
      return;
  }
}

void Player::Poll(Machine& m, PollKind kind) {
  // The inner host goes first, and Check leaves a stop it has requested as it is.
  inner_->Poll(m, kind);
  Check(m);
}

}  // namespace pc89
