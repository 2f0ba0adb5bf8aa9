#include "platform/spelling/suggest.h"

#include <gtest/gtest.h>

namespace pc89 {
namespace {

TEST(Suggest, NamesWhatASlipMeantAndNothingElse) {
  const std::vector<std::string> programs = {"turtle_demos", "fly", "byte_editor", "memory_viewer", "marquee"};
  const std::vector<std::string> keys = {"Enter", "Esc", "End", "BS", "Up", "F1", "F10", "F11"};
  const struct {
    const char* typed;
    const std::vector<std::string>& known;
    const char* want;
  } cases[] = {
      {"FLY", programs, "fly"},                    // case alone
      {"marqeue", programs, "marquee"},            // two neighbours swapped: one edit
      {"byte_edtr", programs, "byte_editor"},      // two dropped
      {"byte_edt", programs, ""},                  // three
      {"turtle", programs, "turtle_demos"},        // the only name it begins
      {"m", programs, ""},                         // too short to begin one name
      {"mem", programs, "memory_viewer"},
      {"ma", programs, ""},                        // "ma" is two edits from nothing meant
      {"ab", keys, ""},                            // as many edits as letters: no slip of "BS"
      {"Ent", keys, "End"},                        // one edit beats a longer name it begins
      {"F12", keys, ""},                           // F1, F10, F11 all one edit away
      {"Esx", keys, "Esc"},
      {"", programs, ""},
      {"flyflyflyflyflyflyflyflyflyflyflyflyflyflyflyflyflyflyflyflyflyflyfly", programs, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Suggest(c.typed, c.known), c.want) << c.typed;
  EXPECT_EQ(DidYouMean("Fly", programs), ": did you mean fly?");
  EXPECT_EQ(DidYouMean("doom", programs), "");
}

}  // namespace
}  // namespace pc89
