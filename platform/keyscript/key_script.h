// The key script: what a headless run types, and what --record-keys writes.
// Plain characters are typed as themselves; <Enter>, <Esc>, <F9>, <Ctrl-End>,
// <Alt-X>, <Ctrl-Break>, <lt> ... name keys, and <key C S> is the key whose
// BIOS codes are character C and scan code S; <wait S> lets S seconds of
// emulated time pass before the next key; <snap NAME> writes NAME.txt,
// NAME.attrs, NAME.cursor and NAME.png at the next wait. At its start,
// <seed N> gives the run's seed as --seed does, <time-of-day HH:MM:SS.ffffff>
// the time the BIOS clock starts from, and <timed> makes the script a timeline: each
// key goes in at its own time from the start of the run, and line breaks are
// only layout (docs/platform.md says exactly how). A recording's last line,
// <end ...>, says how the session ended and, by its place on the timeline,
// when; a timed script cut short (a full disk, a killed recorder) keeps
// every whole key it holds and reads as cut.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"

namespace pc89 {

// How a recorded session ended: <end exit N>, <end ctrl-break>, <end
// window-closed>, <end signal N>, <end display-lost>, <end ran-out>,
// <end fault>.
struct ScriptEnd {
  enum How { kExit, kBreak, kWindowClosed, kSignal, kDisplayLost, kRanOut, kFault } how = kExit;
  int value = 0;         // kExit: the status; kSignal: the signal's number
  int64_t time_us = 0;   // on the timeline, where the script says it
  // The run's exit status.
  int Status() const;
  // What stops a replay there: the stop that ended the session, or, where
  // the program ended it, a replay gone past it.
  StopRequest Stop() const;
  // The program ended the session itself (its own exit, or the Ctrl-Break
  // the script holds before the end): a replay gets there on its own.
  bool ByProgram() const { return how == kExit || how == kBreak || how == kWindowClosed; }
  bool operator==(const ScriptEnd&) const = default;
};

struct ScriptItem {
  enum Kind { kKey, kBreak, kWait, kSnap, kEnd } kind = kKey;
  Key key;
  int64_t wait_us = 0;
  std::string name;
  ScriptEnd end;
};

// What a script says of the whole run, before its first key.
struct ScriptHeader {
  std::optional<uint32_t> seed;            // <seed N>
  std::optional<int64_t> time_of_day_us;  // <time-of-day HH:MM:SS.ffffff>: the clock's start
  bool timed = false;                      // <timed>
  std::vector<std::string> snaps;          // the names of its <snap NAME>s, each once (CheckKeyScript)
  // Known once the whole script has been read (CheckKeyScript):
  std::optional<ScriptEnd> end;  // its <end ...>, at its time
  bool cut = false;              // a timed script cut short: no <end>, or a last item cut through
  size_t keys = 0;               // its keys and Ctrl-Breaks
};

// Reads a script an item at a time, so that a long script costs its text
// and no more. The text must outlive the reader.
class KeyScriptReader {
 public:
  explicit KeyScriptReader(std::string_view text) : text_(text) {}
  // The next item: false at the end, or with a message in `error` that
  // names the fault and where it is.
  bool Next(ScriptItem& item, std::string& error);
  // What the header items read so far said.
  const ScriptHeader& header() const { return header_; }

 private:
  bool Tag(size_t close, ScriptItem& item, std::string& error);
  // A header item (<seed N>, <time-of-day ...>, <timed>) between the
  // brackets at pos_: `taken` says whether it was one.
  bool Header(const std::string& lower, std::string_view inside, bool& taken, std::string& error);
  // The character at pos_, as the key that types it.
  bool Character(ScriptItem& item, std::string& error);
  // The text from pos_ on is the start of an item, cut off: a recording's
  // last write that did not reach the disk whole.
  bool CutOff() const;

  std::string_view text_;
  size_t pos_ = 0;
  bool begun_ = false;  // an item past the header has been read
  bool ended_ = false;  // <end ...> has been read
  ScriptHeader header_;
};

// Reads the whole script, keeping nothing but its header; false, with the
// message, when it is malformed.
bool CheckKeyScript(std::string_view text, ScriptHeader& header, std::string& error);
bool ParseKeyScript(std::string_view text, std::vector<ScriptItem>& out, std::string& error);

// Writing a timed script, as the recorder does: its start, with the run's
// seed and the time of day it started at; then each key or Ctrl-Break
// `since_us` after the one before it. A script cut after any entry is whole.
std::string TimedScriptStart(uint32_t seed, int64_t time_of_day_us);
std::string TimedScriptEntry(const KeyEvent& e, int64_t since_us);
// The last line: how the run ended, `since_us` after the last key.
std::string TimedScriptEnd(const ScriptEnd& end, int64_t since_us);
// The one line a replay says of a cut recording, or "" when it is whole.
std::string CutNotice(const ScriptHeader& header);
// How a script writes key `k`, so that it reads back as `k`.
std::string ScriptKey(Key k);

}  // namespace pc89
