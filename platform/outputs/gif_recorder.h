// Records a run as an animated GIF (giflib), written frame by frame as the
// run goes: the recorder holds about two frames, whatever the run's length.
//
// - One logical screen of 640x200: text frames as they are, 320x200
//   graphics frames with each pixel doubled across, so both are exact. The
//   pixel-aspect byte says 27:64 (0.42), the CGA's pixels on a 4:3 screen.
//   With `scale_4_3` the screen is 640x480 with square pixels instead: each
//   row repeated two or three times (the nearest row, render/scale.h; a
//   picture of palette colours cannot be smoothed).
// - The CGA's 16 colours, exactly.
// - Each frame is shown from its emulated time, rounded to centiseconds
//   (GIF's unit), so the delays add up to the run's time with no drift. At
//   most 50 frames a second: a change less than 20 ms after the last frame
//   shown waits for the next one, and the latest picture wins. A frame is
//   shown for at least 20 ms, the least browsers honour, so a run that ends
//   within 40 ms of its last changes lasts up to 40 ms longer.
// - A frame holds only the rectangle that changed; unchanged pixels in it
//   are transparent where that encodes smaller.
// - Loops forever, as a picture in a README or a page is shown; `loop`
//   false plays once and stays on the last screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/outputs/output_file.h"
#include "platform/render/raster.h"

struct GifFileType;

namespace pc89 {

struct GifOptions {
  bool scale_4_3 = false;
  bool loop = true;
};

class GifRecorder {
 public:
  static constexpr int kWidth = 640, kHeight = 200, kScaledHeight = 480;

  GifRecorder() = default;
  // A recording not closed is abandoned: no file is left.
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Starts the file; false, with "cannot write PATH: REASON" in `error`.
  bool Open(const std::string& path, std::string& error, const GifOptions& options = {});
  // The picture shown from `time_us` of emulated time on; times never go
  // back. The same picture again costs nothing, so a caller may give every
  // frame it presents.
  void Add(const Frame& frame, int64_t time_us);
  // The last picture stays until `end_us`; completes the file. False, with
  // the first failure of the whole recording in `error`.
  bool Close(int64_t end_us, std::string& error);

 private:
  static int Output(GifFileType* gif, const unsigned char* data, int size);
  // When the picture waiting would be shown: its own time, or 20 ms after
  // the last frame.
  int64_t Slot() const;
  void Emit(int64_t at_cs);
  void EncodeChange();
  // The pixels of rectangle `r` of the 640x200 picture, as rows of the
  // logical screen; `transparent`: the colour that stands for unchanged.
  void EncodeRect(const Rect& r, int transparent);
  void WritePending(int64_t delay_cs);
  bool Drain();
  bool GifFailed(int code);

  OutputFile out_;
  GifFileType* gif_ = nullptr;
  GifOptions options_;
  int height_ = kHeight;  // of the logical screen
  Frame canvas_;                 // what the GIF shows after the frames encoded so far, 640x200
  Frame latest_;                 // the newest picture, 640x200
  bool waiting_ = false;         // latest_ is a change not encoded yet
  bool started_ = false;
  int64_t last_cs_ = 0;          // when the last frame encoded is shown
  int64_t added_cs_ = 0;         // the time of latest_; time never goes back
  std::vector<uint8_t> sink_;    // where giflib writes
  std::vector<uint8_t> pending_; // the last frame encoded, written once its delay is known
  int pending_transparent_ = -1;
  bool has_pending_ = false;
  std::vector<uint8_t> line_;
  std::string gif_error_;
};

}  // namespace pc89
