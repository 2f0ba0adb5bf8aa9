// The key script: any text is either refused with a short message or
// parsed into items that make sense, each key written back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyscript/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<pc89::ScriptItem> items;
  std::string error;
  if (!pc89::ParseKeyScript(text, items, error)) {
    // Named briefly on one line, whatever the script's length: at most 40
    // characters of it quoted, an escape (\u009b) standing for each
    // control character, and no control byte for the terminal to act on.
    if (error.empty() || error.size() > 400) std::abort();
    for (const char c : error)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    return 0;
  }
  // Every item costs at least one byte of script.
  if (items.size() > size) std::abort();
  for (const pc89::ScriptItem& item : items) {
    if (item.kind == pc89::ScriptItem::kWait && item.wait_us < 0) std::abort();
    // A recording writes each key so that it reads back as that key.
    if (item.kind == pc89::ScriptItem::kKey) {
      std::vector<pc89::ScriptItem> back;
      if (!pc89::ParseKeyScript(pc89::ScriptKey(item.key), back, error) || back.size() != 1 || !(back[0].key == item.key))
        std::abort();
    }
    if (item.kind == pc89::ScriptItem::kSnap && (item.name.empty() || item.name[0] == '.' ||
                                                 item.name.find('/') != std::string::npos))
      std::abort();
  }
  return 0;
}
