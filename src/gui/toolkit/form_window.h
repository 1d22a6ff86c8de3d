// The window of a form that is up: the form's laid-out widget tree drawn by
// the toolkit itself (labels, buttons, fields, separators and the action
// area), so that it looks the same on every desktop.  A click on a button
// runs what the button runs; Escape and the close box cancel the form, so
// that closing is the command "popdown_form <name>" as always.
#pragma once

#include <memory>
#include <vector>

struct gui_form;

// Opens the form's window beside the main frame; nothing without a main
// frame or when the form has no widgets.
void open_form_window(gui_form* form);
// Paints the form's window again, or every form window, after their
// widgets changed outside their own events.
void repaint_form_window(gui_form* form);
void repaint_form_windows();
// Brings the form's window to the front; false when it has none.
bool raise_form_window(gui_form* form);
// Closes the form's window, if it has one (its form is going).
void close_form_window(gui_form* form);
// The connections of the open form windows, to wait on.
std::vector<int> form_window_connections();
bool form_windows_pending();
// At the end of the run.
void close_all_form_windows();
// Handles the events that wait for the form windows; false when none did.
bool pump_form_windows();
