// Text files as a program hands them to its routines. This machine has no
// disks, so the one text file there is is the console's standard output:
// writing to it is writing at the cursor, as Write does.
#pragma once
#include "platform/runtime/crt.h"

namespace pc89 {

// A handle with no state of its own; it names where the text goes.
struct TextFile {};

// The console's standard output.
inline TextFile& Output() {
  static TextFile output;
  return output;
}

template <typename... Args>
void Write(TextFile&, const Args&... args) {
  Write(args...);
}
template <typename... Args>
void WriteLn(TextFile&, const Args&... args) {
  WriteLn(args...);
}

}  // namespace pc89
