// Paired connections of a pair or bundle: the member nets' pair ends are
// matched into rows (one terminal of every member at one place of the
// design), rows are joined into pin groups, and every join becomes one
// guide per member net, all tied by one pair record.  So every member of a
// group is broken up with the same topology, connection for connection.
#pragma once

#include <cstdint>

#include "database/guide.h"

struct cell_matrix_typ;
struct dp_group_typ;
struct guide_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// The planning's row of a terminal: -1 no row, -2 finished, else its row.
int dp_pair_row(const term_typ* t);
void dp_set_terminal_row(term_typ* t, int row);
// Every pair end of every member gets the row value; -1 and 0 (no row, as
// before and after a planning) forget every row.
void dp_set_group_rows(const dp_group_typ* group, int value);

// -1 when a is nearer to t, 1 when b is, 0 on a tie or a missing terminal;
// a candidate sharing layers with t counts a third of its distance.
int dp_compare_by_distance(const term_typ* t, const term_typ* a, const term_typ* b);
// Whether q is a better row partner of the reference p than the best s so
// far: same component, p's node kind first, then distance.
bool dp_better_row_candidate(const term_typ* p, const term_typ* s, const term_typ* q);
// The terminal matrix of the group (a column per member, a row per matched
// place), none when fewer than two rows are complete; free it with
// free_cell_matrix.  limit is the proximity limit of the fill pass.
cell_matrix_typ* dp_match_terminal_rows(dp_group_typ* group, int32_t limit);

// Joins the complete rows of the matrix into pin groups and makes the
// paired connections; their number.
int dp_plan_pin_groups(dp_group_typ* group, cell_matrix_typ* matrix);
// Joins every pair end that no row took to its nearest rowed terminal; the
// number of guides made.
int dp_link_leftover_terminals(dp_group_typ* group);

// The net's guide between a and b (made, with the pair marks, when there
// is none); with make_wire also its unrouted wire.
guide_typ* dp_make_pair_guide(term_typ* a, term_typ* b, bool make_wire);
// The unrouted wire realising the guide; none when, without force, its
// ends are already joined by routed wiring.
wire_typ* dp_make_guide_wire(guide_typ* guide, bool force);
// Frees the net's guides that pair planning did not make; their number.
int dp_drop_unpaired_guides(net_typ* net);
// Makes again the wires of the net's planned pair guides; their number.
int dp_remake_pair_guide_wires(net_typ* net);
// Whether the net carries guides of the present planning.
bool dp_net_has_planned_guides(const net_typ* net);
// Parts the net's guides from their pairs and makes its planned guides
// plain ones (a net leaving its group).
void dp_release_planned_guides(net_typ* net);
