// Test points on existing vias and pins: the context a net's rule sets up,
// the location test, and the pass that gives every net its test point.
#include "route/optimize/testpoints.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "checks/conflict_pair.h"
#include "checks/optimize_queries.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/optimize/criticize.h"
#include "rules/rule_record.h"
#include "rules/testpoint_rules.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "runtime/variables.h"

namespace {

constexpr uint8_t kOff = 1, kOn = 2;
constexpr uint8_t kFrontOnly = 1, kBackOnly = 2;

bool testpoints_on = false;

struct testpoint_context {
  const testpoint_rule_typ* rule = nullptr;
  int side = kTestFront;
  int32_t spacing = -1;  // center_center
} context;

struct testpoint_statistics {
  int existing = 0, failed = 0, wrong_side = 0;
} stats;

testpoint_rule_typ* pcb_testpoint_rule() {
  return static_cast<testpoint_rule_typ*>(design_default_rule().testpoint_rule);
}

int testing_layer(int side) { return side == kTestBack ? design_layer_count : 1; }

bool on_grid(int32_t v, int32_t pitch, int32_t offset) { return pitch <= 1 || (v - offset) % pitch == 0; }

bool in_list(const link_typ* list, const void* item) {
  for (const link_typ* l = list; l; l = l->next)
    if (l->item == item) return true;
  return false;
}

// The number of routed, live wires linked to the terminal.
int routed_wires(const term_typ* t) {
  int n = 0;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    n += w->state() != WIRE_DELETED && w->shape != nullptr;
  }
  return n;
}

bool net_fully_routed(const net_typ* n) {
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->shape) return false;
  return true;
}

// The first of the net's terminals of the kind (pins or vias) that may be a
// test point on the side becomes it.
bool mark_first_usable(net_typ* net, int side, bool pins) {
  const testpoint_rule_typ* r = context.rule;
  for (int sweep = 0; sweep < 2; ++sweep)
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (pins ? !t->isPinOrSmd() : !t->isVia()) continue;
      if (pins && !pin_allowed_as_testpoint(t)) continue;
      if (!pins && (!t->p_pads || (sweep == 0 && r->use_vias && !in_list(r->use_vias, t->p_pads)))) continue;
      if (!testpoint_location_ok(t, side, true, true)) continue;
      mark_testpoint(t);
      return true;
    }
  return false;
}

// The net's marked terminals that still pass are kept (one of them; a fixed
// one first); the others lose their marks.  True when one is kept.
bool keep_existing_testpoint(net_typ* net, int side) {
  term_typ* kept = nullptr;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_testpoint(t)) continue;
    if (!testpoint_location_ok(t, side, true, false)) {
      unmark_testpoint(t);
      continue;
    }
    if (!kept || (t->fixed() && !kept->fixed())) kept = t;
  }
  if (!kept) return false;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t != kept && is_testpoint(t)) unmark_testpoint(t);
  return is_testpoint(kept);
}

bool mark_existing_testpoint(net_typ* net, int side) {
  if (keep_existing_testpoint(net, side)) return true;
  if (context.rule->pin_allow == kOn && mark_first_usable(net, side, true)) return true;
  return mark_first_usable(net, side, false);
}

}  // namespace

bool design_testpoints_on() { return testpoints_on; }
void set_design_testpoints(bool on) { testpoints_on = on; }

int activate_testpoint_insert(bool announce) {
  rule_typ& pcb = design_default_rule();
  if (!pcb.testpoint_rule) pcb.testpoint_rule = new_testpoint_rule(nullptr);
  auto* r = static_cast<testpoint_rule_typ*>(pcb.testpoint_rule);
  const int previous = r->insert;
  if (previous != kOn && announce) {
    out_printf("# testpoint insertion automatically activated:\n");
    out_printf("#     rule pcb (testpoint (insert on))\n");
  }
  r->insert = kOn;
  return previous;
}

int set_testpoint_insert(int value) {
  testpoint_rule_typ* r = pcb_testpoint_rule();
  if (!r) return 0;
  const int previous = r->insert;
  r->insert = static_cast<uint8_t>(value & 3);
  return previous;
}

void setup_testpoint_context(const testpoint_rule_typ* rule) {
  context.rule = rule;
  context.spacing = rule ? rule->center_center : -1;
}

void reset_testpoint_context() { context = testpoint_context{}; }

void select_testpoint_side(int side) {
  // Stand-in until the placement model zones component bodies: no keepout
  // rectangles of the side's components are built.
  context.side = side;
}

bool is_testpoint(const term_typ* t) { return (t->flags2 & term_flags2::kTestpoint) != 0; }
void mark_testpoint(term_typ* t) { t->flags2 |= term_flags2::kTestpoint; }

void unmark_testpoint(term_typ* t) {
  if (!is_testpoint(t) || t->fixed()) return;
  t->flags2 &= ~term_flags2::kTestpoint;
  // Stand-in until a test point's antenna can be taken back with it: the
  // wiring to the former test point stays.
}

bool pin_allowed_as_testpoint(const term_typ* t) {
  const testpoint_rule_typ* r = context.rule;
  if (!r || r->pin_allow != kOn || !t->component()) return false;
  return !r->pin_allow_components || in_list(r->pin_allow_components, t->component());
}

int32_t antenna_length(const term_typ* t, const wire_typ* from) {
  int32_t total = 0;
  const term_typ* at = t;
  for (int steps = 0; at && steps < 10000; ++steps) {
    if (at->isPinOrSmd() || at->node() == METAL) break;
    const wire_typ* next = nullptr;
    int live = 0;
    for (const link_typ* l = at->wireLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (w == from || w->state() == WIRE_DELETED) continue;
      ++live;
      next = w;
    }
    if (live != 1 || !next->shape) break;
    for (const shape_typ* s = next->shape; s; s = s->next)
      total += static_cast<int32_t>(std::hypot(double(s->xsize) - s->xpt, double(s->ysize) - s->ypt));
    const term_typ* other = next->otherEnd(at);
    if (other == t) break;
    from = next;
    at = other;
  }
  return total;
}

bool testpoint_too_close(const term_typ* t) {
  const double d = context.spacing;
  if (d < 1) return false;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const term_typ* o = n->first_term; o; o = o->pterm) {
      if (o == t || !is_testpoint(o) || term_back_side(o) != (context.side == kTestBack)) continue;
      if (std::hypot(double(o->x) - t->x, double(o->y) - t->y) < d) return true;
    }
  return false;
}

bool usable_test_via(const term_typ* via) {
  if (is_testpoint(via) && via->fixed()) return true;
  const testpoint_rule_typ* r = context.rule;
  return r && (!r->use_vias || in_list(r->use_vias, via->p_pads));
}

bool testpoint_location_ok(term_typ* t, int side, bool grid_check, bool allow_substitution) {
  const testpoint_rule_typ* r = context.rule;
  if (!r || !t) return false;
  if ((r->side == kFrontOnly && side == kTestBack) || (r->side == kBackOnly && side == kTestFront)) return false;
  // A terminal is probed from the side the test-point report gives it.
  if (term_back_side(t) != (side == kTestBack)) return false;
  if (grid_check && (!on_grid(t->x, r->grid_x, r->grid_x_offset) || !on_grid(t->y, r->grid_y, r->grid_y_offset)))
    return false;
  if (t->isPinOrSmd() && !pin_allowed_as_testpoint(t)) return false;
  if (r->allow_antenna == kOff) {
    if (t->isVia() && routed_wires(t) == 1) return false;
  } else if (r->max_len >= 0 && antenna_length(t, nullptr) > r->max_len) {
    return false;
  }
  const int layer = testing_layer(side);
  if (t->zlo > layer || t->zhi < layer) return false;
  const int saved_side = context.side;
  context.side = side;
  const bool crowded = testpoint_too_close(t);
  context.side = saved_side;
  if (crowded) return false;
  if (!r->use_vias || !t->isVia()) {
    // Stand-in until push and shove can clear a probe's area: the location
    // is taken as it is.
    return true;
  }
  if (usable_test_via(t)) return true;
  // Stand-in until a via's padstack can be exchanged for a test via: a via
  // of another padstack does not serve.
  (void)allow_substitution;
  return false;
}

int insert_net_testpoint(net_typ* net) {
  if (!testpoints_on || !net) return 0;
  if (!net_fully_routed(net) && !(net->flags & net_flags::kSelected)) return 0;
  const testpoint_rule_typ* rule = get_net_testpoint_rule(net);
  if (!rule || rule->insert != kOn) return 0;
  setup_testpoint_context(rule);
  net->rebuildTermLinks();
  const bool both = rule->side == 0 || rule->side == 3;
  const int first = rule->side == kFrontOnly ? kTestFront : kTestBack;
  int result = 0;
  select_testpoint_side(first);
  if (mark_existing_testpoint(net, first)) {
    result = -1;
  } else if (both) {
    select_testpoint_side(kTestFront);
    if (mark_existing_testpoint(net, kTestFront)) result = -1;
  }
  // Stand-in until vias can be pushed onto the test grid, added beside the
  // net's wires or routed to the testing layer: a net without a usable via
  // or pin gets no test point.
  if (result != 0)
    ++stats.existing;
  else
    ++stats.failed;
  reset_testpoint_context();
  return result;
}

void testpoint_pass(bool reporting) {
  if (!testpoints_on) return;
  int attempts = 0, successes = 0, failures = 0;
  if (reporting) {
    gui_set_variable_int("reroute_wire", router_reroute_count);
    gui_set_variable_int("current_wire", 0);
  }
  stats = testpoint_statistics{};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->fixed()) continue;
    const testpoint_rule_typ* rule = get_net_testpoint_rule(n);
    if (!rule || rule->insert != kOn) continue;
    ++attempts;
    gui_set_variable_int("current_wire", attempts);
    if (insert_net_testpoint(n) != 0)
      ++successes;
    else
      ++failures;
    process_pending_events();
    if (route_attempt.stop_request) break;
  }
  if (trace_output_on) {
    out_printf("## Testpoint statistics: %d existing vias/pins marked\n", stats.existing);
    out_printf("## %d vias pushed onto grid, %d new vias inserted, %d nets failed\n", 0, 0, stats.failed);
  }
  if (reporting) {
    emit_message("infoSuccFail", std::to_string(attempts).c_str(), std::to_string(successes).c_str(),
                 std::to_string(failures).c_str(), std::to_string(count_vias()).c_str());
    if (attempts > 0) criticize(0);
  }
  if (stats.wrong_side > 0)
    out_printf("# %d nets did not get testpoints because of use_via/testSide incompatibility\n", stats.wrong_side);
}
