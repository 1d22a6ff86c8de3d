// Pair and bundle membership as the database answers it: the group record a
// net's topology reference points to, the pair record of a guide, the
// pair-partner ring of terminals, and the small array, matrix and list
// helpers that the pair code shares.
#pragma once

#include <cstdint>

struct dp_pair_typ;
struct guide_typ;
struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// A pair (kind 0) or bundle (any other kind) of nets.  Every member's
// topology reference points at the same record.
struct dp_group_typ {
  dp_group_typ* next = nullptr;  // the group list
  const char* name = nullptr;    // null when unnamed
  int kind = 0;
  int member_count = 0;
  net_typ** members = nullptr;
  // The gap for all layers (-1 unset) and the per-layer gaps (index 1 to
  // the layer count, -1 unset; none until a layer gap is given).
  int32_t default_gap = -1;
  int32_t* layer_gaps = nullptr;
  // The member orders pair wiring can take; owned, none until planned.
  struct dp_polarity_array* polarity = nullptr;
};

// The group list.
dp_group_typ* dp_first_group();
// Links a group record at the end of the group list and points every member's
// topology reference at it.
void dp_register_group(dp_group_typ* group);
// Takes the group out of the list and clears its members' references (the
// record stays with its owner).
void dp_unregister_group(dp_group_typ* group);
// The first group whose name equals the name, without regard to case.
dp_group_typ* dp_find_group_by_name(const char* name);
dp_group_typ* dp_net_group(const net_typ* net);

bool dp_group_named(const dp_group_typ* group);
bool dp_net_group_named(const net_typ* net);
bool dp_conn_group_named(const guide_typ* guide);
bool dp_net_paired(const net_typ* net);
bool dp_wire_paired(const guide_typ* guide);
bool dp_conn_paired(const wire_typ* wire);
bool dp_same_group(const net_typ* a, const net_typ* b);
// dp_same_pair_id (wire, wire) is declared with the pair rules.

struct dp_group_iter {
  const dp_group_typ* group = nullptr;
  int index = 0;
};
// The members of a paired net's group in order; null after the last (and at
// once for a net that is not paired).
net_typ* dp_first_group_net(const net_typ* net, dp_group_iter* it);
net_typ* dp_next_group_net(dp_group_iter* it);
// The other net of an unnamed two-member pair; null otherwise.
net_typ* dp_differential_net_partner(const net_typ* net);

struct dp_pair_wire_iter {
  link_typ* cell = nullptr;
};
// The member guides of the guide's pair record; a guide without one gives
// only itself.
guide_typ* dp_first_pair_wire(guide_typ* guide, dp_pair_wire_iter* it);
guide_typ* dp_next_pair_wire(dp_pair_wire_iter* it);
// The wires of the pair router's current pair-wire array.
wire_typ* dp_first_listed_wire(int* it);
wire_typ* dp_next_listed_wire(int* it);

// Whether t is reached from other along the pair-partner ring within limit steps.
bool in_super_chain(const term_typ* t, const term_typ* other, int limit);
// The listed wire (link list of wires) whose ends correspond best to the wire's.
wire_typ* best_pair_match(const wire_typ* wire, const link_typ* list);
// Clears the whole ring when it closes within limit steps, else t's own link.
void cut_super_chain(term_typ* t, int limit);
// Moves the terminal and its shapes to (x, y), keeping the zone index current.
void move_object_to(int32_t x, int32_t y, term_typ* t);

// New zeroed arrays (free them with std::free); null for n <= 0.
int32_t* zeroed_words(int n);
double* zeroed_doubles(int n);

// A matrix of pointers, stored row after row, all null at creation.
struct cell_matrix_typ {
  int kind = 0;
  int columns = 0;
  int rows = 0;
  void* data = nullptr;
  void** cells = nullptr;
};
cell_matrix_typ* new_cell_matrix(int kind, void* data, int columns, int rows);
void free_cell_matrix(cell_matrix_typ* m);
// Outside the matrix (or for none) reads give null and writes do nothing.
void* cell_at(const cell_matrix_typ* m, int column, int row);
void set_cell(cell_matrix_typ* m, int column, int row, void* value);
int cell_matrix_kind(const cell_matrix_typ* m);
int cell_matrix_columns(const cell_matrix_typ* m);
int cell_matrix_rows(const cell_matrix_typ* m);
void* cell_matrix_data(const cell_matrix_typ* m);
void set_cell_matrix_data(cell_matrix_typ* m, void* data);

// A new cell holding the item at the end of the list; the cell.
link_typ* list_append(link_typ** list, void* item);
// The shape of the chain whose next is the shape; null when none is.
shape_typ* shape_before(shape_typ* first, const shape_typ* shape);
shape_typ* last_shape(shape_typ* first);
link_typ* last_node(link_typ* list);

// Per-layer integer arrays: entries 1 .. design_layer_count, -1 unset
// (free them with std::free).
bool layer_array_any_set(const int32_t* array);
void layer_array_copy_where(int32_t* dest, const int32_t* source, const int32_t* mask);
void layer_array_copy(int32_t* dest, const int32_t* source);
int32_t* new_layer_int_array(const int32_t* source);
