// Visiting: "visit init" collects the problems of chosen types (crossings,
// clearances, unroutes, markers, bends, incomplete and redundant wiring,
// unfanned pins, off-grid objects and more) into one list; "first", "next",
// "previous", "current" and "item" then zoom the view to one item, show its
// description and optionally limit the visible layers to its layers.
#pragma once

#include <cstdint>
#include <string>

struct term_typ;
struct wire_typ;

struct visit_item {
  int32_t zlo = 0, zhi = 0;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int32_t category = 0, kind = 0;
  visit_item* next = nullptr;
  visit_item* prev = nullptr;
  std::string text;
};

// The "visit" command: its words from the command line; 0, 1 on failure, -2
// for an unknown word.
int visit_command();
// how: 0 reset, 1 first, 2 current, 3 next, 4 previous, 5 the n-th item.  0
// when an item was shown, 1 when there is no such item, 2 for a bad how.
int visit_navigate(int how, int n);
void visit_show(visit_item* item);
void visit_remove_kind(int category, int kind);
// Reads type words from the command line and collects (or removes) each.
int collect_visit_types(bool remove);
void update_visit_form();
// The set-up of the form "visit".
void visit();
// Puts "visit" in the command table; the selection commands' family does it.
void register_visit_command();

// What the list holds.
int visit_item_count();
int visit_current_index();
visit_item* visit_first_item();
visit_item* visit_current_item();
int visit_scale_percent();
bool visit_limit_layers();
// Destroys the list and every setting (a new design, tests).
void reset_visits();

// -- hooks of the collectors; they do nothing outside a collection ------------------------

bool visit_collecting();
// An item for a violating connection (each connection once).
void visit_add_violating_connection(wire_typ* connection);
void visit_add_pin_description(term_typ* pin);
void visit_add_term_location(term_typ* term, int32_t x, int32_t y, const char* label);
void visit_record_grid_reason(int code, int32_t grid, int32_t offset);
void visit_record_manufacturing_grid(int32_t grid, int layer);
// The text of a grid reason code ("" for an unknown code).
const char* visit_grid_reason_text(int code);
