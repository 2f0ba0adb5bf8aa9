#pragma once

namespace memory_viewer {
// Dumps 256 bytes of memory at a typed address in hexadecimal and as
// characters, and pages through it as raw text; ends through the quit question.
void Main();
}
