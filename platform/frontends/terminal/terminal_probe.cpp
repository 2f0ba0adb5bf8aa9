#include "platform/frontends/terminal/terminal_probe.h"

#include <cstdio>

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
constexpr std::string_view kDa1Query = "\x1b[c";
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
size_t StringEnd(const std::string& in, size_t from, bool bel, size_t& term_len) {
  for (size_t j = from; j < in.size(); ++j) {
    if (bel && in[j] == '\a') return term_len = 1, j;
    if (in[j] == '\x1b' && j + 1 < in.size() && in[j + 1] == '\\') return term_len = 2, j;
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
  if (!Params(body.substr(2, semi - 2), p) || p.size() != 1 || p[0] > 255 || colour.empty() || colour == "?") return;
  // Only a colour goes back to the terminal: nothing that could end the string early.
  for (const char c : colour)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return;
  r.palette[p[0]] = std::string(colour);
}

}  // namespace

PixelProtocol TerminalReplies::Protocol() const {
  if (kitty) return PixelProtocol::kKitty;
  if (sixel) return PixelProtocol::kSixel;
  return PixelProtocol::kNone;
}

std::string ProbeQuery(const std::vector<int>& entries) {
  std::string s;
  s.append(kKittyQuery).append(kKittyFramesQuery).append(kSixelGeometryQuery).append(kCursorStyleQuery);
  for (const int e : entries) s.append("\x1b]4;").append(std::to_string(e)).append(";?").append(kSt);
  s.append(kDa1Query);
  return s;
}

bool ParseDa1(std::string_view r, bool& sixel) {
  sixel = false;
  if (r.size() < 4 || r.substr(0, 3) != "\x1b[?" || r.back() != 'c') return false;
  std::vector<int> p;
  if (!Params(r.substr(3, r.size() - 4), p)) return false;
  for (const int v : p) sixel |= v == 4;
  return true;
}

void TakeProbeReplies(std::string& in, TerminalReplies& r) {
  std::string rest;
  size_t i = 0;
  while (i < in.size()) {
    const char kind = in[i] == '\x1b' && i + 1 < in.size() ? in[i + 1] : 0;
    if (kind == '_' || kind == 'P' || kind == ']') {  // APC, DCS, OSC: up to ST (OSC: or BEL)
      size_t term = 0;
      const size_t end = StringEnd(in, i + 2, kind == ']', term);
      if (end == std::string::npos) break;  // the rest has yet to come
      const std::string_view body(in.data() + i + 2, end - i - 2);
      if (kind == '_' && !body.empty() && body[0] == 'G') TakeKitty(body.substr(1), r);
      if (kind == 'P') TakeDecrqss(body, r);
      if (kind == ']') TakeOsc(body, r);
      i = end + term;
      continue;
    }
    if (in.compare(i, 3, "\x1b[?") == 0) {
      size_t j = i + 3;
      while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) ++j;
      if (j >= in.size()) break;
      std::vector<int> p;
      bool sixel = false;
      if (in[j] == 'c' && ParseDa1(std::string_view(in.data() + i, j - i + 1), sixel)) {
        r.sixel = sixel;
        r.done = true;
        i = j + 1;
        continue;
      }
      if (in[j] == 'S' && Params(std::string_view(in.data() + i + 3, j - i - 3), p)) {
        // "2;0;W;H": the sixel geometry, where status 0 is success.
        if (p.size() == 4 && p[0] == 2 && p[1] == 0 && p[2] > 0 && p[3] > 0)
          r.sixel_width = p[2], r.sixel_height = p[3];
        i = j + 1;
        continue;
      }
    }
    rest.push_back(in[i++]);
  }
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
  if (it == replies.palette.end()) return "\x1b]104;" + std::to_string(entry) + std::string(kSt);
  return "\x1b]4;" + std::to_string(entry) + ";" + it->second + std::string(kSt);
}

}  // namespace pc89
