// The window front-end and the sound device live in a module of their own,
// linked with SDL2, and loaded the first time one of them is needed: a
// program in the terminal that has not sounded never loads SDL2 and the
// dozens of libraries behind it, so it starts and stays small.
#pragma once
#include <memory>
#include <string>

#include "platform/launch/options.h"

namespace pc89 {

class Frontend;
class SpeakerOutput;

// Null, with the reason in `error`, when the module cannot be loaded.
std::unique_ptr<Frontend> LoadWindowFrontend(const RunOptions& options, std::string& error);
std::unique_ptr<SpeakerOutput> LoadAudioDeviceOutput(std::string& error);

// What the module exports, by these names.
extern "C" {
using MakeWindowFrontendFn = Frontend* (*)(const RunOptions* options, std::string* error);
using MakeAudioOutputFn = SpeakerOutput* (*)();
}
inline constexpr const char* kSdlModuleWindowSymbol = "pc89_sdl_make_window_frontend";
inline constexpr const char* kSdlModuleAudioSymbol = "pc89_sdl_make_audio_output";

}  // namespace pc89
