// Checks on the screens the memory tools leave: a field's text and colour
// at its column and row, and the snapshots a key script asked for.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/headless_run.h"

namespace memtools_test {

using pc89::testing::HeadlessResult;

// A headless run; its folder of outputs and snapshots goes with it.
using ToolRun = HeadlessResult;

inline int Utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The snapshot NAME that the run's script took, read like the last screen.
inline HeadlessResult Snapshot(const HeadlessResult& run, const std::string& name) {
  HeadlessResult s;
  s.dir = run.dir;
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  s.rows = lines(pc89::testing::ReadFileText(run.dir + "/" + name + ".txt"));
  s.attrs = lines(pc89::testing::ReadFileText(run.dir + "/" + name + ".attrs"));
  return s;
}

// `text` stands at (col, row), every cell of it in attribute `attr` (unless -1).
inline ::testing::AssertionResult Shows(const HeadlessResult& s, int col, int row, const std::string& text,
                                        int attr = -1) {
  const int n = Utf8Length(text);
  const std::string there = s.Text(row, col, col + n - 1);
  if (there != text)
    return ::testing::AssertionFailure() << "at (" << col << ", " << row << ") \"" << there << "\", not \"" << text
                                         << "\"";
  for (int c = col; attr >= 0 && c < col + n; ++c)
    if (s.Attr(c, row) != attr)
      return ::testing::AssertionFailure()
             << "attribute at (" << c << ", " << row << ") is " << std::hex << s.Attr(c, row) << ", not " << attr;
  return ::testing::AssertionSuccess();
}

inline bool Blank(const HeadlessResult& s, int col, int row, int length) {
  return s.Text(row, col, col + length - 1) == std::string(length, ' ');
}

// The screen the quit question's yes leaves: every row blank, cyan on black.
inline ::testing::AssertionResult ClearedCyanOnBlack(const HeadlessResult& s) {
  for (int row = 1; row <= 25; ++row) {
    if (!Blank(s, 1, row, 80)) return ::testing::AssertionFailure() << "row " << row << " is not blank";
    for (int col : {1, 80})
      if (s.Attr(col, row) != 0x03)
        return ::testing::AssertionFailure() << "attribute at (" << col << ", " << row << ") is " << s.Attr(col, row);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace memtools_test
