// What the placement files share with the design reader, which reads the
// placement section of designs and sessions: the style of back-side
// rotations and the changed marks of the components.
#pragma once

// How a back-side rotation is written and read.
enum place_flip_style_code { FLIP_MIRROR_FIRST = 0, FLIP_ROTATE_FIRST = 1 };
extern int place_flip_style;

// Clears the changed mark of every component.
void clear_changed_marks();
