// The 8x8 character font of the CGA and of our ROM, CP437 in code-page order.
// Generated at build time from the distribution's console font.
#pragma once
#include <cstdint>

namespace pc89 {
extern const uint8_t kFont8x8[256][8];
}
