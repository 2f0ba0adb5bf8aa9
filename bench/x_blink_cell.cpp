// Yardstick for a window that waits with a blinking cursor: the least an X
// client can do for it. A bare xcb window that wakes 7.5 times a second,
// as the CGA's cursor blinks, and puts one 20x48 cell (a text cell at
// 1600x1200) on or off, waiting in poll on its connection in between and
// reading it only when poll finds it readable. --copy: the cell is copied
// from one of two pixmaps put on the server at the start instead.
// usage: x_blink_cell [--copy]   (needs DISPLAY; runs until killed)
#include <poll.h>
#include <time.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  const bool copy = argc > 1 && std::strcmp(argv[1], "--copy") == 0;
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "x_blink_cell: cannot open the display\n");
    return 2;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&it);
  const xcb_screen_t* screen = it.data;
  const xcb_window_t w = xcb_generate_id(c);
  const uint32_t background = screen->black_pixel;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 640, 480, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL, &background);
  static const char kTitle[] = "x_blink_cell";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof kTitle - 1, kTitle);
  xcb_map_window(c, w);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const uint32_t no_exposures = 0;
  xcb_create_gc(c, gc, w, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  constexpr int kW = 20, kH = 48;
  // The cell in both phases, as the server takes a 24-bit TrueColor visual.
  std::vector<uint32_t> cells[2] = {std::vector<uint32_t>(kW * kH, 0x0000AAu), std::vector<uint32_t>(kW * kH, 0xAAAAAAu)};
  xcb_pixmap_t phases[2] = {};
  if (copy)
    for (int i = 0; i < 2; ++i) {
      phases[i] = xcb_generate_id(c);
      xcb_create_pixmap(c, screen->root_depth, phases[i], w, kW, kH);
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, phases[i], gc, kW, kH, 0, 0, 0, screen->root_depth,
                    kW * kH * 4, reinterpret_cast<const uint8_t*>(cells[i].data()));
    }
  xcb_flush(c);
  const int fd = xcb_get_file_descriptor(c);
  const timespec period{0, 1'000'000'000 / 60 * 8};
  for (int on = 0;; on ^= 1) {
    pollfd p{fd, POLLIN, 0};
    if (ppoll(&p, 1, &period, nullptr) > 0)
      while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
    if (xcb_connection_has_error(c)) return 0;
    if (copy)
      xcb_copy_area(c, phases[on], w, gc, 0, 0, 100, 100, kW, kH);
    else
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, kW, kH, 100, 100, 0, screen->root_depth, kW * kH * 4,
                    reinterpret_cast<const uint8_t*>(cells[on].data()));
    xcb_flush(c);
  }
}
