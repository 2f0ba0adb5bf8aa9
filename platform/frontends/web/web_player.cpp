#include "platform/frontends/web/web_player.h"

#include <emscripten.h>

#include "platform/host/host_clock.h"
#include "platform/machine/machine.h"

// The recording's UTF-8 bytes: its size (-1: none), then a copy into `to`.
EM_JS(int, pc89_js_play_size, (), { return Module.pc89PlaySize(); });
EM_JS(void, pc89_js_play_copy, (char* to, int size), { Module.pc89PlayCopy(to, size); });
// The recording's length and, as it plays, where it is (ms of emulated time).
EM_JS(void, pc89_js_play_length, (double ms), { Module.pc89PlayLength(ms); });
EM_JS(void, pc89_js_play_at, (double ms), { Module.pc89PlayAt(ms); });
// Its last key has gone in: the keys are the user's.
EM_JS(void, pc89_js_play_end, (), { Module.pc89PlayEnd(); });
// 1 once the user has taken over.
EM_JS(int, pc89_js_play_taken, (), { return Module.pc89PlayTaken() ? 1 : 0; });
// The speed factor to follow from now on, or 0 for no change.
EM_JS(double, pc89_js_play_speed, (), { return Module.pc89PlaySpeed(); });

namespace pc89 {

bool WebPlayer::Load(std::string& error) {
  const int size = pc89_js_play_size();
  if (size < 0) return true;
  text_.assign(static_cast<size_t>(size), '\0');
  pc89_js_play_copy(text_.data(), size);
  if (!CheckKeyScript(text_, header_, error)) {
    error = "the recording cannot be played: " + error;
    return false;
  }
  // Its length: the time of its last key.
  KeyScriptReader reader(text_);
  ScriptItem item;
  std::string ignored;
  int64_t at = 0, last = 0;
  while (reader.Next(item, ignored)) {
    if (item.kind == ScriptItem::kWait) at += item.wait_us;
    if (item.kind == ScriptItem::kKey || item.kind == ScriptItem::kBreak) last = at;
  }
  pc89_js_play_length(static_cast<double>(last) / 1000.0);
  reader_ = std::make_unique<KeyScriptReader>(text_);
  return true;
}

void WebPlayer::Start(Machine& m) {
  if (!reader_) return;
  if (header_.time_of_day_us) m.clock.SetStartOfDay(*header_.time_of_day_us);
  m.keyboard.SetSource([this](KeyEvent& e) { return Next(e); });
}

bool WebPlayer::Next(KeyEvent& e) {
  ScriptItem item;
  std::string error;  // checked whole in Load
  while (!ended_ && reader_->Next(item, error)) {
    if (item.kind == ScriptItem::kWait) timeline_ += item.wait_us;
    if (item.kind == ScriptItem::kKey || item.kind == ScriptItem::kBreak) {
      e = {item.kind == ScriptItem::kKey ? KeyEvent::kKey : KeyEvent::kBreak, item.key, timeline_};
      return true;
    }
  }
  if (!ended_) pc89_js_play_end();
  ended_ = true;
  return false;
}

void WebPlayer::AfterSleep(Machine& m, double base) {
  if (!reader_) return;
  if (!ended_ && pc89_js_play_taken()) {
    // Taken over: the recording's next key, on its way already, never goes in.
    m.keyboard.StopSource();
    ended_ = true;
  }
  if (const double factor = pc89_js_play_speed(); factor > 0) m.clock.FollowHost(HostMonotonicUs, base * factor);
  if (!ended_) pc89_js_play_at(static_cast<double>(m.clock.Now()) / 1000.0);
}

}  // namespace pc89
