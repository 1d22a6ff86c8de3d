// The antenna rule report: the pins that violate antenna rules, the antenna
// data of IO ports and component pins, the antenna parameters of layers and
// vias, and the antenna input data of image pins.
#pragma once

#include <cstdio>

struct term_typ;

// (destination, format): a destination "(" opens an option list read from
// the command line ("format yarb" selects the framework syntax of the
// output data), after which the destination follows.  The argument points
// to the format (none: 0).  0, or 1 on failure.
int report_antenna(const char* destination, void* format);

void print_antenna_pins(FILE* stream, bool violations_only);
void print_pin_antenna_data(FILE* stream, const term_typ* pin, void* violation_context);
void print_layer_antenna_parameters(FILE* stream);
void print_via_antenna_parameters(FILE* stream);
void print_image_antenna_input(FILE* stream);
void print_io_port_antenna_output(FILE* stream);
