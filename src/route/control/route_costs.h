// The route cost table: the costs in force for the current pass, by which
// the maze search prices every probe.  Integer costs of 2048 or more are
// forbidden; real costs are per database unit once a pass has set them.
#pragma once

#include <cstdint>

#include "rules/routing_controls.h"

struct route_cost_table {
  double fanout_length_factor = 0.0;
  double wrong_way = 10.0;            // "way"
  double wrong_way2 = 10.0;
  double per_unit_length = 0.0;       // "per unit length"
  double groute_congestion = -1.0;
  double extra_away = 10.0;           // "extra away from the target"
  int32_t narrow_pin = 100;
  int32_t bend = 2;                   // "bend point"
  int32_t fanout_via = 0;
  int32_t via_to_wire_clearance = kForbidCost;  // "via clearance violation to wire"
  int32_t cycle_increment = 100;
  int32_t cycle_cost = 0;
  int32_t crossing = kForbidCost;  // "probe crossing wire"
  int32_t current_cost = 0;           // the bucket being expanded
  int32_t diagonal = kForbidCost;
  int32_t move_away = 2;              // "move away from the target"
  int32_t excess = 0;                 // length-excess cost
  int32_t first_smd_via = -1;         // "first via cost for SMD pads"
  int32_t debug_cost = 0;
  int32_t keepout_halo = 100;
  int32_t off_center = 4;             // "off center at terminal"
  int32_t off_grid = 8;               // "off wire grid"
  int32_t overlap = 0;
  int32_t parallel = kForbidCost;
  int32_t penalty_box = 0;
  int32_t probe = 1;                  // "each probe"
  int32_t push = 0;
  int32_t random_range = 0;           // "range of random number"
  int32_t repulse = 10;
  int32_t shortage = 0;
  int32_t long_side = 10;             // "connect to long side of SMD"
  int32_t pin_exit = 100;
  int32_t wire_to_via_clearance = kForbidCost;  // "wire clearance violation to via"
  int32_t tandem = kForbidCost;
  int32_t cost_limit = 2047;          // of the search in progress
  int32_t narrow_probe = 0;           // "usage of a narrow probe"
  int32_t tjoint_wire = 0;            // "tjoint at a wire"
  int32_t tjoint_via = 0;             // "tjoint at a via"
  int32_t via = 50;                   // "usage of a via"
  int32_t cross_formula = 0;
  int32_t layer_coeff = 1;
  int32_t reserve_track = 2;
  int32_t unsel_layer = 10;
  int32_t via_threshold = -2;
  int32_t zero_cap = 5;
  int32_t overflow = 2;
  int32_t stub_violation = 0;
  int32_t maze_via_factor = 2;
  // What a pair's members cost to lay out of a fat terminal in one order:
  // per member, per segment beyond the first and per crossed owner; and the
  // step by which an escape shifted off the pin's line costs more.
  int32_t pair_base_factor = 1;
  int32_t pair_segment_factor = 2;
  int32_t pair_crossing_factor = 2048;
  int32_t pair_escape_step = 3;
};

// The table in force.
extern route_cost_table route_costs;
// Whether the table in force lets a search make no conflict at all: wire
// crossings and via clearances both forbidden.
inline bool route_conflicts_forbidden() {
  return route_costs.crossing >= kForbidCost && route_costs.wire_to_via_clearance >= kForbidCost &&
         route_costs.via_to_wire_clearance >= kForbidCost;
}
// Writes the defaults of a pass (the IC ones in IC mode); the fanout values,
// the cycle cost, the current cost, the overlap cost and the cost limit keep
// their values.
void reset_route_costs(route_cost_table& table);
// Sets every cost of the table in force to 0 but the few that keep a single
// connection clean and short: crossings and via clearances forbidden, bends,
// excess, probes and the off-centre cost small, moving away and a via at the
// prices given.  The cost limit and the current cost keep their values.
void plain_route_costs(int32_t move_away, int32_t via);
// Completes the table of the current pass: the "fence" setting, the via
// adjustment, the user's values, the derived costs, the conversion of the
// real costs to database units.
void set_route_costs();
// Takes from a table that set_route_costs completed the fields the user's
// cost or tax records give (the conflict costs aside); every other field of
// the table in force stays.
void take_user_given_costs(const route_cost_table& from);
// "Current costs" and one line per labelled cost.
void print_route_costs();
// A user value on one field: the absolute value when 0 or more, else the
// percentage when above 0; an integer field at 2048 or more never changes.
// The real form also divides by the pseudo inch.
void apply_cost_override(int32_t& field, int32_t absolute, int32_t percent);
void apply_real_cost_override(double& field, double absolute, double percent);

// The user schedule: per table ("crossing", "squeeze", "via",
// "wrong_way") entries 1-16, -1 unset; the mark says any entry is set.
constexpr int kScheduleEntries = 17;
struct user_schedule_tables {
  int16_t crossing[kScheduleEntries];
  int16_t squeeze[kScheduleEntries];
  int16_t via[kScheduleEntries];
  int16_t wrong_way[kScheduleEntries];
  bool set = false;
};
extern user_schedule_tables user_schedule;
void clear_user_schedule();
// Stores entry index of the named table (index -1: prints the table; value
// -1: clears the entries from index on).  0, or 1 for an index above 16 or
// an unknown name (which is reported).
int parse_schedule(const char* name, int index, int value);
// The "schedule" word: a table name and values.
int schedule_command();

// The cost record that the cost and gcost commands give, and the tax record
// of the same layout that the tax command gives for the later passes: -1
// where the user gave nothing and the pass keeps its own value.
struct router_cost_record {
  double way = -1.0;
  double distance = -1.0;
  double groute_congestion = -1.0;
  double extra = -1.0;
  int32_t narrow_pin = -1, bend = -1, contact = -1, cycle = -1, crossing = -1, diagonal = -1, drag = -1, excess = -1,
          off_center = -1, off_grid = -1, overlap = -1, parallel = -1, penalty = -1, push = -1, random = -1,
          shortage = -1, side_exit = -1, squeeze = -1, tandem = -1, thin = -1, tjwire = -1, tjvia = -1, via = -1,
          cross_formula = -1, layer_coeff = -1, reserve_track = -1, unsel_layer = -1, via_threshold = -1,
          zero_cap = -1, overflow = -1;
};
extern router_cost_record user_costs;
extern router_cost_record user_taxes;
// Sets both user records to unset (a design load).
void clear_user_costs();
