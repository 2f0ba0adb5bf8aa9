// Where the memory tools leave the text cursor, as --screen-cursor and each
// snapshot's NAME.cursor write it: at the key prompt under a dump, and under
// the bit the editor marks.
#include <gtest/gtest.h>

#include <string>

#include "memtools/byte_editor.h"
#include "memtools/memory_viewer.h"
#include "tests/support/headless_run.h"

namespace {

using pc89::testing::ReadFileText;
using pc89::testing::RunHeadless;

TEST(Cursor, WhereTheToolsLeaveIt) {
  const struct {
    pc89::ProgramMain main;
    const char* keys;
    const char* snap;  // the snapshot checked, or null for the last screen
    const char* cursor;
  } cases[] = {
      // After the dump, column 80 of the bottom row, where the key is read.
      {byte_editor::Main, "B800<Enter>00A0<Enter>6<Enter>", nullptr, "80 25 shown 6 7\n"},
      // Under bit 0 of the edit screen (window column 18, row 6), then bit 1.
      {byte_editor::Main, "B800<Enter>00A0<Enter>6<Enter>M0<Enter>S<snap bit0><Left>", "bit0", "76 14 shown 6 7\n"},
      {byte_editor::Main, "B800<Enter>00A0<Enter>6<Enter>M0<Enter>S<snap bit0><Left>", nullptr, "74 14 shown 6 7\n"},
      // After the dump, behind the 43 characters of the bottom line.
      {memory_viewer::Main, "F000<Enter>E000<Enter><snap dump>", "dump", "44 25 shown 6 7\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto r = RunHeadless(c.main, c.keys);
    EXPECT_EQ(c.snap ? ReadFileText(r.dir + "/" + c.snap + ".cursor") : r.cursor, c.cursor);
  }
}

}  // namespace
