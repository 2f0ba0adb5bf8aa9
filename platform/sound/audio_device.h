// The speaker through the host's sound device (SDL2 audio). The device is
// opened once, on a thread of its own so that opening never holds up the
// program or its first frame, and kept running: a 512-sample callback plays
// the tone changes, each at its own emulated time (tone_player.h). Closing
// waits until what was given has been heard and the device holds silence.
#pragma once
#include <memory>

#include "platform/sound/speaker_output.h"

namespace pc89 {

std::unique_ptr<SpeakerOutput> MakeAudioDeviceOutput();

// What the SDL2 module exports for it, by this name (platform/sdl/sdl_module.h).
extern "C" {
using MakeAudioDeviceFn = SpeakerOutput* (*)();
}
inline constexpr const char* kAudioDeviceSymbol = "pc89_sdl_make_audio_output";

}  // namespace pc89
