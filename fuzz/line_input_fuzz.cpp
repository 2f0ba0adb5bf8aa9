// Line input and the reads on it (character, string, checked integers),
// driven by fuzzed keys on a fresh machine. The input is a count n, then n
// operation bytes (repeated in turn), then the keys: a byte is the key that
// types it, FF s is the extended key (0, s), FE is Ctrl-Break.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/machine/keymap.h"
#include "platform/machine/machine.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"
#include "platform/runtime/textio.h"
#include "platform/stops/stops.h"

namespace {

using namespace pc89;

struct Item {
  Key key;
  bool brk = false;
};

// Virtual time; keys typed one at a time as the program waits, as the
// headless front-end does; a blocking read with no key left ends the input.
class FuzzHost final : public Host {
 public:
  std::vector<Item> items;
  size_t next = 0;

  void Wait(Machine& m, int64_t deadline, WaitKind kind) override {
    Feed(m);
    if (kind == WaitKind::kKey && !m.keyboard.HasKey() && !m.break_pending) return m.RequestStop(stops::ScriptDone());
    if (deadline != kForever) m.clock.AdvanceTo(deadline);
  }
  void Poll(Machine& m, PollKind kind) override {
    if (kind == PollKind::kKeyboard) Feed(m);
  }

 private:
  void Feed(Machine& m) {
    if (m.keyboard.HasKey() || m.break_pending || next >= items.size()) return;
    const Item& it = items[next++];
    if (it.brk)
      m.break_pending = true;
    else
      m.keyboard.Type(it.key);
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// A number read must be what Val makes of its own decimal text.
void CheckNumber(int32_t v) {
  int32_t back = 0;
  int code = -1;
  Val(std::to_string(v), back, code);
  Check(code == 0 && back == v);
}

void RunOp(uint8_t op, uint8_t arg) {
  switch (op % 16) {
    case 0: Check(ReadLine().size() <= 127); break;
    case 1: ReadLn(); break;
    case 2: { char c; Read(c); break; }
    case 3: { char c; ReadLn(c); break; }
    case 4: { std::string s; ReadLn(s); Check(s.find('\r') == std::string::npos); break; }
    case 5: { int32_t v; Read(v); CheckNumber(v); break; }
    case 6: { int16_t v; Read(v); CheckNumber(v); break; }
    case 7: { uint16_t v; Read(v); CheckNumber(v); break; }
    case 8: { int32_t v; ReadLn(v); CheckNumber(v); break; }
    case 9: { int16_t v; ReadLn(v); break; }
    case 10: { uint16_t v; ReadLn(v); break; }
    case 11: ReadKey(); break;
    case 12: KeyPressed(); break;
    case 13: Window(1 + arg % 40, 1 + arg % 12, 41 + arg % 40, 13 + arg % 13); break;
    case 14: GotoXY(1 + arg % 80, 1 + arg % 25); break;
    case 15: TextMode(arg & 1 ? CO80 : BW40); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t nops = 1 + data[0] % 8;
  if (size < 1 + nops) return 0;
  const uint8_t* ops = data + 1;
  auto host = std::make_unique<FuzzHost>();
  // A fresh session each time in the same storage: a megabyte allocated and
  // freed per input would cost more than the input itself.
  alignas(Session) static unsigned char storage[sizeof(Session)];
  Session* session = new (storage) Session();
  Machine& m = session->machine;
  m.host = host.get();
  SetCurrent(session);
  SeedRandom(1);
  InitConsole();
  // Bit 3 of the first byte: all keys typed ahead (through the BIOS
  // buffer's 15 slots and the queue behind it), else one at a time.
  const bool ahead = data[0] & 8;
  for (size_t i = 1 + nops; i < size; ++i) {
    Item it;
    if (data[i] == 0xFF && i + 1 < size)
      it.key = Key{0, data[++i]};
    else if (data[i] == 0xFE)
      it.brk = true;
    else
      it.key = KeyForChar(data[i]);
    if (ahead && !it.brk)
      m.keyboard.Type(it.key);
    else
      host->items.push_back(it);
  }
  try {
    // Operations that read nothing cannot run forever.
    for (size_t step = 0; step < 256; ++step) RunOp(ops[step % nops], ops[(step + 1) % nops]);
  } catch (const ProgramExit& e) {
    Check(e.code == 106 || e.code == stops::kBreak || e.code == stops::kRanOut);
  }
  const Video& v = m.video;
  Check(v.cursor_col() >= 0 && v.cursor_col() < kTextCols && v.cursor_row() >= 0 && v.cursor_row() < kTextRows);
  SetCurrent(nullptr);
  session->~Session();
  return 0;
}
