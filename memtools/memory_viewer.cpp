#include "memtools/memory_viewer.h"

#include "platform/runtime/crt.h"
#include "platform/runtime/system.h"

namespace memory_viewer {

// Placeholder until the program is written.
void Main() {
  pc89::WriteLn("memory_viewer: not written yet");
  pc89::Halt(1);
}

}  // namespace memory_viewer
