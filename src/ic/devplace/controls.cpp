#include "ic/devplace/controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <strings.h>

#include "ic/devplace/rule_groups.h"
#include "runtime/messages.h"
#include "runtime/number_texts.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

enum class ctl_type { kSwitch, kInt, kReal, kDouble, kText, kCoord };
// What a set value must be; anything else is replaced by the default.
enum class ctl_check { kAny, kPositive, kNonNegative, kObjective, kDimension, kFraction };
// How the mirror variable shows a real: a format, or cut to a whole number.
constexpr const char* kWhole = "whole";

struct ctl_row {
  const char* name;
  int match;  // leading letters that must be typed; 0: the whole name
  ctl_type type;
  double value;        // the default of a number or switch
  const char* text;    // the default of a text; the warning's default text
  ctl_check check;
  bool listed;
  const char* mirror = nullptr;
  const char* mirror_format = nullptr;  // reals: a printf format or kWhole
  bool mirror_on_set_only = false;
  const char* alias_of = nullptr;  // the control whose field this one shares
};

constexpr ctl_type S = ctl_type::kSwitch, I = ctl_type::kInt, R = ctl_type::kReal, D = ctl_type::kDouble,
                   T = ctl_type::kText, C = ctl_type::kCoord;
constexpr ctl_check kAny = ctl_check::kAny, kPos = ctl_check::kPositive, kNonNeg = ctl_check::kNonNegative;

// Stand-in until the design-style handlers exist: the word-list and
// real-list controls (allow_folding, ignore_layers,
// use_layer_shape_as_plc_keepout, boundary_extension, dp_percentage_swap,
// ch_extend_pitches) are not entered; the placement grid and origin start
// at 0 instead of the shared grid; auto_row_column, dp_design_style and
// ch_compact_style keep their text without checking it or setting the
// modes it selects; ch_over_the_channel starts off whatever the layers'
// directions.
const ctl_row kRows[] = {
    {"x_place_grid", 10, C, 0, "0", kNonNeg, true, "dlp_grid_x"},
    {"y_place_grid", 10, C, 0, "0", kNonNeg, true, "dlp_grid_y"},
    {"x_design_origin", 10, C, 0, "", kAny, true, "dlp_design_origin_x"},
    {"y_design_origin", 10, C, 0, "", kAny, true, "dlp_design_origin_y"},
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
    {"ch_compact_style", 0, T, 0, "automatic", kAny, true},
    {"ch_keep_initial_violation", 20, S, 0, "", kAny, true, "dp_kept_violation"},
    {"ch_lock_first_row", 0, S, 0, "", kAny, true},
};

struct ctl_value {
  int32_t i = 0;
  double d = 0.0;
  std::string text;
};

struct control {
  const ctl_row* row;
  int group;
  ctl_value* value;  // shared by a control and its aliases
};

// The group of a name or a typed word, by its first two letters as typed.
int group_of(const char* name) {
  static const char* const kGroups[] = {"cl", "gp", "dp", "ch", "op"};
  for (int g = 0; g < 5; ++g)
    if (std::strncmp(name, kGroups[g], 2) == 0) return g + 1;
  return 0;
}

struct control_table {
  std::deque<ctl_value> values;
  std::vector<control> controls;  // by group, then by name ignoring case
};

// Made on first use; the settings last for the program's life.
std::unique_ptr<control_table>& table_slot() {
  static std::unique_ptr<control_table> table;
  return table;
}

control* find_named(control_table& t, const char* name) {
  for (control& c : t.controls)
    if (std::strcmp(c.row->name, name) == 0) return &c;
  return nullptr;
}

void set_default(const control& c);

control_table& table() {
  std::unique_ptr<control_table>& slot = table_slot();
  if (slot) return *slot;
  slot = std::make_unique<control_table>();
  control_table& t = *slot;
  for (const ctl_row& row : kRows) t.controls.push_back({&row, group_of(row.name), nullptr});
  for (control& c : t.controls)
    if (!c.row->alias_of) c.value = &t.values.emplace_back();
  for (control& c : t.controls)
    if (c.row->alias_of) c.value = find_named(t, c.row->alias_of)->value;
  std::stable_sort(t.controls.begin(), t.controls.end(), [](const control& a, const control& b) {
    if (a.group != b.group) return a.group < b.group;
    return strcasecmp(a.row->name, b.row->name) < 0;
  });
  for (const control& c : t.controls) set_default(c);
  return t;
}

// The control a typed word names: its group by its first two letters,
// then the letters the control asks for, ignoring case.
control* find_control(const char* word) {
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
      if (c.value->i < 0) std::snprintf(text, sizeof text, "-1");
      else format_real_trimmed(c.value->i, text, 4);
      break;
    case ctl_type::kReal:
    case ctl_type::kDouble:
      if (r.mirror_format == kWhole) std::snprintf(text, sizeof text, "%d", static_cast<int>(c.value->d));
      else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(text, sizeof text, r.mirror_format ? r.mirror_format : "%f", c.value->d);
#pragma GCC diagnostic pop
      }
      break;
    case ctl_type::kText:
      std::snprintf(text, sizeof text, "%s", c.value->text.c_str());
      break;
  }
  gui_set_variable(r.mirror, text, nullptr, 2);
}

void store_default(const control& c) {
  const ctl_row& r = *c.row;
  if (r.type == ctl_type::kText) c.value->text = r.text;
  else if (r.type == ctl_type::kReal) c.value->d = static_cast<float>(r.value);
  else if (r.type == ctl_type::kDouble) c.value->d = r.value;
  else c.value->i = static_cast<int32_t>(r.value);
}

void set_default(const control& c) {
  store_default(c);
  publish(c, false);
}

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
  if (r.type != ctl_type::kText && !acceptable(r.check, v)) {
    char line[160];
    std::snprintf(line, sizeof line, "Illegal value for %s, use default(%s)\n", r.name, r.text);
    msgWarning(line);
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
  }
  return "";
}

bool whole_number(const std::string& s) {
  const size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
  return s.size() > start && std::all_of(s.begin() + static_cast<long>(start), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// One setting: the value is read by the control's type, then its rule.
int apply(const std::string& name, const std::string* value) {
  if (name.empty() || name[0] == '#') return 0;
  control* c = find_control(name.c_str());
  if (!c) return emit_message("unknownControl", name.c_str()), 1;
  const ctl_row& r = *c->row;
  if (!value) return emit_message("mustFollow", r.name, expected_form(r.type)), 1;
  const std::string& v = *value;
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
      c->value->text = v.substr(0, 31);
      break;
  }
  store_set(*c);
  return 0;
}

void print_control(const control& c) {
  const ctl_row& r = *c.row;
  const ctl_value& v = *c.value;
  switch (r.type) {
    case ctl_type::kSwitch: out_printf("# %s %s\n", r.name, v.i ? "on" : "off"); break;
    case ctl_type::kInt: out_printf("# %s %d\n", r.name, v.i); break;
    case ctl_type::kCoord: out_printf("# %s %s\n", r.name, dlp_format_coord(v.i).c_str()); break;
    case ctl_type::kText: out_printf("# %s %s\n", r.name, v.text.c_str()); break;
    case ctl_type::kReal:
    case ctl_type::kDouble:
      if (v.d == 0.0) out_printf("# %s 0.0\n", r.name);
      else if (std::fabs(v.d) < 0.000001) out_printf("# %s %.10f\n", r.name, v.d);
      else out_printf("# %s %f\n", r.name, v.d);
      break;
  }
}

// group < 0: every group.
void print_settings(bool hidden_too, int group) {
  out_printf("# Current settings...\n");
  for (const control& c : table().controls)
    if ((c.row->listed || hidden_too) && (group < 0 || c.group == group)) print_control(c);
}

// The words of the rest of the command line, comments left out.
std::vector<std::string> read_args() {
  std::vector<std::string> words;
  char token[kTokenBuffer];
  int code;
  bool in_block = false;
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
  skip_rest_of_line();
  return words;
}

}  // namespace

int32_t dlp_control_int(const char* name) {
  const control* c = find_control(name);
  return c ? c->value->i : 0;
}

double dlp_control_real(const char* name) {
  const control* c = find_control(name);
  return c ? c->value->d : 0.0;
}

std::string dlp_control_text(const char* name) {
  const control* c = find_control(name);
  return c ? c->value->text : std::string();
}

std::vector<std::string> dlp_read_args() { return read_args(); }

void dlp_set_control_int(const char* name, int32_t value) {
  control* c = find_control(name);
  if (!c) return;
  c->value->i = value;
  publish(*c, true);
}

int dlp_set_controls(const std::vector<std::string>& words) {
  if (words.empty()) return 2;
  if (words[0] != "(") {
    if (words.size() > 2) return emit_message("ctlSyntaxError", words[2].c_str()), 1;
    return apply(words[0], words.size() > 1 ? &words[1] : nullptr);
  }
  for (size_t i = 0; i < words.size();) {
    if (words[i] != "(") return emit_message("failedToGetToken", "(", words[i].c_str(), "dlp_set"), 1;
    size_t end = i + 1;
    while (end < words.size() && words[end] != ")") ++end;
    if (end == words.size()) return emit_message("failedToGetToken", ")", "<NULL>", "dlp_set"), 1;
    if (end == i + 1) return emit_message("ctlSyntaxError", ")"), 1;
    if (end - i > 3) return emit_message("ctlSyntaxError", words[i + 3].c_str()), 1;
    if (apply(words[i + 1], end - i == 3 ? &words[i + 2] : nullptr) != 0) return 1;
    i = end + 1;
  }
  return 0;
}

int dlp_set_word(const char*) {
  if (dlp_set_controls(read_args()) == 2) print_settings(false, -1);
  return 0;
}

int dlp_reset_word(const char*) {
  const std::vector<std::string> words = read_args();
  if (words.empty()) print_settings(false, -1);
  for (const std::string& w : words) {
    const control* c = find_control(w.c_str());
    if (!c) {
      const std::string line = "Control variable '" + w + "' is not defined.\n";
      msgWarning(line.c_str());
      continue;
    }
    set_default(*c);
    print_control(*c);
  }
  return 0;
}

int dlp_print_word(const char*) {
  const std::vector<std::string> words = read_args();
  if (words.empty()) print_settings(false, -1);
  if (!words.empty() && words[0] == "kelmovry") {
    print_settings(true, -1);
    return 0;
  }
  static const char* const kGroupWords[] = {"dlp", "cl", "gp", "dp", "ch", "opt"};
  for (const std::string& w : words) {
    for (int g = 0; g < 6; ++g)
      if (w == kGroupWords[g]) {
        print_settings(false, g);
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
  words.insert(words.begin(), word);
  return dlp_set_controls(words) == 0 ? 0 : 1;
}
