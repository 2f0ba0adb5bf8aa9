// The pictures' module (libpc89_images.so): the encoders, with libpng and
// giflib, behind the two entries image_files.h looks up by name.
#include "platform/outputs/gif_recorder.h"
#include "platform/outputs/image_files.h"
#include "platform/outputs/png.h"

namespace pc89 {

namespace {

class ModuleGif final : public AnimatedGif {
 public:
  bool Open(const std::string& path, const GifOptions& options, std::string& error) {
    return gif_.Open(path, error, options);
  }
  void Add(const Frame& frame, int64_t time_us) override { gif_.Add(frame, time_us); }
  bool Close(int64_t end_us, std::string& error) override { return gif_.Close(end_us, error); }

 private:
  GifRecorder gif_;
};

}  // namespace

}  // namespace pc89

extern "C" __attribute__((visibility("default"))) bool pc89_images_encode_png(const pc89::Frame* frame,
                                                                             std::vector<uint8_t>* png,
                                                                             std::string* error, int scale_x,
                                                                             int scale_y) {
  return pc89::EncodePng(*frame, *png, *error, scale_x, scale_y);
}

extern "C" __attribute__((visibility("default"))) pc89::AnimatedGif* pc89_images_open_gif(
    const std::string* path, const pc89::GifOptions* options, std::string* error) {
  auto gif = std::make_unique<pc89::ModuleGif>();
  if (!gif->Open(*path, *options, *error)) return nullptr;
  return gif.release();
}
