/*
 * Integer arithmetic and word splitting that fit the screen, or a notice, to a given size; the
 * results depend on the arguments alone.
 */
#include "platform/frontends/terminal/screen_layout.h"

#include <algorithm>

#include "platform/machine/video.h"

namespace pc89 {

CellBox Centre(int term_cols, int term_rows, int cols, int rows) {
  return {std::max(0, (term_cols - cols) / 2), std::max(0, (term_rows - rows) / 2), cols, rows};
}

int GraphicsScale(int term_cols, int term_rows) {
  // Both directions must fit, so the smaller quotient decides: 200x60 cells give min(2, 2) = 2.
  return std::clamp(std::min(term_cols / kTextCols, term_rows / kTextRows), 0, kMaxGraphicsScale);
}

void PixelPictureSize(int width, int height, int& w, int& h) {
  const int factor = std::min(width / 320, height / 240);
  if (factor >= 1) {
    w = 320 * factor, h = 240 * factor;
    return;
  }
  // For a 300x200 area the factor is 0, the width min(300, 266) = 266 and the height 199. The
  // lower bound of 1 keeps an empty area from giving a zero size.
  w = std::max(1, std::min(width, height * 4 / 3));
  h = std::max(1, w * 3 / 4);
}

std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  const size_t w = static_cast<size_t>(std::max(1, width));
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    i = end;
    if (word.empty()) break;
    // The extra 1 is the space before the word. The clear is needed because a moved-from string
    // has no specified contents.
    if (!line.empty() && line.size() + 1 + word.size() > w) lines.push_back(std::move(line)), line.clear();
    while (word.size() > w) {  // a word no line can hold
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      lines.emplace_back(word.substr(0, w));
      word.remove_prefix(w);
    }
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace pc89
