// Turns the bytes a terminal sends into the (character, scan code) pairs a PC
// keyboard gives. Escape sequences are parsed by their syntax, so a sequence
// we do not know is dropped whole instead of being typed as stray characters.
// A lone Esc (or an Alt prefix) is told apart by time: the rest of a sequence
// arrives at once, a person is slower.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/keyboard.h"

namespace pc89 {

struct TermInput {
  // kBreak: Ctrl-C, the PC's Ctrl-Break. kWindowPixels, kCellPixels: the
  // terminal's answers to XTWINOPS 14 and 16, the text area's and a cell's
  // size in pixels (`width` x `height`).
  enum Kind { kKey, kBreak, kWindowPixels, kCellPixels } kind = kKey;
  Key key;
  int width = 0, height = 0;
  bool operator==(const TermInput&) const = default;
};

class KeyDecoder {
 public:
  static constexpr int64_t kNever = INT64_MAX;

  explicit KeyDecoder(int64_t esc_timeout_us = 25'000) : esc_timeout_us_(esc_timeout_us) {}

  // An extra sequence (from the terminal's description) for physical key
  // `pc_key` (scan::kUp, pc_key::F(1) ...) with `modifiers`; it wins over
  // the built-in reading of the same bytes.
  void Define(std::string_view sequence, uint8_t pc_key, unsigned modifiers = 0);
  // The terminfo capabilities of keys the decoder takes (kf1, kich1,
  // kLFT5 ...), and the sequence of one of them. The function keys past 12
  // are read as xterm's descriptions number them (kf13 Shift+F1, kf25
  // Ctrl+F1 ...), and only where the built-in reading knows nothing of the
  // bytes: other descriptions number them otherwise (rxvt's kf13 is Shift+F3).
  static const std::vector<std::string>& CapabilityNames();
  void DefineCapability(std::string_view name, std::string_view sequence);

  // Bytes read at host time `now_us` (microseconds).
  void Feed(std::string_view bytes, int64_t now_us, std::vector<TermInput>& out);
  // Settles what is pending once the escape time-out has passed.
  void Expire(int64_t now_us, std::vector<TermInput>& out);
  // When Expire next has something to do; kNever when nothing is pending.
  int64_t deadline() const { return pending_.empty() ? kNever : pending_since_ + esc_timeout_us_; }

 private:
  // Decodes from the front of pending_; false when more bytes are needed.
  // The steps each take one kind of input.
  bool DecodeOne(bool timed_out, std::vector<TermInput>& out);
  bool DecodeCharacter(bool timed_out, std::vector<TermInput>& out);
  bool DecodeEscape(bool timed_out, std::vector<TermInput>& out);
  bool DecodeString(bool timed_out, std::vector<TermInput>& out);
  // The sequence starting at pending_[at]; `at` 1: after an Esc, which
  // adds Alt (rxvt sends Alt+F4 so).
  bool DecodeControl(bool timed_out, size_t at, std::vector<TermInput>& out);
  bool SettleIncomplete(std::vector<TermInput>& out);
  // Drops `count` bytes of pending_; true, for the steps' returns.
  bool Consume(size_t count);

  int64_t esc_timeout_us_;
  std::string pending_;
  int64_t pending_since_ = 0;
  struct Defined {
    uint8_t pc_key = 0;
    unsigned modifiers = 0;
  };
  std::map<std::string, Defined, std::less<>> defined_;
};

}  // namespace pc89
