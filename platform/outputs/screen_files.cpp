/*
 * Renders the machine's screen into up to four files, three from text makers run through one table
 * and the last from a rendered frame, gathering failures along the way.
 */
#include "platform/outputs/screen_files.h"

#include "platform/outputs/image_files.h"
#include "platform/outputs/output_file.h"
#include "platform/render/raster.h"

namespace pc89 {

ScreenFiles SnapshotFiles(const std::string& base) {
  return {.text = base + ".txt", .attrs = base + ".attrs", .cursor = base + ".cursor", .png = base + ".png"};
}

bool WriteScreenFiles(const Machine& m, const ScreenFiles& files, std::vector<std::string>& errors) {
  bool ok = true;
  // `error` comes by reference, so it is read only after the write passed as the other argument
  // has filled it, whichever argument is evaluated first.
  const auto report = [&](bool written, std::string& error) {
    if (!written) errors.push_back(error), ok = false;
  };
  const struct {
    const std::string& path;
    std::string (*make)(const Machine&);
  } texts[] = {{files.text, &ScreenText}, {files.attrs, &ScreenAttrs}, {files.cursor, &ScreenCursor}};
  for (const auto& t : texts) {
    std::string error;
    if (!t.path.empty()) report(WriteOutputFile(t.path, t.make(m), error), error);
  }
  // The frame is rendered only when a picture is wanted; WritePng's default scales of 1 keep one
  // picture pixel per frame pixel.
  if (!files.png.empty()) {
    Frame f;
    RenderFrame(m, f);
    std::string error;
    report(WritePng(files.png, f, error), error);
  }
  return ok;
}

}  // namespace pc89
