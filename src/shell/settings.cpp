#include "shell/settings.h"
#include "rules/program_settings.h"

#include <string>
#include <utility>

#include "database/check_settings.h"
#include "checks/check_types.h"
#include "checks/checks.h"
#include "runtime/controls.h"
#include "database/layers.h"
#include "database/properties.h"
#include "gui/shell/gui_state.h"
#include "database/reader_state.h"
#include "route/bus_power/bus_mode.h"
#include "route/control/route_costs.h"
#include "route/fanout/grid_settings.h"
#include "rules/grid_tests.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "rules/routing_controls.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "shell/do_files.h"
#include "runtime/shell_state.h"
#include "undo/state_snapshot.h"

namespace {

struct layer_costs {
  int length = 0;
  double way = 0.0;
  double working_way = 0.0;
};

class settings_snapshot : public state_snapshot {
 public:
  settings_snapshot() {
    program_ = settings;
    route_ = route_controls;
    checks_ = design_check_settings;
    check_types_ = check_types;
    configured_types_ = configured_check_types;
    new_polygon_ = new_polygon_decomposition;
    search_tapering_ = search_tapering;
    microvia_ = microvia;
    rotate_via_ = rotate_via;
    non_path_ = read_non_path_in_wires_file;
    terminal_point_ = force_to_terminal_point_default;
    pattern_stacking_ = pattern_stacking;
    dofile_repaint_ = do_file_repaint;
    beep_ = warning_beep_on;
    bus_mode_ = omnibus_mode();
    costs_ = user_costs;
    taxes_ = user_taxes;
    const rule_typ& pcb = design_default_rule();
    pcb_flags_ = pcb.rule_flags;
    pcb_taper_ = pcb.max_taper_length;
    for (const ctrl_typ* c = first_ctrl(); c; c = c->next) controls_.emplace_back(c->name, c->value);
    for (int i = 1; i <= design_layer_count; ++i)
      if (const layer_typ* l = layer_record(i)) layers_.push_back({l->length_cost, l->way_cost, l->working_way_cost});
    grids_ = route_grids;
    grid_values_ = copy_grid_values();
  }

  state_snapshot* capture_live() const override { return new settings_snapshot; }

  void restore() const override {
    settings = program_;
    route_controls = route_;
    design_check_settings = checks_;
    check_types = check_types_;
    configured_check_types = configured_types_;
    new_polygon_decomposition = new_polygon_;
    search_tapering = search_tapering_;
    microvia = microvia_;
    rotate_via = rotate_via_;
    read_non_path_in_wires_file = non_path_;
    force_to_terminal_point_default = terminal_point_;
    if (pattern_stacking != pattern_stacking_) set_pattern_stacking(pattern_stacking_);
    do_file_repaint = dofile_repaint_;
    warning_beep_on = beep_;
    omnibus_set_mode(bus_mode_);
    user_costs = costs_;
    user_taxes = taxes_;
    rule_typ& pcb = design_default_rule();
    pcb.rule_flags = pcb_flags_;
    pcb.max_taper_length = pcb_taper_;
    // Controls made since go again; the others take their old values.
    std::vector<std::string> made;
    for (const ctrl_typ* c = first_ctrl(); c; c = c->next) {
      bool known = false;
      for (const auto& saved : controls_) known = known || saved.first == c->name;
      if (!known) made.emplace_back(c->name);
    }
    for (const std::string& name : made) remove_ctrl(name.c_str());
    for (const auto& saved : controls_) set_ctrl_value(saved.first.c_str(), saved.second);
    reload_repaint_mode();
    for (int i = 1; i <= design_layer_count && i <= static_cast<int>(layers_.size()); ++i) {
      if (layer_typ* l = layer_record(i)) {
        l->length_cost = layers_[static_cast<size_t>(i - 1)].length;
        l->way_cost = layers_[static_cast<size_t>(i - 1)].way;
        l->working_way_cost = layers_[static_cast<size_t>(i - 1)].working_way;
      }
    }
    route_grids = grids_;
    restore_grid_values(*grid_values_);
    invalidate_rule_cache();
  }

  const char* describe() const override { return "settings"; }

 private:
  program_settings program_;
  routing_controls route_;
  check_settings checks_;
  check_type_set check_types_, configured_types_;
  int new_polygon_ = 0;
  int bus_mode_ = 0;
  bool search_tapering_ = false, microvia_ = false, rotate_via_ = false, non_path_ = false, terminal_point_ = false,
       pattern_stacking_ = false, dofile_repaint_ = false, beep_ = false;
  router_cost_record costs_, taxes_;
  uint32_t pcb_flags_ = 0;
  int32_t pcb_taper_ = 0;
  std::vector<std::pair<std::string, int>> controls_;
  std::vector<layer_costs> layers_;
  grid_settings grids_;
  std::shared_ptr<grid_values_copy> grid_values_;
};

}  // namespace

state_snapshot* capture_settings() { return new settings_snapshot; }

void record_settings_snapshot() { record_state_snapshot(capture_settings()); }
