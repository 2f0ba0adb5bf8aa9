#include "platform/frontends/terminal/key_decoder.h"

#include "platform/charset/cp437.h"
#include "platform/machine/keymap.h"

namespace pc89 {

namespace {

constexpr char kEsc = '\x1b';

// The BIOS codes of a key without a character: plain, with Shift, Ctrl, Alt.
struct Extended {
  uint8_t plain, shift, ctrl, alt;
};
constexpr Extended kUp{72, 72, 141, 152}, kDown{80, 80, 145, 160}, kRight{77, 77, 116, 157},
    kLeft{75, 75, 115, 155}, kHome{71, 71, 119, 151}, kEnd{79, 79, 117, 159}, kIns{82, 82, 146, 162},
    kDel{83, 83, 147, 163}, kPgUp{73, 73, 132, 153}, kPgDn{81, 81, 118, 161};

Extended FKey(int n) {
  if (n == 11) return {133, 135, 137, 139};
  if (n == 12) return {134, 136, 138, 140};
  const auto b = static_cast<uint8_t>(n);
  return {static_cast<uint8_t>(58 + b), static_cast<uint8_t>(83 + b), static_cast<uint8_t>(93 + b),
          static_cast<uint8_t>(103 + b)};
}

// `mod` as terminals send it: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Key WithModifier(const Extended& e, int mod) {
  const int bits = mod > 1 ? mod - 1 : 0;
  if (bits & 4) return {0, e.ctrl};
  if (bits & 10) return {0, e.alt};
  if (bits & 1) return {0, e.shift};
  return {0, e.plain};
}

bool ExtendedForFinal(char final, Extended& e) {
  switch (final) {
    case 'A': e = kUp; return true;
    case 'B': e = kDown; return true;
    case 'C': e = kRight; return true;
    case 'D': e = kLeft; return true;
    case 'H': e = kHome; return true;
    case 'F': e = kEnd; return true;
    case 'P': e = FKey(1); return true;
    case 'Q': e = FKey(2); return true;
    case 'R': e = FKey(3); return true;
    case 'S': e = FKey(4); return true;
    default: return false;
  }
}

bool ExtendedForTilde(int code, Extended& e) {
  switch (code) {
    case 1: case 7: e = kHome; return true;
    case 2: e = kIns; return true;
    case 3: e = kDel; return true;
    case 4: case 8: e = kEnd; return true;
    case 5: e = kPgUp; return true;
    case 6: e = kPgDn; return true;
    case 11: case 12: case 13: case 14: case 15: e = FKey(code - 10); return true;
    case 17: case 18: case 19: case 20: case 21: e = FKey(code - 11); return true;
    case 23: case 24: e = FKey(code - 12); return true;
    default: return false;
  }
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

// Alt with a key that has a character; false when the PC has no code for it.
bool AltFor(uint8_t c, Key& k) {
  if (AltKeyFor(static_cast<char>(c), k)) return true;
  static const struct {
    char c;
    uint8_t scan;
  } kAltPunct[] = {{'-', 130}, {'=', 131}, {'[', 26},  {']', 27},  {';', 39}, {'\'', 40},
                   {'`', 41},  {'\\', 43}, {',', 51},  {'.', 52},  {'/', 53}, {'\x7f', 14},
                   {'\b', 14}, {'\r', 28}, {'\t', 165}};
  for (const auto& p : kAltPunct)
    if (static_cast<char>(c) == p.c) {
      k = {0, p.scan};
      return true;
    }
  return false;
}

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsStringIntroducer(char c) { return c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X'; }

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

bool KeyDecoder::DecodeOne(bool timed_out, std::vector<TermInput>& out) {
  const std::string& p = pending_;
  const size_t n = p.size();
  auto consume = [&](size_t count) { pending_.erase(0, count); };
  auto emit = [&](Key k) { out.push_back({TermInput::kKey, k}); };
  const auto b0 = static_cast<uint8_t>(p[0]);

  if (b0 >= 0x80) {
    const size_t len = Utf8Length(b0);
    if (len == 0) return consume(1), true;
    for (size_t i = 1; i < len && i < n; ++i)
      if ((static_cast<uint8_t>(p[i]) & 0xC0) != 0x80) return consume(i), true;
    if (n < len) return timed_out ? (consume(n), true) : false;
    char32_t c = b0 & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) c = c << 6 | (static_cast<uint8_t>(p[i]) & 0x3F);
    consume(len);
    if (const int code = UnicodeToCp437(c); code >= 0) emit(KeyForChar(static_cast<uint8_t>(code)));
    return true;
  }
  if (b0 != kEsc) {
    out.push_back(ForByte(b0));
    return consume(1), true;
  }

  // Escape: a sequence, Alt with a key, or the Esc key itself.
  if (n == 1) {
    if (!timed_out) return false;
    emit({27, scan::kEsc});
    return consume(1), true;
  }
  const char c1 = p[1];
  if (c1 == kEsc) {
    emit({27, scan::kEsc});
    return consume(1), true;
  }
  // What is left once the time-out passed without the sequence completing:
  // just the introducer is Alt with that key; anything longer is dropped.
  auto settle_incomplete = [&]() {
    Key k;
    if (n == 2 && AltFor(static_cast<uint8_t>(c1), k)) emit(k);
    consume(n);
    return true;
  };

  if (IsStringIntroducer(c1)) {
    // OSC, DCS, APC and the like end with ST (Esc \) or, for OSC, BEL.
    for (size_t i = 2; i < n; ++i) {
      if (p[i] == '\a') return consume(i + 1), true;
      if (p[i] == kEsc && i + 1 < n && p[i + 1] == '\\') return consume(i + 2), true;
    }
    return timed_out ? settle_incomplete() : false;
  }

  if (c1 == '[' || c1 == 'O') {
    size_t i = 2;
    if (c1 == '[' && n > 2 && p[2] == '[') {  // the Linux console's F1-F5: Esc [ [ A..E
      if (n < 4) return timed_out ? settle_incomplete() : false;
      if (p[3] >= 'A' && p[3] <= 'E') emit({0, FKey(p[3] - 'A' + 1).plain});
      return consume(4), true;
    }
    const size_t params_begin = i;
    while (i < n && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
    const size_t params_end = i;
    const bool private_params = params_end > params_begin && p[params_begin] >= 0x3C;
    // rxvt ends Shift+key with '$', which is otherwise an intermediate byte.
    while (i < n && p[i] >= 0x20 && p[i] <= 0x2F && !(p[i] == '$' && !private_params)) ++i;
    if (i >= n) return timed_out ? settle_incomplete() : false;
    const char final = p[i];
    if (!((final >= 0x40 && final <= 0x7E) || final == '$')) return consume(i), true;  // malformed
    const std::string seq = p.substr(0, i + 1);
    consume(i + 1);
    if (auto it = defined_.find(seq); it != defined_.end()) return emit(it->second), true;
    if (private_params || params_end - params_begin > 16 || i != params_end) return true;  // a reply, not a key

    int params[2] = {0, 0};
    int count = 0;
    bool any = false;
    for (size_t k = params_begin; k < params_end; ++k) {
      const char d = seq[k];
      if (d == ';') {
        if (++count >= 2) return true;
        any = false;
      } else if (d >= '0' && d <= '9') {
        // Saturates: no key has a number this long, and it must not overflow.
        if (params[count] < 100000) params[count] = params[count] * 10 + (d - '0');
        any = true;
      } else {
        return true;
      }
    }
    if (any || count > 0) ++count;
    Extended e;
    if (c1 == 'O') {
      // SS3: cursor and keypad keys, F1-F4; rxvt's Ctrl+arrows as a-d.
      const int mod = count ? params[count - 1] : 1;
      if (ExtendedForFinal(final, e)) return emit(WithModifier(e, mod)), true;
      if (final >= 'a' && final <= 'd' && ExtendedForFinal(static_cast<char>(final - 'a' + 'A'), e))
        return emit({0, e.ctrl}), true;
      if (final == 'M') return emit({13, scan::kEnter}), true;
      static const char kPad[] = "*+,-./0123456789";  // Esc O j .. Esc O y
      if (final >= 'j' && final <= 'y') return emit(KeyForChar(static_cast<uint8_t>(kPad[final - 'j']))), true;
      return true;
    }
    const int mod_param = count == 2 ? params[1] : 1;
    if (mod_param < 1 || mod_param > 16) return true;
    if (final == '~' || final == '^' || final == '$' || final == '@') {
      if (count == 0 || !ExtendedForTilde(params[0], e)) return true;
      int mod = mod_param;
      if (final == '^') mod = 5;
      if (final == '$') mod = 2;
      if (final == '@') mod = 6;
      return emit(WithModifier(e, mod)), true;
    }
    if (final == 'Z') return emit({0, scan::kTab}), true;  // Shift+Tab
    if (final >= 'a' && final <= 'd' && count == 0) {       // rxvt's Shift+arrows
      ExtendedForFinal(static_cast<char>(final - 'a' + 'A'), e);
      return emit({0, e.shift}), true;
    }
    // Cursor keys and F1-F4, as CSI A or CSI 1;5A; CSI P alone is not a key,
    // nor is a position report (CSI row;col R).
    const bool plain_form = count == 0 && final < 'P';
    const bool modified_form = count == 2 && params[0] == 1;
    if (ExtendedForFinal(final, e) && (plain_form || modified_form)) return emit(WithModifier(e, mod_param)), true;
    return true;
  }

  // Alt with a key.
  Key k;
  if (AltFor(static_cast<uint8_t>(c1), k)) emit(k);
  return consume(2), true;
}

}  // namespace pc89
