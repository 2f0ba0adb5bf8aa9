// --play: a recording's text, read by the one key script reader, as the
// player takes it (platform/frontends/player.h). Built for the page too.
#pragma once
#include <string>
#include <string_view>

#include "platform/keyscript/key_script.h"
#include "platform/frontends/player.h"

namespace pc89 {

// False, with a message, when `text` is malformed or no recording (a
// script without <timed>). `header` says its seed, time of day and whether
// it was cut (CutNotice).
bool ReadRecording(std::string_view text, PlayRecording& recording, ScriptHeader& header, std::string& error);

}  // namespace pc89
