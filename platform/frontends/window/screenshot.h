// PrintScreen in the window (a key these programs never read): the picture
// as it is now, saved as two PNG files in the current folder through the one
// writer. One is the raster as it is (640x200 for text, 320x200 for
// graphics); the other as a 4:3 screen shows it, 640x480 with square pixels,
// each row repeated two or three times (render's FourByThree, as the 4:3 GIF
// has it: a picture in the CGA's colours is not smoothed).
#pragma once
#include <string>

#include "platform/render/raster.h"

namespace pc89 {

// Saves `f` as NAME-YYYYMMDD-HHMMSS.png and NAME-YYYYMMDD-HHMMSS-4x3.png in
// the folder `dir` ("." for the current one), NAME being `name` in letters,
// digits, '-' and '_' only; a number follows the time where a file of that
// name is there already. Gives the first file's name in `saved`; false, with
// the message, when either cannot be written.
bool SaveScreenshot(const Frame& f, const std::string& name, const std::string& dir, std::string& saved,
                    std::string& error);

// The 4:3 picture's name beside the first one's, `saved`.
std::string FourByThreeName(const std::string& saved);

}  // namespace pc89
