#include "platform/outputs/png.h"

#include <png.h>

#include <cstdio>
#include <new>

#include "platform/machine/video.h"

namespace pc89 {

namespace {

// All that libpng's callbacks touch. Trivially destructible, like every
// object between the setjmp and libpng's longjmp.
struct Sink {
  std::vector<uint8_t>* bytes;
  char reason[160];
};

void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->reason, sizeof sink->reason, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  bool full = false;
  try {
    sink->bytes->insert(sink->bytes->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    full = true;
  }
  // Outside the handler: the jump must not leave an exception behind.
  if (full) png_error(png, "out of memory");
}

void OnFlush(png_structp) {}

// libpng's work, in a frame of its own that owns nothing: a longjmp from
// libpng returns here and skips no destructor. The row buffer is the caller's.
bool EncodeRows(png_structp png, png_infop info, Sink* sink, const Frame& frame, int scale_x, int scale_y, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int w = frame.width * scale_x, h = frame.height * scale_y;
  png_set_write_fn(png, sink, OnWrite, OnFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = kCgaPalette[frame.at(x / scale_x, y / scale_y) & 15];
      row[x * 3] = c.r;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.b;
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool EncodePng(const Frame& frame, std::vector<uint8_t>& bytes, std::string& error, int scale_x, int scale_y) {
  bytes.clear();
  if (frame.width <= 0 || frame.height <= 0 || scale_x < 1 || scale_y < 1) {
    error = "no picture to encode";
    return false;
  }
  Sink sink{&bytes, "out of memory"};
  std::vector<png_byte> row(static_cast<size_t>(frame.width) * static_cast<size_t>(scale_x) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = info && EncodeRows(png, info, &sink, frame, scale_x, scale_y, row.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    error = std::string("PNG encoding failed: ") + sink.reason;
    bytes.clear();
  }
  return ok;
}

}  // namespace pc89
