// The headless front-end's key script: plain characters are typed as
// themselves; <Enter>, <Esc>, <F9>, <Ctrl-End>, <Ctrl-Break>, <lt> ... name
// keys; <wait S> lets S seconds of emulated time pass before the next key;
// <snap NAME> writes NAME.txt, NAME.attrs and NAME.png at the next wait.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/keyboard.h"

namespace pc89 {

struct ScriptItem {
  enum Kind { kKey, kBreak, kWait, kSnap } kind = kKey;
  Key key;
  int64_t wait_us = 0;
  std::string name;
};

// False, with a message that names the fault and where it is, when the
// script is malformed.
bool ParseKeyScript(std::string_view text, std::vector<ScriptItem>& out, std::string& error);

}  // namespace pc89
