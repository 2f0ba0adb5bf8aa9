/*
 * Writes a key script while the run goes on, from a listener on the keyboard. The order is Open,
 * Begin, Close; entries hold the time since the one before, so last_ links them.
 */
#include "platform/launch/key_recording.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The page keeps the recording and offers it for download (web/src/page.js).
EM_JS(void, pc89_js_record, (const char* text), { Module.pc89Record(UTF8ToString(text)); });
#endif

namespace pc89 {

KeyRecording::~KeyRecording() {
  // The listener holds this object's address, so it must be gone before the object is.
  if (keyboard_) keyboard_->SetListener(nullptr);
}

#if defined(__EMSCRIPTEN__)
bool KeyRecording::Open(const std::string&, std::string&) { return true; }
void KeyRecording::Write(const std::string& text) { pc89_js_record(text.c_str()); }
#else
bool KeyRecording::Open(const std::string& path, std::string& error) {
  if (file_.Open(path, OutputFile::Mode::kStream)) return true;
  error = file_.error();
  return false;
}
void KeyRecording::Write(const std::string& text) { file_.Write(text); }
#endif

void KeyRecording::Begin(uint32_t seed, int64_t time_of_day_us, Keyboard& keyboard) {
  keyboard_ = &keyboard;
  Write(TimedScriptStart(seed, time_of_day_us));
  keyboard.SetListener([this](const KeyEvent& e) {
    // Keys at 5 s and 7 s are written as 5 s and then 2 s after.
    Write(TimedScriptEntry(e, e.time - last_));
    last_ = e.time;
  });
}

bool KeyRecording::Close(const ScriptEnd& end, std::string& error) {
  // Without a Begin there is no session to end, so nothing is written or committed.
  if (!keyboard_) return true;
  keyboard_->SetListener(nullptr);
  keyboard_ = nullptr;
  Write(TimedScriptEnd(end, end.time_us - last_));
#if !defined(__EMSCRIPTEN__)
  if (!file_.Commit()) {
    error = file_.error();
    return false;
  }
#else
  (void)error;
#endif
  return true;
}

}  // namespace pc89
