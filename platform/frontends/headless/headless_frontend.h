// The headless front-end: no host I/O but files. Virtual time; keys from a
// script; snapshots of the screen, the speaker's log and a recording.
#pragma once
#include <memory>
#include <string>

#include "platform/frontends/frontend.h"

namespace pc89 {

// Null with a message in `error` when the key script is malformed.
std::unique_ptr<Frontend> MakeHeadlessFrontend(const RunOptions& options, std::string& error);

}  // namespace pc89
