#include "route/bus_power/proute_pass.h"

#include <ctime>
#include <optional>
#include <vector>

#include "checks/routing_status.h"
#include "database/figures/fences.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rebuild.h"
#include "database/routing/islands.h"
#include "database/routing/pass_stats.h"
#include "database/routing/router_state.h"
#include "database/summary.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/bus_power/power_kinds.h"
#include "route/bus_power/power_mesh.h"
#include "route/bus_power/power_trunks.h"
#include "route/bus_power/proute_settings.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/via_usage.h"
#include "route/control/pass_drivers.h"
#include "route/control/route_costs.h"
#include "route/control/route_words.h"
#include "route/global/groute_search.h"
#include "route/control/routing_params.h"
#include "database/rules.h"
#include "runtime/run_flags.h"
#include "database/rule_record.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/number_texts.h"
#include "runtime/output.h"
#include "runtime/shell_commands.h"
#include "runtime/shell_state.h"
#include "runtime/startup_list.h"
#include "runtime/variables.h"
#include "selection/protection.h"
#include "selection/selection.h"

proute_counter_set proute_counters;
wire_typ* proute_current_wire = nullptr;
link_typ* proute_made_wires = nullptr;
net_list_typ* proute_routed_nets = nullptr;

namespace {

int pass_counter = 0;
int failure_report_counter = 0;

struct saved_fence {
  int32_t xlo, ylo, xhi, yhi;
};

bool proute_live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

void run_kind() {
  switch (proute.proute_kind) {
    case PROUTE_CELL_ROW: cell_row_route(); break;
    case PROUTE_PIN_TRUNK: pin_trunk_route(); break;
    case PROUTE_IO_RING: io_ring_route(); break;
    case PROUTE_PROTECT_TRUNK: protect_trunk_route(); break;
    case PROUTE_VIA_ON_MESH: via_on_mesh_route(); break;
    case PROUTE_STRIPE: stripe_route(); break;
    default: break;
  }
}

// The seven cost settings a power-route pass holds for its own while it
// runs: its wires may cross nothing and squeeze past a via only at a
// price; they tee into wires and vias freely (that is how power nets
// branch), and no random spread or push price moves them.
class power_cost_settings {
 public:
  power_cost_settings() : saved_(user_costs) {
    user_costs.crossing = 2048;  // "forbidden"
    user_costs.squeeze = 25;     // "medium"
    user_costs.tjwire = user_costs.tjvia = 0;
    user_costs.random = user_costs.push = user_costs.penalty = 0;
  }
  ~power_cost_settings() {
    user_costs.crossing = saved_.crossing;
    user_costs.squeeze = saved_.squeeze;
    user_costs.tjwire = saved_.tjwire;
    user_costs.tjvia = saved_.tjvia;
    user_costs.random = saved_.random;
    user_costs.push = saved_.push;
    user_costs.penalty = saved_.penalty;
  }
  power_cost_settings(const power_cost_settings&) = delete;
  power_cost_settings& operator=(const power_cost_settings&) = delete;

 private:
  const router_cost_record saved_;
};

}  // namespace

bool proute_stopped() { return route_attempt.stop_request != kStopNone; }

void proute_count_success() {
  ++proute_counters.attempts;
  ++proute_counters.successes;
}

void proute_refresh_status(int* count) {
  if (*count < 100) {
    ++*count;
    return;
  }
  *count = 0;
  route_status.attempts = proute_counters.attempts;
  route_status.successes = proute_counters.successes;
  route_status.failed = proute_counters.failures;
  route_status.vias = proute_counters.vias;
  write_status_file();
  process_pending_events();
}

void proute_add_made_wire(wire_typ* wire) {
  for (link_typ* l = proute_made_wires; l; l = l->next)
    if (l->item == wire) return;
  link_typ* l = new_link_to(wire);
  l->next = proute_made_wires;
  proute_made_wires = l;
}

namespace {

// True when an open connection of the net runs between terminals that the
// net's copper already joins.
bool open_connection_inside_copper(net_typ* n) {
  const copper_groups g = group_net_copper(n, true);
  const auto group_of = [&g](const term_typ* t) {
    for (size_t i = 0; i < g.terms.size(); ++i)
      if (g.terms[i] == t) return g.group[i];
    return -1;
  };
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
    if (!w->isOpenConnection() || w->state() == WIRE_DELETED || w->state() == WIRE_HIDDEN) continue;
    const int a = group_of(w->termFrom());
    if (a >= 0 && a == group_of(w->termTo())) return true;
  }
  return false;
}

}  // namespace

void proute_pass() {
  // The view is held while the pass runs and repainted once at its end.
  struct view_hold {
    bool saved = router_view_hold;
    view_hold() { router_view_hold = true; }
    ~view_hold() { router_view_hold = saved; }
  } hold;
  ++pass_counter;
  // Trunks routed by hand in a chip assembly whose layer directions the
  // global router would set run the wrong way: the user is asked first.
  if (pass_counter <= 2 && !route_words.local_direction_area && proute.proute_kind == PROUTE_PIN_TRUNK &&
      do_file_depth < 1 && !startup_command_running && ok_to_groute(false) &&
      confirm_message("pRouteBeforeGroute") != 0) {
    emit_message("pRouteBeforeGroutePrtOut");
    // The command's nets and cells go back as after a pass that ran.
    free_net_list(&proute.proute_nets);
    free_proute_cells();
    return;
  }
  const int saved_kind = router_pass_kind;
  layer_typ* unroute = color_layers.unroute;
  const uint8_t saved_visible = unroute ? unroute->visible : 0;
  router_pass_kind = 6;
  if (unroute) unroute->visible = 1;
  time_level(1, nullptr, nullptr);
  const long start = static_cast<long>(std::time(nullptr));

  const route_cost_table saved_costs = route_costs;
  std::optional<power_cost_settings> power_costs;
  power_costs.emplace();
  proute_counters = proute_counter_set();
  gui_set_variable_int("total_pass", 1);
  gui_set_variable_int("route_pass", 1);
  gui_set_variable("pass_valid", "on", nullptr, 2);
  proute_current_wire = nullptr;
  // Each pass shrinks only around what it routed itself.
  if (proute.eco) clear_eco_areas();

  // The pass works on the command's nets alone, unfenced.
  std::vector<net_typ*> selected;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) {
      selected.push_back(n);
      n->flags &= ~net_flags::kSelected;
    }
  std::vector<saved_fence> fences;
  for (const shape_typ* f = fence_list_head(); f; f = f->next) fences.push_back({f->xlo, f->ylo, f->xhi, f->yhi});
  if (!fences.empty()) ok_to_delete_fences(false);
  recount_selection();
  set_rules_for_wire(nullptr);

  // The rails, trunks and stripes are laid in steps that leave ends
  // standing for the next step to reach: the clean-up that the router's
  // own passes run within the power routing leaves them be.
  const bool was_active = power_route_active;
  power_route_active = true;
  run_kind();
  power_route_active = was_active;

  power_costs.reset();
  route_costs = saved_costs;
  net_list_typ* pass_nets = proute.proute_kind == PROUTE_STRIPE ? proute.stripe.nets : proute.proute_nets;
  // The rails, trunks and stripes joined terminals that the net's open
  // connections still ran between: made again from the copper, the net
  // keeps only the links its copper does not make.
  for (net_list_typ* e = pass_nets; e; e = e->next)
    if (open_connection_inside_copper(e->net)) refresh_net_wiring(e->net);
  // The breakup may have dropped the connection the pass made last.
  proute_current_wire = nullptr;
  for (net_list_typ* e = pass_nets; e; e = e->next) net_list_add(&proute_routed_nets, e->net);
  for (net_typ* n : selected) n->flags |= net_flags::kSelected;
  for (size_t i = 0; i < fences.size(); ++i) {
    bool again = false;
    for (size_t j = 0; j < i; ++j)
      again = again || (fences[j].xlo == fences[i].xlo && fences[j].ylo == fences[i].ylo &&
                        fences[j].xhi == fences[i].xhi && fences[j].yhi == fences[i].yhi);
    if (!again) build_fence_net(fences[i].xlo, fences[i].ylo, fences[i].xhi, fences[i].yhi, false);
  }
  recount_selection();
  free_net_list(&proute.proute_nets);

  time_level(-1, nullptr, nullptr);
  route_status.crossovers = proute_counters.crossings;
  route_status.clearances = proute_counters.clearances;
  // The power router counts its own conflicts; they are the figures shown.
  route_status.reported_crossovers = proute_counters.crossings;
  route_status.reported_clearances = proute_counters.clearances;
  route_status.crosstalk = proute_counters.crosstalk;
  route_status.length_violations = proute_counters.length_violations;
  record_pass_counts(34, start, proute_counters.attempts, proute_counters.successes, proute_counters.failures,
                     proute_counters.vias);
  emit_message("infoSuccFail", format_int(proute_counters.attempts), format_int(proute_counters.successes),
               format_int(proute_counters.failures), format_int(proute_counters.vias));

  ++failure_report_counter;
  if (failure_report_counter <= 2 && do_file_depth < 1 && !startup_command_running && proute_has_failures(true)) {
    emit_message("pRouteHasRouteFailures");
    emit_message("pRouteHasRouteFailuresPrtOut");
  }
  router_pass_kind = saved_kind;
  if (unroute) unroute->visible = saved_visible;
  repaint_view(2);
}

int proute_complete_with_router() {
  recount_selection();
  int selected = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (proute_live(w) && w->isSelected()) ++selected;
  if (selected == 0) {
    if (trace_output_on) out_printf("## No wire selected for proute\n");
    return 0;
  }
  if (proute.proute_kind == PROUTE_CELL_ROW && selected > 2000) {
    if (trace_output_on) out_printf("## Cell Row: too many wires to proute\n");
    return 0;
  }
  const route_pass_record before = route_status;
  set_route_pass_counts(proute.pass_count, 0, 0);
  run_pass(kKindRoute);
  proute_counters.attempts += route_status.attempts - before.attempts;
  proute_counters.successes += route_status.successes - before.successes;
  proute_counters.failures += route_status.failed - before.failed;
  proute_counters.vias += route_status.vias - before.vias;
  proute_counters.crossings += route_status.crossovers;
  proute_counters.clearances += route_status.clearances;
  proute_counters.crosstalk += route_status.crosstalk;
  proute_counters.length_violations += route_status.length_violations;
  gui_set_variable_int("current_wire", proute_counters.attempts);
  if (proute.proute_kind == PROUTE_IO_RING) return 1;
  for (net_list_typ* e = proute.proute_nets; e; e = e->next) {
    net_typ* n = e->net;
    const uint32_t power = n->flags & net_flags::kPowerNet;
    n->flags &= ~net_flags::kPowerNet;
    check_net_via_usage(n, 0);
    n->flags |= power;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) w->setSelectedMark(false);
    protect_net_wires(n, PROTECT_ON, PROTECT_ALL, 0, 0);
  }
  recount_selection();
  return 1;
}

void forget_power_route_state() {
  free_net_list(&proute_routed_nets);
  free_links(proute_made_wires);
  proute_made_wires = nullptr;
  proute_current_wire = nullptr;
  proute_counters = proute_counter_set();
  free_net_list(&proute.proute_nets);
  free_net_list(&proute.stripe.nets);
  free_proute_cells();
  free_trunks();
  forget_stripe_history();
  forget_connection_failures();
}

bool proute_has_failures(bool test_only) {
  // Stand-in until the view draws the power-route failures
  // (draw_connection_line, draw_failure_cross): drawing only tests.
  if (!test_only && router_pass_kind != 6) return false;
  bool any = false;
  net_list_typ** slot = &proute_routed_nets;
  while (net_list_typ* e = *slot) {
    bool failed = false;
    for (const wire_typ* w = e->net->first_wire; w && !failed; w = w->next_in_net)
      failed = !w->shape && !w->fixed() && proute_live(w);
    if (failed && test_only) return true;
    any = any || failed;
    if (failed) {
      slot = &e->next;
      continue;
    }
    *slot = e->next;
    e->next = nullptr;
    free_net_list(&e);
  }
  return any;
}
