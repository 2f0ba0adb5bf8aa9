#include "platform/runtime/dos.h"

#include <cstdio>
#include <stdexcept>

#include "platform/runtime/pace.h"
#include "platform/runtime/session.h"

namespace pc89 {

void Intr(uint8_t number, Registers& regs) {
  CheckStop();
  const uint8_t function = regs.AH;
  if (!BiosInterrupt(Current().machine, number, regs)) {
    char what[96];
    std::snprintf(what, sizeof what, "int %02Xh function %02Xh is not provided by this machine's BIOS", number,
                  function);
    throw std::runtime_error(what);
  }
  // The keyboard service may have waited: what came meanwhile is acted on here.
  if (number == 0x10)
    Work(pace::kBiosCallUs);
  else
    CheckStop();
}

}  // namespace pc89
