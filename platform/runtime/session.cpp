#include "platform/runtime/session.h"

#include <algorithm>

#include "platform/runtime/crt.h"

namespace pc89 {

namespace {
Session* g_current = nullptr;
// Real time: work is slept off once it runs this far ahead of the clock.
constexpr int64_t kPaceSlackUs = 4'000;
}  // namespace

Session& Current() { return *g_current; }
void SetCurrent(Session* s) { g_current = s; }

void CheckBreak() {
  Session& s = Current();
  if (!s.machine.break_pending || s.breaking) return;
  s.breaking = true;
  s.machine.break_pending = false;
  s.machine.keyboard.Flush();
  s.crt.pending_scan = -1;
  Write("^C");
  throw ProgramExit{255};
}

void Touch() {
  Session& s = Current();
  ++s.machine.activity;
  if (s.machine.break_pending) CheckBreak();
}

void Work(int64_t us) {
  Session& s = Current();
  Machine& m = s.machine;
  ++m.activity;
  if (m.clock.IsVirtual()) {
    m.clock.Advance(us);
    m.Poll(PollKind::kWork);
  } else {
    const int64_t now = m.clock.Now();
    s.work_until = std::max(s.work_until, now) + us;
    if (s.work_until - now > kPaceSlackUs)
      m.Wait(s.work_until, WaitKind::kPace);
    else
      m.Poll(PollKind::kWork);
  }
  if (m.break_pending) CheckBreak();
}

}  // namespace pc89
