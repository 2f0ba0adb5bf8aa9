// Where the window's picture is drawn. The window's own surface is a buffer
// of the window's size (7.7 MB at 1600x1200); on X11 the rows go instead
// straight to the display a band at a time, and the display keeps them, so
// the picture is never held at full size in the process.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/scale.h"
#include "platform/machine/video.h"

namespace pc89 {

class PictureTarget {
 public:
  virtual ~PictureTarget() = default;
  // Starts a frame: the window's size in pixels, and whether what was drawn
  // before is lost (the whole picture must be drawn). `ask`: the size may
  // have changed (a frame of a few cells takes the size known). False:
  // nothing can be drawn now.
  virtual bool Begin(int& w, int& h, bool& lost, bool ask) = 0;
  // A colour as the rows hold it: 32 bits, each channel a whole byte.
  virtual uint32_t Color(const Rgb& c) const = 0;
  // Black everywhere outside `picture`.
  virtual void ClearAround(const Rect& picture) = 0;
  // Where window row `y` of `part`, a part of the picture, is written
  // (`part.w` pixels). Rows come in order within a part.
  virtual uint32_t* Row(const Rect& part, int y) = 0;
  // Window row `y` of `part` is the row written just before it again (a
  // raster row blown up to several): true when the target repeats it
  // itself, false when the caller must write it with Row.
  virtual bool Repeat(const Rect&, int) { return false; }
  // Sends the rows written since Begin (on X11 into Xlib's buffer, which
  // the window's wait flushes); `all`: the whole window changed.
  virtual void End(bool all) = 0;
  // Kept parts: a part of the window drawn once and shown again later by
  // the display itself, with nothing drawn or sent but the request (a
  // blinking cell's two phases). BeginKeep: the rows of `part` written from
  // now on go to a new kept part as well as the window; its number, or -1
  // when this target keeps none (then the rows go to the window only).
  virtual int BeginKeep(const Rect&) { return -1; }
  // The kept part begun last is whole.
  virtual void EndKeep() {}
  // Shows kept part `kept` where it was drawn.
  virtual void ShowKept(int) {}
  // Forgets every kept part; numbers start again from 0.
  virtual void DropKept() {}
  // What the window shows, row by row.
  virtual bool Read(std::vector<Rgb>& out, int& w, int& h) = 0;
  // The display has gone away: nothing more may be asked of it, not even
  // to free what the target holds there.
  virtual void Abandon() {}
};

// The window's surface (SDL_GetWindowSurface); null when there is none.
std::unique_ptr<PictureTarget> MakeSurfaceTarget(SDL_Window* window);
// The X11 window itself; null on another driver or a display it cannot use.
std::unique_ptr<PictureTarget> MakeX11Target(SDL_Window* window);

}  // namespace pc89
