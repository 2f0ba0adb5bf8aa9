// Pictures written to files: a frame as PNG, a run as an animated GIF. The
// encoders (libpng, giflib) live in a module of their own,
// libpc89_images.so, loaded the first time a picture is written, so that a
// program that writes none (every run in a terminal or a window without
// --screen-gif) never loads those libraries.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/outputs/gif_recorder.h"
#include "platform/render/raster.h"

namespace pc89 {

// The frame written to `path` through the one output writer; on failure
// `error` is "cannot write PATH: REASON" and no part of a file is left.
bool WritePng(const std::string& path, const Frame& frame, std::string& error, int scale_x = 1, int scale_y = 1);

// An animated GIF being written (gif_recorder.h says how).
class AnimatedGif {
 public:
  virtual ~AnimatedGif() = default;
  // The picture shown from `time_us` of emulated time on.
  virtual void Add(const Frame& frame, int64_t time_us) = 0;
  // The last picture stays until `end_us`; completes the file. False, with
  // "cannot write PATH: REASON" in `error`; then no file is left.
  virtual bool Close(int64_t end_us, std::string& error) = 0;
};

// Starts the GIF at `path`; null, with "cannot write PATH: REASON" in
// `error`, when it cannot. Destroyed unclosed, it leaves no file.
std::unique_ptr<AnimatedGif> OpenGif(const std::string& path, const GifOptions& options, std::string& error);

// What the module exports for them, by these names.
extern "C" {
using EncodePngFn = bool (*)(const Frame* frame, std::vector<uint8_t>* png, std::string* error, int scale_x, int scale_y);
using OpenGifFn = AnimatedGif* (*)(const std::string* path, const GifOptions* options, std::string* error);
}
inline constexpr const char* kEncodePngSymbol = "pc89_images_encode_png";
inline constexpr const char* kOpenGifSymbol = "pc89_images_open_gif";

}  // namespace pc89
