#include "gui/toolkit/gui_tests.h"

// Stand-in until "qa_test" records forms: nothing is written.
void note_form_shown(gui_form*) {}
