// The message dialog's layout at the toolkit's fixed metrics (8 pixels a
// character, 16 a line), and what the message box says of what it is
// given before any window is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/toolkit/message_dialog.h"
#include "gui/toolkit/toolkit_start.h"
#include "support/capture.h"

namespace {

using box = message_dialog_layout::box;

// The icon stands at (12, 12), 32 square, the text at (60, 12); the
// buttons' row starts a third of the text's left in, with gaps as wide,
// 10 below the taller of text and icon.
TEST(MessageDialogLayout, TheButtonsStandInARowBelowTheTextOrCentredUnderIt) {
  struct {
    const char* what;
    std::string text;
    std::vector<std::string> labels;
    std::vector<box> buttons;
    int width, height;
  } cases[] = {
      // 18 characters: the row of two is wider than the text.
      {"two buttons", " \nDelete All Fences?", {"Yes", "No"}, {{20, 54, 88, 23}, {128, 54, 88, 23}}, 236, 87},
      // 48 characters (384 pixels): one button is centred under them.
      {"one under a wide text",
       " \nA total of 5 message popups have been displayed.",
       {"OK"},
       {{20 + (60 + 384 + 10 - 128) / 2, 54, 88, 23}},
       60 + 384 + 10,
       87},
      // A label of 11 characters needs 96 pixels: the button grows to 104.
      {"a wide label", "Go?", {"Start again", "No"}, {{20, 54, 104, 23}, {144, 54, 88, 23}}, 252, 87},
      // Four lines (64 pixels) reach below the icon: the row follows them.
      {"a tall text", "a\nb\nc\nd", {"OK"}, {{20, 86, 88, 23}}, 128, 119},
  };
  for (const auto& c : cases) {
    const message_dialog_layout got = lay_out_message_dialog(c.text, c.labels);
    EXPECT_EQ(got.icon, (box{12, 12, 32, 32})) << c.what;
    EXPECT_EQ(got.text.x, 60) << c.what;
    EXPECT_EQ(got.text.y, 12) << c.what;
    EXPECT_EQ(got.buttons, c.buttons) << c.what;
    EXPECT_EQ(got.width, c.width) << c.what;
    EXPECT_EQ(got.height, c.height) << c.what;
  }
}

// More than three buttons are reported, a style out of range is said on
// standard error; without a main window nothing is shown, so the caller
// asks on the console.
TEST(MessageBox, WithoutAMainWindowItReportsWhatItWasGivenAndShowsNothing) {
  ASSERT_EQ(get_main_frame(), nullptr);
  char yes[] = "Yes", no[] = "No", later[] = "Later", never[] = "Never";
  char* labels[] = {yes, no, later, never, nullptr};
  output_capture cap;
  int answer = 5;
  EXPECT_FALSE(message_box("message", "maybeQuit", "Quit?", 7, true, labels, 4, &answer));
  EXPECT_EQ(answer, -1);
  const std::string said = cap.out() + cap.err();
  EXPECT_NE(said.find("A question with 4 buttons shows only the first 3"), std::string::npos) << said;
  EXPECT_NE(cap.err().find("Bad message box type 7\n"), std::string::npos) << cap.err();
}

}  // namespace
