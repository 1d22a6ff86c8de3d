// The padstack and via reports of the report command, and the padstack
// section of the rules report.
#pragma once

#include <cstdio>

// (destination, argument) -> 0, or 1 when the report cannot be written.
int report_padstack(const char* destination, void* argument);
int report_vias(const char* destination, void* argument);
int report_stackviadepth(const char* destination, void* argument);
// The count of jumper wires goes to the output; the file holds the frame.
int report_jumpers(const char* destination, void* argument);
void print_padstack_rules_section(FILE* f);

struct term_typ;
// The number of vias stacked at the via's point down to and including it,
// following the wires to vias of lower first layer; branches add up.
int stacked_via_depth(term_typ* via);
