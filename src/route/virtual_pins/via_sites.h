// Via bookkeeping at terminals: stacked vias and pseudo pins joined into one
// virtual pin (and a lone one turned into a through via), the test whether a
// via fits at a point, and special nets filled with vias on a grid.
#pragma once

#include <cstdint>

struct net_typ;
struct term_typ;
struct wire_typ;

void mark_stacked_vias(term_typ* t, wire_typ* wire_list);
bool virtual_pin_fits_via(term_typ* t);
bool via_site_conflicts(int32_t x, int32_t y, term_typ* t, bool check_existing);
bool via_site_taken(int32_t x, int32_t y, const term_typ* t);
bool convert_via(term_typ* t, uint32_t undo_id);
term_typ* find_via_template(const char* name);

// The via grid of a special net, as the design reader gives it: a template
// via and the grid's start and steps.
struct net_via_grid {
  term_typ* via = nullptr;
  int32_t x0 = 0, y0 = 0, step_x = 0, step_y = 0;
};
constexpr uint32_t kViaGridNet = 1u << 19;  // first flag word of a via-grid net
void set_net_via_grid(net_typ* net, const net_via_grid& grid);
const net_via_grid* find_net_via_grid(const net_typ* net);
void place_grid_vias(net_typ* net);
void place_all_grid_vias();
// The run-wide chain of grid vias, newest first (through next_in_list).
term_typ* first_grid_via();
// Forgets the grid records and the chain (a new design).
void reset_grid_vias();
