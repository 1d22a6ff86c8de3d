// What the system shows about a shape and its owner: the measure report of a
// picked object (through message keys, so that it reaches the message
// area), the report of a penalty marker, the design-rule summary, and the
// debugging printers of directions, points, wires, guides, probes,
// terminals, nets and shields that every subsystem's traces use.  Lengths
// are shown in the current user unit.
#pragma once

#include <cstdint>
#include <cstdio>

struct guide_typ;
struct net_typ;
struct penalty_marker;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The measure report of the shape, then its owner's report.
void print_shape_info(const shape_typ* s);
// The owner's report by owner kind.
void print_object_info(const shape_typ* s);
void print_penalty_info(const penalty_marker* marker);
// Debug output: the clearances of the shape's net class.
void print_clearance_summary(const shape_typ* s);
// The via grid and per layer its grid, direction, width and clearance.
void show_design_rules();
// Debug dump of a net's structure (the control "show_net_mode" chooses
// what); the net given, else the one of that name.
void show_net(const net_typ* net, const char* name, const char* title);

// "signal" for all layers, one layer's name, "a to b", a reference's name.
void format_shape_layers(const shape_typ* s, char* buffer, size_t size);

// -- debugging printers ------------------------------------------------------------------
void debug_note(const char* text);
void print_int_field(const char* name, int value, char tail);
void print_long_field(const char* name, long value, char tail);
void print_dbu_field(const char* name, int32_t value, char tail);
void print_user_field(const char* name, double value, char tail);
void print_dbu_point(int32_t x, int32_t y, const char* tail);
void print_dir_short(int dir, int n);
void print_dir_long(int dir);
void print_term_kind(const term_typ* t, const char* text);
void print_probe(const char* title, const shape_typ* probe);
void print_probe_bk_chain(const shape_typ* probe);
void print_probe_chain(const shape_typ* probe);
void print_wire(const wire_typ* w, const char* text);
void fprint_wire(FILE* file, const wire_typ* w);
void print_wire_brief(const wire_typ* w, const char* text);
void print_guide(const guide_typ* g);
void print_path_chain(const shape_typ* chain, const char* title);
void print_shield_structure(const wire_typ* w);
void print_net_shields(const net_typ* net);
void print_open_wires(const net_typ* net, const char* name);
// Mode 1 or 3: the wires without an end; 2 or 3: the terminals and wires
// that break the island structure.
void print_net_islands(net_typ* net, const char* name, int mode);
net_typ* find_net_in_list(const char* name);
