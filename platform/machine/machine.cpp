/*
 * Assembles the emulated PC in text mode 3, with an idle host installed until a front-end replaces
 * it.
 */
#include "platform/machine/machine.h"

#include "platform/machine/rom.h"

namespace pc89 {

Machine::Machine() {
  static NullHost null_host;
  host = &null_host;
  PowerOn(memory);
  video.SetMode(3);
}

void NullHost::Wait(Machine& m, int64_t deadline, WaitKind) {
  if (m.clock.IsVirtual() && deadline != kForever) m.clock.AdvanceTo(deadline);
}

}  // namespace pc89
