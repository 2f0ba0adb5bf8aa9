// The speaker through the host's sound device (SDL2 audio). The device is
// opened once, on a thread of its own so that opening never holds up the
// program or its first frame, and kept running: a callback of
// kDeviceBufferSamples plays the tone changes, each at its own emulated time
// (tone_player.h). Closing waits until what was given has been heard and the
// device holds silence.
#pragma once
#include <memory>

#include "platform/sound/speaker_output.h"

namespace pc89 {

// The samples the device is asked to take at a time (23.2 ms). A sound
// server queues about one such buffer for its stream, and the audio thread
// may be held up for about half of it before the server runs dry and
// everything after is heard that much later. 512 (11.6 ms) left 6 ms:
// where the audio thread may not raise its priority, a busy machine held it
// up that long hundreds of times a minute, and tones came 6-16 ms late or
// were cut.
inline constexpr int kDeviceBufferSamples = 1024;

std::unique_ptr<SpeakerOutput> MakeAudioDeviceOutput();

// What the SDL2 module exports for it, by this name (platform/sdl/sdl_module.h).
extern "C" {
using MakeAudioDeviceFn = SpeakerOutput* (*)();
}
inline constexpr const char* kAudioDeviceSymbol = "pc89_sdl_make_audio_output";

}  // namespace pc89
