// The choice of a via between two layers: the table of the via to use for
// each ordered layer pair, built from the design's via list under the
// current via usage, the single via of designs that have one, the rotated
// twins of vias whose shapes are not centred squares, and the via of
// jumpers.  Every unit that needs a via for a pair of layers asks here.
#pragma once

#include <cstdint>

struct padstack_typ;
struct term_typ;
struct wire_typ;

// Via usage kinds.
namespace via_usage_kind {
constexpr int kRouting = 32, kUseVia = 2, kTest = 8;
}

// The via template to place between layers z1 and z2, or none.
term_typ* select_via_for_layers(int z1, int z2);
// For a PIN or SMD terminal whose padstack names a via: that via when it
// spans z1..z2, else none; any other terminal asks select_via_for_layers.
term_typ* select_via_for_pin_layers(int z1, int z2, const term_typ* term);
// Makes the table match the usage kind (building it when needed).
void set_via_usage(int kind, const wire_typ* wire);
void build_via_table(int kind, const wire_typ* wire, bool prepare);
// Builds the table for routing and writes it as a matrix of via names.
void make_via_table_report(bool prepare);
term_typ* via_table_cell(int row, int column);
term_typ* via_for_pair_or_single(int row, int column);
// The first routing via through all layers, or none (reported with the
// command's name unless it is empty).
term_typ* via_require_exec(const char* command);
term_typ* through_via_of_table(const char* command);
term_typ* rotated_twin_of(const term_typ* via);
const term_typ* twin_source(const term_typ* via);
void invalidate_via_table();
void via_size_and_layers(const term_typ* via, int32_t* size, int* circular, int* low, int* high);
term_typ* smaller_via_for_pair(const wire_typ* wire, term_typ* via, int row, int column);
void assign_jumper_vias();
void print_via_cell(int row, int column);
// Whether the via has shapes on both layers (never on a cut layer).
bool via_spans_pair(const term_typ* via, int i, int j);

// The module state the maze expansion reads.
bool via_table_active();
void set_via_table_active(bool on);
// select_via_for_layers with the table used or not for this one choice;
// the table's state is left as it was.
term_typ* select_via_for_layers_by_table(int z1, int z2, bool use_table);
term_typ* single_via();
// A rotated twin was stored during the last build.
bool via_twins_exist();
// Raised by the bus and power routers while they build their table.
extern bool power_array_via_mode;
// The test-via mode: only test vias are taken.
extern bool test_via_mode;
// A copy of the via template standing at (x, y), outside the design: it
// asks what copper the via would meet there.  One copy per template, moved
// at each call.
term_typ* via_standing_at(term_typ* via, int32_t x, int32_t y);
// Forgets the table and the twins (a new design).
void reset_via_table();
// The padstack of a via template (none without one).
padstack_typ* via_padstack(const term_typ* via);
