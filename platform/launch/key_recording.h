// --record-keys: the keys and Ctrl-Breaks that reach the program, each at
// its emulated time, and the run's seed, as a timed key script that
// --keys-file plays back. Written as the run goes (on the web, handed to the
// page), so that it is a whole script at every moment.
#pragma once
#include <cstdint>
#include <string>

#include "platform/keyscript/key_script.h"
#include "platform/machine/keyboard.h"
#if !defined(__EMSCRIPTEN__)
#include "platform/outputs/output_file.h"
#endif

namespace pc89 {

class KeyRecording {
 public:
  KeyRecording() = default;
  KeyRecording(const KeyRecording&) = delete;
  KeyRecording& operator=(const KeyRecording&) = delete;
  ~KeyRecording();

  // Before the run: the file is there, empty; false, with a message, when
  // it cannot be written.
  bool Open(const std::string& path, std::string& error);
  // The run starts with `seed`, its clock at `time_of_day_us` since
  // midnight: from now on every key that goes in is written.
  void Begin(uint32_t seed, int64_t time_of_day_us, Keyboard& keyboard);
  // The program has ended as `end` says (its time_us the clock's): keys
  // typed after it are not the session's. The last line says how and when.
  // False, with the message, when a write failed.
  bool Close(const ScriptEnd& end, std::string& error);

 private:
  void Write(const std::string& text);

  Keyboard* keyboard_ = nullptr;
  int64_t last_ = 0;  // the time of the last key written
#if !defined(__EMSCRIPTEN__)
  OutputFile file_;
#endif
};

}  // namespace pc89
