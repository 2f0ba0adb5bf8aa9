#include "platform/frontends/terminal/key_decoder.h"

#include "platform/charset/cp437.h"
#include "platform/machine/keymap.h"

namespace pc89 {

namespace {

constexpr char kEsc = '\x1b';

// The physical key of a CSI or SS3 sequence's final byte: the cursor keys,
// Home, End, and F1-F4; 0 for none.
uint8_t KeyOfFinal(char final) {
  switch (final) {
    case 'A': return scan::kUp;
    case 'B': return scan::kDown;
    case 'C': return scan::kRight;
    case 'D': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    case 'P': case 'Q': case 'R': case 'S': return pc_key::F(final - 'P' + 1);
    default: return 0;
  }
}

// The physical key of "CSI n ~" (the VT220's numbering); 0 for none.
// `shift`: rxvt's Shift+F3 to Shift+F10 (F13 to F20 of the VT220).
uint8_t KeyOfTilde(int code, unsigned& shift) {
  shift = 0;
  switch (code) {
    case 25: case 26: return shift = kShift, pc_key::F(code - 22);
    case 28: case 29: return shift = kShift, pc_key::F(code - 23);
    case 31: case 32: case 33: case 34: return shift = kShift, pc_key::F(code - 24);
    case 1: case 7: return scan::kHome;
    case 2: return scan::kIns;
    case 3: return scan::kDel;
    case 4: case 8: return scan::kEnd;
    case 5: return scan::kPgUp;
    case 6: return scan::kPgDn;
    case 11: case 12: case 13: case 14: case 15: return pc_key::F(code - 10);
    case 17: case 18: case 19: case 20: case 21: return pc_key::F(code - 11);
    case 23: case 24: return pc_key::F(code - 12);
    default: return 0;
  }
}

// The modifiers of xterm's parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
unsigned ModifiersOf(int param) {
  const int bits = param > 1 ? param - 1 : 0;
  return ((bits & 1) ? kShift : 0u) | ((bits & 4) ? kCtrl : 0u) | ((bits & 10) ? kAlt : 0u);
}

// A plain byte below 128 (not Esc).
TermInput ForByte(uint8_t b) {
  switch (b) {
    case 3: return {TermInput::kBreak, {}};
    case 8: case 127: return {TermInput::kKey, {8, scan::kBackspace}};
    // Ctrl with @ \ ] ^ _ (Ctrl-2 is the terminal's Ctrl-@): the BIOS's pairs.
    case 0: case 28: case 29: case 30: case 31: {
      Key k;
      CtrlKey(static_cast<uint8_t>(b + '@'), 0, k);
      return {TermInput::kKey, k};
    }
    default: return {TermInput::kKey, KeyForChar(b)};
  }
}

// Alt with a key that has a character (Esc, then the character); false when
// the PC has no code for it.
bool AltFor(uint8_t c, Key& k) {
  if (c == 127) c = 8;  // Backspace, as most terminals send it
  if (c == ' ' || c == '\n' || c >= 128) return false;
  return AltKey(KeyForChar(c).scan, k);
}

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsStringIntroducer(char c) { return c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X'; }

// The numbers of a control sequence: at most two, as keys have.
struct Params {
  int value[2] = {0, 0};
  int count = 0;
};

// False when the parameters are none a key has.
bool ParseParams(std::string_view digits, Params& out) {
  bool any = false;
  for (const char d : digits) {
    if (d == ';') {
      if (++out.count >= 2) return false;
      any = false;
    } else if (d >= '0' && d <= '9') {
      // Saturates: no key has a number this long, and it must not overflow.
      int& v = out.value[out.count];
      if (v < 100000) v = v * 10 + (d - '0');
      any = true;
    } else {
      return false;
    }
  }
  if (any || out.count > 0) ++out.count;
  return true;
}

Key Extended(uint8_t key, unsigned modifiers) {
  Key k;
  ExtendedKey(key, modifiers, k);
  return k;
}

// A decoded key: a physical key with its modifiers, or (pc_key 0) a key
// that types a character.
struct Decoded {
  uint8_t pc_key = 0;
  unsigned modifiers = 0;
  Key key;
};

// The key, with Alt added when `alt` (an Esc came before its sequence).
Key KeyOf(const Decoded& d, bool alt) {
  if (d.pc_key) return Extended(d.pc_key, d.modifiers | (alt ? kAlt : 0u));
  Key k;
  if (alt && d.key.ch && AltFor(d.key.ch, k)) return k;
  return d.key;
}

// SS3 (Esc O): cursor and keypad keys, F1-F4; rxvt's Ctrl+arrows as a-d.
bool Ss3Key(char final, const Params& p, Decoded& d) {
  const int mod = p.count ? p.value[p.count - 1] : 1;
  if (const uint8_t key = KeyOfFinal(final)) return d = {key, ModifiersOf(mod), {}}, true;
  if (final >= 'a' && final <= 'd') return d = {KeyOfFinal(static_cast<char>(final - 'a' + 'A')), kCtrl, {}}, true;
  if (final == 'M') return d.key = {13, scan::kEnter}, true;
  static const char kPad[] = "*+,-./0123456789";  // Esc O j .. Esc O y
  if (final >= 'j' && final <= 'y') return d.key = KeyForChar(static_cast<uint8_t>(kPad[final - 'j'])), true;
  return false;
}

// CSI (Esc [): the VT220's numbered keys, xterm's cursor keys and F1-F4 with
// their modifiers, and rxvt's variants.
bool CsiKey(char final, const Params& p, Decoded& d) {
  const int mod_param = p.count == 2 ? p.value[1] : 1;
  if (mod_param < 1 || mod_param > 16) return false;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    unsigned shift = 0;
    const uint8_t key = p.count ? KeyOfTilde(p.value[0], shift) : 0;
    if (!key) return false;
    // rxvt marks Ctrl with '^', Shift with '$', both with '@'.
    const int mod = final == '^' ? 5 : final == '$' ? 2 : final == '@' ? 6 : mod_param;
    return d = {key, ModifiersOf(mod) | shift, {}}, true;
  }
  if (final == 'Z') return d.key = {0, scan::kTab}, true;  // Shift+Tab
  if (final >= 'a' && final <= 'd' && p.count == 0)        // rxvt's Shift+arrows
    return d = {KeyOfFinal(static_cast<char>(final - 'a' + 'A')), kShift, {}}, true;
  // Cursor keys and F1-F4, as CSI A or CSI 1;5A; CSI P alone is not a key,
  // nor is a position report (CSI row;col R).
  const bool plain_form = p.count == 0 && final < 'P';
  const bool modified_form = p.count == 2 && p.value[0] == 1;
  const uint8_t key = KeyOfFinal(final);
  if (key && (plain_form || modified_form)) return d = {key, ModifiersOf(mod_param), {}}, true;
  return false;
}

// XTWINOPS' answers "4;H;W" and "6;H;W": the text area's or a cell's size.
bool PixelSizeReply(std::string_view params, TermInput& in) {
  int v[3] = {0, 0, 0};
  int n = 0;
  for (const char c : params) {
    if (c == ';') {
      if (++n > 2) return false;
    } else if (c >= '0' && c <= '9') {
      if (v[n] > 65535) return false;
      v[n] = v[n] * 10 + (c - '0');
    } else {
      return false;
    }
  }
  if (n != 2 || (v[0] != 4 && v[0] != 6) || v[1] <= 0 || v[2] <= 0 || v[1] > 65535 || v[2] > 65535) return false;
  in = {v[0] == 4 ? TermInput::kWindowPixels : TermInput::kCellPixels, {}, v[2], v[1]};
  return true;
}

// The terminfo names of the cursor and edit keys, with the physical key.
struct NamedCap {
  const char* name;
  uint8_t pc_key;
};
constexpr NamedCap kPlainCaps[] = {{"khome", scan::kHome}, {"kend", scan::kEnd},   {"kich1", scan::kIns},
                                   {"kdch1", scan::kDel},  {"kpp", scan::kPgUp},   {"knp", scan::kPgDn},
                                   {"kcuu1", scan::kUp},   {"kcud1", scan::kDown}, {"kcub1", scan::kLeft},
                                   {"kcuf1", scan::kRight}};
// The modified ones: kLFT (Shift), kLFT3 (Alt), kLFT5 (Ctrl) ..., after
// xterm's numbering of the modifiers (1 + Shift 1, Alt 2, Ctrl 4).
constexpr NamedCap kModifiedCaps[] = {{"kHOM", scan::kHome}, {"kEND", scan::kEnd}, {"kIC", scan::kIns},
                                      {"kDC", scan::kDel},   {"kPRV", scan::kPgUp}, {"kNXT", scan::kPgDn},
                                      {"kUP", scan::kUp},    {"kDN", scan::kDown},  {"kLFT", scan::kLeft},
                                      {"kRIT", scan::kRight}};

// The function key and modifiers of kfN in xterm's numbering: 12 keys each
// plain, Shift, Ctrl, Ctrl+Shift, Alt, then Alt+Shift.
bool FunctionCap(int n, uint8_t& key, unsigned& modifiers) {
  static const unsigned kGroups[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
  if (n < 1 || n > 72) return false;
  key = pc_key::F((n - 1) % 12 + 1);
  modifiers = kGroups[(n - 1) / 12];
  return true;
}

}  // namespace

void KeyDecoder::Define(std::string_view sequence, uint8_t pc_key, unsigned modifiers) {
  defined_[std::string(sequence)] = {pc_key, modifiers};
}

const std::vector<std::string>& KeyDecoder::CapabilityNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (int n = 1; n <= 63; ++n) v.push_back("kf" + std::to_string(n));
    for (const NamedCap& c : kPlainCaps) v.push_back(c.name);
    for (const NamedCap& c : kModifiedCaps)
      for (const char* suffix : {"", "3", "4", "5", "6", "7"})
        if (*suffix || c.name != std::string_view("kUP")) v.push_back(std::string(c.name) + suffix);
    v.push_back("kUP");  // Shift+Up: an extended name, as kDN
    v.push_back("kcbt");
    return v;
  }();
  return names;
}

void KeyDecoder::DefineCapability(std::string_view name, std::string_view sequence) {
  if (sequence.size() < 2 || sequence[0] != kEsc) return;
  if (name == "kcbt") return;  // Shift+Tab: CSI Z, read as it is
  if (name.substr(0, 2) == "kf") {
    uint8_t key = 0;
    unsigned mods = 0;
    int n = 0;
    for (const char c : name.substr(2)) n = c >= '0' && c <= '9' && n < 100 ? n * 10 + (c - '0') : 1000;
    if (!FunctionCap(n, key, mods)) return;
    if (n > 12) {
      // Only where the built-in reading knows nothing of these bytes.
      KeyDecoder plain;
      std::vector<TermInput> got;
      plain.Feed(sequence, 0, got);
      plain.Expire(kNever - 1, got);
      if (!got.empty()) return;
    }
    return Define(sequence, key, mods);
  }
  for (const NamedCap& c : kPlainCaps)
    if (name == c.name) return Define(sequence, c.pc_key, 0);
  for (const NamedCap& c : kModifiedCaps) {
    const std::string_view base(c.name);
    if (name.substr(0, base.size()) != base) continue;
    const std::string_view suffix = name.substr(base.size());
    if (suffix.empty()) return Define(sequence, c.pc_key, kShift);
    if (suffix.size() == 1 && suffix[0] >= '3' && suffix[0] <= '7') return Define(sequence, c.pc_key, ModifiersOf(suffix[0] - '0'));
  }
}

void KeyDecoder::Feed(std::string_view bytes, int64_t now_us, std::vector<TermInput>& out) {
  Expire(now_us, out);
  if (bytes.empty()) return;
  if (pending_.empty()) pending_since_ = now_us;
  pending_.append(bytes);
  while (!pending_.empty() && DecodeOne(false, out)) pending_since_ = now_us;
}

void KeyDecoder::Expire(int64_t now_us, std::vector<TermInput>& out) {
  if (pending_.empty() || now_us < deadline()) return;
  while (!pending_.empty()) DecodeOne(true, out);
}

bool KeyDecoder::Consume(size_t count) {
  pending_.erase(0, count);
  return true;
}

bool KeyDecoder::DecodeOne(bool timed_out, std::vector<TermInput>& out) {
  const auto b0 = static_cast<uint8_t>(pending_[0]);
  if (b0 >= 0x80) return DecodeCharacter(timed_out, out);
  if (b0 != kEsc) {
    out.push_back(ForByte(b0));
    return Consume(1);
  }
  return DecodeEscape(timed_out, out);
}

bool KeyDecoder::DecodeCharacter(bool timed_out, std::vector<TermInput>& out) {
  const std::string& p = pending_;
  const size_t n = p.size();
  const auto b0 = static_cast<uint8_t>(p[0]);
  const size_t len = Utf8Length(b0);
  if (len == 0) return Consume(1);
  for (size_t i = 1; i < len && i < n; ++i)
    if ((static_cast<uint8_t>(p[i]) & 0xC0) != 0x80) return Consume(i);
  if (n < len) return timed_out && Consume(n);
  // Whole now: an overlong form or a surrogate types nothing.
  char32_t c = 0;
  const bool valid = ::pc89::DecodeUtf8(std::string_view(p).substr(0, len), 0, c) == len;
  Consume(len);
  if (const int code = valid ? UnicodeToCp437(c) : -1; code >= 0)
    out.push_back({TermInput::kKey, KeyForChar(static_cast<uint8_t>(code))});
  return true;
}

// Escape: a sequence, Alt with a key, or the Esc key itself.
bool KeyDecoder::DecodeEscape(bool timed_out, std::vector<TermInput>& out) {
  const std::string& p = pending_;
  if (p.size() == 1) {
    if (!timed_out) return false;
    out.push_back({TermInput::kKey, {27, scan::kEsc}});
    return Consume(1);
  }
  const char c1 = p[1];
  if (c1 == kEsc) {
    // Esc and a whole key sequence is Alt with that key; wait to see which.
    if (p.size() == 2 && !timed_out) return false;
    if (p.size() > 2 && (p[2] == '[' || p[2] == 'O')) return DecodeControl(timed_out, 1, out);
    out.push_back({TermInput::kKey, {27, scan::kEsc}});
    return Consume(1);
  }
  if (IsStringIntroducer(c1)) return DecodeString(timed_out, out);
  if (c1 == '[' || c1 == 'O') return DecodeControl(timed_out, 0, out);
  Key k;
  if (AltFor(static_cast<uint8_t>(c1), k)) out.push_back({TermInput::kKey, k});
  return Consume(2);
}

// OSC, DCS, APC and the like end with ST (Esc \) or, for OSC, BEL: all dropped.
bool KeyDecoder::DecodeString(bool timed_out, std::vector<TermInput>& out) {
  const std::string& p = pending_;
  for (size_t i = 2; i < p.size(); ++i) {
    if (p[i] == '\a') return Consume(i + 1);
    if (p[i] == kEsc && i + 1 < p.size() && p[i + 1] == '\\') return Consume(i + 2);
    if (p[i] == kEsc && i + 1 < p.size() && p[i + 1] == kEsc) return Consume(i + 1);  // a bare Esc, as urxvt ends them
  }
  return timed_out && SettleIncomplete(out);
}

// Esc [ or Esc O, read by the syntax of control sequences, so that one we do
// not know is dropped whole.
bool KeyDecoder::DecodeControl(bool timed_out, size_t at, std::vector<TermInput>& out) {
  const std::string_view p = std::string_view(pending_).substr(at);
  const size_t n = p.size();
  const char c1 = p[1];
  const bool alt = at > 0;
  if (c1 == '[' && n > 2 && p[2] == '[') {  // the Linux console's F1-F5: Esc [ [ A..E
    if (n < 4) return timed_out && SettleIncomplete(out);
    if (p[3] >= 'A' && p[3] <= 'E')
      out.push_back({TermInput::kKey, KeyOf({pc_key::F(p[3] - 'A' + 1), 0, {}}, alt)});
    return Consume(at + 4);
  }
  size_t i = 2;
  const size_t params_begin = i;
  while (i < n && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
  const size_t params_end = i;
  const bool private_params = params_end > params_begin && p[params_begin] >= 0x3C;
  // rxvt ends Shift+key with '$', which is otherwise an intermediate byte.
  while (i < n && p[i] >= 0x20 && p[i] <= 0x2F && !(p[i] == '$' && !private_params)) ++i;
  if (i >= n) return timed_out && SettleIncomplete(out);
  const char final = p[i];
  if (!((final >= 0x40 && final <= 0x7E) || final == '$')) return Consume(at + i);  // malformed
  const std::string seq(p.substr(0, i + 1));
  Consume(at + i + 1);
  if (auto it = defined_.find(seq); it != defined_.end()) {
    out.push_back({TermInput::kKey, KeyOf({it->second.pc_key, it->second.modifiers, {}}, alt)});
    return true;
  }
  if (private_params || params_end - params_begin > 16 || i != params_end) return true;  // a reply, not a key
  const std::string_view digits = std::string_view(seq).substr(params_begin, params_end - params_begin);
  if (TermInput size; c1 == '[' && final == 't' && !alt && PixelSizeReply(digits, size)) {
    out.push_back(size);
    return true;
  }
  Params params;
  Decoded d;
  if (!ParseParams(digits, params)) return true;
  if (c1 == 'O' ? Ss3Key(final, params, d) : CsiKey(final, params, d)) out.push_back({TermInput::kKey, KeyOf(d, alt)});
  return true;
}

// What is left once the time-out passed without a sequence completing: just
// the introducer is Alt with that key; anything longer is dropped.
bool KeyDecoder::SettleIncomplete(std::vector<TermInput>& out) {
  Key k;
  if (pending_.size() == 2 && AltFor(static_cast<uint8_t>(pending_[1]), k)) out.push_back({TermInput::kKey, k});
  return Consume(pending_.size());
}

}  // namespace pc89
