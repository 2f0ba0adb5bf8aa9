// A recording played in the page (web/src/page.js: Play, or a shared link):
// its keys go to the keyboard at their times on the timeline, as a timed
// key script's do in a headless replay, so the run goes as the session did.
// The page pauses it, sets its speed and takes over from it; at its end the
// keys are the user's.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/keyscript/key_script.h"

namespace pc89 {

class Machine;

class WebPlayer {
 public:
  // Takes the recording the page holds, if any; false, with a message, when
  // it is not a key script.
  bool Load(std::string& error);
  bool loaded() const { return reader_ != nullptr; }
  std::optional<uint32_t> seed() const { return header_.seed; }
  // The run starts: the BIOS clock where the session's did, the keys to the keyboard.
  void Start(Machine& m);
  // After each sleep on the page: a new speed (`base` times the page's
  // factor) or the end of a pause takes effect from now on.
  void AfterSleep(Machine& m, double base);

 private:
  bool Next(KeyEvent& e);

  std::string text_;
  std::unique_ptr<KeyScriptReader> reader_;
  ScriptHeader header_;
  int64_t timeline_ = 0;  // the time of the next key
  bool ended_ = false;
};

}  // namespace pc89
