// GUI-test recording: what a form shows is written down so that a later
// run can compare it.
#pragma once

struct gui_form;

// Called each time a form is popped up or built quietly.
void note_form_shown(gui_form* form);
