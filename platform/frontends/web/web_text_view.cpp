#include "platform/frontends/web/web_text_view.h"

#include <emscripten.h>

#include "platform/machine/machine.h"
#include "platform/render/raster.h"

// 25 lines of text, then the cursor's line; `graphics`: the text was read off
// the graphics screen's cells; `tick_ms`: the picture's emulated time.
EM_JS(void, pc89_js_text, (const char* text, int graphics, double tick_ms),
      { Module.pc89Text(UTF8ToString(text), graphics, tick_ms); });

namespace pc89 {

void SendScreenText(const Machine& m, int64_t tick_us, std::string& last) {
  std::string text = ScreenText(m) + ScreenCursor(m);
  if (text == last) return;
  last = std::move(text);
  pc89_js_text(last.c_str(), m.video.graphics() ? 1 : 0, static_cast<double>(tick_us) / 1000.0);
}

}  // namespace pc89
