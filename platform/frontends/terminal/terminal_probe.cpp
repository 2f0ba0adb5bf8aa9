#include "platform/frontends/terminal/terminal_probe.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace pc89 {

namespace {

constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// Whether it can edit an image in place (its animation frames): a pixel
// stored quietly, its one frame edited, answered, and the pixel deleted.
constexpr std::string_view kKittyFramesQuery =
    "\x1b_Gi=32,s=1,v=1,a=t,t=d,f=24,q=1;AAAA\x1b\\\x1b_Ga=f,i=32,r=1,x=0,y=0,s=1,v=1,f=24;AAAA\x1b\\"
    "\x1b_Ga=d,d=I,i=32,q=2\x1b\\";
constexpr std::string_view kSixelGeometryQuery = "\x1b[?2;1;0S";  // XTSMGRAPHICS: read the sixel geometry (xterm wants all three)
constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";  // DECRQSS for DECSCUSR
constexpr std::string_view kMetaEscapeQuery = "\x1b[?1036$p";  // DECRQM: does meta send Esc?
constexpr std::string_view kPixelSizeQuery = "\x1b[14t\x1b[16t";  // XTWINOPS: text area and cell in pixels
constexpr std::string_view kDa1Query = "\x1b[c";
// DA2, XTVERSION, then the cursor position, which everyone answers.
constexpr std::string_view kIdentityQuery = "\x1b[>c\x1b[>0q\x1b[6n";
constexpr size_t kMaxVersion = 64;
// No answer of ours in string form is longer; a longer one is dropped as it comes.
constexpr size_t kMaxStringReply = 1024;
constexpr std::string_view kSt = "\x1b\\";

// The numbers of "12;0;3" (empty ones as 0); false on anything else.
bool Params(std::string_view s, std::vector<int>& out) {
  out.assign(1, 0);
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      if (out.back() > 100000) return false;
      out.back() = out.back() * 10 + (c - '0');
    } else if (c == ';') {
      out.push_back(0);
    } else {
      return false;
    }
  }
  return true;
}

// Where the string that starts at `from` ends (ST, or BEL for OSC), and how
// long its terminator is; npos while it has yet to come.
// A bare Esc before the next sequence's ends it too: urxvt ends its
// palette answers so.
size_t StringEnd(const std::string& in, size_t from, bool bel, size_t& term_len) {
  for (size_t j = from; j < in.size(); ++j) {
    if (bel && in[j] == '\a') return term_len = 1, j;
    if (in[j] == '\x1b' && j + 1 < in.size() && (in[j + 1] == '\\' || in[j + 1] == '\x1b'))
      return term_len = in[j + 1] == '\\' ? 2 : 1, j;
  }
  return std::string::npos;
}

void TakeKitty(std::string_view body, TerminalReplies& r) {
  const size_t semi = body.find(';');
  if (semi == std::string_view::npos || body.substr(semi + 1) != "OK") return;
  // Our query's id among the keys before the message.
  const std::string_view keys = body.substr(0, semi);
  size_t pos = 0;
  while (pos <= keys.size()) {
    const size_t comma = std::min(keys.find(',', pos), keys.size());
    if (keys.substr(pos, comma - pos) == "i=31") r.kitty = true;
    if (keys.substr(pos, comma - pos) == "i=32") r.kitty_frames = true;
    pos = comma + 1;
  }
}

// ">|XTerm(379)": the terminal's name and version, kept when plain and short.
void TakeVersion(std::string_view body, TerminalReplies& r) {
  if (body.size() < 3 || body.substr(0, 2) != ">|" || body.size() - 2 > kMaxVersion) return;
  for (const char c : body.substr(2))
    if (c < 0x20 || c > 0x7e) return;
  r.version = std::string(body.substr(2));
}

// "1$r2 q": the cursor style is 2.
void TakeDecrqss(std::string_view body, TerminalReplies& r) {
  if (body.size() < 5 || body.substr(0, 3) != "1$r" || body.substr(body.size() - 2) != " q") return;
  std::vector<int> p;
  if (Params(body.substr(3, body.size() - 5), p) && p.size() == 1 && p[0] <= 6) r.cursor_style = p[0];
}

// "4;12;rgb:aaaa/0000/aaaa": entry 12's colour.
void TakeOsc(std::string_view body, TerminalReplies& r) {
  if (body.substr(0, 2) != "4;") return;
  const size_t semi = body.find(';', 2);
  if (semi == std::string_view::npos) return;
  std::vector<int> p;
  const std::string_view colour = body.substr(semi + 1);
  // Only a colour goes back to the terminal: nothing that could end the string early, nothing long.
  if (!Params(body.substr(2, semi - 2), p) || p.size() != 1 || p[0] > 255 || !IsColourSpec(colour)) return;
  r.palette[p[0]] = std::string(colour);
}

// "major.minor" at the start of `s` (as "3.3a" or "3.4"); false when not.
bool ParseVersion(std::string_view s, int& major, int& minor) {
  size_t i = 0;
  major = minor = 0;
  auto number = [&](int& v) {
    const size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - from < 6) v = v * 10 + (s[i++] - '0');
    return i > from;
  };
  if (!number(major) || i >= s.size() || s[i] != '.') return false;
  ++i;
  return number(minor);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// One control sequence at `i`: Esc [, a private marker (< = > ?) or none,
// parameters, intermediates, a final byte.
struct Csi {
  char marker = 0;
  std::string_view params, intermediates;
  char final = 0;
  size_t end = 0;  // just past it
};

// 1: a whole sequence; 0: one still coming; -1: not one.
int ReadCsi(const std::string& in, size_t i, Csi& c) {
  if (in.compare(i, 2, "\x1b[") != 0) return -1;
  size_t j = i + 2;
  if (j < in.size() && in[j] >= 0x3c && in[j] <= 0x3f) c.marker = in[j++];
  const size_t p = j;
  while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) ++j;
  c.params = std::string_view(in.data() + p, j - p);
  const size_t q = j;
  while (j < in.size() && in[j] >= 0x20 && in[j] <= 0x2f) ++j;
  c.intermediates = std::string_view(in.data() + q, j - q);
  if (j >= in.size()) return j - i < 64 ? 0 : -1;
  if (in[j] < 0x40 || in[j] > 0x7e) return -1;
  c.final = in[j];
  c.end = j + 1;
  return 1;
}

// Takes one answer in control-sequence form; false when `c` is none of ours.
bool TakeCsi(const Csi& c, TerminalReplies& r) {
  std::vector<int> p;
  if (!Params(c.params, p)) return false;
  if (c.marker == '?' && c.intermediates.empty() && c.final == 'c') {
    bool sixel = false;
    for (const int v : p) sixel |= v == 4;
    r.sixel = sixel;
    r.done = true;
    return true;
  }
  if (c.marker == '?' && c.intermediates.empty() && c.final == 'S') {
    // "2;0;W;H": the sixel geometry, where status 0 is success.
    if (p.size() == 4 && p[0] == 2 && p[1] == 0 && p[2] > 0 && p[3] > 0) r.sixel_width = p[2], r.sixel_height = p[3];
    return true;
  }
  if (c.marker == '?' && c.intermediates == "$" && c.final == 'y') {
    // DECRPM "1036;2": meta sends Esc is off (3 and 4: fixed, left alone).
    if (p.size() == 2 && p[0] == 1036 && (p[1] == 1 || p[1] == 2)) r.meta_escape = p[1];
    return p.size() == 2;
  }
  if (c.marker == '>' && c.intermediates.empty() && c.final == 'c') {
    r.da2_type = p[0];
    return true;
  }
  if (!c.marker && c.intermediates.empty() && c.final == 't' && p.size() == 3 && (p[0] == 4 || p[0] == 6)) {
    // "4;H;W": the text area; "6;H;W": a cell.
    if (p[1] > 0 && p[2] > 0 && p[1] <= 65535 && p[2] <= 65535)
      (p[0] == 4 ? r.window_width : r.cell_width) = p[2], (p[0] == 4 ? r.window_height : r.cell_height) = p[1];
    return true;
  }
  if (!c.marker && c.intermediates.empty() && c.final == 'R' && p.size() == 2 && !r.identified) {
    r.identified = true;  // the cursor position: the first round is over
    return true;
  }
  return false;
}

}  // namespace

PixelProtocol TerminalReplies::Protocol() const {
  if (kitty) return PixelProtocol::kKitty;
  if (sixel) return PixelProtocol::kSixel;
  return PixelProtocol::kNone;
}

TerminalEnv TerminalEnv::FromProcess() {
  return {Env("TERM"), Env("TMUX"), Env("STY"), Env("TERM_PROGRAM"), Env("TERM_PROGRAM_VERSION")};
}

std::string IdentityQuery() { return std::string(kIdentityQuery); }

Multiplexer FindMultiplexer(const TerminalEnv& env, const TerminalReplies& r) {
  // The answers speak for the nearest terminal, even across ssh; then the environment.
  if (r.da2_type == 84 || r.version.rfind("tmux", 0) == 0) return Multiplexer::kTmux;
  if (r.da2_type == 83) return Multiplexer::kScreen;
  if (!env.tmux.empty()) return Multiplexer::kTmux;
  if (!env.sty.empty()) return Multiplexer::kScreen;
  if (r.da2_type < 0 && r.version.empty() && env.term.rfind("screen", 0) == 0) return Multiplexer::kScreen;
  return Multiplexer::kNone;
}

ProbeScope ScopeOfQuestions(const TerminalEnv& env, const TerminalReplies& r) {
  switch (FindMultiplexer(env, r)) {
    case Multiplexer::kNone: return ProbeScope::kEverything;
    case Multiplexer::kScreen: return ProbeScope::kControlsOnly;
    case Multiplexer::kTmux: break;
  }
  int major = 0, minor = 0;
  const bool known = r.version.rfind("tmux ", 0) == 0 ? ParseVersion(std::string_view(r.version).substr(5), major, minor)
                     : env.term_program == "tmux" && ParseVersion(env.term_program_version, major, minor);
  return known && (major > 3 || (major == 3 && minor >= 4)) ? ProbeScope::kEverything : ProbeScope::kPalette;
}

std::string ProbeQuery(const std::vector<int>& entries, ProbeScope scope) {
  std::string s;
  if (scope == ProbeScope::kEverything) s.append(kKittyQuery).append(kKittyFramesQuery).append(kCursorStyleQuery);
  if (scope != ProbeScope::kControlsOnly)
    for (const int e : entries) s.append("\x1b]4;").append(std::to_string(e)).append(";?").append(kSt);
  s.append(kSixelGeometryQuery).append(kMetaEscapeQuery).append(kPixelSizeQuery).append(kDa1Query);
  return s;
}

std::string PixelSizeQuery() { return std::string(kPixelSizeQuery); }

bool ParseDa1(std::string_view r, bool& sixel) {
  sixel = false;
  if (r.size() < 4 || r.substr(0, 3) != "\x1b[?" || r.back() != 'c') return false;
  std::vector<int> p;
  if (!Params(r.substr(3, r.size() - 4), p)) return false;
  for (const int v : p) sixel |= v == 4;
  return true;
}

bool IsColourSpec(std::string_view c) {
  if (c.substr(0, 4) != "rgb:") return false;
  size_t i = 4;
  for (int group = 0; group < 3; ++group) {
    if (group > 0 && (i >= c.size() || c[i++] != '/')) return false;
    size_t digits = 0;
    while (i < c.size() && std::isxdigit(static_cast<unsigned char>(c[i])) && digits < 5) ++i, ++digits;
    if (digits < 1 || digits > 4) return false;
  }
  return i == c.size();
}

void TakeProbeReplies(std::string& in, TerminalReplies& r) {
  std::string rest;
  size_t i = 0;
  if (r.skipping) {
    // Before skip_at: what was left last time, none of it an answer.
    const size_t from = std::min(r.skip_at, in.size());
    size_t term = 0;
    const size_t end = StringEnd(in, from, r.skipping == ']', term);
    if (end == std::string::npos) {
      const bool esc = in.size() > from && in.back() == '\x1b';  // may start its ST
      in.resize(from);
      if (esc) in.push_back('\x1b');
      return;
    }
    in.erase(from, end + term - from);
    r.skipping = 0;
  }
  while (i < in.size()) {
    const char kind = in[i] == '\x1b' && i + 1 < in.size() ? in[i + 1] : 0;
    if (kind == '_' || kind == 'P' || kind == ']') {  // APC, DCS, OSC: up to ST (OSC: or BEL)
      size_t term = 0;
      const size_t end = StringEnd(in, i + 2, kind == ']', term);
      if (end == std::string::npos && in.size() - i > kMaxStringReply) {
        r.skipping = kind;
        const bool esc = in.back() == '\x1b';  // may start its ST
        in.resize(i);
        if (esc) in.push_back('\x1b');
        break;
      }
      if (end == std::string::npos) break;  // the rest has yet to come
      const std::string_view body(in.data() + i + 2, end - i - 2);
      if (kind == '_' && !body.empty() && body[0] == 'G') TakeKitty(body.substr(1), r);
      if (kind == 'P') TakeDecrqss(body, r), TakeVersion(body, r);
      if (kind == ']') TakeOsc(body, r);
      i = end + term;
      continue;
    }
    if (kind == '[') {
      Csi c;
      const int got = ReadCsi(in, i, c);
      if (got == 0) break;
      if (got > 0 && TakeCsi(c, r)) {
        i = c.end;
        continue;
      }
    }
    rest.push_back(in[i++]);
  }
  if (r.skipping) r.skip_at = rest.size();
  rest.append(in, i, std::string::npos);
  in.swap(rest);
}

std::string CursorStyleRestore(int style) { return "\x1b[" + std::to_string(style) + " q"; }

std::string PaletteSet(int entry, int r, int g, int b) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "\x1b]4;%d;rgb:%02x/%02x/%02x\x1b\\", entry, r & 255, g & 255, b & 255);
  return buf;
}

std::string PaletteRestore(int entry, const TerminalReplies& replies) {
  const auto it = replies.palette.find(entry);
  if (it == replies.palette.end() || !IsColourSpec(it->second)) return "\x1b]104;" + std::to_string(entry) + std::string(kSt);
  return "\x1b]4;" + std::to_string(entry) + ";" + it->second + std::string(kSt);
}

std::string ModesEnter(const TerminalReplies& r) { return r.meta_escape == 2 ? "\x1b[?1036h" : ""; }
std::string ModesLeave(const TerminalReplies& r) { return r.meta_escape == 2 ? "\x1b[?1036l" : ""; }

}  // namespace pc89
