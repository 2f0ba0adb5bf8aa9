#pragma once

namespace memory_viewer {
void Main();
}
