#pragma once

namespace byte_editor {
void Main();
}
