// How hard one connection is attacked: the attack level (how far routing
// has come), the share, aside and plow levels, the attempt mode, and the
// per-attempt adjustments of the route cost table.  The per-pass loop sets
// them before each attempt and restores the costs after it.
#pragma once

#include <cstdint>

struct term_typ;
struct wire_typ;

// The settings read once per route command and at pass start.
struct attempt_settings {
  int inspect_fail = -1;
  int use_far_via = -1;
  int inspect_pass = -1;
  int inspect_wire = -1;
  int reform_maze = -1;
  int reform_pass = -1;
  int32_t escape_limit = 0;
  int stretching = -1;
  int widening = -1;
  int use_new_envelope = -1;
  int enlarge_term = -1;
  int soft_fence = 0;
  int crossing_allowed = 0;
  int always_diag = -1;
  // Pass start: the short-cut flag, the diagonal mode of the pass and the
  // slant flags.
  bool short_cut = false;
  int diagonal_mode = 0;
  bool limit_slant_diag = false;
  bool limit_slant_hv = false;
  bool slant_third = false;
  // Deadlock breaking of the pass.
  int deadlock_level = 0;
  int deadlock_depth = 0;
};
extern attempt_settings attempt_config;

// Recomputes the attack level from the completion of the design (or takes
// the "attack_level" setting between 1 and 99) into route_attempt and
// answers it; the unrouted and conflict counts of the count are kept.
int attack_level_setup();
// Lets the status report and the summary refresh the level.
void install_attack_level_hook();
// What the last attack_level_setup counted.
struct attack_counts {
  int counted = 0;
  int unrouted = 0;
  int conflicting_shapes = 0;
};
const attack_counts& last_attack_counts();

void read_attempt_settings();
void read_route_direction_settings();
// Whether the user asked for diagonal routing (whatever the pass makes of
// it).
bool diagonal_routing_requested();
// Deadlock breaking for the pass: on only in conflict reduction at attack
// level 50 or more, at stage 7 or 9, with 1 to 200 conflicts in the pass
// record, and "deadlock" not 0.
void deadlock_setup(int pass_conflicts);
int uncross_value();
bool dloop_wanted(int cycle);

// Clears the share, aside and plow levels, the push request and the
// attempt mode (a new command kind).
void clear_attempt_options();
// The push request of a conflict-reduction pass (0 none, 1 pending).
void set_push_request(int request);

// Per attempt, in this order.
void set_attempt_via_costs(const term_typ* from, const term_typ* to);
void apply_attack_margin(wire_typ* connection, int conflict_level, int crossings, int clearances, bool troubled,
                         bool unrouted_at_start, int32_t margin_limit);
void set_attempt_levels(int share, int aside, int sharing_setting, int aside_setting, int plow_setting,
                        int conflict_level, bool troubled, bool last_pass);
// had_wiring_conflicts: the old wiring had crossings or clearance
// violations; mode: the loop's mode.
void dynamic_costing(wire_typ* connection, bool troubled, bool unrouted_at_start, int mode, int crossings,
                     int clearances, bool had_no_wiring);
