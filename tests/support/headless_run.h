// Test support: run a program headless in this process and read what it
// left; or drive the run time directly on a fresh session.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/launch/run.h"
#include "platform/runtime/session.h"

namespace pc89::testing {

struct HeadlessResult {
  int exit_code = -1;
  std::vector<std::string> rows;  // the screen's text rows, UTF-8
  std::vector<std::string> attrs; // hex attributes per row
  std::string sound_log;
  std::string png_bytes;          // the last frame as PNG, when asked for
  std::string recording;          // what --record-keys wrote, when asked for
  std::string cursor;             // the last cursor, as --screen-cursor writes it
  std::string dir;                // where the outputs (and snapshots) are
  std::shared_ptr<void> cleanup;  // removes `dir` when the last copy goes
  // Row r (1-based), columns c0..c1 (1-based, inclusive), as UTF-8.
  std::string Text(int row, int c0, int c1) const;
  // Attribute byte of the cell at column c, row r (1-based).
  int Attr(int col, int row) const;
};

struct HeadlessRunOptions {
  std::string keys;
  double max_time = 3600;
  std::optional<uint32_t> seed = 1;
  bool png = false;
  std::string keys_file;  // the script's file instead of `keys`
  bool record = false;    // --record-keys into the run's folder
};

HeadlessResult RunHeadless(ProgramMain main, const HeadlessRunOptions& options);
inline HeadlessResult RunHeadless(ProgramMain main, std::string keys, double max_time = 3600) {
  HeadlessRunOptions o;
  o.keys = std::move(keys);
  o.max_time = max_time;
  return RunHeadless(main, o);
}

// A session of its own for unit tests of the run time: virtual time, keys
// typed in advance, and a blocking read with no key left ends the test's
// call as a headless run that ran out (ProgramExit with 124).
class TestSession {
 public:
  TestSession();
  ~TestSession();
  Machine& machine() { return session_->machine; }
  Session& session() { return *session_; }
  // Types the CP437 characters of `keys` (UTF-8), each with its key's scan code.
  void Type(std::string_view keys);
  void TypeKey(uint8_t ch, uint8_t scan);
  // Screen row r (1-based) as UTF-8, 80 characters.
  std::string Row(int row) const;

 private:
  std::unique_ptr<Host> host_;
  std::unique_ptr<Session> session_;
};

std::string ReadFileText(const std::string& path);

}  // namespace pc89::testing
