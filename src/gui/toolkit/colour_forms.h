// The keywords of the Color Palette form that "setup_form" hands on: the
// chip choices and the form's initialisation.
#pragma once

// Runs the colour form's handler of the name, which reads its own
// arguments from the command line: 0, or 1 when the name is not one of the
// colour form's.
int colour_form_lookup(const char* name);
