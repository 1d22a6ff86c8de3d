// The state every conflict test shares: the check mode a caller sets before
// a test, the clearance the test found, the contact spacing table (the
// layer-pair clearances are the design's, database/layer_pair_clearance.h),
// and the reading of a rule's clearance matrix with its scale and the
// router's spread extras.
#pragma once

#include <cstdint>

#include "database/rule_record.h"

struct box_typ;
struct net_typ;
struct shape_typ;
struct term_typ;

// Clearance type codes: the rows and columns of every clearance matrix.
enum clearance_type_code { CT_NONE = 0, CT_METAL = 1, CT_PIN = 2, CT_WIRE = 3, CT_VIA = 4, CT_SMD = 5, CT_AREA = 6,
                           CT_TESTPOINT = 7 };

struct check_state_typ {
  // The running check writes a line per conflict into the conflict report.
  bool report = false;
  // 0 to 4: how two shapes of one net are treated (0 exempt, 4 never exempt,
  // 1 to 3 by the same-net rules).
  int32_t mode = 0;
  // A pair of two fixed objects is never checked.
  bool skip_fixed_pairs = false;
  // The check serves the placement.
  bool placement_check = false;
  // Set by the router around its attempts: modes 1 to 3 are then stored as 0.
  bool override_mode = false;
  bool incorrect_connections = false;
  bool boundary_inter_layer = false;
  // Set by the whole-design and area checks for their duration.
  bool whole_check_running = false;
  bool whole_check_in_progress = false;
  // Set while a whole check that a user asked for runs: a wire's copper
  // inside its own pads is then measured against other nets' pads as well.
  bool wires_whole_at_pads = false;
  // Set by a pair test whose conflict is a crossing of two wire paths.
  bool crossover_found = false;
  // Set by the same-net conflict checks for their duration.
  bool same_net_check_active = false;
  // Details of the last same-net via test: bit 0 overlap, bit 1 the via fails
  // the pad-entry test, bit 4 a through via meets the pad on layer 1.
  uint32_t via_test_details = 0;
};
extern check_state_typ check_state;

void set_check_mode(bool report, int mode, bool skip_fixed, bool placement);
void set_check_override(bool on);
void set_boundary_inter_layer_check(bool on);
bool boundary_inter_layer_check_on();
void set_check_incorrect_connections(bool on);

// -- layer-pair clearances --------------------------------------------------------

// The inter-layer clearance of the class-pair rules of the two nets; -1 when
// none applies.
int32_t class_pair_layer_clearance(const net_typ* a, const net_typ* b, int type_a, int type_b, int layer_a,
                                   int layer_b, const shape_typ* shape_a, const shape_typ* shape_b);
// Rebuild the contact spacing table from the design's records; called
// whenever the rules are recompiled, with the design's layer-pair clearance
// table (database/layer_pair_clearance.h).
void build_contact_spacing_table();
// The contact spacing record of the layer pair (none outside 1..256).
struct contact_spacing_typ;
contact_spacing_typ* contact_spacing_record(int layer_a, int layer_b);
// Forgets both layer-pair tables and the computed via pad diameter (a new
// design).
void reset_clearance_tables();

// -- rule records ---------------------------------------------------------------------

// Bit row * 8 + column of the rule's set mask.
bool bit_matrix_test(const rule_typ* rule, int row, int column);
rule_typ* find_layer_rule(const layer_rule_cell* list, int layer);
// Axis 1: the smaller upper y less the larger lower y; axis 2 the same in x.
int32_t box_overlap_extent(int axis, const box_typ& a, const box_typ& b);
// The via stacking rule of the layer two terminals share as an end (2
// exact, 3 any overlap, 4 any overlap with stack cut), else 0.
int shared_end_layer_value(const term_typ* a, const term_typ* b);
// The stacking rule of a layer: 1 off (also when no layer carries one), 2
// exact, 3 any overlap, 4 any overlap with stack cut.
int via_stack_rule(int layer);

// The clearance cell (first, second) of the rule: its own value when the
// rule sets the cell itself or the fallback gives nothing, else the
// fallback's; scaled by the clearance scale.
int32_t rule_clearance_value(const rule_typ* rule, int first, int second, const rule_typ* fallback);
// The value scaled by the clearance scale, truncated toward zero.
int32_t scale_clearance(int32_t value);

// -- spread extras ------------------------------------------------------------------------

// The extras the spread command asked for, and the ones added while spreading.
rule_typ& spread_request_rule();
rule_typ& spread_rule();
// 0 stops spreading; 0x20 settles the request; 0x40 halves it one step;
// bits 1, 2, 4 take its wire-pin, wire-smd and wire-wire extras.
int set_spread_clearances(int flags);
