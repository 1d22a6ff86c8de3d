// The checking option of interactive editing: the word sets it and shows
// it in the GUI; the quiet setter changes it and leaves the GUI showing
// what it showed.
#include <gtest/gtest.h>

#include <string>

#include "interactive/edit/edit_options.h"
#include "support/variables.h"

namespace {

TEST(CheckingOption, TheWordShowsItAndTheQuietSetterDoesNot) {
  struct step {
    const char* word;  // null: the quiet setter, to off
    bool checking;
    const char* shown;
  } steps[] = {{"off", false, "off"}, {"on", true, "on"}, {"yes", false, "off"}, {"on", true, "on"},
               {nullptr, false, "on"}};
  for (const step& s : steps) {
    if (s.word) ASSERT_EQ(edit_checking(s.word), 0);
    else irt_set_checking_quiet(false);
    EXPECT_EQ(irt_checking(), s.checking) << (s.word ? s.word : "quiet");
    EXPECT_EQ(published_var("iroute_checking"), s.shown) << (s.word ? s.word : "quiet");
  }
  irt_set_checking(true);
}

}  // namespace
