// The violation lines the checkers write into the open conflict report, and
// the count of them that the conflict report prints.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;

// The violations written into the conflict report since it started.
extern int report_violation_count;
void report_jumper_length_total(int count);
void report_testpoint_clearance(const shape_typ* a, const shape_typ* b, const char* text, int layer, int32_t minimum);
void report_clearance_violation(const shape_typ* a, const shape_typ* b, int number, bool crossover, int layer,
                                int32_t minimum);
void report_reentrant_violation(const shape_typ* a, const shape_typ* b, int number);
// A pin a pin check marked (no wire can leave it, it is too small, it is
// off the wire grid): the title, the pin's name, then the shape its marker
// stands on and its net.
void report_pin_violation(const term_typ* pin, const char* title);
void print_violation_net_line(const shape_typ* s);
void print_violation_component_line(const shape_typ* s);
