// The terminal's key decoder: bytes arrive in chunks at increasing times. The
// input is a list of (gap in ms, length, bytes) chunks. Whatever arrives, a
// pending sequence is settled once its escape time-out passes, and nothing
// comes out that no byte went in for.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/frontends/terminal/key_decoder.h"
#include "platform/machine/keymap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc89::KeyDecoder decoder;
  // A few sequences a terminal description may add, some clashing with the built-in ones.
  decoder.Define("\x1b[11~", pc89::pc_key::F(1));
  decoder.Define("\x1bOw", pc89::scan::kEnd);
  decoder.Define("\x1b[1;5F", pc89::scan::kEnd, pc89::kCtrl);
  std::vector<pc89::TermInput> out;
  int64_t now = 0;
  size_t bytes = 0;
  for (size_t i = 0; i + 2 <= size;) {
    now += static_cast<int64_t>(data[i]) * 1000;
    const size_t n = std::min<size_t>(data[i + 1], size - i - 2);
    if (decoder.deadline() <= now) decoder.Expire(now, out);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i + 2), n), now, out);
    bytes += n;
    i += 2 + n;
  }
  const int64_t deadline = decoder.deadline();
  if (deadline != pc89::KeyDecoder::kNever) {
    if (deadline < now) std::abort();  // a time-out already past was left pending
    decoder.Expire(deadline, out);
    if (decoder.deadline() != pc89::KeyDecoder::kNever) std::abort();  // still pending after its time-out
  }
  if (out.size() > bytes) std::abort();
  return 0;
}
