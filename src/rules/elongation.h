// Wire elongation: routed wires shorter than their length rules ask are
// lengthened by folding trombone, accordion and sawtooth patterns into their
// straight segments and by pulling the turns of existing patterns further
// out; wires longer than their maximum have those turns pulled in.  The
// pattern dimensions come from the wire's high-speed properties, its layer
// and its layer rule; the free space beside a segment is found with probes
// grown from the segment (the keystone probes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// -- what the floors above lend the elongation ---------------------------------------------------
// The length window of a wire is the router's, the conflict test and the
// merging of a changed wire are the checker's; both sit above the rules, so
// they are reached through this table, which the router fills in.  Unset,
// no window is known and nothing is lengthened.
struct elongation_hooks {
  // The wire's window as two slacks: room below its maximum (negative: too
  // long) and surplus over its minimum (negative: too short); INT_MIN unset.
  void (*length_window)(wire_typ* wire, int32_t* upper, int32_t* lower) = nullptr;
  // Whether the last window asked for a minimum far beyond the estimate of
  // its set (more than two and a half times it): a wire that must grow that
  // much is given accordions from the start and wider room for them.
  bool (*long_minimum)() = nullptr;
  // Re-reads the length settings and re-plans the constraint model.
  void (*setup_length_rules)() = nullptr;
  // Whether a path shape that is not in the zone index would conflict.
  bool (*shape_conflicts)(shape_typ* shape) = nullptr;
  // The clearance the two shapes must keep on the layer (0: none).
  int32_t (*clearance)(shape_typ* a, shape_typ* b, int layer) = nullptr;
  // Merges the collinear segments of a zoned wire chain (with undo).
  void (*merge_zoned_chain)(shape_typ* first) = nullptr;
  // The post-route checks of a changed wire's corners: direction codes that
  // disagree with the points are recoded, sharp or broken corners traced.
  void (*check_wire_corners)(wire_typ* wire) = nullptr;
  // Recodes the segments of the wire whose direction codes disagree with
  // their points (the direction check alone, without the corner traces).
  void (*check_wire_directions)(wire_typ* wire) = nullptr;
  // Whether the terminal's exit rules forbid leaving it northwards (1),
  // southwards (2), eastwards (3) or westwards (4); unset, none does.
  bool (*exit_blocked)(const term_typ* terminal, int side) = nullptr;
  // Sets the layers' wire grids aside while a pair's wires move, unless the
  // pair's geometry snaps to the grid: the two wires seldom sit on the grid
  // alike, and a move snapped for one is not the other's.  True when they
  // were set aside; put back by restore_layer_grids.
  bool (*set_pair_grids_aside)(const wire_typ* wire) = nullptr;
  void (*restore_layer_grids)() = nullptr;
  // The fast length check of a changed wire: non-zero when its net now
  // breaks a crosstalk rule (a coupled run longer than its segment rule's
  // limit, or noise over a net's maximum), as a pattern folded beside
  // another net's wire may.  Brought up to the design's rules at the start
  // of every elongation pass; in force only while some such rule is.
  void (*prepare_fast_length_check)() = nullptr;
  bool (*fast_length_check_active)() = nullptr;
  int (*fast_length_check)(wire_typ* wire) = nullptr;
};
elongation_hooks& elongation_hook_table();

// Whether the fine length adjustment checks the wire's direction codes
// before it starts and after every square-turn move (on from the start): a
// turn found from a stale code would move the wrong segment.
extern bool elongation_direction_check;

constexpr int32_t kElongUnset = -2147483647 - 1;
constexpr int32_t kElongUnlimited = 2147483647;
inline bool elong_set(int32_t v) { return v != kElongUnset && v != kElongUnlimited; }

// -- pattern parameters and the length deficit ----------------------------------------------------
struct pattern_parameters {
  bool trombone = true, accordion = true, sawtooth = false;
  int32_t base_spacing = 0;
  int32_t pattern_pitch = 0;
  int32_t double_pitch = 0;
  int32_t trombone_gap = 0;
  bool trombone_gap_given = false;
  int32_t trombone_run_length = kElongUnset;
  bool trombone_run_given = false;
  int32_t accordion_max = kElongUnlimited, accordion_min = kElongUnset;
  bool accordion_max_given = false, accordion_min_given = false;
  int32_t sawtooth_max = kElongUnlimited, sawtooth_min = kElongUnset;
  bool sawtooth_max_given = false, sawtooth_min_given = false;
  int32_t sawtooth_gap = 0;
  bool sawtooth_gap_given = false;
  bool min_accordion_gap = false;
  int32_t max_extra = kElongUnlimited;
  int32_t max_extra_copy = kElongUnlimited;
  // The layer whose wire grid the builders snap to, and the width of the
  // wire being patterned.
  int layer = 1;
  int32_t width = 0;
};
pattern_parameters& elongation_parameters();

// The named settings read at the start of every pass ("min_amp_multiplier",
// "force_max_amp"); -1 unset.
struct elongation_settings {
  int min_amp_multiplier = -1;
  int force_max_amp = -1;
};
elongation_settings& elongation_setting_values();
void read_elongation_settings();

void compute_pattern_parameters(int layer, wire_typ* wire);
int32_t length_change_wanted(wire_typ* wire, int32_t upper, int32_t lower, bool* exact);
bool length_within_window(wire_typ* wire, int32_t upper, int32_t lower);
int32_t segment_manhattan_length(const shape_typ* segment);
// The length a run of segments adds over the straight way between its ends.
int32_t gained_length(const shape_typ* first, const shape_typ* last);
// The window of the wire through the router's hook (both unset without it).
void elongation_window(wire_typ* wire, int32_t* upper, int32_t* lower);
// The long-minimum mark of the last window through the same hook (false
// without it).
bool elongation_long_minimum();
// Whether the design's rules give length limits or matches at all.
bool elongation_length_rules();

// -- pattern geometry -----------------------------------------------------------------------------
struct elong_point {
  int32_t x = 0, y = 0;
  friend bool operator==(const elong_point&, const elong_point&) = default;
};
// A copy of a straight segment, trimmed to the free space chosen for it.
struct elong_template {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int dir = 0;
};

int turn_clockwise(int dir);
int turn_counter_clockwise(int dir);
// The canonical move direction turned by the base and mirrored when asked.
int rotate_move(int move, int base, bool mirror);
// The points of count moves of the table (cycled) from the start.
std::vector<elong_point> trace_pattern(int base, int count, elong_point start, const int32_t* lengths,
                                       const int* moves, int table_size, bool mirror);

// The three builders on the parameters in force; each gives the corner
// points from the template's start of the pattern to its end on the base
// line, or nothing when the pattern does not fit.
std::vector<elong_point> build_trombone(const elong_template& t, int32_t amp1, int32_t amp2, int32_t change);
std::vector<elong_point> build_accordion(const elong_template& t, int32_t amp1, int32_t amp2, int32_t change);
std::vector<elong_point> build_sawtooth(const elong_template& t, int32_t amp1, int32_t amp2, int32_t change);
// The length the point path adds over the straight way between its ends.
int64_t points_gained_length(const std::vector<elong_point>& points);
// Shortens the U-turns of a point path by about the excess; the count of
// U-turns shortened.
int remove_excess(std::vector<elong_point>* points, int32_t excess);

// The wire's own rules (its class, net, from-to and wire rules over the
// layer's) become the layers' current values, which the pattern pitch and
// the free-space probes read; left as the last wire set them, a net that
// keeps a wider clearance would be patterned, and its patterns recognised,
// at another net's pitch.
void refresh_wire_rule(wire_typ* wire);
// After a pattern went in or turns moved: the corner checks on the wire,
// then its collinear segments merged (zoned again, with undo).
void tidy_wire(wire_typ* wire);

struct ZORUndoCheckpointRecord;
// A change tried under the fast length check: while the check is in force
// the wires are kept as they were at the start, and the change is taken
// back when the check reports either wire afterwards.  Left unsettled, the
// change stands.
class fast_length_guard {
 public:
  fast_length_guard();
  ~fast_length_guard();
  fast_length_guard(const fast_length_guard&) = delete;
  fast_length_guard& operator=(const fast_length_guard&) = delete;
  // True when the change stands; false when it was taken back.
  bool keep(wire_typ* a, wire_typ* b = nullptr);

 private:
  ZORUndoCheckpointRecord* checkpoint_ = nullptr;
};

// -- free space beside a segment --------------------------------------------------------------------
struct elong_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int32_t width() const { return xhi - xlo; }
  int32_t height() const { return yhi - ylo; }
};
// The free boxes (for the centre line of a wire of the segment's width)
// grown from the segment's centre line in direction 1 up, 2 down, 3 right
// or 4 left up to depth; same_net_free: the wire's own net is no obstacle.
std::vector<elong_box> keystone_probes(shape_typ* segment, int direction, int32_t depth, bool same_net_free,
                                       int32_t min_size);
double score_probe(const elong_box& probe, int kind, int dir, bool* stop, int32_t needed);
// What lies at the two ends of a segment: the segments before and after it
// in its wire (none at a wire end) and the wire's two terminals.
struct pattern_space_ends {
  const shape_typ* previous = nullptr;
  const shape_typ* next = nullptr;
  const term_typ* from = nullptr;
  const term_typ* to = nullptr;
};
// The best box on each side of the segment (false when the side has none);
// the y sides of an E or W segment come first, the x sides of an N or S
// one.  A box that meets the need stops the search: the second side is
// then not searched.
void find_pattern_space(int kind, shape_typ* segment, const pattern_space_ends& ends, int32_t needed, bool* has1,
                        elong_box* box1, bool* has2, elong_box* box2);

// Replaces the segment by its first point, the path and its last point
// (the path taken from whichever of its ends lies nearer the segment's
// start), zoned again with undo; the new segments carry the pattern mark
// and the work mark.
void splice_pattern_path(shape_typ* segment, std::vector<elong_point> path);
// Whether any segment of the point path, at the width and on the layer of
// like, would conflict.
bool pattern_path_conflicts(const shape_typ* like, const std::vector<elong_point>& points);
// -- one wire --------------------------------------------------------------------------------------
// Pattern kinds: 0 trombone or accordion, 1 trombone, 2 accordion, 3 sawtooth.
int choose_pattern_kind(int restriction, const shape_typ* segment, int32_t change, int32_t* need);
bool elongate_wire(wire_typ* wire, int restriction, bool fine_only);
bool fine_adjust_length(wire_typ* wire, bool forced, bool in_pass);
// A short wire of one straight segment between two terminals at most ten
// pitches apart becomes a square detour out past both terminals' copper
// (above or below an E/W wire, right or left of a N/S one) where the
// terminals may be left that way and the detour conflicts with nothing.
bool adjust_single_shape_wire(wire_typ* wire);
bool trim_wire_length(wire_typ* wire, bool forced);
bool wire_may_elongate(wire_typ* wire);
bool wire_may_fit_length(wire_typ* wire);
bool clear_pattern_marks(wire_typ* wire);
// Square U-turns of the chain: the first leg of each.
std::vector<shape_typ*> find_square_turns(shape_typ* first);
// Mitred U-turns (five segments turning through 180 degrees in 45-degree
// steps): the first leg of each, the last found first.
std::vector<shape_typ*> find_mitred_turns(shape_typ* first);
// The turn from one direction to another in degrees: 0, 45, ... 315 (90 a
// left turn); -1 for a direction that is no compass direction.
int turn_angle(int from_dir, int to_dir);

// -- paired wires ----------------------------------------------------------------------------------
// The wire of the partner net that carries the same pair id, or none.
wire_typ* pair_partner_wire(wire_typ* wire);
// The partner's segments that run beside the segment (parallel, overlapping
// along it, within twice the pair's gap edge to edge).
std::vector<shape_typ*> dp_pair_segments(const shape_typ* segment, wire_typ* partner);
// Moves the coupled turns of both wires of the pair together; true when
// the pair changed.  forced shortens by up to a pseudo inch regardless of
// the windows.
bool elongate_pair_wire(wire_typ* wire, bool grow, bool forced);
// The pair (2), the wire alone (1), both (3) or nothing (0).
int elongate_wire_or_dp_wire(wire_typ* wire, int restriction, bool fine_only);

// -- the passes ------------------------------------------------------------------------------------
// Returns true when any wire of the list (linked through list_link) grew.
bool elongate(wire_typ* wires);
int lengthen_wires_by_min_length(int count);
int fit_wires_to_length_window(int count);
int fit_net_to_length_window(net_typ* net, int cycles, bool forced);
int lengthen_net_wires(net_typ* net, int cycles, bool fine_only);
// The router's call after a routing pass in which length rules are in force.
void elongate_after_route_pass();
// The elongate command: the window fit, then lengthening to the minima.
int elongate_command();

// -- pattern marks -----------------------------------------------------------------------------------
bool is_trombone(const shape_typ* segment, int* count);
bool is_accordion_turn(const shape_typ* segment, int* count);
bool is_sawtooth_corner(const shape_typ* segment, int* count);
void mark_pattern_segments(wire_typ* wire);
void mark_net_pattern_segments(net_typ* net);
void mark_all_pattern_segments();

// -- related wires and pattern violations ------------------------------------------------------------
// The wire breaks a length rule it shares with others: the other wires of
// its constraints (not those of the caller's list, linked through
// list_link) are lengthened or shortened one at a time until the wire's
// rule holds; true then.  Otherwise every change is taken back.
bool fix_length_in_related_wires(wire_typ* wires, wire_typ* wire);
// The patterns that break their wire's pattern properties: count gets the
// number of findings; unless quiet, each finding's segments are written to
// the file or, without one, highlighted.
void report_pattern_violations(FILE* file, int* count, bool quiet);
