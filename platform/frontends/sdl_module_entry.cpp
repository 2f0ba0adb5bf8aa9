// The SDL2 module's entry points, looked up by name by the loader.
#include "platform/frontends/frontend.h"
#include "platform/frontends/sdl_module.h"
#include "platform/frontends/window/window_frontend.h"
#include "platform/sound/audio_device.h"

extern "C" {

// Neither pointer may be null, since both are dereferenced; release() hands the front-end to the
// caller, who must delete it.
__attribute__((visibility("default"))) pc89::Frontend* pc89_sdl_make_window_frontend(const pc89::RunOptions* options,
                                                                                       std::string* error) {
  return pc89::MakeSdlWindowFrontend(*options, *error).release();
}

// The name must match kSdlModuleAudioSymbol, and the caller owns what it gets.
__attribute__((visibility("default"))) pc89::SpeakerOutput* pc89_sdl_make_audio_output() {
  return pc89::MakeAudioDeviceOutput().release();
}
}
