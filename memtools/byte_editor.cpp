#include "memtools/byte_editor.h"

#include "platform/runtime/crt.h"
#include "platform/runtime/system.h"

namespace byte_editor {

// Placeholder until the program is written.
void Main() {
  pc89::WriteLn("byte_editor: not written yet");
  pc89::Halt(1);
}

}  // namespace byte_editor
