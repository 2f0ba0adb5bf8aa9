/*
 * Turns a frame into a pair of PNG files that share one stem, settling a free stem first and then
 * writing the raster before its 4:3 copy.
 */
#include "platform/frontends/window/screenshot.h"

#include <sys/stat.h>

#include <cctype>
#include <ctime>

#include "platform/outputs/image_files.h"
#include "platform/render/scale.h"

namespace pc89 {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so even a dangling symlink counts as a name taken.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool SaveScreenshot(const Frame& f, const std::string& name, const std::string& dir, std::string& saved,
                    std::string& error) {
  std::string base;
  // The cast matters: isalnum is undefined for a negative char.
  for (const char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') base.push_back(c);
  if (base.empty()) base = "pc89";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
  base += stamp;
  const std::string folder = dir.empty() || dir == "." ? "" : dir + "/";
  std::string stem = base;
  // Both names must be free, so the pair keeps one stem; the first clash gives "-2".
  for (int n = 2; Exists(folder + stem + ".png") || Exists(folder + FourByThreeName(stem + ".png")); ++n)
    stem = base + "-" + std::to_string(n);
  if (!WritePng(folder + stem + ".png", f, error) ||
      !WritePng(folder + FourByThreeName(stem + ".png"), FourByThree(f), error))
    return false;
  saved = stem + ".png";
  return true;
}

// Needs a name ending in ".png": "a-2.png" gives "a-2-4x3.png".
std::string FourByThreeName(const std::string& saved) { return saved.substr(0, saved.size() - 4) + "-4x3.png"; }

}  // namespace pc89
