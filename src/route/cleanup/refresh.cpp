#include "route/cleanup/refresh.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/breakup.h"
#include "database/design.h"
#include "database/net.h"
#include "database/rebuild.h"
#include "database/routing/pass_stats.h"
#include "database/rule_record.h"
#include "database/routing/bus_links.h"
#include "database/rules.h"
#include "database/summary.h"
#include "database/term.h"
#include "undo/undo.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "reader/global_wiring.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_output.h"
#include "reader/routes_section.h"
#include "reader/wiring_section.h"
#include "route/cleanup/component_conductors.h"
#include "route/cleanup/conflict_wiring.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/must_join.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/net_extraction.h"
#include "route/cleanup/net_islands.h"
#include "route/cleanup/netless_wiring.h"
#include "route/cleanup/shield_matching.h"
#include "route/fanout/fanout_rule.h"
#include "route/pairs/pair_necks.h"
#include "rules/elongation.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"

bool refresh_partial_mode = false;

namespace {

bool changed(const net_typ* n) {
  return !refresh_partial_mode || (n->flags2 & breakup_flags::kChangedNet) != 0;
}

int64_t manhattan(const shape_typ* s) {
  return std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) + std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
}

// The terminals the refresh takes up are judged again by the shapes they
// have now: a mark from an earlier view would keep a terminal that got
// usable copper back from standing for its pin.
void mark_unusable_terminals_afresh(bool full) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!changed(n)) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm) t->setUnusable(false);
    if (!full) mark_unusable_terminals(n);
  }
  if (full) mark_unusable_terminals_all();
}

}  // namespace

void hide_guided_connections_all() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (changed(n)) hide_guided_connections(n);
}

void refresh_routing_data(bool drop_netless_wires) {
  const bool full = !refresh_partial_mode;
  if (drop_netless_wires) set_first_netless_wire(nullptr);
  if (full) set_rules_for_wire(nullptr);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (changed(n)) drop_net_bridge_connections(n);
  if (full) assign_must_join_nets();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (changed(n)) n->collectCliques();
  hide_guided_connections_all();
  if (!drop_netless_wires) claim_netless_vias(true);
  check_net_pseudo_pins(nullptr);
  if (is_ic_mode()) create_serial_node_nets();
  attach_component_conductors();
  repair_wire_end_terms_all_nets(refresh_partial_mode);
  if (full) assign_netless_wires(true);
  if (is_ic_mode()) extract_ic_nets();
  claim_fixed_orphans();
  if (full) keep_unclaimed_wires();
  set_first_netless_wire(nullptr);
  match_shield_loops();
  join_net_islands();
  mark_unusable_terminals_afresh(full);
  // The guides the read wiring realises already are handed to that wiring
  // before the nets are broken up afresh.
  refresh_all_net_connections();
  build_signal_connections();
  // Read corridors end at their terminals as the global router's own do; a
  // routed wire the read rectangles do not lead along takes its own path.
  std::vector<wire_typ*> untraced;
  close_gpaths_at_terminals(repair_global_wires(&untraced));
  for (wire_typ* w : untraced) wire_to_gpaths(w);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->isPower() || is_ic_mode()) mark_shield_stub_wires(n);
  int one_pin_nets = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    clear_pseudo_term_marks(n);
    one_pin_nets += net_is_single_group(n);
  }
  if (trace_output_on && one_pin_nets) out_printf("## One pin nets: %d\n", one_pin_nets);
  // Patterns that came with the design (or a wires file) are known as
  // patterns from here on, so that no clean-up straightens them.
  if (full) mark_all_pattern_segments();
  else
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (changed(n)) mark_net_pattern_segments(n);
  // Likewise a pair's necks keep their narrow members.
  dp_mark_neck_wires();
  tidy_all_nets();
  tidy_all_nets();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) fix_wire_shape_layers(n);
  set_first_netless_wire(nullptr);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (changed(n)) n->flags &= ~net_flags::kChanged;
  // The test points a file named mark their terminals once the wiring they
  // may sit on is tied up.
  bind_test_points();
  purge_deleted_wires_all_nets();
}

void refresh_read_wiring() {
  // The readers leave their wires out of the index, and the joins find
  // what they tie a wire to through it: a read wire over a pad of its net,
  // or crossing another wire of it, would stay apart from it, and the counts
  // after a read would differ from the run that wrote the wiring.  The
  // rules are compiled once, later, over the whole index.
  {
    rule_caching_hold hold;
    zone_unzoned_net_wires();
  }
  runs_follow_copper = true;
  refresh_routing_data(false);
  runs_follow_copper = false;
}

void refresh_nets_for_length_report() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    n->rebuildTermLinks();
    build_super(n);
  }
}

int load_wires_pass(const char* path, int mode) {
  set_first_netless_wire(nullptr);
  // A net the user had selected whole is selected whole again after the
  // read, its new wiring with it.
  // By name: the refresh may merge a net into another.
  std::vector<std::string> selected;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!(n->flags & net_flags::kSelected) || !n->name) continue;
    bool whole = true;
    for (const wire_typ* w = n->first_wire; w && whole; w = w->next_in_net)
      whole = w->state() == WIRE_DELETED || w->isSelected();
    if (whole) selected.push_back(n->name);
  }
  const int failed = read_wires_file(path, mode, false);
  process_pending_events();
  attach_component_conductors();
  // The wiring read is joined to the pins and wires it meets as a loaded
  // design's is, so that a file read into a board and the same file loaded
  // with it give one routing view; the terminals no wire reaches yet stay,
  // as the next wire read may reach them.
  refresh_skip_unreached = true;
  refresh_read_wiring();
  refresh_skip_unreached = false;
  // The unconnected pins join the unused-pins net the file brought, so
  // that its escapes reach their pads.
  attach_all_unused_pins();
  process_pending_events();
  remove_orphan_shapes(0);
  set_first_netless_wire(nullptr);
  if (net_typ* unused = find_net("+UNUSED_PINS+")) clean_net_dangling_wiring(unused);
  process_pending_events();
  if (failed == 0 && !stop_pass_requested()) {
    check_all_conflicts(0);
    note_check_counts_in_route_status();
    process_pending_events();
    if (!stop_pass_requested()) {
      for (const std::string& name : selected)
        if (net_typ* n = find_net(name.c_str())) select_net(n, SELECT_ON, false, false, false);
      repaint_view(1);
    }
  }
  return failed;
}

namespace {

// The names of the nets selected for routing that still have open
// connections: the routes read may bring their wiring, and they stay
// selected with it.  Names, since the refresh may merge a net into another.
std::vector<std::string> note_open_selected_nets() {
  std::vector<std::string> noted;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if ((n->flags & net_flags::kSelected) && has_unrouted_connection(n) && n->name) noted.push_back(n->name);
  return noted;
}

// The box of the wiring and terminals of the nets an update named; false
// when they hold nothing to show.
bool updated_nets_box(const std::vector<net_typ*>& nets, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  bool any = false;
  auto take = [&](const shape_typ* s) {
    for (; s; s = s->next) {
      if (!any || s->xlo < *xlo) *xlo = s->xlo;
      if (!any || s->ylo < *ylo) *ylo = s->ylo;
      if (!any || s->xhi > *xhi) *xhi = s->xhi;
      if (!any || s->yhi > *yhi) *yhi = s->yhi;
      any = true;
    }
  };
  for (const net_typ* n : nets) {
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) take(w->shape);
    for (const term_typ* t = n->first_term; t; t = t->pterm) take(t->shape);
  }
  return any;
}

}  // namespace

int load_routes_pass(const char* path, int mode, bool update) {
  const std::vector<std::string> noted = note_open_selected_nets();
  bool opened = false;
  bool present = false;
  const int failed =
      update ? read_routes_update(path, mode, &opened, &present) : read_routes_command(path, mode, &opened, &present);
  // The area the update covers is taken while its nets are as the file
  // left them: the refresh may merge a net into another.
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  const bool covered = update && updated_nets_box(routes_updated_nets(), &xlo, &ylo, &xhi, &yhi);
  auto finish_update = [update]() {
    if (update) end_routes_update();
  };
  if (!opened) {
    finish_update();
    return failed;
  }
  process_pending_events();
  // Wiring the file gives between two sources of a power net joins what the
  // planes join already.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->isPower()) clean_power_wires(n, nullptr);
  process_pending_events();
  // The read dropped every open connection with the old wiring; the nets
  // are broken into connections afresh over the wiring read, so that what
  // the file leaves open is counted open again, as in the run that wrote it.
  refresh_read_wiring();
  process_pending_events();
  if (mode & wiring_read_options::kResetChanged)
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) set_object_flag_undoable(n, 0, 0);
  remove_orphan_shapes(0);
  set_first_netless_wire(nullptr);
  process_pending_events();
  if (failed != 0 || stop_pass_requested()) {
    finish_update();
    return failed;
  }
  if (!update) {
    invalidate_rule_cache();
    set_rules_for_wire(nullptr);
    if (present) {
      check_all_conflicts(0);
      note_check_counts_in_route_status();
    }
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->rebuildTermLinks();
  for (const std::string& name : noted)
    if (net_typ* n = find_net(name.c_str())) select_net(n, SELECT_ON, false, false, false);
  process_pending_events();
  if (update) {
    if (covered) repaint_area(xlo, ylo, xhi, yhi);
    finish_update();
  } else {
    repaint_view(1);
  }
  return failed;
}

void drop_unrouted_wires_all_nets() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->dropUnroutedWires(false);
}

void purge_deleted_wires(net_typ* net) {
  if (!net) return;
  wire_typ* previous = nullptr;
  for (wire_typ* w = net->first_wire; w;) {
    wire_typ* next = w->next_in_net;
    if (w->state() == WIRE_DELETED) drop_deleted_wire(net, previous, w);
    else previous = w;
    w = next;
  }
}

void purge_deleted_wires_all_nets() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) purge_deleted_wires(n);
}

int mark_bus_jog_wires() {
  int marked = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!w->shape || !w->from || !w->to) continue;
      auto point_like = [](const term_typ* t) { return t->node() == VIA || t->node() == XYZ; };
      if (point_like(w->from) || point_like(w->to)) continue;
      if (w->from->x != w->to->x && w->from->y != w->to->y) continue;
      shape_typ* s[5];
      int count = 0;
      for (shape_typ* p = w->shape; p; p = p->next) {
        if (count < 5) s[count] = p;
        ++count;
      }
      if (count != 5) continue;
      if (s[0]->dir() != s[2]->dir() || s[2]->dir() != s[4]->dir() || s[1]->dir() == s[3]->dir()) continue;
      const int64_t jog = manhattan(s[1]);
      if (jog != manhattan(s[3]) || 8 * static_cast<int64_t>(s[0]->diameter) < jog) continue;
      w->path_marks |= wire_path_marks::kBusJog;
      ++marked;
    }
  }
  return marked;
}
