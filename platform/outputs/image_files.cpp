/*
 * Both writers look up their encoder by name in the module and cast the address to the matching
 * function type. A PNG is built whole in memory and then handed to WriteOutputFile, while a GIF is
 * an object the module creates and the caller owns.
 */
#include "platform/outputs/image_files.h"

#include <string_view>

#include "platform/host/modules.h"
#include "platform/outputs/output_file.h"

namespace pc89 {

namespace {

void* ImagesSymbol(const char* name, std::string& error) {
  return ModuleSymbol("libpc89_images.so", "the pictures' module", name, error);
}

}  // namespace

bool WritePng(const std::string& path, const Frame& frame, std::string& error, int scale_x, int scale_y) {
  std::string why;
  std::vector<uint8_t> bytes;
  const auto encode = reinterpret_cast<EncodePngFn>(ImagesSymbol(kEncodePngSymbol, why));
  // `why` holds the lookup's reason or the encoder's, so the path is put in front here.
  if (!encode || !encode(&frame, &bytes, &why, scale_x, scale_y)) {
    error = "cannot write " + path + ": " + why;
    return false;
  }
  return WriteOutputFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::unique_ptr<AnimatedGif> OpenGif(const std::string& path, const GifOptions& options, std::string& error) {
  std::string why;
  const auto open = reinterpret_cast<OpenGifFn>(ImagesSymbol(kOpenGifSymbol, why));
  if (!open) {
    error = "cannot write " + path + ": " + why;
    return nullptr;
  }
  return std::unique_ptr<AnimatedGif>(open(&path, &options, &error));
}

}  // namespace pc89
