// Emulated time in a real-time front-end, on a fake host clock: it is the
// program's own (work and waits move it), kept from running more than the
// pace slack ahead of the host, and it follows the host only while the
// program waits, never past a deadline.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/frontends/frontend.h"
#include "platform/machine/keymap.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"

namespace pc89 {
namespace {

constexpr int64_t kSlackUs = kPaceSlackUs;  // host time

// Sleeping is the host clock moving on to the wake-up; keys come at set host
// times; work can cost the host time of its own.
class FakeLiveFrontend final : public Frontend {
 public:
  int64_t host = 5'000'000;
  double work_host_factor = 0;   // host time a microsecond of work takes
  std::vector<std::pair<int64_t, Key>> keys;  // host time, key
  int pace_sleeps = 0, sleeps = 0;
  int64_t max_lead = 0;

  bool Start(Machine&, std::string&) override { return true; }
  int Finish(Machine&, int code) override { return code; }
  void Poll(Machine& m, PollKind) override {
    max_lead = std::max(max_lead, m.clock.LeadUs());
    Deliver(m);
  }

 protected:
  void TakeInput(Machine& m, WaitKind, bool) override { Deliver(m); }
  bool Sleep(Machine& m, int64_t deadline, WaitKind kind) override {
    ++sleeps;
    if (kind == WaitKind::kPace) ++pace_sleeps;
    int64_t wake = m.clock.HostTimeAt(deadline);
    for (const auto& k : keys) wake = std::min(wake, std::max(k.first, host));
    if (wake == kForever) return false;
    host = std::max(host, wake);
    return true;
  }

 private:
  void Deliver(Machine& m) {
    for (auto it = keys.begin(); it != keys.end();) {
      if (it->first > host) {
        ++it;
        continue;
      }
      m.keyboard.Type(it->second);
      it = keys.erase(it);
    }
  }
};

struct LiveSession : ::testing::Test {
  FakeLiveFrontend host;
  Session session;
  Machine& m = session.machine;
  int64_t work_done = 0;

  void SetUp() override {
    m.host = &host;
    m.clock.FollowHost([this] { return host.host; }, 1.0);
    SetCurrent(&session);
    InitConsole();
  }
  void TearDown() override { SetCurrent(nullptr); }
  void Speed(double speed) { m.clock.FollowHost([this] { return host.host; }, speed); }
  // Work of `us` emulated microseconds, which takes the host its share.
  void DoWork(int64_t us) {
    host.host += static_cast<int64_t>(std::llround(static_cast<double>(us) * host.work_host_factor));
    Work(us);
    work_done += us;
  }
  int64_t Now() const { return m.clock.Now(); }
};

// The rat's steps: work of about 10 ms each, with nothing else between.
TEST_F(LiveSession, WorkMovesTimeByItsCostAndThePaceSleepsOnceASlack) {
  const struct {
    double speed;
    double work_host_factor;
  } cases[] = {{1, 0}, {1, 0.5}, {10, 0}, {0.5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    Speed(c.speed);
    host.work_host_factor = c.work_host_factor;
    host.pace_sleeps = 0;
    host.max_lead = 0;
    const int64_t t0 = Now(), h0 = host.host;
    for (int step = 0; step < 1000; ++step) DoWork(9'600);
    EXPECT_EQ(Now() - t0, 9'600'000);  // the program's own time, whatever the host did
    // Asleep once the lead passes the slack, until the host has caught up.
    const double host_seconds = 9.6 / c.speed, lead_per_step = 9'600 / c.speed - 9'600 * c.work_host_factor;
    const int steps_per_sleep = static_cast<int>(kSlackUs / lead_per_step) + 1;
    EXPECT_NEAR(host.pace_sleeps, 1000 / steps_per_sleep, 1);
    EXPECT_LE(host.max_lead, kSlackUs + static_cast<int64_t>(lead_per_step) + 1);
    EXPECT_NEAR(static_cast<double>(host.host - h0), host_seconds * 1e6, kSlackUs + 10'000);
  }
}

TEST_F(LiveSession, ADelayEndsAtItsDeadlineWhereverTheHostIs) {
  const struct {
    const char* what;
    int64_t work_before, host_lag;
  } cases[] = {{"ahead of the host by the slack", 20'000, 0},
               {"in step with the host", 0, 0},
               {"behind the host, less than the delay", 0, 40'000},
               {"behind the host, more than the delay", 0, 90'000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DoWork(c.work_before);
    host.host += c.host_lag;
    const int64_t lead = m.clock.LeadUs(), t0 = Now(), h0 = host.host;
    Delay(50);
    EXPECT_EQ(Now(), t0 + 50'000);
    // The host time it took: the delay less any lag, plus any lead.
    EXPECT_EQ(host.host - h0, std::max<int64_t>(0, 50'000 + lead));
    EXPECT_EQ(m.clock.LeadUs(), std::min<int64_t>(0, lead + 50'000));
  }
}

// Waiting for a key, emulated time follows the host's: the key comes at the
// host's time then, the BIOS tick count and the clock's seed follow it.
TEST_F(LiveSession, AKeyThatEndsAWaitComesAtTheHostsTime) {
  DoWork(15'000);  // ahead of the host
  const int64_t t0 = Now(), h0 = host.host;
  host.keys.push_back({h0 + 3'000'000, KeyForChar('x')});
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(Now(), t0 - 15'000 + 3'000'000);
  EXPECT_EQ(m.clock.LeadUs(), 0);
  EXPECT_EQ(m.clock.Ticks(), static_cast<uint32_t>(Now() * 1193182ull / (65536ull * 1000000ull)));
}

// A process stopped for ten seconds (or a host that stalled) is not raced
// through: a wait makes up at most 100 ms of it.
TEST_F(LiveSession, ALongLagIsGivenUpNotRacedThrough) {
  host.host += 10'000'000;
  const int64_t t0 = Now(), h0 = host.host;
  Delay(300);
  EXPECT_EQ(Now(), t0 + 300'000);
  EXPECT_EQ(host.host - h0, 200'000);
  EXPECT_EQ(m.clock.LeadUs(), 0);
}

}  // namespace
}  // namespace pc89
