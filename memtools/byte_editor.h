#pragma once

namespace byte_editor {
// Shows up to 32 bytes of memory at a typed address as bits and lets the
// user edit them bit by bit; ends through the quit question.
void Main();
}
