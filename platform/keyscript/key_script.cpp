/*
 * Reads and writes key scripts, texts in which plain characters and tags in angle brackets stand
 * for keys, waits, snapshots and the way a session ended. KeyScriptReader walks the text once from
 * pos_: Next skips line breaks of a timed script, checks for a cut-off tail, then hands a tag to
 * Header and after it to Tag, and other text to Character. Its flags fix the order: header tags
 * come before the first item, and an end tag comes last. CheckKeyScript and ParseKeyScript both
 * drive that reader, one to summarise and one to collect. The TimedScript functions write the form
 * that the reader takes back.
 */
#include "platform/keyscript/key_script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "platform/charset/cp437.h"
#include "platform/charset/quote.h"
#include "platform/keyscript/numbers.h"
#include "platform/machine/keymap.h"
#include "platform/spelling/suggest.h"
#include "platform/stops/stops.h"

namespace pc89 {

namespace {

// Changes bytes one for one, so an offset found in the result is also valid in the source, which
// Argument relies on. The cast matters because tolower is undefined for negative values, which a
// signed char holds for bytes above 0x7F.
std::string Lower(std::string_view s) {
  std::string r;
  for (char c : s) r.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return r;
}

// The 1-based position of the first byte of `text` that is not UTF-8, or 0.
size_t InvalidUtf8(std::string_view text) {
  // DecodeUtf8 gives the number of bytes it took, and 0 stops the scan at the bad byte.
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    const size_t n = DecodeUtf8(text, i, c);
    if (n == 0) return i + 1;
    i += n;
  }
  return 0;
}

std::string InvalidUtf8At(size_t byte) { return "key script: invalid UTF-8 at byte " + std::to_string(byte); }

// A slash is not among the accepted characters, so a name stays a single path component, and the
// ban on a leading dot also refuses "." and "..".
bool ValidSnapName(std::string_view n) {
  if (n.empty() || n.size() > 100 || n[0] == '.') return false;
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

// The longest wait, in microseconds: 10^9 s (about 31 years).
constexpr int64_t kMaxWaitUs = 1'000'000'000'000'000;

// The argument of a tag "NAME ARG" (lower-case `lower`), or nullopt when
// the tag is not NAME.
std::optional<std::string_view> Argument(std::string_view lower, std::string_view inside, std::string_view name) {
  // A bare tag gives an empty argument rather than nullopt, so the caller can still report what is
  // missing. "wait 2.5" gives "2.5", while "waiting" is not "wait" because no space follows the
  // name. The argument is cut from `inside` and keeps its case.
  if (lower.substr(0, name.size()) != name) return std::nullopt;
  if (lower.size() == name.size()) return std::string_view();
  if (lower[name.size()] != ' ') return std::nullopt;
  return inside.substr(name.size() + 1);
}

// HH:MM:SS with an optional fraction of a second, in microseconds since midnight.
bool ParseTimeOfDay(std::string_view s, int64_t& us) {
  if (s.size() < 8 || s[2] != ':' || s[5] != ':') return false;
  uint64_t h = 0, m = 0;
  int64_t secs = 0;
  // The seconds and their fraction are parsed together from offset 6, with 59.999999 as the limit.
  // The test of s[8] demands two digits before the point: "12:34:5.25" has '2' there and is
  // refused. "01:02:03.5" gives 3'720 s and 3'500'000 us, together 3'723'500'000.
  if (!ParseWholeNumber(s.substr(0, 2), 23, h) || !ParseWholeNumber(s.substr(3, 2), 59, m) ||
      (s.size() > 8 && s[8] != '.') || !ParseMillionths(s.substr(6), 59'999'999, secs))
    return false;
  us = static_cast<int64_t>(h * 3600 + m * 60) * 1'000'000 + secs;
  return true;
}

// The fraction is written with all six digits, so 3'723'500'000 becomes "01:02:03.500000", a form
// that ParseTimeOfDay reads back to the same value.
std::string TimeOfDay(int64_t us) {
  char text[24];
  const int64_t s = us / 1'000'000;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60), static_cast<int>(us % 1'000'000));
  return text;
}

std::string Seconds(int64_t us) {
  std::string s = std::to_string(us / 1'000'000);
  if (const int64_t micros = us % 1'000'000) {
    // Leading zeros must be put back before trailing ones go: 2'050'000 us leaves 50000, padded to
    // "050000" and trimmed to "05", giving "2.05". The fraction is not zero here, so a digit to
    // keep is always found.
    std::string f = std::to_string(micros);
    f.insert(0, 6 - f.size(), '0');
    f.erase(f.find_last_not_of('0') + 1);
    s += "." + f;
  }
  return s;
}

// The ends of a recording, as its last line names them.
struct EndName {
  ScriptEnd::How how;
  const char* name;
  // Whether a number follows the name: the exit status or the signal's number, kept in
  // ScriptEnd::value.
  bool takes_number;
};
constexpr EndName kEndNames[] = {
    {ScriptEnd::kExit, "exit", true},          {ScriptEnd::kBreak, "ctrl-break", false},
    {ScriptEnd::kWindowClosed, "window-closed", false}, {ScriptEnd::kSignal, "signal", true},
    {ScriptEnd::kDisplayLost, "display-lost", false},   {ScriptEnd::kRanOut, "ran-out", false},
    {ScriptEnd::kFault, "fault", false},
};

// "exit 0", "signal 15", "ctrl-break" ... (lower-case), as ScriptEnd.
bool ParseEnd(std::string_view s, ScriptEnd& end) {
  for (const EndName& e : kEndNames) {
    // No name in the table is the start of another, so the first match decides and a wrong
    // remainder is refused at once.
    const std::string_view name = e.name;
    if (s.substr(0, name.size()) != name) continue;
    const std::string_view rest = s.substr(name.size());
    end = ScriptEnd{};
    end.how = e.how;
    if (!e.takes_number) return rest.empty();
    uint64_t n = 0;
    // An exit status goes up to 255 and a signal up to 64; signal 0 is refused below, while "exit
    // 0" is valid.
    const uint64_t most = e.how == ScriptEnd::kExit ? 255 : 64;
    if (rest.size() < 2 || rest[0] != ' ' || !ParseWholeNumber(rest.substr(1), most, n)) return false;
    if (e.how == ScriptEnd::kSignal && n == 0) return false;
    end.value = static_cast<int>(n);
    return true;
  }
  return false;
}

// The inverse of ParseEnd, from the same table: kSignal with value 15 gives "<end signal 15>".
std::string EndText(const ScriptEnd& end) {
  for (const EndName& e : kEndNames)
    if (e.how == end.how)
      return std::string("<end ") + e.name + (e.takes_number ? " " + std::to_string(end.value) : "") + ">";
  return "<end fault>";
}

// Whether `rest` is the start of one UTF-8 character, cut before its end.
bool CutUtf8(std::string_view rest) {
  if (rest.empty()) return false;
  const auto lead = static_cast<unsigned char>(rest[0]);
  // The lead byte tells the length: C2 to DF start two bytes, E0 to EF three, F0 to F4 four. Other
  // bytes start no multi-byte character. With E2 94 left at the end of the text, three are needed
  // and two are there, so the character counts as cut.
  const size_t needs = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (needs == 0 || rest.size() >= needs) return false;
  for (size_t i = 1; i < rest.size(); ++i)
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return false;
  return true;
}

}  // namespace

// The exit status that stands for this end. Only kExit gives its value as it is; a signal's number
// is added to a base.
int ScriptEnd::Status() const {
  switch (how) {
    case kExit: return value;
    case kBreak:
    case kWindowClosed: return stops::kBreak;
    case kSignal: return stops::kSignalBase + value;
    case kDisplayLost: return stops::kDisplayLost;
    case kRanOut: return stops::kRanOut;
    case kFault: break;
  }
  return stops::kPlatformFault;
}

// The ends with a stop of their own use it; an exit, a break and a closed window share
// RecordingEnd, told apart by Status alone.
StopRequest ScriptEnd::Stop() const {
  switch (how) {
    case kSignal: return stops::FatalSignal(value);
    case kRanOut: return stops::TimeLimit();
    case kFault: return stops::HostFault();
    case kDisplayLost: return stops::DisplayLost();
    case kExit:
    case kBreak:
    case kWindowClosed: break;
  }
  return stops::RecordingEnd(Status());
}

// Tells a text that merely stops too early from one that is wrong. Needs pos_ inside the text, as
// rest[0] is read unchecked; Next calls it only there.
bool KeyScriptReader::CutOff() const {
  const std::string_view rest = text_.substr(pos_);
  if (rest[0] != '<') return header_.timed && CutUtf8(rest);
  // A later bracket or line break means that the text went on after this '<', so it is a mistake
  // for Next or Tag to report, not a cut.
  if (rest.find_first_of("<>\n\r", 1) != std::string_view::npos) return false;
  // In a timed script an unfinished tag of whatever name counts as cut.
  if (header_.timed) return true;
  // The header, which the recorder writes before anything else.
  if (begun_) return false;
  // Before the <timed> tag is read, only the start of a header tag counts as cut. "<se" matches as
  // the beginning of "seed"; "<seed 12" has its space, so the name must match in full. "<timed"
  // takes no argument, so with a space after it the text is not a cut header.
  const std::string fragment = Lower(rest.substr(1));
  const size_t space = fragment.find(' ');
  const std::string name = fragment.substr(0, space);
  for (const std::string_view tag : {"seed", "time-of-day", "timed"})
    if (space == std::string::npos ? tag.substr(0, name.size()) == name : tag == name && tag != "timed") return true;
  return false;
}

// Turns the tag that ends at `close` into an item. It leaves pos_ alone, because the messages
// count from it; Next moves on after success.
bool KeyScriptReader::Tag(size_t close, ScriptItem& item, std::string& error) {
  const size_t at = pos_ + 1;  // 1-based, for messages
  const std::string_view inside = text_.substr(pos_ + 1, close - pos_ - 1);
  if (const size_t bad = InvalidUtf8(inside)) {
    // `bad` counts from 1 within the tag, whose inside starts one byte after pos_, so this sum is
    // the 1-based byte in the whole text.
    error = InvalidUtf8At(pos_ + 1 + bad);
    return false;
  }
  const std::string lower = Lower(inside);
  const std::string quoted = "<" + QuoteForMessage(inside) + ">";
  item = ScriptItem{};
  if (auto arg = Argument(lower, inside, "wait")) {
    item.kind = ScriptItem::kWait;
    // The comma operator sets the message first and then makes the result false; the other
    // refusals use the same form.
    if (!ParseMillionths(*arg, kMaxWaitUs, item.wait_us))
      return error = "key script: " + quoted +
                     " needs a number of seconds from 0 to 1000000000, at most 6 decimals, as in <wait 2.5>",
             false;
  } else if (auto arg = Argument(lower, inside, "snap")) {
    item.kind = ScriptItem::kSnap;
    item.name = std::string(*arg);
    if (!ValidSnapName(item.name))
      return error = "key script: " + quoted + " needs a file name of letters, digits, '.', '_' and '-', as in <snap menu>",
             false;
  } else if (auto arg = Argument(lower, inside, "key")) {
    const size_t space = arg->find(' ');
    uint64_t ch = 0, scan = 0;
    // Both numbers are required, so a missing space is refused first. <key 0 3> splits into
    // character 0 and scan code 3.
    if (space == std::string_view::npos || !ParseWholeNumber(arg->substr(0, space), 255, ch) ||
        !ParseWholeNumber(arg->substr(space + 1), 255, scan))
      return error = "key script: " + quoted + " needs a character code and a scan code from 0 to 255, as in <key 0 3>",
             false;
    item.key = Key{static_cast<uint8_t>(ch), static_cast<uint8_t>(scan)};
  } else if (auto arg = Argument(lower, inside, "end"); arg && !arg->empty()) {  // <End> alone is the key
    item.kind = ScriptItem::kEnd;
    if (!header_.timed)
      return error = "key script: " + quoted + " at position " + std::to_string(at) +
                     " ends a recorded script: it needs <timed> at the start", false;
    if (!ParseEnd(Lower(*arg), item.end))
      return error = "key script: " + quoted + " needs how the session ended: exit N, ctrl-break, window-closed, "
                     "signal N, display-lost, ran-out or fault", false;
  } else if (lower == "ctrl-break") {
    item.kind = ScriptItem::kBreak;
  } else if (!NamedKey(inside, item.key)) {
    error = "key script: unknown key " + quoted + " at position " + std::to_string(at);
    // Built on the first unknown key and kept. Ctrl-Break is matched apart from NamedKey, so it is
    // added here for a misspelling of it to be suggested too.
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n = KeyNames();
      n.push_back("Ctrl-Break");
      return n;
    }();
    if (const std::string near = Suggest(inside, names); !near.empty()) error += ": did you mean <" + near + ">?";
    return false;
  }
  return true;
}

// Returns false only with an error. True with `taken` false means that the tag is no header tag
// and goes on to Tag. The three header tags may come in any order, each once. Before <timed> a
// line break is still an Enter key, so one placed between them makes the next header tag come too
// late.
bool KeyScriptReader::Header(const std::string& lower, std::string_view inside, bool& taken, std::string& error) {
  const auto seed = Argument(lower, inside, "seed");
  const auto day = Argument(lower, inside, "time-of-day");
  taken = seed || day || lower == "timed";
  if (!taken) return true;
  // The header: what the whole run takes, so it comes before any key.
  const std::string what = seed ? "<seed N>" : day ? "<time-of-day HH:MM:SS>" : "<timed>";
  if (begun_ || (seed ? header_.seed.has_value() : day ? header_.time_of_day_us.has_value() : header_.timed)) {
    error = "key script: " + what + " at position " + std::to_string(pos_ + 1) +
            (begun_ ? " comes after a key; it belongs at the start" : " is given twice");
    return false;
  }
  if (const size_t bad = InvalidUtf8(inside)) return error = InvalidUtf8At(pos_ + 1 + bad), false;
  if (seed) {
    uint64_t n = 0;
    // The limit is the largest 32-bit value, so the cast below loses nothing.
    if (!ParseWholeNumber(*seed, 0xFFFFFFFFull, n))
      return error = "key script: <seed " + QuoteForMessage(*seed) + "> needs a whole number from 0 to 4294967295", false;
    header_.seed = static_cast<uint32_t>(n);
  } else if (day) {
    int64_t us = 0;
    if (!ParseTimeOfDay(*day, us))
      return error = "key script: <time-of-day " + QuoteForMessage(*day) + "> needs a time from 00:00:00 to 23:59:59.999999",
             false;
    header_.time_of_day_us = us;
  } else {
    header_.timed = true;
  }
  return true;
}

// pos_ and begun_ change only on success, so a message names the character that failed.
bool KeyScriptReader::Character(ScriptItem& item, std::string& error) {
  // One UTF-8 character, typed as its CP437 code.
  char32_t c;
  const size_t n = DecodeUtf8(text_, pos_, c);
  if (n == 0) return error = InvalidUtf8At(pos_ + 1), false;
  // No key types NUL (Ctrl-2 gives the BIOS's (0, 3)): a binary file.
  if (c == 0) return error = "key script: a NUL byte at byte " + std::to_string(pos_ + 1) + ": a key script is text", false;
  const int code = c < 0x80 ? static_cast<int>(c) : UnicodeToCp437(c);
  if (code < 0) {
    error = "key script: the character at position " + std::to_string(pos_ + 1) + " has no key on this PC";
    return false;
  }
  item = ScriptItem{};
  item.key = KeyForChar(code == '\n' ? 13 : static_cast<uint8_t>(code));  // a line break is Enter
  begun_ = true;
  pos_ += n;
  return true;
}

// False means either the end or a failure, and only `error` tells them apart; a cut recording ends
// without an error and sets header_.cut. Line breaks are skipped before the check for text after
// the end tag, so a recording may finish with a newline.
bool KeyScriptReader::Next(ScriptItem& item, std::string& error) {
  error.clear();
  while (pos_ < text_.size()) {
    const auto b = static_cast<unsigned char>(text_[pos_]);
    // A timed script is laid out in lines; Enter is <Enter> there.
    if (header_.timed && (b == '\n' || b == '\r')) {
      ++pos_;
      continue;
    }
    if (ended_)
      return error = "key script: position " + std::to_string(pos_ + 1) +
                     " comes after the <end ...> line, which is a recording's last", false;
    // This has to come before the search for '>', or a cut tag would be reported as one that is
    // never closed.
    if (CutOff()) {
      header_.cut = true;
      pos_ = text_.size();
      return false;
    }
    if (b == '<') {
      const size_t close = text_.find('>', pos_);
      if (close == std::string_view::npos) {
        error = "key script: '<' at position " + std::to_string(pos_ + 1) +
                " opens a key name that is never closed (write <lt> for a literal '<')";
        return false;
      }
      const std::string_view inside = text_.substr(pos_ + 1, close - pos_ - 1);
      // Sixteen bytes are enough for Header to recognise its names, the longest being the 11 of
      // "time-of-day" and a space. The arguments come from the whole of `inside`.
      const std::string lower = Lower(inside.substr(0, 16));
      bool header_item = false;
      if (!Header(lower, inside, header_item, error)) return false;
      if (header_item) {
        pos_ = close + 1;
        continue;
      }
      if (!Tag(close, item, error)) return false;
      // Waits and snapshots set this too, so a header tag is refused after them as it is after a
      // key.
      begun_ = true;
      ended_ = item.kind == ScriptItem::kEnd;
      pos_ = close + 1;
      return true;
    }
    return Character(item, error);
  }
  // A recording that stops before its <end> line was cut there.
  if (header_.timed && !ended_) header_.cut = true;
  return false;
}

// Reads the script to its end without keeping the items. The set gives each snapshot name once and
// in sorted order. The header is filled in even on failure, with what was read up to there.
// "<timed>a<wait 2.5><end exit 0>" gives one key and an end at 2'500'000 us.
bool CheckKeyScript(std::string_view text, ScriptHeader& header, std::string& error) {
  KeyScriptReader reader(text);
  ScriptItem item;
  std::set<std::string> snaps;
  std::optional<ScriptEnd> end;
  int64_t timeline = 0;
  size_t keys = 0;
  while (reader.Next(item, error)) {
    if (item.kind == ScriptItem::kSnap) snaps.insert(item.name);
    if (item.kind == ScriptItem::kWait) timeline += item.wait_us;
    if (item.kind == ScriptItem::kKey || item.kind == ScriptItem::kBreak) ++keys;
    // The end is stored first and then given its time, the sum of all waits. Nothing but line
    // breaks may follow the end tag, so the sum is complete.
    if (item.kind == ScriptItem::kEnd) (end = item.end)->time_us = timeline;
  }
  header = reader.header();
  header.end = end;
  header.keys = keys;
  header.snaps.assign(snaps.begin(), snaps.end());
  return error.empty();
}

// On failure `out` still holds the items before the mistake, so the result must be checked. A cut
// recording succeeds, and that it was cut is not passed on here.
bool ParseKeyScript(std::string_view text, std::vector<ScriptItem>& out, std::string& error) {
  out.clear();
  KeyScriptReader reader(text);
  ScriptItem item;
  while (reader.Next(item, error)) out.push_back(item);
  return error.empty();
}

// Picks the shortest form that reads back as the same key. The comparison includes the scan code,
// so a key that types the same character from elsewhere on the keyboard gets its name or its two
// codes. Space and control codes are never written bare, since a timed script skips line breaks.
std::string ScriptKey(Key k) {
  // A key that types a printable character, typed as that key would be.
  if (k.ch > ' ' && k.ch != 0x7F && k == KeyForChar(k.ch)) return k.ch == '<' ? "<lt>" : Cp437ToUtf8(k.ch);
  if (std::string name = KeyName(k); !name.empty()) return "<" + name + ">";
  return "<key " + std::to_string(k.ch) + " " + std::to_string(k.scan) + ">";
}

// The three tags stand on one line, because a line break before <timed> would be read as Enter.
std::string TimedScriptStart(uint32_t seed, int64_t time_of_day_us) {
  return "<seed " + std::to_string(seed) + "><time-of-day " + TimeOfDay(time_of_day_us) + "><timed>";
}

// Each wait starts a new line, and keys with no time between them share one: 250'000 us before an
// "a" gives a line "<wait 0.25>a".
std::string TimedScriptEntry(const KeyEvent& e, int64_t since_us) {
  std::string entry = since_us > 0 ? "\n<wait " + Seconds(since_us) + ">" : "";
  return entry + (e.kind == KeyEvent::kBreak ? "<Ctrl-Break>" : ScriptKey(e.key));
}

// The end starts a new line even without a wait. After 1'500'000 us an exit with 0 is written as
// "<wait 1.5><end exit 0>".
std::string TimedScriptEnd(const ScriptEnd& end, int64_t since_us) {
  return (since_us > 0 ? "\n<wait " + Seconds(since_us) + ">" : std::string("\n")) + EndText(end) + "\n";
}

// Needs a header filled in by CheckKeyScript, which is where the keys are counted. The text is
// empty for a recording that is whole.
std::string CutNotice(const ScriptHeader& header) {
  if (!header.cut) return "";
  return "the recording is cut short (it has no <end> line): replaying the " + std::to_string(header.keys) +
         (header.keys == 1 ? " key" : " keys") + " it holds";
}

}  // namespace pc89
