// Engineering aids beside the reports: the virtual-memory test, the
// component rotation pass that shows which components would shorten their
// connections by turning, the selection debugging hook and checks of the
// nets' links that only code reaches.
#pragma once

#include <cstdint>

struct shape_typ;

// Takes memory until none is left; the run ends there (code 8).
[[noreturn]] void test_virtual_memory();
// For every component of more than eight pins whose connections would be
// shorter turned by 90, 180 or 270 degrees, prints the best rotation, shows
// the component selected and pauses.  The Manhattan length saved in total.
double best_rotation_pass();
// Prints the text, enters pause mode and answers pending events.
void pause_with_text(const char* text);
// The "debug_type" control's action on a shape picked by an area selection;
// the control's value.
int32_t debug_selected_shape(const shape_typ* shape);
// Prints a line for each wire or terminal of the nets (every net for
// "ALL", else the net named after "NN") that lacks an end or a shape.
void check_net_shapes(const char* which, const char* net_name);
// Whether a wire is in its net's list ("WIN"), a terminal in its net's
// terminal list ("TIN") or a shape in a chain ("SIS"), said in a line.
void check_membership(const char* what, const void* owner, const void* object);
