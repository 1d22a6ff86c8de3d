// The report window: a report written to a file is shown in a window of
// its own with a search bar, a Save button and the file's text, read-only.
// Showing the same report again refreshes the window in place (appending
// when the file only grew).  A user who prefers another viewer names it in
// ZOR_REPORT_CMD; the file is then handed to that program (an argument
// vector: the variable's words and the path, never a shell line).
#pragma once

#include <optional>
#include <string>

class ZORWTextField;
class ZORWTextWindow;
class ZORWToggleButton;

// Shows the file (nothing without a main window, or when the file cannot
// be read); the key defaults to the title.  raise brings a window that is
// already up to the front.
void report_window(const char* path, const char* title, const char* key, bool raise);
// The file's bytes; none when it cannot be read.
std::optional<std::string> read_whole_file(const char* path);
// The text widget of the window shown for the three (compared exactly).
ZORWTextWindow* find_report_window(const char* path, const char* title, const char* key);
int report_window_count();
// "close_all_reports": every report window goes.
void close_all_report_windows();
// "remove_report": the first window of that path goes; false when none.
bool close_report_window_of(const char* path);

// Knuth-Morris-Pratt searches: the first occurrence of the pattern, or
// -1; the last occurrence, or a negative value.  Without case sensitivity
// both sides are folded to lower case.
long find_forward_kmp(const std::string& pattern, const std::string& text, bool case_sensitive);
long find_backward_kmp(const std::string& pattern, const std::string& text, bool case_sensitive);

// What a search of a report window reads: its field, text and case
// toggle; fresh while the pattern was edited since the last find.
struct report_search_record {
  ZORWTextField* field = nullptr;
  ZORWTextWindow* text = nullptr;
  ZORWToggleButton* case_toggle = nullptr;
  bool fresh = true;
};
// Finds the field's text forward or backward from the selection and
// selects it; not found, the beep, and the selection stays.  True when
// found.
bool report_search(report_search_record& search, bool backward);
// The Save button: the text shown into the file the chooser names; false
// when it was not written (after the message).
bool save_report_text(const ZORWTextWindow* text, const std::string& file);
