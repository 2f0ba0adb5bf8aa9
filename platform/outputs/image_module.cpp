// The pictures' module (libpc89_images.so): the encoders, with libpng and
// giflib, behind the two entries image_files.h looks up by name. The module
// has a C++ run time of its own, so nothing thrown inside leaves it: it is
// reported as the failure it is.
#include <exception>
#include <memory>

#include "platform/outputs/gif_recorder.h"
#include "platform/outputs/image_files.h"
#include "platform/outputs/png.h"

namespace pc89 {

namespace {

// f(), or false with `prefix` and what was thrown in `error`.
template <typename F>
bool Guard(std::string& error, const std::string& prefix, F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    error = prefix + e.what();
  }
  return false;
}

class ModuleGif final : public AnimatedGif {
 public:
  bool Open(const std::string& path, const GifOptions& options, std::string& error) {
    prefix_ = "cannot write " + path + ": ";
    return Guard(error, prefix_, [&] { return gif_.Open(path, error, options); });
  }
  void Add(const Frame& frame, int64_t time_us) override {
    if (failed_.empty()) Guard(failed_, prefix_, [&] { return gif_.Add(frame, time_us), true; });
  }
  bool Close(int64_t end_us, std::string& error) override {
    if (!failed_.empty()) {
      error = failed_;
      return false;
    }
    return Guard(error, prefix_, [&] { return gif_.Close(end_us, error); });
  }

 private:
  GifRecorder gif_;
  std::string prefix_;
  std::string failed_;  // what Add could not do
};

}  // namespace

}  // namespace pc89

extern "C" __attribute__((visibility("default"))) bool pc89_images_encode_png(const pc89::Frame* frame,
                                                                             std::vector<uint8_t>* png,
                                                                             std::string* error, int scale_x,
                                                                             int scale_y) {
  return pc89::Guard(*error, "", [&] { return pc89::EncodePng(*frame, *png, *error, scale_x, scale_y); });
}

extern "C" __attribute__((visibility("default"))) pc89::AnimatedGif* pc89_images_open_gif(
    const std::string* path, const pc89::GifOptions* options, std::string* error) {
  std::unique_ptr<pc89::ModuleGif> gif;
  const bool opened = pc89::Guard(*error, "cannot write " + *path + ": ", [&] {
    gif = std::make_unique<pc89::ModuleGif>();
    return gif->Open(*path, *options, *error);
  });
  return opened ? gif.release() : nullptr;
}
