#include "turtle/fly.h"

#include "platform/runtime/crt.h"
#include "platform/runtime/system.h"

namespace fly {

// Placeholder until the program is written.
void Main() {
  pc89::WriteLn("fly: not written yet");
  pc89::Halt(1);
}

}  // namespace fly
