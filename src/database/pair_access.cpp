/*
 * Keeps the registry of pair groups and answers questions about the pairing of nets, guides and
 * wires, next to small helpers for matrices, lists and per-layer arrays. Groups hang on one
 * file-local list, and each member net points back to its group through topology; registering and
 * unregistering update both sides, and the net queries read only the back pointer. Each iterator's
 * first call sets up its state and hands over to the next call. Terminals that belong together are
 * chained through pair_partner, which the matching and cutting functions follow with a step limit.
 */
#include "database/pair_access.h"

#include <cstdlib>

#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/pair_rules.h"
#include "database/shapes/shape_chains.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "database/undo_hooks.h"

namespace {
dp_group_typ* group_list = nullptr;

}  // namespace

dp_group_typ* dp_first_group() { return group_list; }

// The walk ends either at the group itself or at the list's terminating null, so registering twice
// adds no second entry. The members' back pointers are set in both cases, which lets a repeated
// call pick up members added since.
void dp_register_group(dp_group_typ* group) {
  if (!group) return;
  dp_group_typ** p = &group_list;
  while (*p && *p != group) p = &(*p)->next;
  if (!*p) {
    group->next = nullptr;
    *p = group;
  }
  for (int i = 0; i < group->member_count; ++i)
    if (group->members && group->members[i]) group->members[i]->topology = group;
}

void dp_unregister_group(dp_group_typ* group) {
  if (!group) return;
  for (dp_group_typ** p = &group_list; *p; p = &(*p)->next) {
    if (*p == group) {
      *p = group->next;
      break;
    }
  }
  // The group is only detached, not freed, and its members array is left as it is.
  group->next = nullptr;
  // Only back pointers that still name this group are cleared; a net registered with another group
  // in the meantime keeps that one.
  for (int i = 0; i < group->member_count; ++i)
    if (group->members && group->members[i] && group->members[i]->topology == group)
      group->members[i]->topology = nullptr;
}

dp_group_typ* dp_find_group_by_name(const char* name) {
  if (!name) return nullptr;
  for (dp_group_typ* g = group_list; g; g = g->next)
    if (g->name && strings_compare_nocase(g->name, name) == 0) return g;
  return nullptr;
}

dp_group_typ* dp_net_group(const net_typ* net) { return net ? static_cast<dp_group_typ*>(net->topology) : nullptr; }

bool dp_group_named(const dp_group_typ* group) { return group && group->name; }

bool dp_net_group_named(const net_typ* net) { return dp_group_named(dp_net_group(net)); }

// The guide must itself be paired; a named group on its owner net alone is not enough.
bool dp_conn_group_named(const guide_typ* guide) {
  return guide && guide->pair && dp_net_group_named(guide->owner);
}

// Membership in a group is not sufficient: only groups of kind 0 count as pairing their nets.
bool dp_net_paired(const net_typ* net) {
  const dp_group_typ* g = dp_net_group(net);
  return g && g->kind == 0;
}

bool dp_wire_paired(const guide_typ* guide) { return guide && guide->pair; }

bool dp_conn_paired(const wire_typ* wire) {
  return wire && wire->state() != WIRE_DELETED && dp_wire_paired(wire->guide);
}

// Two nets without a group are not in the same group, hence the test of g before the comparison.
bool dp_same_group(const net_typ* a, const net_typ* b) {
  const dp_group_typ* g = dp_net_group(a);
  return g && g == dp_net_group(b);
}

net_typ* dp_first_group_net(const net_typ* net, dp_group_iter* it) {
  if (!it) return nullptr;
  // For an unpaired net the group stays null, so the first call already returns null and the
  // caller's loop does not run.
  it->group = dp_net_paired(net) ? dp_net_group(net) : nullptr;
  it->index = 0;
  return dp_next_group_net(it);
}

net_typ* dp_next_group_net(dp_group_iter* it) {
  if (!it || !it->group || !it->group->members || it->index >= it->group->member_count) return nullptr;
  return it->group->members[it->index++];
}

net_typ* dp_differential_net_partner(const net_typ* net) {
  if (!dp_net_paired(net) || is_dummy_pair_net(net)) return nullptr;
  const dp_group_typ* g = dp_net_group(net);
  // A partner is defined only for an unnamed group of exactly two; named or larger groups give
  // null.
  if (g->name || g->member_count != 2 || !g->members) return nullptr;
  if (g->members[0] == net) return g->members[1];
  if (g->members[1] == net) return g->members[0];
  // Reached when the net's back pointer names a group whose members do not include the net, so the
  // two sides disagree.
  if (trace_output_on) out_printf("## dp_differential_net_partner: pairs data corrupted.\n");
  return nullptr;
}

guide_typ* dp_first_pair_wire(guide_typ* guide, dp_pair_wire_iter* it) {
  if (!it) return nullptr;
  it->cell = nullptr;
  if (!guide) return nullptr;
  // An unpaired guide is its own one-element sequence: it is returned here, and the null cell ends
  // the iteration at the next call.
  if (!guide->pair) return guide;
  it->cell = guide->pair->guides;
  return dp_next_pair_wire(it);
}

guide_typ* dp_next_pair_wire(dp_pair_wire_iter* it) {
  if (!it || !it->cell) return nullptr;
  auto* g = static_cast<guide_typ*>(it->cell->item);
  // The iterator moves on before the guide is handed out, so the caller may drop the cell it came
  // from.
  it->cell = it->cell->next;
  return g;
}

wire_typ* dp_first_listed_wire(int* it) {
  if (!it) return nullptr;
  *it = 0;
  return dp_next_listed_wire(it);
}

// The array and count are read afresh at each call, so the index is checked against the current
// count every time.
wire_typ* dp_next_listed_wire(int* it) {
  if (!it || !dp_pair_wire_array || *it < 0 || *it >= dp_pair_wire_count) return nullptr;
  return dp_pair_wire_array[(*it)++];
}

// Follows the partners of other, looking for t. The walk starts one step past other and stops on
// returning to it, so a terminal is not found in its own chain. With limit 2 it examines two
// partners; a third means the chain is longer than its group allows or loops without passing
// other.
bool in_super_chain(const term_typ* t, const term_typ* other, int limit) {
  if (!t || !other) return false;
  int steps = 1;
  for (const term_typ* p = other->pair_partner; p && p != other; p = p->pair_partner, ++steps) {
    if (steps > limit) {
      if (trace_output_on) out_printf("### The p_super chain is messed up.\n");
      return false;
    }
    if (p == t) return true;
  }
  return false;
}

wire_typ* best_pair_match(const wire_typ* wire, const link_typ* list) {
  if (!wire) return nullptr;
  // A chain can be as long as the pair has members; without a pair, two is assumed.
  const int limit = wire->guide && wire->guide->pair ? wire->guide->pair->member_count : 2;
  const term_typ* a = wire->from;
  const term_typ* b = wire->to;
  wire_typ* best = nullptr;
  int64_t best_value = 0;
  for (const link_typ* l = list; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    const bool straight_first = in_super_chain(w->from, a, limit);
    const bool straight_second = in_super_chain(w->to, b, limit);
    const bool crossed_first = in_super_chain(w->to, a, limit);
    const bool crossed_second = in_super_chain(w->from, b, limit);
    int64_t value;
    // The listed wire may run in either direction, so both end assignments are tried. Chained at
    // both ends scores 0 and at one end 1; otherwise the score is the smaller summed distance, for
    // example 80 when straight gives 30 + 50 and crossed gives 200.
    if ((straight_first && straight_second) || (crossed_first && crossed_second)) {
      value = 0;
    } else if (straight_first || crossed_first) {
      value = 1;
    } else {
      const int64_t straight = manhattan_distance(a, w->from) + manhattan_distance(b, w->to);
      const int64_t crossed = manhattan_distance(a, w->to) + manhattan_distance(b, w->from);
      value = straight < crossed ? straight : crossed;
    }
    // The strict comparison keeps the earlier wire of the list on a tie.
    if (!best || value < best_value) {
      best = w;
      best_value = value;
    }
  }
  return best;
}

// Opens the whole ring when it closes within limit steps, else cuts only the link leaving t. A
// ring of three terminals needs a limit of at least 3; with 2 the walk stops at the third terminal
// and the other links stay.
void cut_super_chain(term_typ* t, int limit) {
  if (!t) return;
  term_typ* p = t->pair_partner;
  int steps = 1;
  while (p && p != t && steps < limit) {
    p = p->pair_partner;
    ++steps;
  }
  if (p == t) {
    term_typ* q = t;
    do {
      // The next link is read before it is cleared, or the ring could not be followed further.
      term_typ* next = q->pair_partner;
      q->pair_partner = nullptr;
      q = next;
    } while (q && q != t);
  } else {
    t->pair_partner = nullptr;
  }
}

void move_object_to(int32_t x, int32_t y, term_typ* t) {
  if (!t || (t->x == x && t->y == y)) return;
  // The shapes are moved by a difference, not to a position: from (100, 200) to (130, 180) passes
  // 30 and -20.
  move_term_shapes(t, x - t->x, y - t->y, false);
}

// The block comes from calloc, so it is released with std::free; a count of zero or less gives
// null.
int32_t* zeroed_words(int n) {
  return n > 0 ? static_cast<int32_t*>(std::calloc(static_cast<size_t>(n), sizeof(int32_t))) : nullptr;
}

double* zeroed_doubles(int n) {
  return n > 0 ? static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double))) : nullptr;
}

cell_matrix_typ* new_cell_matrix(int kind, void* data, int columns, int rows) {
  auto* m = new cell_matrix_typ;
  m->kind = kind;
  m->data = data;
  m->columns = columns > 0 ? columns : 0;
  m->rows = rows > 0 ? rows : 0;
  const size_t n = static_cast<size_t>(m->columns) * static_cast<size_t>(m->rows);
  m->cells = n ? static_cast<void**>(std::calloc(n, sizeof(void*))) : nullptr;
  // When there is no cell storage, whether from an empty size or a failed allocation, the
  // dimensions drop to 0 so that they never promise cells that do not exist.
  if (!m->cells) m->columns = m->rows = 0;
  return m;
}

// Frees the slots and the matrix, but neither the objects the cells point to nor data; those stay
// with the caller.
void free_cell_matrix(cell_matrix_typ* m) {
  if (!m) return;
  std::free(m->cells);
  delete m;
}

namespace {
void** cell_slot(const cell_matrix_typ* m, int column, int row) {
  if (!m || !m->cells || column < 0 || row < 0 || column >= m->columns || row >= m->rows) return nullptr;
  // Cells lie row by row: column 2 of row 3 in a matrix of 5 columns is slot 2 + 3 * 5 = 17.
  return &m->cells[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(m->columns)];
}
}  // namespace

void* cell_at(const cell_matrix_typ* m, int column, int row) {
  void** slot = cell_slot(m, column, row);
  return slot ? *slot : nullptr;
}

void set_cell(cell_matrix_typ* m, int column, int row, void* value) {
  // A write outside the matrix is dropped silently, as a read there gives null.
  if (void** slot = cell_slot(m, column, row)) *slot = value;
}

int cell_matrix_kind(const cell_matrix_typ* m) { return m ? m->kind : 0; }
int cell_matrix_columns(const cell_matrix_typ* m) { return m ? m->columns : 0; }
int cell_matrix_rows(const cell_matrix_typ* m) { return m ? m->rows : 0; }
void* cell_matrix_data(const cell_matrix_typ* m) { return m ? m->data : nullptr; }
void set_cell_matrix_data(cell_matrix_typ* m, void* data) {
  if (m) m->data = data;
}

link_typ* list_append(link_typ** list, void* item) {
  if (!list) return nullptr;
  link_typ* cell = new_link_to(item);
  link_typ** p = list;
  while (*p) p = &(*p)->next;
  *p = cell;
  return cell;
}

shape_typ* shape_before(shape_typ* first, const shape_typ* shape) {
  // Without the test of shape, a null argument would match the last shape, whose next is null.
  for (shape_typ* s = first; s; s = s->next)
    if (s->next == shape && shape) return s;
  return nullptr;
}

shape_typ* last_shape(shape_typ* first) { return last_shape_in_chain(first); }

link_typ* last_node(link_typ* list) { return final_slink(list); }

bool layer_array_any_set(const int32_t* array) {
  if (!array) return false;
  // Layers count from 1, and -1 stands for an unset entry; slot 0 is not examined.
  for (int i = 1; i <= design_layer_count; ++i)
    if (array[i] != -1) return true;
  return false;
}

void layer_array_copy_where(int32_t* dest, const int32_t* source, const int32_t* mask) {
  if (!dest || !source || !mask) return;
  // Any nonzero mask entry selects its layer, -1 included; the other entries of dest keep their
  // values.
  for (int i = 1; i <= design_layer_count; ++i)
    if (mask[i]) dest[i] = source[i];
}

void layer_array_copy(int32_t* dest, const int32_t* source) {
  if (!dest || !source) return;
  for (int i = 1; i <= design_layer_count; ++i) dest[i] = source[i];
}

int32_t* new_layer_int_array(const int32_t* source) {
  // One slot more than there are layers, so that the layer number indexes directly; a source must
  // reach as far as design_layer_count.
  const int n = (design_layer_count > 0 ? design_layer_count : 0) + 1;
  auto* a = static_cast<int32_t*>(std::malloc(static_cast<size_t>(n) * sizeof(int32_t)));
  if (!a) return nullptr;
  a[0] = -1;
  for (int i = 1; i < n; ++i) a[i] = source ? source[i] : -1;
  return a;
}
