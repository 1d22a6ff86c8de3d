// The message dialog: a catalogue message shown beside the main window
// with its icon and up to three answer buttons, drawn by the toolkit
// itself.  A modal dialog holds the run until a button is pressed and
// gives the asker that button's index; a modeless one stays up on its own
// until a button takes it down.  Escape and the close box only beep: an
// answer is one of the buttons.
#pragma once

#include <string>
#include <vector>

// Where the dialog's parts stand, in its own pixels: the icon at the top
// left, the text beside it as large as its lines, and the buttons in one
// row below both (each as wide as its label needs, at least the standard
// width), centred under the text when the row is narrower than it.
struct message_dialog_layout {
  struct box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const box&) const = default;
  };
  box icon, text;
  std::vector<box> buttons;
  int width = 0, height = 0;
};
message_dialog_layout lay_out_message_dialog(const std::string& text, const std::vector<std::string>& labels);

// Shows the text with the buttons (at most three: more are reported and
// left out; none shows "OK") and the icon of the style (0 information,
// 1 warning, 2 error; another style is reported and taken as 2).  Modal,
// *answer is the index of the button pressed; modeless, -1 at once.  A
// button pressed lowers the entry's count of popups shown.  False, with
// nothing shown, without a main window or when the dialog's window cannot
// be made.
bool message_box(const char* kind, const char* mnemonic, const char* text, int style, bool modal,
                 char* const* labels, int count, int* answer);

// The modeless dialogs that are up: their connections to wait on, whether
// an event of theirs waits, their events handled (false when none was),
// and all of them taken down at the end of the run.
std::vector<int> message_dialog_connections();
bool message_dialogs_pending();
bool pump_message_dialogs();
void close_all_message_dialogs();
