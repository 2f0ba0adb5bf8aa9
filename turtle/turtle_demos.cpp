#include "turtle/turtle_demos.h"

#include "platform/runtime/crt.h"
#include "platform/runtime/system.h"

namespace turtle_demos {

// Placeholder until the program is written.
void Main() {
  pc89::WriteLn("turtle_demos: not written yet");
  pc89::Halt(1);
}

}  // namespace turtle_demos
