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
uint8_t KeyOfTilde(int code) {
  switch (code) {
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
    case 0: return {TermInput::kKey, {0, 3}};  // Ctrl-2
    case 28: return {TermInput::kKey, {28, 43}};
    case 29: return {TermInput::kKey, {29, 27}};
    case 30: return {TermInput::kKey, {30, 7}};
    case 31: return {TermInput::kKey, {31, 12}};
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

// SS3 (Esc O): cursor and keypad keys, F1-F4; rxvt's Ctrl+arrows as a-d.
bool Ss3Key(char final, const Params& p, Key& k) {
  const int mod = p.count ? p.value[p.count - 1] : 1;
  if (const uint8_t key = KeyOfFinal(final)) return k = Extended(key, ModifiersOf(mod)), true;
  if (final >= 'a' && final <= 'd') return k = Extended(KeyOfFinal(static_cast<char>(final - 'a' + 'A')), kCtrl), true;
  if (final == 'M') return k = {13, scan::kEnter}, true;
  static const char kPad[] = "*+,-./0123456789";  // Esc O j .. Esc O y
  if (final >= 'j' && final <= 'y') return k = KeyForChar(static_cast<uint8_t>(kPad[final - 'j'])), true;
  return false;
}

// CSI (Esc [): the VT220's numbered keys, xterm's cursor keys and F1-F4 with
// their modifiers, and rxvt's variants.
bool CsiKey(char final, const Params& p, Key& k) {
  const int mod_param = p.count == 2 ? p.value[1] : 1;
  if (mod_param < 1 || mod_param > 16) return false;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    const uint8_t key = p.count ? KeyOfTilde(p.value[0]) : 0;
    if (!key) return false;
    // rxvt marks Ctrl with '^', Shift with '$', both with '@'.
    const int mod = final == '^' ? 5 : final == '$' ? 2 : final == '@' ? 6 : mod_param;
    return k = Extended(key, ModifiersOf(mod)), true;
  }
  if (final == 'Z') return k = {0, scan::kTab}, true;  // Shift+Tab
  if (final >= 'a' && final <= 'd' && p.count == 0)    // rxvt's Shift+arrows
    return k = Extended(KeyOfFinal(static_cast<char>(final - 'a' + 'A')), kShift), true;
  // Cursor keys and F1-F4, as CSI A or CSI 1;5A; CSI P alone is not a key,
  // nor is a position report (CSI row;col R).
  const bool plain_form = p.count == 0 && final < 'P';
  const bool modified_form = p.count == 2 && p.value[0] == 1;
  const uint8_t key = KeyOfFinal(final);
  if (key && (plain_form || modified_form)) return k = Extended(key, ModifiersOf(mod_param)), true;
  return false;
}

}  // namespace

void KeyDecoder::Define(std::string_view sequence, Key key) { defined_[std::string(sequence)] = key; }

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
    out.push_back({TermInput::kKey, {27, scan::kEsc}});
    return Consume(1);
  }
  if (IsStringIntroducer(c1)) return DecodeString(timed_out, out);
  if (c1 == '[' || c1 == 'O') return DecodeControl(timed_out, out);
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
  }
  return timed_out && SettleIncomplete(out);
}

// Esc [ or Esc O, read by the syntax of control sequences, so that one we do
// not know is dropped whole.
bool KeyDecoder::DecodeControl(bool timed_out, std::vector<TermInput>& out) {
  const std::string& p = pending_;
  const size_t n = p.size();
  const char c1 = p[1];
  if (c1 == '[' && n > 2 && p[2] == '[') {  // the Linux console's F1-F5: Esc [ [ A..E
    if (n < 4) return timed_out && SettleIncomplete(out);
    if (p[3] >= 'A' && p[3] <= 'E') out.push_back({TermInput::kKey, Extended(pc_key::F(p[3] - 'A' + 1), 0)});
    return Consume(4);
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
  if (!((final >= 0x40 && final <= 0x7E) || final == '$')) return Consume(i);  // malformed
  const std::string seq = p.substr(0, i + 1);
  Consume(i + 1);
  if (auto it = defined_.find(seq); it != defined_.end()) {
    out.push_back({TermInput::kKey, it->second});
    return true;
  }
  if (private_params || params_end - params_begin > 16 || i != params_end) return true;  // a reply, not a key
  Params params;
  Key k;
  if (!ParseParams(std::string_view(seq).substr(params_begin, params_end - params_begin), params)) return true;
  if (c1 == 'O' ? Ss3Key(final, params, k) : CsiKey(final, params, k)) out.push_back({TermInput::kKey, k});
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
