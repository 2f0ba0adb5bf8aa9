#include "platform/frontends/frontend.h"

#include "platform/machine/machine.h"

namespace pc89 {

void Frontend::Wait(Machine& m, int64_t deadline, WaitKind kind) {
  for (bool first = true;; first = false) {
    TakeInput(m, kind, first);
    if (m.interrupted() || (WantsKey(kind) && m.keyboard.HasKey()) || m.clock.Now() >= deadline) break;
    if (!Sleep(m, deadline, kind)) break;
  }
  WaitEnded(m, kind);
}

}  // namespace pc89
