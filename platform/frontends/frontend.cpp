#include "platform/frontends/frontend.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace pc89 {

void Frontend::Wait(Machine& m, int64_t deadline, WaitKind kind) {
  // A program that has fallen behind the host catches up in its waits, but
  // never by more than this: a stopped process or a stalled host is not
  // raced through afterwards.
  constexpr int64_t kMostLagUs = 100'000;
  m.clock.ForgiveLag(kMostLagUs);
  for (bool first = true;; first = false) {
    // While the program waits, its time follows the host's (real time), so
    // a key that ends the wait comes at the host's time; a deadline is
    // never passed.
    const bool due = m.clock.CatchUp(deadline);
    TakeInput(m, kind, first);
    // Each turn of a wait of the program is a place where keys go in, at the
    // clock's time now (a key that ends the wait is stamped with it, so the
    // clock shows the turn's time by here); a pace wait is no wait of the
    // program, so only Ctrl-Break goes in there.
    const bool keys = kind != WaitKind::kPace;
    m.AdmitInput(keys);
    if (m.interrupted() || (WantsKey(kind) && m.keyboard.HasKey()) || due) break;
    const int64_t next = std::min({deadline, m.keyboard.NextDue(keys), m.clock.hold_at()});
    // Held by a player, only the host's input ends the sleep. In a skip,
    // what is due is due at once (Clock::HostTimeAt), so the front-end only
    // looks at its input, and the wait runs on virtual time.
    if (!Sleep(m, m.clock.held() ? kForever : next, kind)) break;
    if (m.clock.skipping()) m.clock.SkipAhead(next);
  }
  WaitEnded(m, kind);
}

}  // namespace pc89
