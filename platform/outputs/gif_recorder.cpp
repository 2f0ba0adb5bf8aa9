/*
 * Turns timed pictures into a GIF, with giflib writing into sink_ and Drain moving those bytes to
 * the file. A frame's delay stands before its pixels in the file but is known only when the next
 * frame comes, so each encoded frame waits in pending_. Add keeps the newest picture, Emit writes
 * the pending frame with its delay and encodes the waiting one, and Close gives the last frame the
 * time that remains. The first giflib failure stays in gif_error_ and, like a failure of the
 * writer, makes Add ignore further pictures.
 */
#include "platform/outputs/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>

#include "platform/machine/video.h"
#include "platform/render/changes.h"
#include "platform/render/scale.h"

namespace pc89 {

namespace {

constexpr int64_t kMinDelayCs = 2;      // 50 frames a second; browsers slow shorter delays down
constexpr int64_t kMaxDelayCs = 65535;  // a GIF delay has 16 bits
constexpr int kAspectByte = 12;         // (12 + 15) / 64 = 0.42, the CGA's 5:12 on a 4:3 screen

// Rounds to the nearest centisecond, halves up: 14999 us gives 1, 15000 gives 2. Times below zero
// count as 0.
int64_t Centiseconds(int64_t us) { return us <= 0 ? 0 : (us + 5000) / 10000; }

}  // namespace

// giflib's write callback. giflib is C, so no exception may pass through it; running out of memory
// is reported as 0 bytes written, which giflib takes as a failed write.
int GifRecorder::Output(GifFileType* gif, const GifByteType* data, int size) {
  auto* self = static_cast<GifRecorder*>(gif->UserData);
  try {
    self->sink_.insert(self->sink_.end(), data, data + size);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return size;
}

GifRecorder::~GifRecorder() {
  // Closing makes giflib write its trailer through Output, so it has to happen while sink_ still
  // exists.
  if (gif_) EGifCloseFile(gif_, nullptr);
}

// Keeps only the first failure, as later ones may just follow from it. GifErrorString returns null
// for a code it does not know.
bool GifRecorder::GifFailed(int code) {
  if (gif_error_.empty()) {
    const char* reason = GifErrorString(code);
    gif_error_ = "cannot write " + out_.path() + ": " + (reason ? reason : "GIF encoding failed");
  }
  return false;
}

// Empties sink_ even when the write fails, so the same bytes are never written twice.
bool GifRecorder::Drain() {
  const bool ok = out_.Write(sink_.data(), sink_.size());
  sink_.clear();
  return ok;
}

bool GifRecorder::Open(const std::string& path, std::string& error, const GifOptions& options) {
  // Closing an earlier recording can still put bytes into sink_, which is cleared further down
  // before the new file starts.
  if (gif_) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  options_ = options;
  height_ = options.scale_4_3 ? kScaledHeight : kHeight;
  canvas_ = {kWidth, kHeight, std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight, 0)};
  latest_ = canvas_;
  line_.resize(kWidth);
  waiting_ = started_ = has_pending_ = false;
  last_cs_ = added_cs_ = 0;
  sink_.clear();
  pending_.clear();
  gif_error_.clear();
  if (!out_.Open(path)) {
    error = out_.error();
    return false;
  }
  int code = 0;
  gif_ = EGifOpen(this, Output, &code);
  if (!gif_) {
    GifFailed(code);
  } else {
    // The version and the aspect byte must be set before EGifPutScreenDesc, which writes both out.
    EGifSetGifVersion(gif_, true);
    gif_->AspectByte = options.scale_4_3 ? 0 : kAspectByte;
    GifColorType colors[16];
    for (int i = 0; i < 16; ++i) colors[i] = {kCgaPalette[i].r, kCgaPalette[i].g, kCgaPalette[i].b};
    ColorMapObject* map = GifMakeMapObject(16, colors);
    if (!map || EGifPutScreenDesc(gif_, kWidth, height_, 8, 0, map) == GIF_ERROR) GifFailed(map ? gif_->Error : E_GIF_ERR_NOT_ENOUGH_MEM);
    // giflib keeps its own copy of the map, so ours is freed whether or not the call succeeded;
    // null is accepted.
    GifFreeMapObject(map);
    if (options.loop && gif_error_.empty()) {
      // The application extension browsers read as "repeat, 0 = forever".
      static const GifByteType kNetscape[] = "NETSCAPE2.0";
      static const GifByteType kForever[] = {1, 0, 0};
      if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
          EGifPutExtensionBlock(gif_, 11, kNetscape) == GIF_ERROR ||
          EGifPutExtensionBlock(gif_, 3, kForever) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        GifFailed(gif_->Error);
    }
  }
  if (gif_error_.empty() && Drain()) return true;
  error = gif_error_.empty() ? out_.error() : gif_error_;
  if (gif_) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  out_.Abandon();
  return false;
}

void GifRecorder::Add(const Frame& frame, int64_t time_us) {
  if (!gif_ || !gif_error_.empty() || out_.failed()) return;
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
    return;
  // A time before the previous one is raised to it, so delays cannot turn negative.
  const int64_t now = std::max(Centiseconds(time_us), added_cs_);
  // The picture waiting has its turn once time has moved past its slot;
  // until then a newer picture takes its place.
  if (waiting_ && Slot() < now) Emit(Slot());
  // Slot reads added_cs_ and EncodeChange reads latest_, so both may change only after the waiting
  // picture has been emitted.
  added_cs_ = now;
  // 320 columns are doubled exactly.
  ScaleNearest(frame, kWidth, kHeight, latest_);
  // Compared with what the GIF already shows: a change undone before its slot came is dropped
  // without a frame.
  waiting_ = !started_ || latest_.pixels != canvas_.pixels;
}

// With the last frame at 10 and a picture added at 11, the slot is 12. A picture added at 12
// replaces it; one added at 13 lets it be emitted at 12.
int64_t GifRecorder::Slot() const { return started_ ? std::max(added_cs_, last_cs_ + kMinDelayCs) : added_cs_; }

void GifRecorder::Emit(int64_t at_cs) {
  if (has_pending_) WritePending(at_cs - last_cs_);
  EncodeChange();
  last_cs_ = at_cs;
  started_ = true;
  waiting_ = false;
}

// Encodes the changed rectangle once plainly and, where some pixels are unchanged and a colour is
// free, again with transparency, keeping the smaller result. sink_ must be empty on entry, or
// earlier bytes would end up in pending_.
void GifRecorder::EncodeChange() {
  const Rect r = started_ ? ChangedArea(canvas_, latest_) : Rect{0, 0, kWidth, kHeight};
  // A colour no changed pixel has can stand for "unchanged".
  bool used[16] = {};
  bool any_unchanged = false;
  for (int y = r.y; started_ && y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      if (latest_.pixels[i] == canvas_.pixels[i]) any_unchanged = true;
      else used[latest_.pixels[i] & 15] = true;
    }
  }
  // 16 when the changed pixels use every colour; then there is no transparent version.
  const int free_colour = static_cast<int>(std::find(used, used + 16, false) - used);

  EncodeRect(r, -1);
  pending_.swap(sink_);
  sink_.clear();
  pending_transparent_ = -1;
  if (any_unchanged && free_colour < 16) {
    EncodeRect(r, free_colour);
    if (sink_.size() < pending_.size()) {
      pending_.swap(sink_);
      pending_transparent_ = free_colour;
    }
    sink_.clear();
  }
  // Only now may canvas_ move on: EncodeRect compares against the old picture to find unchanged
  // pixels.
  canvas_ = latest_;
  has_pending_ = true;
}

// Only rows are scaled, as the logical screen is 640 wide in either shape. Without a local colour
// map the frame uses the screen's 16 colours.
void GifRecorder::EncodeRect(const Rect& r, int transparent) {
  const Rect rows = ScaledArea(r, kWidth, kHeight, kWidth, height_);
  const int x0 = r.x, w = r.w, top = rows.y, bottom = rows.y + rows.h;
  if (EGifPutImageDesc(gif_, x0, top, w, bottom - top, false, nullptr) == GIF_ERROR) {
    GifFailed(gif_->Error);
    return;
  }
  for (int y = top; y < bottom; ++y) {
    const size_t row = static_cast<size_t>(NearestSource(y, kHeight, height_)) * kWidth + x0;
    const uint8_t* now = &latest_.pixels[row];
    const uint8_t* was = &canvas_.pixels[row];
    for (int i = 0; i < w; ++i) line_[i] = transparent >= 0 && now[i] == was[i] ? transparent : now[i];
    if (EGifPutLine(gif_, line_.data(), w) == GIF_ERROR) {
      GifFailed(gif_->Error);
      return;
    }
  }
}

// Splits a delay too long for one frame: 100000 cs becomes 65535 on the frame itself and 34465 on
// a filler. The loop runs at least once, so the pending frame is written whatever its delay.
void GifRecorder::WritePending(int64_t delay_cs) {
  has_pending_ = false;
  bool first = true;
  do {
    const int64_t part = std::min(delay_cs, kMaxDelayCs);
    // Past 655 s a frame of one transparent pixel carries the time on.
    const GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, static_cast<int>(part), first ? pending_transparent_ : 0};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof ext, ext) == GIF_ERROR) {
      GifFailed(gif_->Error);
      return;
    }
    if (first) {
      // The control extension just put in sink_ must reach the file before the image it applies
      // to.
      Drain();
      out_.Write(pending_.data(), pending_.size());
    } else {
      GifPixelType clear = 0;
      if (EGifPutImageDesc(gif_, 0, 0, 1, 1, false, nullptr) == GIF_ERROR || EGifPutLine(gif_, &clear, 1) == GIF_ERROR) {
        GifFailed(gif_->Error);
        return;
      }
    }
    if (!Drain()) return;
    delay_cs -= part;
    first = false;
  } while (delay_cs > 0);
  pending_.clear();
}

bool GifRecorder::Close(int64_t end_us, std::string& error) {
  if (!gif_) return true;
  const int64_t end = std::max(Centiseconds(end_us), added_cs_);
  if (gif_error_.empty() && !out_.failed()) {
    if (!started_ && !waiting_) Emit(0);  // nothing given: the blank screen for the whole run
    else if (waiting_) Emit(Slot());
    // The last frame may be due after the end: shown at 102 with the end at 101, the difference is
    // -1 and is raised to 2.
    if (has_pending_) WritePending(std::max(end - last_cs_, kMinDelayCs));
  }
  int code = 0;
  // Done even after a failure, to release giflib's memory. The trailer it writes lands in sink_,
  // hence the Drain that follows.
  if (EGifCloseFile(gif_, &code) == GIF_ERROR) GifFailed(code);
  gif_ = nullptr;
  Drain();
  // The writer's failure (a full disk) comes first: giflib fails only on memory.
  if (out_.failed() || !gif_error_.empty()) {
    error = out_.failed() ? out_.error() : gif_error_;
    out_.Abandon();
    return false;
  }
  if (out_.Commit()) return true;
  error = out_.error();
  return false;
}

}  // namespace pc89
