#include "platform/frontends/frontend.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace pc89 {

void Frontend::Wait(Machine& m, int64_t deadline, WaitKind kind) {
  for (bool first = true;; first = false) {
    TakeInput(m, kind, first);
    // Each turn of a wait of the program is a place where keys go in, at the
    // clock's time now (a key that ends the wait is stamped with it, so the
    // clock must show the turn's time by here); a pace wait is no wait of
    // the program, so only Ctrl-Break goes in there.
    const bool keys = kind != WaitKind::kPace;
    m.AdmitInput(keys);
    if (m.interrupted() || (WantsKey(kind) && m.keyboard.HasKey()) || m.clock.Now() >= deadline) break;
    if (!Sleep(m, std::min(deadline, m.keyboard.NextDue(keys)), kind)) break;
  }
  WaitEnded(m, kind);
}

}  // namespace pc89
