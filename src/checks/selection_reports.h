// The table of everything the user has selected: nets, components, images,
// guides, wires and pins, a section each with its head, column titles and
// total, in the column formats of the net tables.
#pragma once

#include <cstdio>

struct image_typ;
struct place_typ;

// "selected_objects": an empty destination or "window" (exactly so) is the
// report window; any other text names a file.  0, or 1 on failure.
int report_select_object(const char* destination, void* argument);

// The sections; each 1 when it printed an object.
int print_selected_nets(FILE* stream);
int print_selected_components(FILE* stream);
int print_selected_images(FILE* stream);
int print_selected_guides(FILE* stream);
int print_selected_wires(FILE* stream);
int write_selected_pins(FILE* stream);

void print_component_line(FILE* stream, const place_typ* component);
void print_image_line(FILE* stream, const image_typ* image);
