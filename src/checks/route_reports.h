// Reports over routing state (ports, conduits, global routing, conflicts,
// corners, the demand histogram) and the violation lines the checkers write
// into the open conflict report.
#pragma once

#include <cstdint>

struct shape_typ;

int report_port(const char* destination, void* = nullptr);
int report_ioport(const char* destination, void* = nullptr);
int report_conduit(const char* destination, void* = nullptr);
int report_gr_blk_pin(const char* destination, void* = nullptr);
int report_groute_layer_direction(const char* destination, void* = nullptr);
int report_groute_failure(const char* destination, void* = nullptr);
// The argument is non-null for the selected nets only.
int report_groute_length(const char* destination, void* selected_only = nullptr);
// The violation kinds listed are those of the working check types.
int report_conflict(const char* destination, void* = nullptr);
int report_corners(const char* destination, void* = nullptr);
int report_histgram(const char* destination, void* = nullptr);
// The connections still to route, net by net, with both ends located.
int report_unconn(const char* destination, void* = nullptr);

// The violations written into the conflict report since it started.
extern int report_violation_count;
void report_jumper_length_total(int count);
void report_testpoint_clearance(const shape_typ* a, const shape_typ* b, const char* text, int layer, int32_t minimum);
void report_clearance_violation(const shape_typ* a, const shape_typ* b, int number, bool crossover, int layer,
                                int32_t minimum);
void report_reentrant_violation(const shape_typ* a, const shape_typ* b, int number);
void print_violation_net_line(const shape_typ* s);
void print_violation_component_line(const shape_typ* s);
