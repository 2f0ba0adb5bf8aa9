/*
 * Runs a program without a display and gathers what it leaves, or sets up a bare session on which
 * tests call the run time directly. RunHeadless points the outputs at a fresh temporary folder,
 * runs the program, then loads the files into a HeadlessResult, whose Text and Attr look cells up
 * by 1-based position. TestSession instead installs a host whose waits jump the emulated clock, so
 * keys must be typed before the call that reads them.
 */
#include "tests/support/headless_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/charset/cp437.h"
#include "platform/machine/keymap.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/system.h"
#include "platform/stops/stops.h"

namespace pc89::testing {

namespace {

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Byte offset of the (1-based) character `n` of a UTF-8 string.
size_t Utf8Offset(const std::string& s, int n) {
  size_t i = 0;
  // In "aéb", n = 3 steps over one byte, then two, and gives 3; an n past the end gives s.size().
  for (int k = 1; k < n && i < s.size(); ++k) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

class TestHost final : public Host {
 public:
  void Wait(Machine& m, int64_t deadline, WaitKind kind) override {
    // With no key queued nothing could ever end this wait, so the run is stopped, even if a
    // deadline was given.
    if (kind == WaitKind::kKey && !m.keyboard.HasKey()) return m.RequestStop(stops::ScriptDone());
    if (deadline != kForever) m.clock.AdvanceTo(deadline);
  }
  void Poll(Machine&, PollKind) override {}
};

}  // namespace

std::string ReadFileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string HeadlessResult::Text(int row, int c0, int c1) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  const std::string& r = rows[row - 1];
  // The end is the offset of the character after c1, which keeps c1 whole when it takes several
  // bytes.
  const size_t a = Utf8Offset(r, c0), b = Utf8Offset(r, c1 + 1);
  return r.substr(a, b - a);
}

int HeadlessResult::Attr(int col, int row) const {
  if (row < 1 || row > static_cast<int>(attrs.size())) return -1;
  // Two hex digits a cell: column 3 is read from offset 4. The column must lie within the row, or
  // substr or stoi throws.
  return std::stoi(attrs[row - 1].substr((col - 1) * 2, 2), nullptr, 16);
}

HeadlessResult RunHeadless(ProgramMain main, const HeadlessRunOptions& o) {
  char tmpl[] = "/tmp/pc89-test-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  HeadlessResult r;
  if (!dir) {
    ADD_FAILURE() << "cannot make a folder for the run's outputs in /tmp";
    return r;
  }
  r.dir = dir;
  // A shared_ptr runs its deleter even for a null pointer; the path is captured by copy, so it
  // outlives r.
  r.cleanup = std::shared_ptr<void>(nullptr, [d = r.dir](void*) { std::filesystem::remove_all(d); });
  RunOptions options;
  options.frontend = "headless";
  options.keys = o.keys;
  options.max_time = o.max_time;
  options.seed = o.seed;
  options.screen_text = r.dir + "/screen.txt";
  options.screen_attrs = r.dir + "/screen.attrs";
  options.screen_cursor = r.dir + "/screen.cursor";
  options.sound_log = r.dir + "/sound.log";
  if (o.png) options.screen_png = r.dir + "/screen.png";
  options.keys_file = o.keys_file;
  if (o.record) options.record_keys = r.dir + "/session.keys";
  r.exit_code = RunProgram(main, options);
  r.rows = SplitLines(ReadFileText(options.screen_text));
  r.attrs = SplitLines(ReadFileText(options.screen_attrs));
  r.sound_log = ReadFileText(options.sound_log);
  if (o.png) r.png_bytes = ReadFileText(options.screen_png);
  if (o.record) r.recording = ReadFileText(options.record_keys);
  r.cursor = ReadFileText(options.screen_cursor);
  return r;
}

TestSession::TestSession() : host_(std::make_unique<TestHost>()), session_(std::make_unique<Session>()) {
  session_->machine.host = host_.get();
  // The calls below name no session, so this one must be current first.
  SetCurrent(session_.get());
  SeedRandom(1);
  InitConsole();
}

// Runs before the members are destroyed, so the current session never dangles; session_ then goes
// before the host it points to.
TestSession::~TestSession() { SetCurrent(nullptr); }

void TestSession::Type(std::string_view keys) {
  // The cast keeps codes from 128 up from turning negative where char is signed.
  for (char c : Utf8ToCp437(keys)) machine().keyboard.Type(KeyForChar(static_cast<uint8_t>(c)));
}

void TestSession::TypeKey(uint8_t ch, uint8_t scan) { machine().keyboard.Type(Key{ch, scan}); }

std::string TestSession::Row(int row) const {
  std::string out;
  for (int col = 0; col < kTextCols; ++col)
    AppendUtf8(out, kCp437ToUnicode[session_->machine.video.Char(col, row - 1)]);
  return out;
}

}  // namespace pc89::testing
