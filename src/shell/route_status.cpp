#include "shell/route_status.h"

#include <cstdint>
#include <cstdio>

#include "checks/conflict_check.h"
#include "database/summary.h"
#include "database/routing/router_state.h"
#include "route/tile/space_router.h"
#include "runtime/variables.h"
#include "selection/selection.h"

namespace {

constexpr int kNotPublished = -12345;

// unconnect_wire, conflict_wire, conflict_length, conflict_crossing,
// conflict_clearance, conflict_xtalk: in this order.
const char* const kCountNames[6] = {"unconnect_wire",    "conflict_wire",      "conflict_length",
                                    "conflict_crossing", "conflict_clearance", "conflict_xtalk"};
int published[6] = {kNotPublished, kNotPublished, kNotPublished, kNotPublished, kNotPublished, kNotPublished};

void set_text(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

}  // namespace

void format_completion(double percent, char* text, int size) {
  // Rounding up to 100.0 would tell the user that a design with an open
  // connection is complete.
  if (percent >= 99.9 && percent < 99.999999) percent = 99.9;
  std::snprintf(text, static_cast<size_t>(size), "%1.1f", percent);
}

void publish_route_status(int pass, int current_wire, int reduction_ratio, int crossings, int clearances,
                          int length_conflicts, int xtalk_conflicts) {
  gui_set_variable_int("route_pass", pass);
  gui_set_variable_int("current_wire", current_wire);
  gui_set_variable_int("reroute_wire", router_reroute_count);
  const int connections = count_connections();
  gui_set_variable_int("connections", connections);
  gui_set_variable_int("reduction_ratio", static_cast<int16_t>(reduction_ratio));
  const int unconnected = count_unrouted();
  double complete = percent_connected(unconnected, connections);
  complete = static_cast<double>(static_cast<int64_t>(complete * 100.0)) / 100.0;
  gui_set_variable_real("complete_wire", complete);
  char text[32];
  format_completion(complete, text, sizeof text);
  set_text("complete_wire_str", text);
  const int values[6] = {unconnected,      crossings + clearances + length_conflicts + xtalk_conflicts,
                         length_conflicts, crossings,
                         clearances,       xtalk_conflicts};
  // Forms watching a count refresh on every set: only changes are set.
  for (int i = 0; i < 6; ++i) {
    if (values[i] == published[i]) continue;
    published[i] = values[i];
    gui_set_variable_int(kCountNames[i], values[i]);
  }
}

void publish_pass_status(const route_pass_record* p) {
  if (!p) {
    publish_route_status(0, 0, 0, 0, 0, 0, 0);
    return;
  }
  publish_route_status(p->pass_number, p->current_wires, static_cast<int>(p->reduction), p->crossovers,
                       p->clearances, p->length_violations, p->crosstalk);
}

void update_status_counts() {
  // Stand-in until the conflict check keeps design-wide length and
  // crosstalk counts beside its crossing and clearance totals: the counts
  // of the pass running, else of the last pass, are published.
  const route_pass_record* p = current_pass_record ? current_pass_record : last_pass_record;
  publish_pass_status(p);
}

void update_status_counts_tile() {
  const SpaceRouter* router = space_pass_router();
  if (!router) return;
  publish_route_status(router->pass, static_cast<int>(router->connectionsRouted), 0, conflict_cross_reported,
                       conflict_clear_reported, 0, 0);
}

// The wires are counted on every publication, so that a change of the
// wiring by any command is seen.
void recount_unconnected() { update_status_counts(); }

void update_current_wire_var(int index) { gui_set_variable_int("current_wire", index); }

void note_partial_selection() { gui_set_variable_int("partial_selection", partial_wire_selection() ? 1 : 0); }

void reset_route_status() {
  for (int& v : published) v = kNotPublished;
}
