// GUI-test recording: every form popped up while recording is examined as
// soon as it is built; the GUI variables its command templates refer to are
// recorded with their values, and on request written out as a do file of
// the form's command lines ("<form>_cmds.do") and a file of the expected
// values ("<form>_guivar.txt"), which a later run compares with its own.
#pragma once

struct gui_form;

// Called each time a form is popped up or built quietly.
void note_form_shown(gui_form* form);

// "qa_test start [silence]", "stop", "generate_test_file start|stop",
// "comp_test_file <expected> <log>"; the words after the command word.
// 0 on success, 1 on failure.
int qa_test_command();

// Recording and generating on or off together (the rule writer's use).
void gui_test_set_modes(bool on);
