/*
 * Turns a stop request or Ctrl-Break on the machine into a thrown ProgramExit, which unwinds the
 * program. Touch, WaitHost and Work each finish with the same test. All act on the session given
 * to SetCurrent, which must come first.
 */
#include "platform/runtime/session.h"

#include "platform/runtime/crt.h"
#include "platform/stops/stops.h"

namespace pc89 {

namespace {
Session* g_current = nullptr;
}  // namespace

Session& Current() { return *g_current; }
void SetCurrent(Session* s) { g_current = s; }

namespace {

// What CheckStop does once something is pending.
void ActOnInterrupt(Session& s) {
  Machine& m = s.machine;
  if (m.stop) throw ProgramExit{m.stop->status};
  if (!m.break_pending || s.breaking) return;
  // Set before Write, since console output checks for interrupts again: a second Ctrl-Break then
  // returns above instead of nesting, while a stop still ends the program.
  s.breaking = true;
  m.break_pending = false;
  m.keyboard.Flush();
  s.crt.pending_scan = -1;
  Write("^C");
  throw ProgramExit{stops::kBreak};
}

}  // namespace

void CheckStop() {
  Session& s = Current();
  if (s.machine.interrupted()) ActOnInterrupt(s);
}

void Touch() {
  Session& s = Current();
  ++s.machine.activity;
  if (s.machine.interrupted()) ActOnInterrupt(s);
}

void WaitHost(int64_t deadline, WaitKind kind) {
  Session& s = Current();
  s.machine.Wait(deadline, kind);
  if (s.machine.interrupted()) ActOnInterrupt(s);
}

void Work(int64_t us) {
  Session& s = Current();
  Machine& m = s.machine;
  ++m.activity;
  m.clock.Advance(us);
  // The pace wait ends when the host clock has reached the program's time.
  if (m.clock.LeadUs() > kPaceSlackUs)
    m.Wait(m.clock.Now(), WaitKind::kPace);
  else
    m.Poll(PollKind::kWork);
  if (m.interrupted()) ActOnInterrupt(s);
}

}  // namespace pc89
