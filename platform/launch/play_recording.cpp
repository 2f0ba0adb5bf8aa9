/*
 * Turns a recording's text into keys and breaks stamped with their times: the whole text is
 * checked first, then read again item by item while the waits add up to a running time.
 */
#include "platform/launch/play_recording.h"

namespace pc89 {

bool ReadRecording(std::string_view text, PlayRecording& recording, ScriptHeader& header, std::string& error) {
  if (!CheckKeyScript(text, header, error)) return false;
  if (!header.timed) {
    error = "this is no recording (it has no <timed> start, as --record-keys writes): replay it with --keys-file";
    return false;
  }
  // Cleared only once both checks have passed, so a refused text leaves the caller's recording
  // untouched.
  recording = PlayRecording{};
  KeyScriptReader reader(text);
  ScriptItem item;
  int64_t t = 0;
  while (reader.Next(item, error)) {
    // Waits of 500 and 250 before a key give it time 750.
    if (item.kind == ScriptItem::kWait) t += item.wait_us;
    if (item.kind == ScriptItem::kKey) recording.keys.push_back({KeyEvent::kKey, item.key, t});
    if (item.kind == ScriptItem::kBreak) recording.keys.push_back({KeyEvent::kBreak, {}, t});
  }
  if (header.end) {
    recording.length_us = header.end->time_us;
    recording.end = header.end->Stop();
    recording.ended_by_program = header.end->ByProgram();
  } else {
    // Cut: it ends with its last key, as a script that ran out.
    recording.length_us = recording.keys.empty() ? 0 : recording.keys.back().time;
  }
  return true;
}

}  // namespace pc89
