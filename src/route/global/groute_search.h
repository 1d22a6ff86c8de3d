// The global router's passes: the settings and counters of a run, the cost
// model of the cells, the two-front search over the cells, committing a
// found path to its gwire, charging paths to the cells, the gwire
// bookkeeping the passes need, and the pass loop itself.
#pragma once

#include <cstdint>

struct gnet_typ;
struct gpin_typ;
struct gpin_shape_typ;
struct gterm_typ;
struct gtile_typ;
struct gwire_typ;
struct gwire_shape_typ;
struct place_typ;
struct wire_typ;

// Costs at or above this are impassable; a soft blockage costs 500.
constexpr int32_t kGImpassable = 30000;
constexpr int32_t kGSoftBlockage = 500;
constexpr int kGBuckets = 30000;

// Direction codes: 0 same cell, 1 N (row + 1), 2 S, 3 E (column + 1), 4 W, 5 up, 6 down.
namespace gdir {
constexpr int kNone = 0, kN = 1, kS = 2, kE = 3, kW = 4, kUp = 5, kDown = 6;
constexpr bool planar(int d) { return d >= kN && d <= kW; }
constexpr bool north_south(int d) { return d == kN || d == kS; }
}

// Settings and counters of a global routing run.
struct groute_run_state {
  int pass_count = 1;
  int last_pass = 1;  // the pass count, and one more when crosstalk limits add a pass
  int current_pass = 0;
  int mode = 1;         // 0 fast, 1 normal, 2 estimate, 3 eco
  int output_mode = 1;  // 1 gpath, 2 partition, 3 troute
  int ran = 0;          // the pass count once the model is built; 0 while no cells exist
  bool bundle_phase = false;
  bool second_try = false;
  bool soft_blockage = false;
  bool prune_via_arrivals = true;
  bool layer_pair_mode = false;
  int wide_bundle_mode = 0;
  int bend_cost = 1;
  int search_stop_percent = 100;
  int attempts = 0, failures = 0, successes = 0;
  int steiner_count = 0;
  // Cost model of the pass.
  int32_t wire_cost_unit = 1;
  int32_t crossing_cost = 10;
  int32_t wrong_way_cost = 10;
  int32_t wire_threshold = 70;  // usage percentage from which a side pays a penalty
  int32_t via_rows[5] = {1, 2, 4, 8, 16};  // 81-90 %, 91-100 %, 101-110 %, 111-120 %, above
  // Penalties by k = usage percentage above the threshold (1..51; 51 for
  // anything beyond 50); [table][start][k]: table 0 normal, 1 low capacity;
  // start 0 normal, 1 pin-counter start (k taken 50 higher).
  int32_t penalty[2][2][52] = {};
  int failure_traces = 0;
};
extern groute_run_state grun;

// -- measures of the cells ------------------------------------------------------------

void build_region_rules();
// The usage of one wire and one via in a cell under a region rule; false
// (outputs unchanged) when the cell has no entry.
bool region_rule_usage(const gtile_typ* cell, int32_t* wire_usage, int32_t* via_usage);
void clear_region_rules();
int groute_count_crossings();
int groute_count_overflow();
void report_edge_usage(bool reset);

// -- gwire bookkeeping ------------------------------------------------------------------

bool groute_wire_routable(const wire_typ* w);
void sort_gnet_wires(gnet_typ* net, bool critical, int pass);
void reverse_gwire(gwire_typ* w);
void rip_up_gnet(gnet_typ* net, bool unlink);
int opposite_direction(int dir);
// The change of the cell index for one step; false when the direction has none.
bool cell_step(int dir, bool planar_only, int32_t* delta);
bool layer_on_via_path(int a, int b, int k);
int gshape_direction(const gwire_shape_typ* s);
gwire_shape_typ* gwire_last_segment(const gwire_typ* w);
bool gterm_is_steiner(const gterm_typ* t);
void after_gwire_change(gwire_typ* w);

// -- charging ---------------------------------------------------------------------------

void groute_charge_gwire(gwire_typ* w, bool add, bool lengths_only, bool stop);
void gcell_charge_step(int32_t cell, int dir, int prev, int next, gpin_typ* pin, gwire_typ* w, bool add, int32_t demand,
                       bool lengths_only);

// -- search ------------------------------------------------------------------------------

struct gsearch_node;
int32_t stamp_next();
int32_t stamp_current();
void stamp_advance(int32_t n);
// Allocates (or clears) the two fronts and the per-cell node lists.
void gsearch_alloc_fronts();
void gsearch_free_fronts();
void groute_reset_nodes();
bool groute_prepare_search(gwire_typ* w, bool* source_hint, bool* target_hint, bool bundle_phase, int pass, int total);
gsearch_node* groute_search(int rotation, bool source_hint, bool target_hint);
int32_t gcell_step_cost(const gtile_typ* c, int dir, int arrival, int32_t width, bool via_cost, int pin_side, bool eco,
                        int front);
// The cell window the search may enter: column and row bounds.
struct gsearch_window {
  int xlo = 1, ylo = 1, xhi = 0, yhi = 0;
};
extern gsearch_window search_window;

// -- commit -------------------------------------------------------------------------------

void groute_commit_path(gnet_typ* net, gwire_typ* w, gsearch_node* p);
gwire_shape_typ* gwire_add_segment(gwire_typ* w, gwire_shape_typ* after, int32_t first, int32_t last, int dir,
                                   int32_t demand, int start_code, int end_code, bool wide);
gwire_shape_typ* gwire_add_straight(gwire_typ* w, int32_t first, int32_t last, int32_t demand);
gterm_typ* groute_make_steiner(gnet_typ* net, int32_t cell, gwire_shape_typ* s);
void groute_remove_steiner(gnet_typ* net, gterm_typ* t);
// Routes a trial between every pair of the net's terminals and re-points
// the tree connection joining the longest pair at its two pins, marking its
// design connection (kLongestPairMark) so that it is ordered first.
// True when a pair was found.
bool groute_route_farthest_pins(gnet_typ* net);
// The connection on the net's tree path from terminal a to terminal b that
// ends at b, or none when b is not reached from a.
gwire_typ* gwire_between(gterm_typ* a, gterm_typ* b);
// Frees the gwires that Steiner removals took out of their nets.
void groute_free_removed_gwires();

// -- through vias --------------------------------------------------------------------------

void apply_through_vias(gnet_typ* net, bool add);
// Whether the board's global paths charge the layers between a via's ends;
// router control hands the user's choice over when a command starts.
void set_groute_through_vias(bool on);
void add_through_via(int x, int y, int zlo, int zhi, void* front, gwire_shape_typ* s, bool flag);

// -- applicability -------------------------------------------------------------------------

bool ok_to_groute(bool interactive);
// Sets the design application from its word; false (with "unknownOption") for an unknown one.
bool set_design_application(const char* word);
// The area (cached for the run) from which a component counts as a block.
double groute_macro_area_threshold();
// A block: its area reaches the threshold or, unless skip_pin_test, it has
// more than 20 pins; never one wider and taller than 9/10 of the board.
bool is_block_component(const place_typ* c, double threshold, bool skip_pin_test);
// Forgets what the decisions computed once per run (a new design).
void reset_groute_applicability();

// -- pass loop -------------------------------------------------------------------------------

void groute_set_stop_percent(int pass, int total, bool bundle_phase);
void groute_set_congestion_thresholds();
void groute_set_pass_costs(int outer_step, int pass);
void groute_scale_via_costs(int pass);
void groute_set_low_capacity_limits(int outer_step);
// Every layer's free capacity (tracks) is at least five times its wire
// usage (hundredths of a track): the steep penalties of a roomy design apply.
bool groute_layers_roomy();
void groute_build_penalty_tables(int outer_step, int pass, bool bundle_phase, bool plain, int shift);
// Runs the passes over an initialised model; false when stopped.
bool groute_run_passes(int outer_step);
int groute_summary(int outer_step, int pass, int total);
int groute_pass(int outer_step, int outer_total);
