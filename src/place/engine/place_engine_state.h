// The placement engine's one state record.  There is exactly one engine: it
// runs on the main thread inside one command, and every engine routine reads
// and writes this record directly.  The parameter group keeps what the
// placement commands set for the whole run of the program; the run
// selection is filled by a command just before it starts the engine; the
// rest is rebuilt by the set-up of every run.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

struct image_typ;
struct net_typ;
struct place_typ;

// Cell values of the placement grid besides free (0) and a component's key.
constexpr int32_t CELL_BLOCKED = -999;
constexpr int32_t CELL_RESERVED = -777;
constexpr int32_t CELL_ESCAPE = -32000;
constexpr int32_t CELL_OUTSIDE = 999;
// Marks a row or column line that is not a usable line.
constexpr int32_t NOT_USABLE = -9999;

// Status codes of the grid operations.
constexpr int GRID_OK = 0, GRID_CONFLICT = 1, GRID_BLOCKED = 2;

// Bits of the engine flag word of a component record.
namespace plc_auto_flags {
constexpr uint32_t kPreplaced = 0x20000;
constexpr uint32_t kNoOffset = 0x40000;
constexpr uint32_t kNoRefine = 0x20000;
constexpr uint32_t kCounted = 0x80000;
}  // namespace plc_auto_flags

// One zone of the zone grid that a component is entered in.
struct plc_zoneloc {
  int32_t col = 0, row = 0, side = 0;
};

// The engine's record of one component.
struct place_pcb_auto_typ {
  place_typ* component = nullptr;
  int32_t serial = 0;  // key in the grid, 1 .. component count
  int32_t grid_row = 0, grid_col = 0;
  int32_t trial_row = 0, trial_col = 0;
  int32_t offset_x = 0, offset_y = 0;
  int32_t weight = 0;
  int32_t is_discrete = 0;
  int32_t group = 0;
  int32_t place_group = 0;  // the placement group, 0 none
  // The net group "form_cluster" numbered the component into (0 none), and
  // the mark of the group numbering.
  int32_t net_group = 0;
  int32_t grouped = 0;
  uint32_t flags = 0;
  double cost = 0.0;
  int32_t check_result = 0;  // of the last placement check at a commit
  // The pass mark of the tidying moves: 0 free, 1 done or held, 2 in line;
  // a negative mark hides the component from the grid scans.
  int32_t mark = 0;
  // Found in line with its neighbours before the interchange rounds: kept
  // out of the small components' swaps and out of other groups' pairs.
  int32_t in_line = 0;
  // The one component a nudge run moves ("nudge").
  int32_t nudge_target = 0;
  // Its pins on nets weighted for length.
  int32_t length_pin_count = 0;
  // The cluster sizing's mark: 0 not packed, 1 packed beside the board, 2
  // placed and kept.
  int32_t packed = 0;
  // The zones the component is entered in, and the origin, rotation and
  // side it was entered at: it leaves them as it came.
  // zone_left: it left them since, and a move that fails puts it back.
  std::vector<plc_zoneloc> zonelocs;
  bool in_zones = false, zone_left = false;
  int32_t zone_x = 0, zone_y = 0;
  int zone_rotation = 0, zone_side = 0;
};

// What the engine knows of an image: the footprint offsets from the origin
// (database units, unrotated front view), its size in cells, how it mounts.
// The footprint the engine sizes and places is the halo box: the image's
// own extent (the base box) widened so that its components keep room for
// routing and for the spacing rules.
struct plc_image_data {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;  // the halo box
  int32_t base_xlo = 0, base_ylo = 0, base_xhi = 0, base_yhi = 0;
  // The pads' own box: the pin area the overlap moves line up.
  int32_t pad_xlo = 0, pad_ylo = 0, pad_xhi = 0, pad_yhi = 0;
  // The copy a halo trial goes back to.
  int32_t saved_xlo = 0, saved_ylo = 0, saved_xhi = 0, saved_yhi = 0;
  double cells_wide = 1.0, cells_high = 1.0;
  int row_kind = 0;  // the axes a halo grows on: 0 both, 1 wide, 2 tall
  int done_mark = 0;  // work mark of the halo driver
  // Set while the image's pair rules ask any spacing of it: only then does
  // its halo follow them.
  int access_mark = 0;
  int mount_kind = 1;       // 0 through-hole, 1 surface-mount
  int both_sides = 0;       // 1 when the image blocks the other side as well
  int single_sided = 0;     // single-sidedness code 0, 1 or 2
  int side_fail_mark = 0;   // 1 front failed, 2 back failed, 3 both
  int pin_count = 0;
  // Images of one mount kind, halo size, access spacings and permitted
  // sides form a group under the first of them: its leader counts them.
  const image_typ* group_leader = nullptr;
  int group_count = 0;
  int image_number = 0;  // 1-based in list order
  int fixed_use = 0;     // some fixed component uses the image
  // The spacing the last halo iteration gave the image, and the phase's
  // standard spacing in cells.
  int32_t image_spacing = 0;
  double image_spacing_cells = 0.0;
  int32_t site_pitch_x = 0, site_pitch_y = 0, site_x0 = 0, site_y0 = 0;
};

// The placement grid: two planes of cells (side 0 and side 1), rows and
// columns numbered from 1, and the coordinate tables of its lines.
struct plc_grid {
  int32_t grid_rows = 0, grid_cols = 0;
  std::vector<std::vector<int32_t>> cells[2];  // [row][column]
  std::vector<int32_t> row_y, col_x;
  std::vector<int32_t> usable_row_y, usable_col_x;
  int32_t cell_pitch_x = 0, cell_pitch_y = 0;
  int32_t line_factor = 1;
  int32_t line_pitch_x = 0, line_pitch_y = 0;
  int32_t usable_line_mode[2] = {0, 0};
  int32_t row_mode = 0;
  int32_t row_keep_band = 0;
  bool built() const { return grid_rows > 0 && grid_cols > 0; }
};

// A placement box in the order the engine keeps it.
struct plc_extent_box {
  int32_t yhi = 0, xhi = 0, ylo = 0, xlo = 0;
};

// One run of the engine as the placement history keeps it.
struct plc_run_record {
  int mode = 0;
  int unplaced = 0;
  int kind = 0, subkind = 0;  // not kept for runs
  int start = 0, end = 0;
};

struct plc_engine_state {
  // -- parameter group (load-time defaults; only commands change them) --
  int rotation_trials = 1;
  int last_placed_row = 2, last_placed_col = 2;
  int side_count = 1;
  int interchange_types = 0x100;
  int small_side = 2;
  int high_speed = 1;
  // "secondary_connection on|off": whether initial placement and
  // interchange also weigh the connections through a component's
  // neighbours.
  int secondary_connection = 0;
  int large_orient_mask = 1;
  int large_side_pref = 2;
  int first_run = 1;
  int net_size_limit_small = 35, net_size_limit_large = 50;
  int placing_one = 1;
  int probe_col_offset = -1, probe_row_offset = -1;
  int probe_value = 0;
  int front_back_move = 1;
  int quick = 1;
  // The utilization the halo driver stops growing at, and the share of a
  // base side that the step growths may add.
  double halo_util_limit = 85.0;
  double halo_fraction = 1.0;
  double aspect_weight_x = 1.0, aspect_weight_y = 1.0;
  double aspect_weight_x_saved = 1.0, aspect_weight_y_saved = 1.0;
  double side_weight_same = 50.0, side_weight_other = 50.0;
  double interchange_step = 20.0;
  // The zone grid's entry cost of footprint area beyond the placement
  // extent, per cell.
  double zone_outside_weight = 100.0;
  // A zone whose overflow exceeds this is no candidate of the site search.
  double zone_overflow_limit = 2.0;
  double power_ref_1 = -2.0, power_ref_2 = -2.0;
  int improve_passes = 63;
  int check_mask = 0xFFFE;
  uint8_t engine_idle = 1;
  int work_array_min = 100;
  int grid_step_x = 1, grid_step_y = 1;
  int place_options = 0x4;

  // -- run selection (filled by the placement commands) --
  int comp_scope = 0;
  int cluster_type = 0;
  int comp_count = 0;
  int interchange_rounds = 0;
  // Rounds of the automatic placement sequence for large and small
  // components.
  int large_interchange_rounds = 2, small_interchange_rounds = 2;
  int under_smd = 0;
  int large_side = 0;
  int small_orient_mask = 0;
  int size_increment = 0;
  int prefer_same_side_small = 0;
  int expansion = 0;
  int decap_front = 0;
  int rotate_types = 0;
  uint8_t decongest_mode = 0;
  int nudge_direction = 0;
  int cluster_limit = 0;
  // "form_cluster": the component a cluster is gathered around, and the
  // nets whose clusters are formed.
  place_typ* cluster_seed = nullptr;
  std::vector<net_typ*> cluster_nets;

  // -- run control --
  int mode_code = 0;
  int setup_state = 0;
  int engine_busy = 0;
  int trace_on = 0;
  int abort = 0;
  int history_kind = 0, history_subkind = 0;
  int constructive_enabled = 0;
  int place_state_flags = 0;

  // -- run set-up --
  int simple_halo = 0;
  int access_spacing_present = 0;  // some image carries a pair spacing
  // The utilization of the last measure (percentages of the placement
  // area) and the goal chosen for the run.
  double util_pct = 0.0, util_int_pct = 0.0, util_movable_pct = 0.0;
  double util_goal = 90.0;
  double keepout_fraction = 0.0;
  double front_penalty = 0.0, back_penalty = 0.0;
  int size_growth = 0;
  int selected_only = 0;
  int room_count = 0, power_room_count = 0, height_room_count = 0;
  double power_total = 0.0;
  int power_comp_count = 0, height_comp_count = 0;
  double zone_weight_1 = 2.0, zone_weight_2 = 2.0;
  int refine_saved = 0;
  int ic_mode = 0;

  // -- schedules --
  int room_test_on = 0;
  int zone_entry_copy = 0;
  int zone_grid_on = 0;
  // While the site search tries a zone: that zone's position weight x 1000,
  // which the candidate evaluation adds to the cost; 0 otherwise.
  double zone_site_weight = 0.0;
  int zone_side_lock = 0;
  int zone_phase = 0;
  int zone_grid_built = 0;
  // The first grid row of each zone row and the first grid column of each
  // zone column, by zone number from 1; the zone grid's set-up lays them.
  std::vector<int32_t> zone_row_cell, zone_col_cell;
  int32_t zone_rows = 0, zone_cols = 0;
  int enter_zones = 0;
  int small_pass = 0;
  int super_cluster_mode = 0;
  int rule_unit_moves = 0;
  int interchange_move_kind = 0;
  int rounds_to_run = 0;
  int redraw_mode = 1;
  int round_start = 0;
  int swap_total = 0;  // components moved by kept swaps in the run
  // 1 while the rotation improvement runs; the cost it has saved.
  int rotation_pass_on = 0;
  double rotation_gain = 0.0;
  int align_mark_mode = 0;
  // The last placement evaluation: its cost, the nets it priced and its
  // crossing measures (per column, per row).
  double total_cost = 0.0;
  int evaluated_nets = 0;
  double column_crossings = 0.0, row_crossings = 0.0;

  // -- one-component placement and its search --
  int side_attempts = 1;
  int attempt = 0, attempt_side = 0, attempt_rotation = 0;
  int first_side = 0;
  int room_side = -1;
  int rot_ok[4] = {0, 0, 0, 0};  // 0, 90, 180, 270
  int place_rows = 1, place_cols = 1;
  double target_row = 0.0, target_col = 0.0;
  int connected = 0;
  double target_cost = 0.0, best_cost = 0.0, cand_cost = 0.0;
  int found_count = 0;
  int best_row = 0, best_col = 0, best_side = 0, best_rotation = 0;
  int retry_count = 1;
  int defer_count = 1;
  int deferred_target[4] = {0, 0, 0, 0};
  int last_side = 0;
  int orient_pairs = 0, orient_pairs_done = 0;
  int win_row_step = 0, win_col_step = 0, win_rows = 0, win_cols = 0, win_step = 0;
  int tested_count = 0, improve_count = 0, full_window_count = 0, scan_count = 0, sites_tried = 0;
  int deferred_count = 0;
  int discrete_pass = 0;
  int spread_more = 0;
  // The stepped scan: the nets weighted for length, the engine rooms whose
  // group list is not empty (while positive rooms do not confine the last
  // passes), whether the closing fine search runs, and the engine's state
  // (3 with run state 'B' shrinks the passes).
  int length_net_count = 0;
  int room_relax = 0;
  int final_fine_search = 0;
  int engine_state = 0;

  // -- improvement set-up and loop (the halo phases) --
  int improve_kind = 0;  // 0 the initial phase, 1 the improvement phase
  int trace_detail = 0;
  int improve_iter = 0, improve_iter_max = 0;
  int halo_scaled = 0;
  double halo_direction = -1.0, halo_direction_prev = -1.0;
  int direction_changes = 0;
  double halo_factor = 1.0, halo_multiplier = 2.0;
  double size_scale = 1.0;
  double util_last = 0.0, util_ref = 0.0, util_dense_mark = 74.0;
  double util_phase_goal = 0.0, util_phase_floor = 0.0;
  double util_prev = 0.0, util_prev2 = 0.0, util_change = 10.0;
  double util_area = 0.0, util_area_saved = 0.0;
  int loop_stop = 0;
  int32_t wire_width = 0, via_size = 0, access_width = 0;
  double wire_width_cells = 0.0, via_size_cells = 0.0;
  // The pitch the unit's grid would take over the extent (user units):
  // the standard spacings count in its cells.
  double unit_pitch = 1.0;
  int32_t spacing_unit = 0, spacing_unit_scaled = 0, spacing_max = 0;
  double spacing_cells = 0.0;
  int spacing_forced = 0;
  int32_t forced_spacing = 0;
  int spread_more_phase = 0;
  int ref_cell_min = 0, halo_cells = 0, spacing_steps = 1;
  double side_share_front = 0.0, side_share_back = 0.0;
  int slot_capacity = 1, main_slots_needed = 0;
  int usable_cols = 0, usable_rows = 0;
  int border_cells = 0;
  double keepout_cells_initial = 0.0;
  double keepout_share = 0.0;
  double halo_resize_cap = 85.0;
  int th_count = 0, smd_count = 0, big_count = 0;
  int fixed_large_count = 0;  // large components that are fixed
  double th_area = 0.0, smd_area = 0.0;
  int max_movable_pins = 1;
  int congested = 0, congested_at_setup = 0, waste_flag = 0;
  double waste_pct_saved = 0.0;
  // How the grid is used: per row and column of side 0 the counted and the
  // free cells, the blocked margins at the four edges, the short gaps and
  // the waste as shares of the cells, the interior's occupied share.
  std::vector<int> row_nonfree, row_free, col_nonfree, col_free;
  int lo_margin_rows = 0, hi_margin_rows = 0, lo_margin_cols = 0, hi_margin_cols = 0;
  double gap_pct = 0.0, waste_pct = 0.0, interior_use_pct = 0.0;
  // The target utilization the placement run starts from, raised once
  // when the board is first found congested.
  double input_target_util = 90.0;
  // The area the components claim, in cells: by mount kind, placed, and
  // of those the spacing statistics leave out.
  double smd_area_total = 0.0, th_area_total = 0.0;
  double placed_area = 0.0, placed_smd_area = 0.0, placed_th_area = 0.0;
  double excluded_area = 1.0, excluded_th_area = 0.0;
  int excluded_count = 0, excluded_ratio = 0;
  int mean_comp_cols = 1, mean_comp_rows = 1, slot_estimate = 0;
  double congestion_first = 0.0, congestion_last = 0.0;

  // -- grid --
  plc_grid grid;
  plc_extent_box plc_extent;
  double engine_pitch = 0.0;  // user units
  double cols_real = 0.0, rows_real = 0.0;
  double keepout_cells_front = 0.0, keepout_cells_back = 0.0, keepout_occupied_cells = 0.0;
  int keepout_box_count = 0;
  double total_cells = 0.0, keepout_cells = 0.0, ring_cells = 0.0;

  // -- occupancy --
  int opposite_block = 0;
  int search_active = 0;
  int escape_narrow = 0;
  int site_list_mode = 0;
  int flip_code = 0;
  int site_missed = 0;
  int refine_on = 0, refine_done = 0;
  int anchor_far_end = 0;
  int32_t cand_offset_x = 0, cand_offset_y = 0;
  int32_t best_offset_x = 0, best_offset_y = 0;
  int fixed_entered = 0;

  // -- commit --
  int apply_to_design = 1;
  int pin_escape_on = 0;
  int commit_count = 0;
  int newly_placed_count = 0;
  place_typ* last_committed = nullptr;
  int forced_position = 0;
  int32_t forced_x = 0, forced_y = 0;
  // The origin an overlap relocation moved the component to, and the last
  // neighbour of about its size it met (resolved in its turn after a commit).
  int32_t overlap_target_x = 0, overlap_target_y = 0;
  place_typ* aligned_neighbour = nullptr;
  int move_flag = 0;
  int saved_flip_code = 0;
  double area_top = 0.0, area_bottom = 0.0, area_sides = 0.0, area_all = 0.0, area_total = 0.0;
  int overfull_stage = 0;
  int two_side_pressure = 0;
  double fit_util = 0.0;
  int placeable_count = 0;
  int group_mode = 0, current_place_group = 0;
  // 2 while the cluster pass places the clusters one after another, 0
  // otherwise.
  int cluster_pass = 0;
  // The staging of the cluster blocks beside the board (database units):
  // where the current block starts and ends, the previous block's start,
  // the far edges and the largest block so far, whether the current block
  // was stacked on the previous one, the largest member so far and the
  // packing cursor, kept between sizings.
  int32_t stage_start_x = 0, stage_start_y = 0, stage_limit_x = 0, stage_limit_y = 0;
  int32_t stage_prev_x = 0, stage_prev_y = 0, stage_max_x = 0, stage_max_y = 0;
  int32_t stage_prev_w = 0, stage_prev_h = 0;
  int stage_stacked = 0;
  int32_t member_max_w = 0, member_max_h = 0;
  int32_t pack_cursor_x = 0, pack_cursor_y = 0;
  // 1: a block is as wide as its widest member; 0: square.
  int pack_mode = 0;
  // 1 while a pass may place discretes, 0 while it places the others only.
  int discretes_now = 0;
  int main_cell_w_int = 1, main_cell_h_int = 1;
  // The last cell-scale fit: the main image and its cell, the reference
  // cell and the halo step it gives, the parameters of the first fit.
  const image_typ* main_image = nullptr;
  int main_count = 0, main_replaced = 0;
  double main_cell_w = 1.0, main_cell_h = 1.0;
  int main_cell_cols = 0, main_cell_rows = 0;
  double ref_cell_w = 1.0, ref_cell_h = 1.0, ref_aspect = 2.0;
  double halo_step = 1.0;
  int ref_cell_w_int = 1, ref_cell_h_int = 1, halo_min_cells = 1;
  int halo_step_int = 1;
  double area_scale = 1.0;
  // The fit of the area scale: its target, the utilization it found, the
  // slot lattice of the scaled main cell and its slot counts.
  double target_util = 90.0, pct_scale = 1.0, max_target_util = 0.0, zone_area_scale = 1.0;
  int start_row = 1, start_col = 1;
  int slots_demand = 0, slots_needed = 0, slots_total = 0, slots_through_hole = 0, slots_fitted = 0;
  std::vector<int> site_cols, site_rows;
  char plc_run_state = 0;
  int discrete_dominated = 0;
  int no_auto_plc_check = 0, check_component_box_only = 0, check_all_plc_objects = 0;
  uint32_t check_options = 0;

  // -- candidate evaluation --
  double last_eval_cost = 0.0;
  int last_eval_blocked = 0;
  int length_violations = 0, best_length_violations = 0;
  int trial_rotation = 0;

  // -- grid scans: the components found by the last scan (engine numbers,
  // from entry 1) and the free cells between neighbours --
  std::vector<int32_t> occupants, occupant_gaps;

  // -- per-component and per-image records --
  std::vector<place_pcb_auto_typ> comp_records;      // by serial, entry 0 unused
  std::vector<place_typ*> comp_by_number;            // by serial, entry 0 unused
  std::unordered_map<const place_typ*, int32_t> serial_of;
  std::unordered_map<const image_typ*, plc_image_data> image_data;

  // -- history --
  std::vector<plc_run_record> run_records;
};

extern plc_engine_state plc_engine;

// Back to the state at program start (parameters at their defaults).
void plc_engine_reset();

// The engine record of the component, made on first use.
place_pcb_auto_typ* plc_auto(place_typ* component);
// Numbers the design's components 1 .. n in list order and makes their
// records; earlier records of components still present are kept.
void plc_number_components();
// The engine's view of the image, computed on first use.
plc_image_data& plc_image(const image_typ* image);
// Sizes the image's footprint in cells from its halo box.
void plc_image_fit_cells(plc_image_data& data);
// The image of the component on the side.
const image_typ* plc_side_image(const place_typ* component, int side);

// Whether the engine regards the component as placed, and marks it so.
bool plc_is_placed(const place_typ* component);
void plc_set_placed(place_typ* component, bool placed);
// Small components (discretes, resistors, capacitors, the small kind) take
// the small settings.
bool plc_is_small(const place_typ* component);
// The kind bits of a component's type record as the engine's kind sets
// read them: 0x1 discrete, 0x2 capacitor, 0x8 large, 0x1000 resistor; 0
// without a record.
int plc_kind_bits(const place_typ* component);

// A component locked at its position: no engine move takes it elsewhere.
bool plc_keeps_exact_position(const place_typ* component);

// True when the run must end now: the user's stop request or the engine's
// own abort.
bool plc_stop_requested();
