/*
 * Keeps the placement settings in one table, made on first use from the constant rows and sorted
 * by group and name. A setting command is split into words, its control is found by the typed
 * name, the value is read by type, checked and stored, and then shown in a display variable.
 * Controls with a handler go on to it, and it may change further controls, layer flags or type
 * flags. Word and number lists are not held in the table's values but in the handlers' shared
 * state or in the component types. The placement code reads and writes values by name through the
 * functions at the end.
 */
#include "ic/devplace/controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>
#include <memory>
#include <strings.h>

#include "database/layers.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/rule_groups.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/number_texts.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

// kWords and kReals take a parenthesised list: a word list (nested
// parentheses stay words of it) or a list of reals.
enum class ctl_type { kSwitch, kInt, kReal, kDouble, kText, kCoord, kWords, kReals };
// What a set value must be; anything else is replaced by the default.
enum class ctl_check { kAny, kPositive, kNonNegative, kObjective, kDimension, kFraction };
// How the mirror variable shows a real: a format, or cut to a whole number.
constexpr const char* kWhole = "whole";

// One constant description per control. A row whose check can refuse a value needs a default text
// that agrees with its default number, because the warning quotes the text while the number is
// what gets stored.
struct ctl_row {
  const char* name;
  // With 10 for x_place_grid, typing x_place_gr is enough. The letters after the tenth are not
  // compared.
  int match;  // leading letters that must be typed; 0: the whole name
  ctl_type type;
  double value;        // the default of a number or switch
  const char* text;    // the default of a text; the warning's default text
  ctl_check check;
  // Controls with false here are left out of the normal listing, but still print when asked for by
  // name.
  bool listed;
  // The display variable that shows the value, or null for none. For list types it stays null,
  // since their handlers write their own variables.
  const char* mirror = nullptr;
  const char* mirror_format = nullptr;  // reals: a printf format or kWhole
  // When true, setting a default leaves the display variable alone; only a set value is shown.
  bool mirror_on_set_only = false;
  const char* alias_of = nullptr;  // the control whose field this one shares
};

constexpr ctl_type S = ctl_type::kSwitch, I = ctl_type::kInt, R = ctl_type::kReal, D = ctl_type::kDouble,
                   T = ctl_type::kText, C = ctl_type::kCoord, WL = ctl_type::kWords, RL = ctl_type::kReals;
constexpr ctl_check kAny = ctl_check::kAny, kPos = ctl_check::kPositive, kNonNeg = ctl_check::kNonNegative;

// Stand-in until the board placement's grid command hands its grid to
// these controls: the placement grid and origin start at 0 instead of the
// shared grid and origin, and setting them leaves the board's grid alone.
const ctl_row kRows[] = {
    {"x_place_grid", 10, C, 0, "0", kNonNeg, true, "dlp_grid_x"},
    {"y_place_grid", 10, C, 0, "0", kNonNeg, true, "dlp_grid_y"},
    {"x_design_origin", 10, C, 0, "", kAny, true, "dlp_design_origin_x"},
    {"y_design_origin", 10, C, 0, "", kAny, true, "dlp_design_origin_y"},
    {"allow_folding", 0, WL, 0, "", kAny, true},
    {"ignore_layers", 0, WL, 0, "", kAny, false},
    {"use_layer_shape_as_plc_keepout", 14, WL, 0, "", kAny, true},
    {"include_power_nets", 17, S, 0, "", kAny, true, "dlp_power_nets"},
    {"max_valid_net_pins", 0, I, 35, "35", kPos, true, "dlp_max_pins_value", nullptr, true},
    {"max_mst_pins", 0, I, 35, "35", kPos, false},
    {"do_eco_place", 0, S, 0, "", kAny, true},
    {"do_detail_place", 0, S, 1, "", kAny, true},
    {"DP", 0, S, 1, "", kAny, false, nullptr, nullptr, false, "do_detail_place"},
    {"do_global_place", 0, S, 1, "", kAny, true},
    {"do_dynamic_folding", 0, S, 0, "", kAny, true, "dlp_dynamic_folding"},
    {"do_channel_compact", 0, S, 0, "", kAny, true},
    {"GP", 0, S, 1, "", kAny, false, nullptr, nullptr, false, "do_global_place"},
    {"do_optimizer", 0, S, 0, "", kAny, true},
    {"run_zor_checker", 0, S, 1, "", kAny, false},
    {"free_design_after_finished", 19, S, 1, "", kAny, false},
    {"show_place", 0, S, 1, "", kAny, true, "dlp_show_place", nullptr, true},
    {"draw_fence", 0, S, 0, "", kAny, true},
    {"swap_ports", 0, S, 0, "", kAny, true, "dlp_swap_ports"},
    {"verbose_level", 0, I, 0, "", kAny, true},
    {"move_attached_comp", 0, S, 0, "", kAny, true},
    {"adjust_boundary", 15, S, 0, "", kAny, true, "dp_adj_boundary"},
    {"boundary_extension", 12, WL, 0, "", kAny, true},
    {"auto_row_column", 15, T, 0, "off", kAny, true},
    {"allow_diff_row_sharing", 15, S, 0, "", kAny, true, "dlp_allow_comp_overlap"},
    {"fix_orient_flip", 15, S, 0, "", kAny, true, "dlp_fix_orient_flip"},
    {"add_feed_through", 15, S, 0, "", kAny, true, "dp_add_feed_through"},
    {"detect_overlaps", 15, S, 1, "", kAny, true, "dlp_detect_overlaps"},
    {"recal_porosity", 0, S, 1, "", kAny, true},
    {"avoid_row_area", 0, S, 1, "", kAny, true},
    {"write_porosity", 0, S, 1, "", kAny, true},
    {"max_feed_util", 12, D, 0.8, "0.8", kPos, true, "dp_max_ft_utilization", "%0.2f"},
    {"opt_iterations", 11, I, 3, "", kAny, true, "opt_iterations"},
    {"opt_min_transistor_size", 0, C, -1, "", kAny, false, "opt_min_tran_size"},
    {"opt_max_transistor_size", 0, C, -1, "", kAny, false, "opt_max_tran_size"},
    {"opt_max_num_choices", 17, I, 10, "", kAny, false, "opt_max_tran_choices"},
    {"cl_clique_weight", 0, R, 1.0, "1.0", kNonNeg, false},
    {"cl_mst_weight", 0, R, 1.0, "1.0", kNonNeg, false},
    {"cl_cluster_size", 0, I, 0, "", kAny, true},
    {"gp_work_dimension", 0, I, 0, "DLP_X", ctl_check::kDimension, false},
    {"gp_smallest_fence", 0, I, 1, "1", kPos, false},
    {"gp_deepest_level", 0, I, -1, "", kAny, false},
    {"gp_lock_fence_during_repartition", 0, S, 1, "", kAny, false},
    {"gp_shrink_after_repartition", 0, S, 0, "", kAny, false},
    {"gp_updateheap_during_mincut", 0, S, 1, "", kAny, false},
    {"gp_mincut_cost", 0, I, 3, "3", kNonNeg, false},
    {"gp_tolerance", 0, D, 0.000001, "0.000001", kPos, true},
    {"gp_group_weight", 0, D, 5.0, "5.0", kPos, false},
    {"gp_check_center", 0, S, 0, "", kAny, false},
    {"gp_check_group", 0, S, 0, "", kAny, false},
    {"gp_increased_io_weight", 0, D, 1.0, "1.0", kPos, true},
    {"gp_increased_edge_weight", 0, D, 10.0, "10.0", kPos, false},
    {"gp_min_width", 0, C, 0, "0", kNonNeg, false},
    {"gp_min_height", 0, C, 0, "0", kNonNeg, false},
    {"gp_do_mincut", 0, S, 1, "", kAny, true},
    {"gp_do_kl_cut", 0, S, 0, "", kAny, false},
    {"gp_do_repartition", 0, I, 2, "", kAny, true},
    {"gp_initial_objective", 0, I, 0, "0", ctl_check::kObjective, false},
    {"gp_successive_objective", 0, I, 4, "4", ctl_check::kObjective, false},
    {"gp_do_preassignment", 0, S, 1, "", kAny, false},
    {"gp_set_edge_weight", 0, S, 0, "", kAny, false},
    {"gp_use_dummy_group_weight", 0, S, 1, "", kAny, false},
    {"gp_add_dummy_group_net", 0, S, 1, "", kAny, false},
    {"gp_shrink_x", 0, R, 0, "", kAny, false},
    {"gp_shrink_y", 0, R, 0, "", kAny, false},
    {"gp_mincut_alpha", 0, R, 0.5, "0.50", ctl_check::kFraction, true},
    {"gp_spreadout_weight", 0, R, 0, "0.0", kNonNeg, false},
    {"gp_do_linear_shrink", 0, S, 1, "", kAny, false},
    {"gp_sequential_optimize", 0, S, 1, "", kAny, false},
    {"gp_poro_iteration", 11, I, 1, "", kAny, true, "dp_porosity_gc_iterative"},
    {"gp_refine_result", 0, S, 1, "", kAny, true},
    {"gp_superize_cluster", 0, S, 1, "", kAny, true},
    {"gp_minimum_slack", 0, R, 3.0, "", kAny, true},
    {"dp_initial_temp_factor", 0, D, 1.0, "1.0", kPos, true, "dp_initial_temp_factor", "%0.4f"},
    {"dp_quit_temperature", 0, D, 0.1, "0.1", kPos, false, "dp_quit_temperature", "%0.4f"},
    {"dp_quit_temperature_factor", 0, D, 150.0, "150.0", kPos, false, "dp_quit_temperature_factor", "%0.4f"},
    {"dp_improve_threshold", 0, D, 0.001, "0.001", kPos, false},
    {"dp_annealing_seed", 0, I, 1, "", kAny, true, "dp_annealing_seed"},
    {"dp_penalty_mst_length", 19, R, 0, "0.0", kNonNeg, false},
    {"dp_penalty_half_perimeter", 19, R, 1.0, "1.0", kNonNeg, true, "dp_wire_length", "%0.4f"},
    {"dp_penalty_steiner", 0, R, 0, "0.0", kNonNeg, false},
    {"dp_penalty_h_wire_length", 19, R, 1.0, "1.0", kNonNeg, true, "dp_penalty_h_wire_length", "%0.4f"},
    {"dp_penalty_v_wire_length", 19, R, 1.0, "1.0", kNonNeg, true, "dp_penalty_v_wire_length", "%0.4f"},
    {"dp_penalty_area", 0, R, 0, "0.0", kNonNeg, false},
    {"dp_penalty_imbalance", 19, R, 1.0, "1.0", kNonNeg, true, "dp_imbalance", "%0.4f"},
    {"dp_penalty_area_imbalance", 25, R, 1.0, "1.0", kNonNeg, true, "dp_area_imbalance", "%0.4f"},
    {"dp_penalty_eco", 0, R, 1.0, "1.0", kNonNeg, true, "dp_penalty_eco", kWhole},
    {"dp_penalty_timing", 0, R, 0, "0.0", kNonNeg, false},
    {"dp_penalty_congestion", 19, R, 0, "0.0", kNonNeg, false},
    {"dp_penalty_group", 0, R, 5.0, "5.0", kNonNeg, true, "dp_penalty_group", "%0.4f"},
    {"dp_penalty_violation", 19, R, 5.0, "5.0", kNonNeg, true, "dp_comp_overlap", "%0.4f"},
    {"dp_penalty_max_net_length", 19, R, 5.0, "5.0", kNonNeg, true, "dp_max_net_len_penalty", "%0.4f"},
    {"dp_penalty_room", 0, R, 1.0, "1.0", kNonNeg, true, "dp_room_penalty", "%0.4f"},
    {"dp_adaptive_temp", 0, S, 1, "", kAny, false},
    {"dp_adaptive_swap", 0, S, 1, "", kAny, false},
    {"dp_check_pin_blockage", 20, S, 1, "", kAny, true, "dp_check_pin_blockage"},
    {"dp_check_pin_overlap", 20, S, 1, "", kAny, true, "dp_check_pin_blockage", nullptr, false, "dp_check_pin_blockage"},
    {"dp_move_radius_x", 0, R, 0.2, "0.2", kPos, true, "dp_move_radius_x", "%0.4f"},
    {"dp_move_radius_y", 0, R, 0.2, "0.2", kPos, true, "dp_move_radius_y", "%0.4f"},
    {"dp_do_rowbase_global_place", 0, S, 0, "", kAny, false},
    {"dp_run_move_n_swap", 0, S, 0, "", kAny, true, "dlp_run_complete_place"},
    {"dp_use_eco_weight", 0, S, 0, "", kAny, true, "dp_use_eco_weight"},
    {"dp_use_row_hash", 0, S, 1, "", kAny, false},
    {"dp_quick_check", 0, S, 1, "", kAny, false},
    {"dp_quick_reject", 0, S, 1, "", kAny, false},
    {"dp_run_overlap_removal", 0, S, 1, "", kAny, false, "dlp_run_quick_place"},
    {"dp_run_quick_dplace", 0, S, 1, "", kAny, true, "dlp_run_quick_place", nullptr, false, "dp_run_overlap_removal"},
    {"dp_run_simultaneous_swap", 14, S, 1, "", kAny, true},
    {"dp_run_final_shift", 14, S, 1, "", kAny, true},
    {"dp_run_place_compaction", 0, S, 0, "", kAny, true},
    {"dp_zone_by_zone", 0, S, 0, "", kAny, false},
    {"dp_use_hour_glass_util", 20, S, 1, "", kAny, false},
    {"dp_restore_at_each_temp", 0, S, 0, "", kAny, false},
    {"dp_external_loop", 0, I, 1, "", kAny, true, "dp_external_loop"},
    {"dp_internal_loop", 0, R, 1.0, "", kAny, true, "dp_internal_loop", kWhole},
    {"dp_design_style", 0, T, 0, "custom", kAny, true},
    {"dp_lookup_size", 0, I, 64, "64", kNonNeg, false},
    // The shares of the move kinds before the switches that they set and
    // that set them.
    {"dp_percentage_swap", 0, RL, 0, "", kAny, false},
    {"dp_permit_move", 0, S, 1, "", kAny, true, "dp_permit_move"},
    {"dp_permit_swap", 0, S, 1, "", kAny, true, "dp_permit_swap"},
    {"dp_permit_group_move", 0, S, 1, "", kAny, true, "dp_permit_group_move"},
    {"dp_permit_group_swap", 0, S, 1, "", kAny, true, "dp_permit_group_swap"},
    // Rotation and folding start as dynamic folding does: off.
    {"dp_permit_rotate", 0, S, 0, "", kAny, true, "dp_permit_rotation"},
    {"dp_permit_folding", 0, S, 0, "", kAny, true, "dp_permit_folding"},
    {"dp_auto_porosity_iteration", 12, I, 0, "", kAny, true, "dp_porosity_iterative"},
    {"dp_consider_current_spacing", 18, S, 0, "", kAny, true, "dp_porosity_consider_space"},
    {"dp_push_threshold", 12, I, 10, "", kAny, false},
    {"dp_reset_attachment", 0, S, 0, "", kAny, true},
    {"ch_check_component_spacing", 25, S, 1, "", kAny, true, "cp_space_rule"},
    {"ch_congestion_analysis", 0, S, 1, "", kAny, true, "cp_congestion"},
    {"ch_over_the_channel", 0, S, 0, "", kAny, true},
    {"ch_desired_area_utilization", 25, R, 0.6, "0.6", kPos, true, "cp_ut_fa", "%0.4f"},
    {"ch_congestion_slack", 0, R, 1.0, "1.0", kNonNeg, true, "cp_cong_base", "%0.4f"},
    {"ch_extend_pitches", 15, RL, 0, "", kAny, true},
    {"ch_compact_style", 0, T, 0, "automatic", kAny, true},
    {"ch_keep_initial_violation", 20, S, 0, "", kAny, true, "dp_kept_violation"},
    {"ch_lock_first_row", 0, S, 0, "", kAny, true},
};

// One field is in use, by the control's type: i for switches, whole numbers and coordinates in
// database units, d for reals, text for strings.
struct ctl_value {
  int32_t i = 0;
  double d = 0.0;
  std::string text;
};

struct control;
// The handler of a control that does more than store and check its value.
// Modes: 0 default, 1 set (a scalar's value already stored and checked; a
// list's words given), 2 print (lists: the value's text), 3 refresh (lists:
// the mirrors from the stored value).  0, or 1 when a setting failed.
using special_fn = int (*)(control& c, int mode, const std::vector<std::string>& list, std::string* text);

// The value pointer leads into the table's deque, so sorting or moving a control keeps it tied to
// the same value.
struct control {
  const ctl_row* row;
  int group;
  ctl_value* value;  // shared by a control and its aliases
  special_fn special = nullptr;
};

special_fn special_for(const char* name);

// The group of a name or a typed word, by its first two letters as typed.
int group_of(const char* name) {
  // Case counts here although it does not in the name comparison. The control named DP therefore
  // lies in group 0, apart from the dp controls in group 3.
  static const char* const kGroups[] = {"cl", "gp", "dp", "ch", "op"};
  for (int g = 0; g < 5; ++g)
    if (std::strncmp(name, kGroups[g], 2) == 0) return g + 1;
  return 0;
}

struct control_table {
  // A deque, because the controls hold pointers to its elements and appending to a deque does not
  // move them.
  std::deque<ctl_value> values;
  std::vector<control> controls;  // by group, then by name ignoring case
};

// Made on first use; the settings last for the program's life.
std::unique_ptr<control_table>& table_slot() {
  static std::unique_ptr<control_table> table;
  return table;
}

// Wants the exact name, case included, and looks through the whole table, so it also works before
// the controls are sorted.
control* find_named(control_table& t, const char* name) {
  for (control& c : t.controls)
    if (std::strcmp(c.row->name, name) == 0) return &c;
  return nullptr;
}

void set_default(control& c);

control_table& table() {
  std::unique_ptr<control_table>& slot = table_slot();
  if (slot) return *slot;
  // The slot is filled before any default is set, because the handlers come back here: value_of
  // asks for the table, and the component types make the context, which registers the controls.
  // Those inner calls must find this table instead of starting another.
  slot = std::make_unique<control_table>();
  control_table& t = *slot;
  for (const ctl_row& row : kRows) t.controls.push_back({&row, group_of(row.name), nullptr, special_for(row.name)});
  // Controls of their own get a value first and aliases are joined in the next loop, so an alias
  // may stand before or after its target in the rows.
  for (control& c : t.controls)
    if (!c.row->alias_of) c.value = &t.values.emplace_back();
  for (control& c : t.controls)
    if (c.row->alias_of) c.value = find_named(t, c.row->alias_of)->value;
  // Defaults in the order of registration: a default that depends on
  // other controls sees the ones entered before it.
  for (control& c : t.controls) set_default(c);
  // Sorting waits until the defaults are set, since it gives up the order of the rows on which
  // they depend. It also fixes the order in which the settings are printed.
  std::stable_sort(t.controls.begin(), t.controls.end(), [](const control& a, const control& b) {
    if (a.group != b.group) return a.group < b.group;
    return strcasecmp(a.row->name, b.row->name) < 0;
  });
  return t;
}

// The control a typed word names: its group by its first two letters,
// then the letters the control asks for, ignoring case.
control* find_control(const char* word) {
  // The table is searched in sorted order and the first match wins. Shortened names must therefore
  // ask for enough letters to tell them from others of their group: the two dp_check_pin controls
  // ask for 20.
  const int group = group_of(word);
  const size_t length = std::strlen(word);
  for (control& c : table().controls) {
    if (c.group != group) continue;
    const ctl_row& r = *c.row;
    if (r.match == 0 ? strcasecmp(word, r.name) == 0
                     : length >= static_cast<size_t>(r.match) && strncasecmp(word, r.name, r.match) == 0)
      return &c;
  }
  return nullptr;
}

// Shows a scalar value in its display variable. Setting is true for a value given by a command or
// by code and false for a default.
void publish(const control& c, bool setting) {
  const ctl_row& r = *c.row;
  if (!r.mirror || (r.mirror_on_set_only && !setting)) return;
  char text[64];
  switch (r.type) {
    case ctl_type::kSwitch:
      std::snprintf(text, sizeof text, "%s", c.value->i ? "on" : "off");
      break;
    case ctl_type::kInt:
      std::snprintf(text, sizeof text, "%d", c.value->i);
      break;
    case ctl_type::kCoord:
      // The transistor sizes of the optimizer default to -1, which is shown as it stands and not
      // formatted as a coordinate.
      if (c.value->i < 0) std::snprintf(text, sizeof text, "-1");
      else format_real_trimmed(c.value->i, text, 4);
      break;
    case ctl_type::kReal:
    case ctl_type::kDouble:
      // The pointers are compared, not the letters, so a row has to use kWhole itself. The cast
      // cuts the fraction off: 1.9 shows as 1.
      if (r.mirror_format == kWhole) std::snprintf(text, sizeof text, "%d", static_cast<int>(c.value->d));
      else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // The format comes from the constant rows and must take exactly one double.
        std::snprintf(text, sizeof text, r.mirror_format ? r.mirror_format : "%f", c.value->d);
#pragma GCC diagnostic pop
      }
      break;
    case ctl_type::kText:
      std::snprintf(text, sizeof text, "%s", c.value->text.c_str());
      break;
    case ctl_type::kWords:
    case ctl_type::kReals:
      return;  // their handlers keep their mirrors
  }
  gui_set_variable(r.mirror, text, nullptr, 2);
}

// Coordinate defaults go in unconverted, as database units.
void store_default(const control& c) {
  const ctl_row& r = *c.row;
  if (r.type == ctl_type::kText) c.value->text = r.text;
  else if (r.type == ctl_type::kReal) c.value->d = static_cast<float>(r.value);
  else if (r.type == ctl_type::kDouble) c.value->d = r.value;
  else c.value->i = static_cast<int32_t>(r.value);
}

const std::vector<std::string> kNoWords;
// The value a control held before its default was set: a default that
// leaves a value unchanged restores it.
ctl_value value_before_default;

// The handler runs last and may replace the default just stored. The variable was written before
// that, so a handler that changes a shown value has to write the variable again, as permit_handler
// does.
void set_default(control& c) {
  // The copy has to be taken before store_default overwrites the value; permit_handler reads it.
  value_before_default = *c.value;
  store_default(c);
  publish(c, false);
  if (c.special) c.special(c, 0, kNoWords, nullptr);
}

// For kObjective whole values 0 to 6 pass. For kDimension 2 is refused between accepted
// neighbours. For kFraction 0 fails and 1 passes.
bool acceptable(ctl_check check, double v) {
  switch (check) {
    case ctl_check::kAny: return true;
    case ctl_check::kPositive: return v > 0;
    case ctl_check::kNonNegative: return v >= 0;
    case ctl_check::kObjective: return v >= 0 && v <= 6;
    case ctl_check::kDimension: return v == 0 || v == 1 || v == 3 || v == 4;
    case ctl_check::kFraction: return v > 0 && v <= 1;
  }
  return true;
}

// The value checked by the control's rule: out of range, the warning and
// the default.
void store_set(const control& c) {
  const ctl_row& r = *c.row;
  const double v = r.type == ctl_type::kReal || r.type == ctl_type::kDouble ? c.value->d : c.value->i;
  // Texts and lists carry no number to test; their handlers judge them.
  if (r.type != ctl_type::kText && r.type != ctl_type::kWords && r.type != ctl_type::kReals &&
      !acceptable(r.check, v)) {
    char line[160];
    std::snprintf(line, sizeof line, "Illegal value for %s, use default(%s)\n", r.name, r.text);
    msgWarning(line);
    // A value out of range is no failure: the default is stored and shown, and the command goes
    // on. A gp_mincut_alpha of 1.5 ends as 0.5.
    store_default(c);
  }
  publish(c, true);
}

const char* expected_form(ctl_type type) {
  switch (type) {
    case ctl_type::kSwitch: return "<on|off>";
    case ctl_type::kInt: return "<int>";
    case ctl_type::kReal:
    case ctl_type::kDouble: return "<float>";
    case ctl_type::kText: return "<string>";
    case ctl_type::kCoord: return "<user_coord>";
    case ctl_type::kWords:
    case ctl_type::kReals: return "<list>";
  }
  return "";
}

// Digits with an optional leading minus. An empty word, a lone minus, +5 and 3.5 are refused.
bool whole_number(const std::string& s) {
  const size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
  return s.size() > start && std::all_of(s.begin() + static_cast<long>(start), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// What the handlers below keep besides the controls' own values.
struct special_state {
  // By signal-layer number from 1: 1 the layer's shapes are placement
  // keepouts, 0 the layer is ignored.
  std::vector<int> keepout_layer_flags;
  bool layers_named = false;
  // In the order of kPermitSwitches: move, swap, group move, group swap, rotate, folding.
  double swap_percentages[6] = {};
  // An index into the handler's display variables: 0 row, 1 column, 2 on, 3 row_column, 4 off, 5
  // the placement in use.
  int auto_row_column_mode = 4;
  // An index into the handler's display variables, 0 being automatic.
  int channel_compact_mode = 0;
  // Tells which of the two arrays below holds the boundary extension in force.
  bool extension_in_user_units = true;
  // Written by the handlers of ch_extend_pitches and of boundary_extension, so a change through
  // one is seen by the other.
  double extend_pitches[4] = {1.0, 1.0, 1.0, 1.0};
  // In database units, in the order left, bottom, right, top.
  int32_t extension_user_units[4] = {};
};

special_state& specials() {
  static special_state state;
  return state;
}

// The result of the search is used without a test, so the name must be one of the rows, spelled
// exactly.
ctl_value& value_of(const char* name) { return *find_named(table(), name)->value; }

void set_mirror(const char* name, const char* text, const char* default_text) {
  gui_set_variable(name, text, default_text, 2);
}
void set_mirror_switch(const char* name, bool on) { set_mirror(name, on ? "on" : "off", "off"); }

std::string format_reals(const double* values, int n) {
  std::string text = "(";
  char number[48];
  for (int k = 0; k < n; ++k) {
    std::snprintf(number, sizeof number, k ? " %.2f" : "%.2f", values[k]);
    text += number;
  }
  return text + ")";
}

// Types that may be folded: a transistor type by default, else those named.
int allow_folding_handler(control&, int mode, const std::vector<std::string>& list, std::string* text) {
  // The permission is a flag in each component type and not a value of the control. It is lost
  // when the type table is reset, and the rebuilt table marks just the two transistor types again.
  dlp_type_table& types = dlp_comp_types();
  if (mode == 0)
    for (dlp_comp_type& t : types.types) {
      const bool transistor = t.name == "n_transistor" || t.name == "p_transistor";
      t.flags = transistor ? t.flags | dlp_type_flags::kFoldable : t.flags & ~dlp_type_flags::kFoldable;
    }
  if (mode == 1) {
    // The list replaces the former choice, so the flags are cleared first and an empty list
    // permits no type. If a name is unknown, the types named before it keep their new flag.
    for (dlp_comp_type& t : types.types) t.flags &= ~dlp_type_flags::kFoldable;
    for (const std::string& w : list) {
      dlp_comp_type* t = dlp_find_type(w.c_str());
      if (!t) return 1;
      t->flags |= dlp_type_flags::kFoldable;
    }
  }
  if (mode == 2) {
    *text = "(";
    for (const dlp_comp_type& t : types.types)
      if (t.flags & dlp_type_flags::kFoldable) *text += t.name + " ";
    *text += ")";
  }
  return 0;
}

// The clamp keeps layer loops within the supported routing layers, whatever the design count says.
int signal_layer_total() { return std::clamp(design_layer_count, 0, kMaxRoutingLayers); }

// The flags sized by the design's signal layers, which a later design may
// have more of.
std::vector<int>& layer_flags() {
  // Entry 0 is never used, hence one more entry than there are layers. The array only grows;
  // entries already there keep their values.
  std::vector<int>& flags = specials().keepout_layer_flags;
  if (flags.size() < static_cast<size_t>(signal_layer_total()) + 1) flags.resize(static_cast<size_t>(signal_layer_total()) + 1, 0);
  return flags;
}

// Both layer controls write the one array; keepout says which flag value
// marks a layer as named.
int layer_list_handler(int mode, const std::vector<std::string>& list, std::string* text, bool keepout) {
  // Because the array is shared, setting one control undoes the other. With three signal layers,
  // ignoring the second gives 1, 0, 1, while naming the second as keepout gives 0, 1, 0.
  std::vector<int>& flags = layer_flags();
  const int count = signal_layer_total();
  const int named_flag = keepout ? 1 : 0;
  if (mode == 0 || mode == 1) {
    // Naming layers to ignore starts from 1 everywhere, so the layers left out become keepouts. In
    // the other cases the start is 0.
    const int start = mode == 1 && !keepout ? 1 : 0;
    for (int n = 1; n <= count; ++n) flags[static_cast<size_t>(n)] = start;
    specials().layers_named = false;
  }
  if (mode == 1)
    for (const std::string& w : list) {
      const layer_typ* layer = find_layer(w.c_str());
      char line[160];
      if (!layer) {
        if (keepout) emit_message("notFound", "layer", w.c_str());
        else std::snprintf(line, sizeof line, "Layer '%s' does not exist.\n", w.c_str()), msgWarning(line);
        // An unknown layer is reported and passed over; the rest of the list still counts and the
        // setting succeeds.
        continue;
      }
      // An index in range is not enough: the record found under that index must be this very
      // layer, or the flag would be set for another one.
      if (layer->index < 1 || layer->index > count || layer_record(layer->index) != layer) {
        std::snprintf(line, sizeof line,
                      keepout ? "Non-signal layer '%s' will be used as placement keepout.\n"
                              : "Non-signal layer '%s' is ignored.\n",
                      w.c_str());
        msgWarning(line);
        continue;
      }
      flags[layer->index] = named_flag;
      specials().layers_named = true;
    }
  // Printing ends here, before the display is touched.
  if (mode == 2) {
    *text = "(";
    for (int n = 1; n <= count; ++n)
      if (flags[static_cast<size_t>(n)] == named_flag)
        if (const layer_typ* layer = layer_record(n)) *text += std::string(" ") + layer->name;
    *text += ")";
    return 0;
  }
  const char* list_name = keepout ? "dlp_keepout_layers" : "dlp_layers_ignored";
  gui_update_listvar(list_name);
  bool any = false;
  for (int n = 1; n <= count; ++n) {
    const bool selected = flags[static_cast<size_t>(n)] == named_flag;
    // Layers count from 1 and list positions from 0.
    gui_listvar_set_attribute(list_name, "select", n - 1, selected);
    any = any || selected;
  }
  set_mirror_switch(keepout ? "dlp_keepout_layers_switch" : "dlp_ignore_layers", any);
  return 0;
}

int ignore_layers_handler(control&, int mode, const std::vector<std::string>& list, std::string* text) {
  return layer_list_handler(mode, list, text, false);
}
int keepout_layers_handler(control&, int mode, const std::vector<std::string>& list, std::string* text) {
  return layer_list_handler(mode, list, text, true);
}

// The position in this array is the move kind, and it must agree with the shares and with the
// display names below, where the fifth name differs.
constexpr const char* kPermitSwitches[6] = {"dp_permit_move",       "dp_permit_swap",   "dp_permit_group_move",
                                            "dp_permit_group_swap", "dp_permit_rotate", "dp_permit_folding"};
constexpr const char* kPermitMirrors[6] = {"dp_permit_move",       "dp_permit_swap",     "dp_permit_group_move",
                                           "dp_permit_group_swap", "dp_permit_rotation", "dp_permit_folding"};

// The six move-kind shares; each kind is permitted while its share is
// above 0.
int percentages_handler(control&, int mode, const std::vector<std::string>& list, std::string* text) {
  double* shares = specials().swap_percentages;
  if (mode == 0) {
    static constexpr double kFolding[6] = {17.0, 17.0, 16.5, 16.5, 16.5, 16.5};
    // Both default sets add up to 100. Rotation and folding have no share unless dynamic folding
    // is on.
    static constexpr double kPlain[6] = {25.0, 25.0, 25.0, 25.0, 0.0, 0.0};
    std::copy_n(value_of("do_dynamic_folding").i ? kFolding : kPlain, 6, shares);
  }
  // A shorter list changes the first shares and leaves the others; words after the sixth are not
  // used.
  if (mode == 1)
    for (size_t k = 0; k < list.size() && k < 6; ++k) shares[k] = std::strtod(list[k].c_str(), nullptr);
  if (mode == 2) {
    *text = format_reals(shares, 6);
    return 0;
  }
  for (int k = 0; k < 6; ++k) {
    // The switch is written directly and not through its own handler, which would replace the
    // share: a share of 17.0 would become 10.
    value_of(kPermitSwitches[k]).i = shares[k] > 0 ? 1 : 0;
    set_mirror_switch(kPermitMirrors[k], shares[k] > 0);
  }
  return 0;
}

// A permit switch sets its kind's share: 10 when on, 0 when off.
int permit_handler(control& c, int mode, const std::vector<std::string>&, std::string*) {
  // The kind is the control's position among the permit names, and 6 means that it is none of
  // them.
  const int kind = static_cast<int>(std::find_if(std::begin(kPermitSwitches), std::end(kPermitSwitches),
                                                 [&](const char* n) { return std::strcmp(n, c.row->name) == 0; }) -
                                    std::begin(kPermitSwitches));
  if (kind >= 6) return 0;
  if (mode == 0) {
    // Without dynamic folding, a default for the folding switch keeps the value it had before.
    // When the table is made, that is the 0 which the default shares have just given it.
    const int folding = value_of("do_dynamic_folding").i;
    if (kind < 4) c.value->i = 1;
    else if (kind == 4) c.value->i = folding;
    else c.value->i = folding ? 1 : value_before_default.i;
  }
  // This runs for defaults too. When the table is made, the switches come after the shares, so the
  // initial 25.0 of the four move and swap kinds turns into 10.0, and the last two stay 0.
  specials().swap_percentages[kind] = c.value->i ? 10.0 : 0.0;
  set_mirror_switch(kPermitMirrors[kind], c.value->i != 0);
  return 0;
}

// Settings applied as if typed, so that their own handlers run.
void apply_setting_text(const char* setting) {
  // Cuts the text at blanks and makes each parenthesis a word of its own, as the setting code
  // expects. The shares text becomes nine words: the name, two parentheses and six numbers.
  std::vector<std::string> words;
  std::string word;
  for (const char* p = setting;; ++p) {
    if (*p == ' ' || *p == '(' || *p == ')' || *p == '\0') {
      if (!word.empty()) words.push_back(word), word.clear();
      if (*p == '(' || *p == ')') words.emplace_back(1, *p);
      if (*p == '\0') break;
    } else word += *p;
  }
  // This leads back into the code that runs the style handler. It ends there because no text used
  // here sets the style again.
  dlp_set_controls(words);
}

int design_style_handler(control& c, int mode, const std::vector<std::string>&, std::string*) {
  static constexpr const char* kStyles[] = {"single_row_device_level", "multi_row_device_level", "uniheight_std_cell",
                                            "multiheight_std_cell", "custom"};
  static constexpr const char* kMirrors[] = {"dlp_style_single_device", "dlp_style_multi_device",
                                             "dlp_style_unih_std_cell", "dlp_style_multih_std_cell", "dlp_custom"};
  // Only a style that is set changes other controls. A default just updates the display, so
  // resetting the style leaves the settings made by an earlier one.
  if (mode == 1) {
    const std::string style = c.value->text;
    static constexpr const char* kDevice = "dp_percentage_swap (17.0 17.0 16.5 16.5 16.5 16.5)";
    static constexpr const char* kCell = "dp_percentage_swap (25.0 25.0 25.0 25.0 0.0 0.0)";
    // The choice stays empty for custom, which therefore changes no other control. Settings typed
    // after a style override what it chose.
    std::vector<const char*> settings;
    if (style == kStyles[0])
      settings = {"dp_check_pin_blockage on",  "dp_run_place_compaction on", kDevice, "dp_penalty_area_imbalance 0.0",
                  "dp_penalty_imbalance 0.0", "dp_penalty_violation 5.0",   "detect_overlaps on"};
    else if (style == kStyles[1])
      settings = {"dp_check_pin_blockage on",      "dp_run_place_compaction off", kDevice,
                  "dp_penalty_area_imbalance 1.0", "dp_penalty_violation 5.0",   "detect_overlaps on"};
    else if (style == kStyles[2] || style == kStyles[3])
      settings = {"dp_check_pin_blockage off",     "dp_run_place_compaction off", kCell,
                  "dp_penalty_area_imbalance 1.0", "dp_penalty_violation 5.0",
                  style == kStyles[2] ? "detect_overlaps off" : "detect_overlaps on"};
    else if (style != kStyles[4]) {
      // An unknown style is reported and becomes custom, and the command still counts as done.
      emit_message("unknownKeyword", style.c_str(),
                   "option (single_row_device_level|multi_row_device_level|\nuniheight_std_cell|multiheight_std_cell|custom )");
      c.value->text = kStyles[4];
    }
    for (const char* setting : settings) apply_setting_text(setting);
  }
  // The stored text is compared, after a possible correction, so exactly one style shows as on.
  for (int k = 0; k < 5; ++k) {
    const char* v = c.value->text == kStyles[k] ? "on" : "off";
    set_mirror(kMirrors[k], v, v);
  }
  return 0;
}

int auto_row_column_handler(control& c, int mode, const std::vector<std::string>&, std::string*) {
  int& chosen = specials().auto_row_column_mode;
  if (mode == 0) chosen = 4;
  if (mode == 1) {
    // The position of a word is the mode, so the order here must match that of the display
    // variables below.
    static constexpr const char* kWords[] = {"row", "column", "on", "row_column", "off"};
    const std::string& w = c.value->text;
    chosen = -1;
    for (int k = 0; k < 5; ++k)
      if (w == kWords[k]) chosen = k;
    // The beginning of the word is enough: use_pl and use_placement both choose 5.
    if (chosen < 0 && w.compare(0, 6, "use_pl") == 0 && w.size() >= 6) chosen = 5;
    if (chosen < 0) {
      emit_message("unknownKeyword", w.c_str(), "option(on|off|row|column|row_column|use_placement)");
      // The text is corrected together with the mode; otherwise a printed setting would show a
      // word that is not in force.
      c.value->text = "off";
      chosen = 4;
    }
  }
  static constexpr const char* kMirrors[] = {"dp_auto_rc_row", "dp_auto_rc_col", "dp_auto_rc_any",
                                             "dp_auto_row_col", "dp_auto_rc_off", "dp_auto_use_place"};
  for (int k = 0; k < 6; ++k) set_mirror_switch(kMirrors[k], k == chosen);
  return 0;
}

int compact_style_handler(control& c, int mode, const std::vector<std::string>&, std::string*) {
  // The mode is kept as a number while the control keeps the word as typed, so hor and horizontal
  // print differently and both mean 3.
  int& chosen = specials().channel_compact_mode;
  if (mode == 0) chosen = 0;
  if (mode == 1) {
    const std::string& w = c.value->text;
    if (w.compare(0, 4, "auto") == 0 && w.size() >= 4) chosen = 0;
    else if (w == "hor_then_ver") chosen = 1;
    else if (w == "ver_then_hor") chosen = 2;
    else if (w == "hor" || w == "horizontal") chosen = 3;
    else if (w == "ver" || (w.compare(0, 4, "vert") == 0 && w.size() >= 4)) chosen = 4;
    else if (w == "channel") chosen = 5;
    else if (w == "intra_channel") chosen = 6;
    else {
      // An unknown word is reported and falls back to automatic in both the text and the mode, and
      // the setting counts as done.
      emit_message("unknownKeyword", w.c_str(), "option(auto|ver|hor|hor_then_ver|ver_then_hor|channel|intra_channel)");
      c.value->text = "automatic";
      chosen = 0;
    }
  }
  static constexpr const char* kMirrors[] = {"dp_chcomp_auto", "dp_chcomp_hor_ver", "dp_chcomp_ver_hor",
                                             "dp_chcomp_hor",  "dp_chcomp_ver",     "dp_chcomp_channel",
                                             "dp_chcomp_intra_channel"};
  for (int k = 0; k < 7; ++k) set_mirror_switch(kMirrors[k], k == chosen);
  return 0;
}

int extend_pitches_handler(control& c, int mode, const std::vector<std::string>& list, std::string* text) {
  double* pitches = specials().extend_pitches;
  if (mode == 0) std::fill_n(pitches, 4, 1.0);
  if (mode == 1) {
    // The words were tested as numbers before they came here. A wrong count sets the four pitches
    // to 1.0 with a warning and keeps none of the given ones.
    if (list.size() == 4) {
      for (size_t k = 0; k < 4; ++k) pitches[k] = std::strtod(list[k].c_str(), nullptr);
    } else {
      char line[160];
      std::snprintf(line, sizeof line, "Need 4 values for %s, default value will be used (1.0 1.0 1.0 1.0).\n",
                    c.row->name);
      msgWarning(line);
      std::fill_n(pitches, 4, 1.0);
    }
  }
  if (mode == 2) {
    *text = format_reals(pitches, 4);
    return 0;
  }
  // The order of the four values in the command: left, bottom, right, top.
  static constexpr const char* kMirrors[] = {"ext_pitch_left", "ext_pitch_bottom", "ext_pitch_right", "ext_pitch_top"};
  char number[48];
  for (int k = 0; k < 4; ++k) {
    std::snprintf(number, sizeof number, "%0.4f", pitches[k]);
    set_mirror(kMirrors[k], number, "1.0");
  }
  return 0;
}

int boundary_extension_handler(control&, int mode, const std::vector<std::string>& list, std::string* text) {
  special_state& st = specials();
  int32_t one_unit = 0;
  // One user unit in database units, worked out on each call because both the default and the
  // display text below need it.
  dlp_user_coord("1", &one_unit);
  if (mode == 0) {
    st.extension_in_user_units = true;
    std::fill_n(st.extend_pitches, 4, 1.0);
    std::fill_n(st.extension_user_units, 4, one_unit);
  }
  if (mode == 1) {
    // The list is one keyword and four values. With another count the message is given, nothing
    // changes and the setting is not counted as failed.
    if (list.size() != 5) {
      emit_message("expectValue", "(pitches <p1> <p2> <p3> <p4>)|(user_unit <u1> <u2> <u3> <u4>)");
      return 0;
    }
    // Tested by its beginning, so both pitch and pitches are accepted.
    if (list[0].compare(0, 5, "pitch") == 0 && list[0].size() >= 5) {
      for (size_t k = 0; k < 4; ++k) st.extend_pitches[k] = std::strtod(list[k + 1].c_str(), nullptr);
      st.extension_in_user_units = false;
    } else if (list[0].compare(0, 9, "user_unit") == 0 && list[0].size() >= 9) {
      for (size_t k = 0; k < 4; ++k)
        if (!dlp_user_coord(list[k + 1], &st.extension_user_units[k])) return 1;
      // Changed only after all four coordinates were read. A bad one returns earlier and leaves
      // the kind of extension as it was.
      st.extension_in_user_units = true;
    } else {
      emit_message("unknownKeyword", list[0].c_str(), "pitches|user_units");
      return 1;
    }
  }
  if (mode == 2) {
    // The printed word user_units passes the prefix test above. For pitches, the opening
    // parenthesis of the formatted numbers is dropped because the keyword brings one, which gives
    // (pitches 1.00 1.00 1.00 1.00).
    if (st.extension_in_user_units) {
      *text = "(user_units";
      for (int32_t u : st.extension_user_units) *text += " " + dlp_format_coord(u);
      *text += ")";
    } else {
      *text = "(pitches " + format_reals(st.extend_pitches, 4).substr(1);
    }
    return 0;
  }
  set_mirror_switch("dp_extbound_pitch", !st.extension_in_user_units);
  set_mirror_switch("dp_extbound_user_unit", st.extension_in_user_units);
  static constexpr const char* kMirrors[] = {"dp_extbound_xl", "dp_extbound_yl", "dp_extbound_xh", "dp_extbound_yh"};
  char number[48];
  for (int k = 0; k < 4; ++k) {
    if (st.extension_in_user_units) {
      set_mirror(kMirrors[k], dlp_format_coord(st.extension_user_units[k]).c_str(), dlp_format_coord(one_unit).c_str());
    } else {
      std::snprintf(number, sizeof number, "%8.4f", st.extend_pitches[k]);
      set_mirror(kMirrors[k], number, "1.0");
    }
  }
  return 0;
}

// Routing over the channels pays when three or more signal layers have a
// routing direction.
int over_the_channel_handler(control& c, int mode, const std::vector<std::string>&, std::string*) {
  // A typed value is left alone. The layers are counted when the default is set, so a later change
  // of them shows only after the control is reset.
  if (mode != 0) return 0;
  int directed = 0;
  for (int n = 1; n <= signal_layer_total(); ++n)
    if (const layer_typ* layer = layer_record(n)) {
      const uint8_t d = layer->direction;
      // Layers that are free, orthogonal or toll way have no single direction. With four signal
      // layers of which two are of these kinds, the count is 2 and the default stays off.
      if (d != LAYER_FREE_WAY && d != LAYER_ORTHOGONAL && d != LAYER_TOLL_WAY) ++directed;
    }
  c.value->i = directed >= 3 ? 1 : 0;
  return 0;
}

// The form offers one channel analysis at a time: choosing one clears the
// others.
int spacing_analysis_handler(control& c, int, const std::vector<std::string>&, std::string*) {
  // Clears display variables only; the other control keeps its value. When the table is made,
  // congestion analysis comes second, so the form shows that one alone although both values are 1.
  if (c.value->i) set_mirror_switch("cp_utilize_factor", false), set_mirror_switch("cp_congestion", false);
  return 0;
}
int congestion_analysis_handler(control& c, int, const std::vector<std::string>&, std::string*) {
  if (c.value->i) set_mirror_switch("cp_space_rule", false), set_mirror_switch("cp_utilize_factor", false);
  return 0;
}

special_fn special_for(const char* name) {
  // The names must match the rows exactly. A list control without an entry here would have its
  // words accepted and dropped.
  static constexpr struct {
    const char* name;
    special_fn fn;
  } kSpecials[] = {
      {"allow_folding", allow_folding_handler},
      {"ignore_layers", ignore_layers_handler},
      {"use_layer_shape_as_plc_keepout", keepout_layers_handler},
      {"dp_percentage_swap", percentages_handler},
      {"dp_permit_move", permit_handler},
      {"dp_permit_swap", permit_handler},
      {"dp_permit_group_move", permit_handler},
      {"dp_permit_group_swap", permit_handler},
      {"dp_permit_rotate", permit_handler},
      {"dp_permit_folding", permit_handler},
      {"dp_design_style", design_style_handler},
      {"auto_row_column", auto_row_column_handler},
      {"ch_compact_style", compact_style_handler},
      {"ch_extend_pitches", extend_pitches_handler},
      {"boundary_extension", boundary_extension_handler},
      {"ch_over_the_channel", over_the_channel_handler},
      {"ch_check_component_spacing", spacing_analysis_handler},
      {"ch_congestion_analysis", congestion_analysis_handler},
  };
  for (const auto& s : kSpecials)
    if (std::strcmp(s.name, name) == 0) return s.fn;
  return nullptr;
}

// The index of the ")" that closes the group opened at words[open], or
// the end of the words.
size_t closing_of(const std::vector<std::string>& words, size_t open, size_t end) {
  // The depth lets inner groups pass: for the words ( a ( b ) c ) opened at 0, the result is 6 and
  // not 4. A result equal to end means that the group is not closed.
  int depth = 0;
  for (size_t k = open; k < end; ++k) {
    if (words[k] == "(") ++depth;
    else if (words[k] == ")" && --depth == 0) return k;
  }
  return end;
}

// A list value: "(" words ")", nested parentheses kept as words; no word
// after the name is the empty list.  *next: the first word after it.
bool read_list(const std::vector<std::string>& words, size_t at, size_t end, std::vector<std::string>* list,
               size_t* next) {
  list->clear();
  *next = at;
  // A name alone is a valid setting with an empty list, and the handler then clears the former
  // choice or reports the count.
  if (at >= end) return true;
  if (words[at] != "(") return msgError("Expect '(' for vector.\n"), false;
  const size_t close = closing_of(words, at, end);
  if (close == end) return msgError("Expect ')' to end vector.\n"), false;
  list->assign(words.begin() + static_cast<long>(at) + 1, words.begin() + static_cast<long>(close));
  *next = close + 1;
  return true;
}

// One setting from words[at]: the name, then its value read by the
// control's type, then its rule.  *next: the first word after the value.
int apply(const std::vector<std::string>& words, size_t at, size_t end, size_t* next) {
  *next = at + 1;
  const std::string& name = words[at];
  // A word that starts a comment is accepted as a setting that does nothing.
  if (name.empty() || name[0] == '#') return 0;
  control* c = find_control(name.c_str());
  if (!c) return emit_message("unknownControl", name.c_str()), 1;
  const ctl_row& r = *c->row;
  if (r.type == ctl_type::kWords || r.type == ctl_type::kReals) {
    std::vector<std::string> list;
    if (!read_list(words, at + 1, end, &list, next)) return 1;
    if (r.type == ctl_type::kReals)
      for (const std::string& w : list) {
        // The whole list is tested before the handler sees it, so one bad word leaves the stored
        // numbers unchanged.
        double d = 0.0;
        if (std::sscanf(w.c_str(), "%lf", &d) != 1) return emit_message("mustFollow", r.name, "<float>"), 1;
      }
    // Lists skip store_set, because checking, storing and display are the handler's work.
    return c->special ? c->special(*c, 1, list, nullptr) : 0;
  }
  if (at + 1 >= end) return emit_message("mustFollow", r.name, expected_form(r.type)), 1;
  *next = at + 2;
  const std::string& v = words[at + 1];
  switch (r.type) {
    case ctl_type::kSwitch:
      if (strcasecmp(v.c_str(), "on") != 0 && strcasecmp(v.c_str(), "off") != 0)
        return emit_message("mustFollow", r.name, expected_form(r.type)), 1;
      c->value->i = strcasecmp(v.c_str(), "on") == 0 ? 1 : 0;
      break;
    case ctl_type::kInt:
      if (!whole_number(v)) return emit_message("mustFollow", r.name, expected_form(r.type)), 1;
      c->value->i = static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
      break;
    case ctl_type::kReal:
    case ctl_type::kDouble: {
      double d = 0.0;
      if (std::sscanf(v.c_str(), "%lf", &d) != 1) return emit_message("mustFollow", r.name, expected_form(r.type)), 1;
      // Rounded to float for kReal, as the defaults are.
      c->value->d = r.type == ctl_type::kReal ? static_cast<float>(d) : d;
      break;
    }
    case ctl_type::kCoord: {
      int32_t coord = 0;
      if (!dlp_user_coord(v, &coord)) return 1;
      c->value->i = coord;
      break;
    }
    case ctl_type::kText:
      // A text keeps its first 31 characters; the rest is dropped without a message.
      c->value->text = v.substr(0, 31);
      break;
    case ctl_type::kWords:
    case ctl_type::kReals:
      break;
  }
  // Before the handler, so that it works with a checked value or the default put in its place.
  store_set(*c);
  return c->special ? c->special(*c, 1, kNoWords, nullptr) : 0;
}

void print_control(const control& c) {
  const ctl_row& r = *c.row;
  const ctl_value& v = *c.value;
  switch (r.type) {
    case ctl_type::kSwitch: out_printf("# %s %s\n", r.name, v.i ? "on" : "off"); break;
    case ctl_type::kInt: out_printf("# %s %d\n", r.name, v.i); break;
    case ctl_type::kCoord: out_printf("# %s %s\n", r.name, dlp_format_coord(v.i).c_str()); break;
    case ctl_type::kText: out_printf("# %s %s\n", r.name, v.text.c_str()); break;
    case ctl_type::kWords:
    case ctl_type::kReals: {
      std::string text;
      // In print mode the handler only fills the text. The cast is there because the handler type
      // takes a control it may change.
      if (c.special) c.special(const_cast<control&>(c), 2, kNoWords, &text);
      out_printf("# %s %s\n", r.name, text.c_str());
      break;
    }
    case ctl_type::kReal:
    case ctl_type::kDouble:
      // Six decimals would show a value such as 0.0000005 as zero, so smaller ones get ten, and a
      // true zero is written short.
      if (v.d == 0.0) out_printf("# %s 0.0\n", r.name);
      else if (std::fabs(v.d) < 0.000001) out_printf("# %s %.10f\n", r.name, v.d);
      else out_printf("# %s %f\n", r.name, v.d);
      break;
  }
}

// group < 0: every group.
void print_settings(bool hidden_too, int group) {
  out_printf("# Current settings...\n");
  // Hidden controls are added on request, within the same group limit.
  for (const control& c : table().controls)
    if ((c.row->listed || hidden_too) && (group < 0 || c.group == group)) print_control(c);
}

// The words of the rest of the command line, comments left out.
std::vector<std::string> read_args() {
  std::vector<std::string> words;
  char token[kTokenBuffer];
  int code;
  bool in_block = false;
  // Comment marks are recognised only as separate words, except that a word beginning with # or //
  // ends the reading. A block comment still open at the end of the line hides the rest of it.
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (in_block) {
      in_block = std::strcmp(token, "*/") != 0;
      continue;
    }
    if (std::strcmp(token, "/*") == 0) {
      in_block = true;
      continue;
    }
    if (token[0] == '#' || std::strncmp(token, "//", 2) == 0) break;
    words.emplace_back(token);
  }
  // After a comment the line is not used up; what remains must not be taken for the next command.
  skip_rest_of_line();
  return words;
}

}  // namespace

void dlp_register_controls() { table(); }

// Serves switches, whole numbers and coordinates. An unknown name gives 0, the same as a stored 0,
// and the name is matched by the rules for typed words.
int32_t dlp_control_int(const char* name) {
  const control* c = find_control(name);
  return c ? c->value->i : 0;
}

// Meaningful for the real types only, since the other types do not keep their value in this field.
double dlp_control_real(const char* name) {
  const control* c = find_control(name);
  return c ? c->value->d : 0.0;
}

std::string dlp_control_text(const char* name) {
  const control* c = find_control(name);
  return c ? c->value->text : std::string();
}

std::vector<std::string> dlp_read_args() { return read_args(); }

// For code and not for typed input: the value is stored and shown without the range check and
// without the handler. A permit switch set this way leaves its share unchanged.
void dlp_set_control_int(const char* name, int32_t value) {
  control* c = find_control(name);
  if (!c) return;
  c->value->i = value;
  publish(*c, true);
}

void dlp_set_control_real(const char* name, double value) {
  control* c = find_control(name);
  if (!c) return;
  // Rounds as the typed setting does, so both ways store the same number.
  c->value->d = c->row->type == ctl_type::kReal ? static_cast<float>(value) : value;
  publish(*c, true);
}

// Takes either one bare setting or a row of parenthesised ones. The result is 2 for no words, 1
// after a failure and 0 otherwise.
int dlp_set_controls(const std::vector<std::string>& words) {
  if (words.empty()) return 2;
  size_t next = 0;
  if (words[0] != "(") {
    if (apply(words, 0, words.size(), &next) != 0) return 1;
    // A bare setting must use up the words; a second one needs the parenthesised form.
    if (next < words.size()) return emit_message("ctlSyntaxError", words[next].c_str()), 1;
    return 0;
  }
  // Settings are applied one by one, so those before a faulty group stay in force. For (
  // dp_annealing_seed 7 ) ( verbose_level 1 ) the first group closes at 3 and the next starts at
  // 4.
  for (size_t i = 0; i < words.size();) {
    if (words[i] != "(") return emit_message("failedToGetToken", "(", words[i].c_str(), "dlp_set"), 1;
    const size_t end = closing_of(words, i, words.size());
    if (end == words.size()) return emit_message("failedToGetToken", ")", "<NULL>", "dlp_set"), 1;
    // An empty pair of parentheses has no name to look up.
    if (end == i + 1) return emit_message("ctlSyntaxError", ")"), 1;
    if (apply(words, i + 1, end, &next) != 0) return 1;
    if (next < end) return emit_message("ctlSyntaxError", words[next].c_str()), 1;
    i = end + 1;
  }
  return 0;
}

int dlp_set_word(const char*) {
  // Only the empty command prints. A failed setting has given its message already, and the command
  // answers 0 so that a do file goes on.
  if (dlp_set_controls(read_args()) == 2) print_settings(false, -1);
  return 0;
}

int dlp_reset_word(const char*) {
  const std::vector<std::string> words = read_args();
  // Without names nothing is reset; the current settings are printed instead.
  if (words.empty()) print_settings(false, -1);
  for (const std::string& w : words) {
    control* c = find_control(w.c_str());
    if (!c) {
      const std::string line = "Control variable '" + w + "' is not defined.\n";
      msgWarning(line.c_str());
      continue;
    }
    // Goes through the handler as well, so a default that depends on layers or on other controls
    // is worked out afresh.
    set_default(*c);
    print_control(*c);
  }
  return 0;
}

int dlp_print_word(const char*) {
  const std::vector<std::string> words = read_args();
  if (words.empty()) print_settings(false, -1);
  // This word counts only in first place and adds the controls that the normal listing leaves out.
  if (!words.empty() && words[0] == "kelmovry") {
    print_settings(true, -1);
    return 0;
  }
  // The position is the group number that group_of gives, with dlp standing for group 0, so both
  // lists must keep the same order.
  static const char* const kGroupWords[] = {"dlp", "cl", "gp", "dp", "ch", "opt"};
  for (const std::string& w : words) {
    for (int g = 0; g < 6; ++g)
      if (w == kGroupWords[g]) {
        print_settings(false, g);
        // A group word ends the command, and the words after it are not looked at.
        return 0;
      }
    if (const control* c = find_control(w.c_str())) print_control(*c);
    else emit_message("notDefined", "Control variable", w.c_str());
  }
  return 0;
}

int dlp_move_attached_comp_word(const char* word) {
  std::vector<std::string> words = read_args();
  if (words.empty()) return 1;
  // The command word doubles as the name of the control, so the words read like a normal setting.
  // The empty case has to be caught before this, since the list is never empty afterwards.
  words.insert(words.begin(), word);
  return dlp_set_controls(words) == 0 ? 0 : 1;
}
