// The program's settings that the set, cost, tax, bell and grid commands
// change and that no subsystem keeps yet, with their starting values.  The
// rule holders and the router read them, so the record lives on the lowest
// floor that does; the commands that change them sit at the top.
#pragma once

#include <cstdint>
#include <vector>

struct program_settings {
  // One-byte switches, each read by the subsystem named in the set command.
  bool w2p_snap = true;
  bool cut_mode_splits_wires = false;
  bool edit_abort_uses_undo = false;
  bool select_fully_enclosed_only = false;
  bool show_snap_grid_cursor = true;
  bool show_guides_of_large_nets = false;
  bool clean_follow_global = false;
  bool push_shape = true;
  bool auto_merge_polygon = false;
  bool compact_move_wires = true;
  bool offset_via = true;
  bool no_cleanup_after_route = false;
  bool route_to_trunk = false;
  bool gather_wires = true;
  bool enlarge_sd_strapping = true;
  bool limit_slant_diag_layer = false;
  bool limit_slant_hv_layer = true;
  bool new_delete_all = false;
  bool weak_connect_check = true;
  bool assert_crash = true;
  bool critic_notches = true;
  bool enforce_use_array_rule = false;
  bool pin_optimization = false;
  bool groute_add_multiple_layer = false;
  bool unknown_user_property_warning = true;
  bool short_groups = false;
  bool flag_acute = false;
  bool connect_before_check = true;
  bool cutting_to_comp_outline = true;

  // Numbers and modes.
  int dynamic_zoom = 0;
  int dofile_pending_repaint = 0;
  int rotate_jumper_via = 0;
  int microvia_replace = 1;
  int no_mitred_testpoints = 0;
  int boundary_inter_layer_check = 0;
  int dynamic_virtual_pin = 1;
  int bay_virtual_pin = 0;
  int virtual_pin_reentry = 1;
  int transistor_feature_gui = 0;
  int via_to_layer_pattern = 0;
  int measure_auto_popdown = 0;
  int measure_old_style = 0;
  int pipeline = 0;
  int turbo_stagger = 0;
  int ruler_label_min_space = 2;
  // The routing diagonal mode, set by "set diagonal_mode" and "set route_diagonal".
  int diagonal_mode = 0;
  int monster_mode = 0;
  int routability_colors = 10;
  int32_t diffusion_to_poly_keepout_adjustment = 0;
  int32_t maintain_wire_spacing_threshold = 0;
  double opt_clean_length_ratio = 2.0;
  int32_t max_gate_tie_distance = 0;
  int gtile_partition_size = 0;
  int gtile_size = 0;
  double gtile_scale = 0.0;
  int tandem_depth = -1;
  int max_pushtime = 0;
  int crosstalk_report_max_shapes = -1;
  int gfx_filter = 0;
  int gfx_debug = 0;
  int gui_debug = 0;
  int cost_spiral = 10;
  int default_net_coupling = 1;  // 1 unfriendly
  int sort_crosstalk_report = 0;
  int bundle_application = 0;    // 0 global, 1 detail, 2 both
  int align_rect_via = 0;
  int disable_place_length_checking = 0;
  int taper_via_array = 1;
  int application_type = 0;
  // The layers of the crosstalk report (layer numbers), none when unset.
  std::vector<int> crosstalk_report_layers;
};
extern program_settings settings;

// Back to the starting values (a new run).
void reset_program_settings();
