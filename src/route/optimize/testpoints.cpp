// Test points on existing vias and pins: the context a net's rule sets up,
// the location test, and the pass that gives every net its test point.
#include "route/optimize/testpoints.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/conflict_pair.h"
#include "checks/optimize_queries.h"
#include "database/component.h"
#include "database/design.h"
#include "database/figures/fences.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/net_wiring.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "rules/layer_rules.h"
#include "checks/check_state.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "geometry/box.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/via_usage.h"
#include "route/fanout/pin_escape.h"
#include "route/fanout/via_table.h"
#include "route/maze/maze_state.h"
#include "database/shapes/shape_report.h"
#include "route/maze/via_services.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/criticize.h"
#include "route/optimize/other_net_conflicts.h"
#include "route/optimize/via_substitution.h"
#include "route/push/expel.h"
#include "route/push/push_pass.h"
#include "route/push/via_shift.h"
#include "database/rule_record.h"
#include "database/shape_marks.h"
#include "database/testpoint_rules.h"
#include "rules/select/highlight.h"
#include "runtime/assertions.h"
#include "runtime/controls.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "runtime/variables.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"
#include "undo/state_snapshot.h"

namespace {

constexpr uint8_t kOff = 1, kOn = 2;
constexpr uint8_t kFrontOnly = 1, kBackOnly = 2;

bool testpoints_on = false;
// While a net's test point is settled, the location test may push other
// nets' wiring out of a probe's area.
bool settling_a_net = false;
// The vias that lost their test-point mark while a net was worked on: the
// stubs that led only to them go after, with the vias.
std::vector<term_typ*> unmarked_vias;

// The rule, side and spacing the location tests read; the checker's
// distance tests read the same record.
testpoint_probe& context = current_testpoint_probe();

// The bodies of the components on each side that a probe must keep clear
// of, built once per side and pass.
struct side_keepouts {
  std::vector<box_typ> boxes[2];
  bool built[2] = {false, false};
} keepouts;

// A terminal's test-point marks as they stood before a trial, to be put
// back when the trial fails.
struct testpoint_marks {
  bool marked, back;
};
testpoint_marks marks_of(const term_typ* t) {
  return {is_testpoint(t), (t->contact & term_contact::kTestpointBack) != 0};
}
void restore_marks(term_typ* t, testpoint_marks m) {
  if (m.marked) mark_testpoint(t, m.back ? kTestBack : kTestFront);
  else clear_testpoint_mark(t);
}

// The side of the board a component's body stands in the way of a probe:
// pins all on the first layer block only the front, all on the last only
// the back; through pins the side the component is placed on.
int body_side(const place_typ* c) {
  bool all_first = true, all_last = true;
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    all_first = all_first && p->zlo == 1 && p->zhi == 1;
    all_last = all_last && p->zlo == design_layer_count && p->zhi == design_layer_count;
  }
  if (all_first && !all_last) return kTestFront;
  if (all_last && !all_first) return kTestBack;
  return c->side != 0 ? kTestBack : kTestFront;
}

void build_side_keepouts(int side) {
  if (keepouts.built[side]) return;
  keepouts.built[side] = true;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    int pins = 0;
    for (const term_typ* p = c->pins; p && pins < 2; p = p->next_in_list) ++pins;
    if (pins < 2 || body_side(c) != side) continue;
    box_typ b;
    if (!component_box(c, b)) continue;
    b.set(std::max(b.xlo, design_bounds.xlo), std::max(b.ylo, design_bounds.ylo), std::min(b.xhi, design_bounds.xhi),
          std::min(b.yhi, design_bounds.yhi));
    if (b.xlo > b.xhi || b.ylo > b.yhi) continue;
    keepouts.boxes[side].push_back(b);
  }
}

// Open ranges: touching is not overlapping.
bool ranges_overlap(int32_t alo, int32_t ahi, int32_t blo, int32_t bhi) { return alo < bhi && blo < ahi; }

// The terminal keeps the rule's distances from the component bodies on the
// side: its box from their outlines, its centre from their edges.
bool clear_of_component_bodies(const term_typ* t, int side) {
  const testpoint_rule_typ* r = context.rule;
  const int32_t outline = std::max<int32_t>(r->image_outline_clearance, 0);
  const int32_t edge = r->comp_edge_center;
  box_typ own(t->x, t->y, t->x, t->y);
  for (const shape_typ* s = t->shape; s; s = s->next)
    own.set(std::min(own.xlo, s->xlo), std::min(own.ylo, s->ylo), std::max(own.xhi, s->xhi), std::max(own.yhi, s->yhi));
  for (const box_typ& b : keepouts.boxes[side]) {
    if (ranges_overlap(own.xlo, own.xhi, b.xlo - outline, b.xhi + outline) &&
        ranges_overlap(own.ylo, own.yhi, b.ylo - outline, b.yhi + outline))
      return false;
    if (edge > 0 && t->x > b.xlo - edge && t->x < b.xhi + edge && t->y > b.ylo - edge && t->y < b.yhi + edge)
      return false;
  }
  return true;
}

struct testpoint_statistics {
  int existing = 0, pushed = 0, inserted = 0, failed = 0, wrong_side = 0, rerouted_middle = 0, rerouted_nearby = 0;
  // Stand-in until the router's test-point mode tells a via it pushed into
  // a wire from one it pushed near a wire: nothing counts them yet, the
  // router's vias all count as added by it.
  int pushed_into = 0, pushed_near = 0;
} stats;

testpoint_rule_typ* pcb_testpoint_rule() {
  return static_cast<testpoint_rule_typ*>(design_default_rule().testpoint_rule);
}

int testing_layer(int side) { return side == kTestBack ? design_layer_count : 1; }

// The layers a padstack has copper on.
void padstack_span(const padstack_typ* p, int* lo, int* hi) {
  *lo = 0, *hi = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next) {
    if (s->zlo <= 0) continue;
    *lo = *lo ? std::min<int>(*lo, s->zlo) : s->zlo;
    *hi = std::max<int>(*hi, s->zhi);
  }
}

// The rule probes the front from the first layer when its side is front or
// both, the back from the last layer when its side is anything but front.
bool reaches_testing_layer(const testpoint_rule_typ* r, int lo, int hi) {
  const bool front = r->side == kFrontOnly || r->side == 3, back = r->side != kFrontOnly;
  return (front && lo <= 1 && 1 <= hi) || (back && lo <= design_layer_count && design_layer_count <= hi);
}

// The padstacks of the rule's use_via list a probe can reach, and the
// messages about the others, a few per pass.
std::vector<const padstack_typ*> usable_test_vias;
int wrong_via_messages = 0;
constexpr int kWrongViaMessages = 5;

bool usable_test_via_padstack(const padstack_typ* p) {
  return std::find(usable_test_vias.begin(), usable_test_vias.end(), p) != usable_test_vias.end();
}

void mark_test_vias(const testpoint_rule_typ* r) {
  usable_test_vias.clear();
  if (!r) return;
  for (const link_typ* l = r->use_vias; l; l = l->next) {
    const auto* p = static_cast<const padstack_typ*>(l->item);
    if (!p) continue;
    int lo = 0, hi = 0;
    padstack_span(p, &lo, &hi);
    // An IC's contacts reach their testing layer through the stack above.
    if (is_ic_mode() || reaches_testing_layer(r, lo, hi)) usable_test_vias.push_back(p);
    else if (wrong_via_messages++ < kWrongViaMessages) emit_message("wrongTestVia", p->name ? p->name : "");
  }
}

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
// A terminal may serve when no wire of a pair is linked to it and, unless
// it is a pin, a live wire is: a via that joins nothing is no test point.
bool usable_terminal(const term_typ* t) {
  bool wired = false;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (dp_conn_paired(w)) return false;
    wired = wired || w->state() != WIRE_DELETED;
  }
  return wired || t->isPinOrSmd();
}

bool mark_first_usable(net_typ* net, int side, bool pins) {
  const testpoint_rule_typ* r = context.rule;
  for (int sweep = 0; sweep < 2; ++sweep)
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (pins ? !t->isPinOrSmd() : !t->isVia()) continue;
      if (!usable_terminal(t)) continue;
      if (pins && !pin_allowed_as_testpoint(t)) continue;
      if (!pins && (!t->p_pads || (sweep == 0 && r->use_vias && !in_list(r->use_vias, t->p_pads)))) continue;
      if (!testpoint_location_ok(t, side, true, true)) continue;
      mark_testpoint(t, side);
      return true;
    }
  return false;
}

// The marked terminals are tested where they stand (a via may take the
// rule's test via): with exactly one passing, or a fixed one among several,
// the net keeps its test point.  Several passing without a fixed one are
// all given up, as are those that fail, and the first usable pin (where the
// rule allows pins) or via that passes is marked instead.
bool mark_existing_testpoint(net_typ* net, int side) {
  int passed = 0;
  bool fixed = false;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_testpoint(t)) continue;
    if (t->fixed()) {
      ++passed;
      fixed = true;
    } else if (testpoint_location_ok(t, side, true, true)) {
      ++passed;
    } else {
      unmark_testpoint(t);
    }
  }
  if (passed == 1) return true;
  if (passed > 1) {
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (is_testpoint(t) && !t->fixed()) unmark_testpoint(t);
    if (fixed) return true;
  }
  if (context.rule->pin_allow == kOn && mark_first_usable(net, side, true)) return true;
  return mark_first_usable(net, side, false);
}

}  // namespace

testpoint_review review_existing_testpoints(net_typ* net, int side) {
  testpoint_review seen;
  // The review only counts: pushing wiring aside for every pin that would
  // serve would leave other nets' wires bent for pins never chosen.
  const bool pushing = settling_a_net;
  settling_a_net = false;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_testpoint(t)) {
      if (t->isPinOrSmd() && usable_terminal(t) && testpoint_location_ok(t, side, true, false)) ++seen.candidate_pins;
      continue;
    }
    if (t->fixed()) {
      ++seen.fixed;
    } else if (term_back_side(t) != (side == kTestBack) || !usable_terminal(t)) {
      unmark_testpoint(t);
    } else if (t->isPinOrSmd()) {
      if (testpoint_location_ok(t, side, true, false)) ++seen.marked_pins;
      else clear_testpoint_mark(t);
    } else if (t->isVia()) {
      if (testpoint_location_ok(t, side, true, false)) ++seen.marked_vias;
      else unmark_testpoint(t);
    } else {
      clear_testpoint_mark(t);
    }
  }
  settling_a_net = pushing;
  return seen;
}

namespace {

// What the review found decides which one test point the net keeps: a
// fixed one over all others; without any pin, the first via; otherwise a
// pin, the first marked one or, when none is marked, the one the marking
// step chooses.  True when the net has its test point.
bool keep_reviewed_testpoint(net_typ* net, int side, const testpoint_review& seen) {
  if (seen.fixed > 0) {
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (is_testpoint(t) && !t->fixed()) unmark_testpoint(t);
    return true;
  }
  term_typ* kept = nullptr;
  const bool pins = seen.marked_pins > 0 || seen.candidate_pins > 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_testpoint(t)) continue;
    if (!kept && (pins ? t->isPinOrSmd() : t->isVia())) kept = t;
    else unmark_testpoint(t);
  }
  if (kept) return true;
  return mark_existing_testpoint(net, side);
}

// A debug switch of the pass: read from its control only while the router
// prints its debug output, and on otherwise.
bool debug_switch_on(const char* name) { return !trace_output_on || get_ctrl_value(name) != 0; }

// The via's shapes and the wires at it meet no other net.
bool via_and_wires_clear(term_typ* via) {
  if (term_meets_other_net(via)) return false;
  for (const link_typ* l = via->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w->state() != WIRE_DELETED && w->shape && wire_meets_other_net(w)) return false;
  }
  return true;
}

// Where the design's test-point vias stand.  Push and shove knows nothing
// of test points: a via it shoves aside may be another net's, which would
// leave its grid or its spacing.
struct standing_test_vias {
  struct spot {
    uint32_t id;
    int32_t x, y;
  };
  std::vector<spot> spots;
  explicit standing_test_vias(const term_typ* except) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (const term_typ* t = n->first_term; t; t = t->pterm)
        if (t != except && t->isVia() && is_testpoint(t)) spots.push_back({ptr_to_undo_id(t), t->x, t->y});
  }
  bool unmoved() const {
    for (const spot& s : spots) {
      const term_typ* t = undo_object<term_typ>(s.id);
      if (!t || t->x != s.x || t->y != s.y || !is_testpoint(t)) return false;
    }
    return true;
  }
};

// Moves the via to the point, its wires' ends following, x first; where
// that meets other wiring, by push and shove, which pushes the wiring in its
// way aside.  The plain move comes first because its wires keep their
// shape, where the push's repair leaves jogs.  A move stands only when
// nothing is in conflict, every other test-point via stands where it stood
// and the via then passes as a test point on the side.
bool shift_via_to(term_typ* via, int32_t x, int32_t y, int side) {
  const auto stands = [&] { return via_and_wires_clear(via) && testpoint_location_ok(via, side, true, false); };
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  bool moved = true;
  if (x != via->x) moved = move_via_and_wire_ends(via, x - via->x, 0);
  if (moved && y != via->y) moved = move_via_and_wire_ends(via, 0, y - via->y);
  if (moved && stands()) {
    release_checkpoint(checkpoint);
    return true;
  }
  restore_checkpoint(checkpoint);
  const standing_test_vias others(via);
  checkpoint = create_checkpoint();
  if (auto_shift_via(via, x, y) == 0 && via->x == x && via->y == y && others.unmoved() && stands()) {
    release_checkpoint(checkpoint);
    return true;
  }
  restore_checkpoint(checkpoint);
  return false;
}

// The test grid of one axis: the rule's, else the via grid's.
void test_grid_axis(bool x_axis, int32_t* pitch, int32_t* offset) {
  const testpoint_rule_typ* r = context.rule;
  *pitch = x_axis ? r->grid_x : r->grid_y;
  *offset = x_axis ? r->grid_x_offset : r->grid_y_offset;
  if (*pitch > 1) return;
  const grid_info_typ* g = global_via_grid();
  *pitch = g ? (x_axis ? g->x_step : g->y_step) : -1;
  *offset = g && *pitch > 1 ? (x_axis ? g->x_offset : g->y_offset) : 0;
}

// The via moved onto one of the 24 points of the test grid nearest to it
// (the nearest first), where it passes as a test point on the side.
bool shift_onto_test_grid(term_typ* t, int side) {
  int32_t px, py, ox, oy;
  test_grid_axis(true, &px, &ox);
  test_grid_axis(false, &py, &oy);
  auto nearest = [](int32_t v, int32_t pitch, int32_t offset) {
    if (pitch <= 1) return v;
    const double k = std::floor(static_cast<double>(v - offset) / pitch + 0.5);
    return static_cast<int32_t>(k * pitch) + offset;
  };
  struct spot {
    int32_t x, y;
    double d;
  };
  std::vector<spot> spots;
  const int32_t cx = nearest(t->x, px, ox), cy = nearest(t->y, py, oy);
  const int reach_x = px > 1 ? 2 : 0, reach_y = py > 1 ? 2 : 0;
  for (int i = -reach_x; i <= reach_x; ++i)
    for (int j = -reach_y; j <= reach_y; ++j) {
      const int32_t x = cx + i * std::max(px, 1), y = cy + j * std::max(py, 1);
      if (x == t->x && y == t->y) continue;
      spots.push_back({x, y, std::hypot(double(x) - t->x, double(y) - t->y)});
    }
  std::sort(spots.begin(), spots.end(), [](const spot& a, const spot& b) {
    if (a.d != b.d) return a.d < b.d;
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  if (spots.size() > 24) spots.resize(24);
  const testpoint_marks before = marks_of(t);
  for (const spot& p : spots) {
    mark_testpoint(t, side);
    if (shift_via_to(t, p.x, p.y, side)) return true;
    restore_marks(t, before);
  }
  return false;
}

// One of the net's vias that may serve but stands off the test grid is moved
// onto the grid near it.  Vias already on one of the two grids are tried
// first: they move along a line.
bool push_via_onto_grid(net_typ* net, int side) {
  const testpoint_rule_typ* r = context.rule;
  const int32_t px = r->grid_x, py = r->grid_y;
  if (px <= 1 && py <= 1) return false;
  // An offset grid is left to the other steps.
  if (r->grid_x_offset != 0 || r->grid_y_offset != 0) return false;
  for (int sweep = 0; sweep < 2; ++sweep)
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (!t->isVia() || t->fixed() || !t->p_pads || routed_wires(t) == 0 || !usable_test_via(t)) continue;
      const bool on_a_line = on_grid(t->x, px, 0) || on_grid(t->y, py, 0);
      if (sweep == 0 && !on_a_line) continue;
      if (!testpoint_location_ok(t, side, false, false)) continue;
      if (shift_onto_test_grid(t, side)) return true;
    }
  return false;
}

// The padstack of a new test via from a wire's layer: the via table's via
// from that layer to the testing layer, when the rule lets it serve.  On
// the testing layer itself that is the via of that one layer when the
// design has one (a probe pad), else the first that spans it.
padstack_typ* test_via_for_layer(int layer, int side) {
  const int testing = testing_layer(side);
  const term_typ* v = select_via_for_layers(std::min(layer, testing), std::max(layer, testing));
  if (!v || !v->p_pads) return nullptr;
  const testpoint_rule_typ* r = context.rule;
  if (r->use_vias && !usable_test_via_padstack(v->p_pads)) return nullptr;
  return v->p_pads;
}

// The half size of the via's pad on the layer (0 without one there).
int32_t pad_half_on_layer(const term_typ* via, int layer) {
  int32_t half = 0;
  for (const shape_typ* s = via->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) half = std::max({half, (s->xhi - s->xlo) / 2, (s->yhi - s->ylo) / 2});
  return half;
}

// The wire's clearance to a via on the layer: its own rule's when it sets
// one, else the layer's.
int32_t wire_via_clearance(const wire_typ* w, int layer) {
  if (w->own_rule && w->own_rule->clearance[CT_WIRE][CT_VIA] >= 0) return w->own_rule->clearance[CT_WIRE][CT_VIA];
  const rule_typ* r = layer_current_rule_view(layer);
  return r ? std::max(r->clearance[CT_WIRE][CT_VIA], 0) : 0;
}

// New path pieces of the wire's width on its layer, chained in order; null
// when one cannot be made (the ones made are left to the checkpoint).
shape_typ* path_chain(const std::vector<std::pair<int32_t, int32_t>>& points, const shape_typ* like) {
  shape_typ* first = nullptr;
  shape_typ* last = nullptr;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    shape_typ* piece = irtu_CreateShape(points[i].first, points[i].second, points[i + 1].first,
                                        points[i + 1].second, like->diameter, false, like->zlo, 0, 0);
    if (!piece) return nullptr;
    if (last) irtu_link_shapes(last, piece);
    else first = piece;
    last = piece;
  }
  return first;
}

// Gives the chain's pieces their corner extensions and enters them in the
// zone index.
void zone_chain(shape_typ* first, shape_typ* previous) {
  for (shape_typ* p = first; p; previous = p, p = p->next) {
    p->extendTowards(previous, false, false);
    p->refresh();
    irtu_ZoneAddShape(p);
  }
}

// The via of the padstack from the wire's layer to the testing layer,
// spanning both and the padstack's own layers.
void new_via_span(const padstack_typ* pads, int layer, int side, int* low, int* high) {
  const int testing = testing_layer(side);
  padstack_span(pads, low, high);
  *low = std::min({*low, layer, testing}), *high = std::max({*high, layer, testing});
}

// The wire junction turned into a via of the padstack, kept when it passes
// as a test point on the side and nothing it brought meets another net.
bool testpoint_on_junction(term_typ* junction, padstack_typ* pads, int layer, int side) {
  int low = 0, high = 0;
  new_via_span(pads, layer, side, &low, &high);
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  net_typ* saved_net = router_current_net;
  router_current_net = junction->net();
  term_typ* via = draw_via(junction, pads, junction->x, junction->y, low, high);
  router_current_net = saved_net;
  if (!via) {
    report_expected_not_true("route/optimize/testpoints", __LINE__, "pterm != NULL");
    restore_checkpoint(checkpoint);
    return false;
  }
  mark_testpoint(via, side);
  // The junction's wire links may still name a wire that an earlier trial
  // made and its restored checkpoint took away again.
  via->rebuildLinks();
  if (via_and_wires_clear(via) && testpoint_location_ok(via, side, true, false)) {
    release_checkpoint(checkpoint);
    return true;
  }
  clear_testpoint_mark(via);
  restore_checkpoint(checkpoint);
  return false;
}

// A new via at a point of or beside one straight segment of the wire.  On
// the segment the wire is cut there.  Beside it the segment is cut at two
// points of its axis, one before and one beyond the via's pad, each a wire
// clearance and half a width from the pad: the wire keeps the segment to
// the first cut, crosses over to the via's line and runs along it to the
// via; a new wire leaves the via along that line, crosses back at the
// second cut and goes on with the rest of the segment and the wire's later
// shapes.  Kept only when nothing conflicts and the via passes as a test
// point; otherwise everything is undone.
bool try_testpoint_at(int32_t x, int32_t y, shape_typ* segment, wire_typ* wire, int side, padstack_typ* pads) {
  net_typ* net = wire->net();
  if (trace_output_on && get_ctrl_value("debug_tp") > 0)
  {
    char ux[64], uy[64];
    format_user_units(x, ux, 4);
    format_user_units(y, uy, 4);
    out_printf("trying testpoint %d %d %s %s\n", x, y, ux, uy);
  }
  // A point the net already holds serves only where it is a junction of
  // the wire's own (an XYZ terminal at one of its ends, alone there): the
  // junction becomes the via and the wiring stays as it is.
  term_typ* junction = nullptr;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->x != x || t->y != y) continue;
    if (junction || t->node() != XYZ || (t != wire->termFrom() && t != wire->termTo())) return false;
    junction = t;
  }
  const int layer = segment->zlo;
  if (junction) return testpoint_on_junction(junction, pads, layer, side);
  const bool upright = corner_steps::vertical(segment);
  // Coordinates along the segment and across it.
  const int32_t start = upright ? segment->ypt : segment->xpt, stop = upright ? segment->ysize : segment->xsize;
  const int32_t line = upright ? segment->xpt : segment->ypt;
  const int32_t via_along = upright ? y : x, via_across = upright ? x : y;
  auto point = [upright](int32_t along, int32_t across) {
    return upright ? std::pair{across, along} : std::pair{along, across};
  };
  const int32_t sense = stop >= start ? 1 : -1;
  if ((via_along - start) * sense <= 0 || (stop - via_along) * sense <= 0) return false;
  int low = 0, high = 0;
  new_via_span(pads, layer, side, &low, &high);
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  auto fail = [&] {
    restore_checkpoint(checkpoint);
    return false;
  };
  net_typ* saved_net = router_current_net;
  router_current_net = net;
  term_typ* via = draw_via(nullptr, pads, x, y, low, high);
  router_current_net = saved_net;
  if (!via) {
    report_expected_not_true("route/optimize/testpoints", __LINE__, "pterm != NULL");
    return fail();
  }
  // Where the wire leaves the segment and where the rest comes back to it.
  int32_t first_cut = via_along, second_cut = via_along;
  if (via_across != line) {
    const int32_t reach = pad_half_on_layer(via, layer) + wire_via_clearance(wire, layer) + segment->diameter / 2;
    first_cut = via_along - sense * reach;
    second_cut = via_along + sense * reach;
    const int down = sense > 0 ? snap_mode::kDown : snap_mode::kUp, up = sense > 0 ? snap_mode::kUp : snap_mode::kDown;
    first_cut = upright ? snap_y_to_wire_grid(first_cut, layer, segment->diameter, down)
                        : snap_x_to_wire_grid(first_cut, layer, segment->diameter, down);
    second_cut = upright ? snap_y_to_wire_grid(second_cut, layer, segment->diameter, up)
                         : snap_x_to_wire_grid(second_cut, layer, segment->diameter, up);
    if ((first_cut - start) * sense <= 0 || (stop - second_cut) * sense <= 0) return fail();
  }
  shape_typ* previous = nullptr;
  for (shape_typ* s = wire->shape; s && s != segment; s = s->next) previous = s;
  const int32_t end_x = segment->xsize, end_y = segment->ysize;
  const int dir = segment->dir();
  shape_typ* tail = irtu_SplitShapeListAfter(segment);
  const auto cut_a = point(first_cut, line), cut_b = point(second_cut, line);
  irtu_UnzoneShape(segment);
  irtu_ModifyWireShape(segment, segment->xpt, segment->ypt, cut_a.first, cut_a.second, dir);
  segment->extendTowards(previous, false, false);
  segment->refresh();
  irtu_ZoneAddShape(segment);
  if (via_across != line) {
    shape_typ* detour = path_chain({cut_a, point(first_cut, via_across), {x, y}}, segment);
    if (!detour) return fail();
    irtu_link_shapes(segment, detour);
    zone_chain(detour, segment);
  }
  std::vector<std::pair<int32_t, int32_t>> back{{x, y}};
  if (via_across != line) back.insert(back.end(), {point(second_cut, via_across), cut_b});
  back.push_back({end_x, end_y});
  shape_typ* rest_first = path_chain(back, segment);
  wire_typ* rest = rest_first ? irtu_create_wire(via, wire->termTo(), wire, true, 0) : nullptr;
  if (!rest) return fail();
  shape_typ* rest_last = rest_first;
  while (rest_last->next) rest_last = rest_last->next;
  irtu_link_shapes(rest_last, tail);
  irtu_WireSetTermto(wire, via, true, true);
  irtu_set_wire_first_shape(rest, rest_first);
  for (shape_typ* p = rest_first; p != tail; p = p->next) {
    p->extendTowards(p == rest_first ? nullptr : previous, false, false);
    p->refresh();
    irtu_ZoneAddShape(p);
    previous = p;
  }
  if (tail) tail->extendTowards(rest_last, false, tail->zoned());
  mark_testpoint(via, side);
  if (via_and_wires_clear(via) && testpoint_location_ok(via, side, true, false)) {
    // The cut pieces are coded from their points, as every changed wire is.
    check_wire_segment_directions(wire);
    check_wire_segment_directions(rest);
    release_checkpoint(checkpoint);
    if (net->connection_count < kNetCountLimit) ++net->connection_count;
    return true;
  }
  clear_testpoint_mark(via);
  fail();
  check_wire_segment_directions(wire);
  return false;
}

// Grid positions from the centre outwards, alternating sides (the centre,
// one step below, one above, two below, ...), inside [lo, hi].
std::vector<int32_t> outward_positions(int32_t centre, int32_t step, int32_t lo, int32_t hi) {
  std::vector<int32_t> out;
  if (step <= 0) return out;
  for (int64_t k = 0;; ++k) {
    const int64_t below = centre - k * step, above = centre + k * step;
    if (below < lo && above > hi) break;
    if (below >= lo && below <= hi) out.push_back(static_cast<int32_t>(below));
    if (k > 0 && above >= lo && above <= hi) out.push_back(static_cast<int32_t>(above));
  }
  return out;
}

int32_t snap_to(int32_t v, int32_t pitch, int32_t offset, int mode) {
  if (pitch <= 1) return v;
  const double k = (static_cast<double>(v) - offset) / pitch;
  const double n = mode == snap_mode::kUp ? std::ceil(k) : mode == snap_mode::kDown ? std::floor(k) : std::floor(k + 0.5);
  return static_cast<int32_t>(n * pitch) + offset;
}

// A new via on one of the net's straight segments (middle) or on a grid
// point beside one, within the radius of it (one grid step without a
// radius).
bool reroute_testpoint_nearby(net_typ* net, int side, bool middle, int32_t radius) {
  int step_messages = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || !w->shape || w->fixed() || dp_conn_paired(w)) continue;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (s->fixed()) continue;
      const bool upright = corner_steps::vertical(s), level = corner_steps::horizontal(s);
      if (!upright && !level) continue;
      padstack_typ* pads = test_via_for_layer(s->zlo, side);
      if (!pads) continue;
      // Along and across the segment; a horizontal one swaps x and y.
      int32_t along_pitch, along_offset, across_pitch, across_offset;
      test_grid_axis(!upright, &along_pitch, &along_offset);
      test_grid_axis(upright, &across_pitch, &across_offset);
      const int32_t a = upright ? s->ypt : s->xpt, b = upright ? s->ysize : s->xsize;
      const int32_t line = upright ? s->xpt : s->ypt;
      const int32_t along_lo = snap_to(std::min(a, b), along_pitch, along_offset, snap_mode::kUp);
      const int32_t along_hi = snap_to(std::max(a, b), along_pitch, along_offset, snap_mode::kDown);
      const int32_t reach = std::max(radius, 0);
      int32_t across_lo = snap_to(line - reach, across_pitch, across_offset, snap_mode::kDown);
      int32_t across_hi = snap_to(line + reach, across_pitch, across_offset, snap_mode::kUp);
      const int32_t across_centre = snap_to(line, across_pitch, across_offset, snap_mode::kNearest);
      const int32_t along_centre = snap_to(along_lo + (along_hi - along_lo) / 2, along_pitch, along_offset,
                                           snap_mode::kNearest);
      // A step shorter than the layer's pitch or the wire's width would put
      // the next via on top of the wire: it goes to a grid line that far.
      const int32_t least = std::max(layer_mfg_pitch(s->zlo), s->diameter);
      auto widened = [least](int32_t pitch) {
        if (pitch <= 1) return std::max<int32_t>(least, 1);
        return pitch < least ? (least + pitch - 1) / pitch * pitch : pitch;
      };
      const int32_t across_step = widened(across_pitch), along_step = widened(along_pitch);
      if (across_step == 0 || along_step == 0) {
        if (trace_output_on && step_messages++ < 5)
          out_printf(across_step == 0 ? "## reroute_testpoint_nearby: xstep == 0\n"
                                      : "## reroute_testpoint_nearby: ystep == 0\n");
        return false;
      }
      if (radius < 0) across_lo -= across_step, across_hi += across_step;
      for (int32_t across : outward_positions(across_centre, across_step, across_lo, across_hi)) {
        if (middle != (across == line)) continue;
        for (int32_t along : outward_positions(along_centre, along_step, along_lo, along_hi)) {
          const int32_t x = upright ? across : along, y = upright ? along : across;
          if (try_testpoint_at(x, y, s, w, side, pads)) return true;
          // A success re-links the wire's shapes; a failure leaves them.
        }
      }
    }
  }
  return false;
}

}  // namespace

void clear_side_keepouts() { keepouts = side_keepouts{}; }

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
  mark_test_vias(rule);
}

void reset_testpoint_context() {
  context = testpoint_probe{};
  mark_test_vias(nullptr);
}

void select_testpoint_side(int side) {
  context.side = side;
  if (!is_ic_mode()) build_side_keepouts(side);
}

bool is_testpoint(const term_typ* t) { return (t->flags2 & term_flags2::kTestpoint) != 0; }

namespace {

// What a test-point command leaves beside the wiring: the terminals' marks
// (a pin's, which no wiring record carries), the PCB rule's test-point
// record the command read, and the design's flag that makes every later
// route pass insert again.
class testpoint_state_snapshot : public state_snapshot {
 public:
  testpoint_state_snapshot() : design_on_(design_testpoints_on()) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm)
        if (is_testpoint(t))
          marked_.push_back({ptr_to_undo_id(t), (t->contact & term_contact::kTestpointBack) != 0, t->testpoint_type});
    if (const auto* r = static_cast<const testpoint_rule_typ*>(design_default_rule().testpoint_rule))
      rule_ = new_testpoint_rule(r);
  }
  ~testpoint_state_snapshot() override { free_testpoint_rule(rule_); }
  testpoint_state_snapshot(const testpoint_state_snapshot&) = delete;
  testpoint_state_snapshot& operator=(const testpoint_state_snapshot&) = delete;

  state_snapshot* capture_live() const override { return new testpoint_state_snapshot(); }
  void restore() const override {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm) clear_testpoint_mark(t);
    // A via that is not there yet (undo of a command that recorded the
    // wiring whole puts these back before the old vias are made again)
    // comes back with the mark its own record carries.
    for (const mark& m : marked_)
      if (term_typ* t = undo_object<term_typ>(m.id)) {
        mark_testpoint(t, m.back ? kTestBack : kTestFront);
        t->testpoint_type = m.type;
      }
    rule_typ& pcb = design_default_rule();
    free_testpoint_rule(static_cast<testpoint_rule_typ*>(pcb.testpoint_rule));
    pcb.testpoint_rule = rule_ ? new_testpoint_rule(rule_) : nullptr;
    invalidate_rule_cache();
    set_design_testpoints(design_on_);
  }
  const char* describe() const override { return "test points"; }

 private:
  bool design_on_;
  // Each marked terminal, whether it was probed from the back, and the
  // type a file gave it.
  struct mark {
    uint32_t id;
    bool back;
    uint8_t type;
  };
  std::vector<mark> marked_;
  testpoint_rule_typ* rule_ = nullptr;
};

}  // namespace

state_snapshot* capture_testpoint_state() { return new testpoint_state_snapshot(); }
void mark_testpoint(term_typ* t, int side) {
  t->flags2 |= term_flags2::kTestpoint;
  if (side == kTestBack) t->contact |= term_contact::kTestpointBack;
  else t->contact &= static_cast<uint8_t>(~term_contact::kTestpointBack);
}

void clear_testpoint_mark(term_typ* t) {
  t->flags2 &= ~term_flags2::kTestpoint;
  t->contact &= static_cast<uint8_t>(~term_contact::kTestpointBack);
  t->testpoint_type = 0;
}

void unmark_testpoint(term_typ* t) {
  if (!is_testpoint(t) || t->fixed()) return;
  clear_testpoint_mark(t);
  if (t->isVia()) unmarked_vias.push_back(t);
}

namespace {

// A via that is a test point no more goes with the routed stub that was
// its only wire, and so on back along the stub through the vias it passes
// (up to a junction, a pin or a fixed end); its open connections start
// where the stub came from.  A via with other wiring stays when it still
// changes layers.
void remove_testpoint_stub(term_typ* t) {
  while (t && t->isVia() && !is_testpoint(t) && !t->fixed()) {
    wire_typ* stub = nullptr;
    int routed = 0;
    for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w->state() != WIRE_DELETED && w->shape) ++routed, stub = w;
    }
    if (routed != 1) {
      check_via_usage(t, 0, 0);
      return;
    }
    term_typ* other = stub->otherEnd(t);
    if (!other || other == t) return;
    const bool go_on = !stub->fixed() && !other->fixed();
    replace_term(t, other);
    irtu_delete_wire(stub, nullptr, false, false, 0);
    if (!go_on) return;
    t = other;
  }
}

// The stubs of the net's vias that lost their marks go once every mark is
// off: a stub may run through another via that was a test point.  A via a
// stub took with it is no longer among the net's terminals.
void drop_testpoint_stubs(net_typ* net, const std::vector<term_typ*>& vias) {
  net->rebuildTermLinks();
  for (term_typ* via : vias) {
    bool present = false;
    for (const term_typ* t = net->first_term; t && !present; t = t->pterm) present = t == via;
    if (present) remove_testpoint_stub(via);
  }
}

}  // namespace

int delete_testpoints() {
  // While connections are left unrouted only the selected nets' go.
  const bool only_selected = count_unrouted() > 0;
  std::vector<std::pair<net_typ*, std::vector<term_typ*>>> touched;
  int removed = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (only_selected && !(n->flags & net_flags::kSelected)) continue;
    unmarked_vias.clear();
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (is_testpoint(t) && !t->fixed()) {
        unmark_testpoint(t);
        ++removed;
      }
    if (!unmarked_vias.empty()) touched.emplace_back(n, std::move(unmarked_vias));
  }
  unmarked_vias.clear();
  for (const auto& [net, vias] : touched) drop_testpoint_stubs(net, vias);
  return removed;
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
  const int32_t d = context.spacing;
  if (d < 1) return false;
  const int layer = testing_layer(context.side);
  box_typ b(t->x - d, t->y - d, t->x + d, t->y + d);
  b.set(std::max(b.xlo, design_bounds.xlo), std::max(b.ylo, design_bounds.ylo), std::min(b.xhi, design_bounds.xhi),
        std::min(b.yhi, design_bounds.yhi));
  ZoneSearch* z = zone_search_begin(b.xlo, b.ylo, b.xhi, b.yhi, layer, layer, 0, OBJ_TERM, false, route_zone_index());
  bool close = false;
  while (const shape_typ* s = zone_search_next(z)) {
    const term_typ* o = s->term();
    if (o && o != t && testpoint_near_point(o, t->x, t->y)) {
      close = true;
      break;
    }
  }
  z->release();
  return close;
}

bool usable_test_via(const term_typ* via) {
  if (is_testpoint(via) && via->fixed()) return true;
  const testpoint_rule_typ* r = context.rule;
  if (!r) return false;
  return !r->use_vias || usable_test_via_padstack(via->p_pads);
}

namespace {

// The pieces of a pad turned off the axes leave its slanted sides bare, and
// the check a user asks for measures vias against the pad's outline: a test
// via passes only when it keeps clear of both.
bool meets_nothing(term_typ* t) {
  for (shape_typ* s = t->shape; s; s = s->next)
    if (object_has_conflict(s) || via_too_near_pad_outline(s)) return false;
  return true;
}

// Whether the terminal, marked as a test point on the side, meets nothing
// once push and shove has cleared its probe area (only while a net's test
// point is being settled: a highlight or a check only looks).  The push is
// kept when it leaves the area clear and every other test-point via where
// it stood, else taken back.  A test point that passes is now probed from
// that side; a terminal that was none stays none, and one that fails keeps
// the marks it had.
bool probe_area_clear(term_typ* t, int side) {
  const testpoint_marks before = marks_of(t);
  mark_testpoint(t, side);
  bool clear = meets_nothing(t);
  if (!clear && settling_a_net) {
    const standing_test_vias others(t);
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    int32_t dx = 0, dy = 0;
    clear = try_push_wire(t, 0, 0, &dx, &dy) == 0 && others.unmoved() && meets_nothing(t);
    if (clear) release_checkpoint(checkpoint);
    else restore_checkpoint(checkpoint);
  }
  if (!clear || !before.marked) restore_marks(t, before);
  return clear;
}

// A via of a padstack the rule does not list takes the first listed one
// that spans its layers, carries copper on each of its wires' layers and
// meets nothing there; the exchange is undone when it meets anything.
bool swap_in_test_via(term_typ* t) {
  for (const link_typ* l = context.rule->use_vias; l; l = l->next) {
    auto* p = static_cast<padstack_typ*>(l->item);
    if (!p) continue;
    if (p == t->p_pads) return true;
    int lo = 0, hi = 0;
    padstack_span(p, &lo, &hi);
    if (lo != t->zlo || hi != t->zhi) continue;
    bool wires_fit = true;
    for (const link_typ* w = t->rebuildLinks(); w && wires_fit; w = w->next) {
      const auto* wire = static_cast<const wire_typ*>(w->item);
      if (!wire || wire->state() == WIRE_DELETED || !wire->shape) continue;
      bool covered = false;
      for (const shape_typ* s = p->shapes; s && !covered; s = s->next)
        covered = s->zlo <= wire->layer && wire->layer <= s->zhi;
      wires_fit = covered;
    }
    if (!wires_fit) continue;
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    if (redraw_via_with(t, p, lo, hi) && !term_meets_other_net(t)) {
      release_checkpoint(checkpoint);
      return true;
    }
    restore_checkpoint(checkpoint);
  }
  return false;
}

}  // namespace

// The router's step: a stub from the net to a new via that reaches the
// testing layer, found by the maze within the antenna's reach.  The search
// leaves from the pads of the net's usable terminals that reach the testing
// layer through a via and from its live, unpaired wiring; under a use_via
// list only the listed vias are offered.  The via found is the net's test point when it passes
// the location test and nothing it brought meets another net.
bool route_testpoint_by_router(net_typ* net, int side) {
  const testpoint_rule_typ* r = context.rule;
  if (!r || r->allow_antenna == kOff) return false;
  // The detours tried before may have taken wires back: the links go by
  // what the net holds now.
  net->rebuildTermLinks();
  const int layer = testing_layer(side);
  const int32_t reach = r->max_len >= 0 ? r->max_len : pseudo_inch / 2;
  // A pad can reach the testing layer when a via from its layers does.
  const auto source = [&](const term_typ* t) {
    if (!usable_terminal(t) || t->fixed() || !t->shape) return false;
    if (t->zlo <= layer && layer <= t->zhi) return true;
    return test_via_for_layer(side == kTestBack ? t->zhi : t->zlo, side) != nullptr;
  };
  const auto accept = [&](term_typ* via) {
    if (r->use_vias && !in_list(r->use_vias, via->p_pads)) return false;
    mark_testpoint(via, side);
    if (via_and_wires_clear(via) && testpoint_location_ok(via, side, true, false)) return true;
    // A stub's via the search set off the test grid goes onto it near by;
    // a via teed into a wire stays where the wire runs.
    if (routed_wires(via) == 1 && testpoint_location_ok(via, side, false, false) && shift_onto_test_grid(via, side))
      return true;
    clear_testpoint_mark(via);
    return false;
  };
  // The search sets its vias on the test grid: the via grid and the named
  // grid "testpoint" take the rule's pitches while it runs.
  // Grids the design does not define are made for the search and left with
  // no step after it, as if never made.
  grid_info_typ* grids[2] = {global_via_grid(), testpoint_grid()};
  const char* names[2] = {"via", "testpoint"};
  grid_info_typ saved[2];
  for (int i = 0; i < 2; ++i) {
    if (!grids[i] && (r->grid_x > 0 || r->grid_y > 0)) grids[i] = define_grid(names[i], -1, grid_axis::kBoth, 0);
    if (!grids[i]) continue;
    saved[i] = *grids[i];
    if (r->grid_x > 0) grids[i]->x_step = r->grid_x, grids[i]->x_offset = r->grid_x_offset;
    if (r->grid_y > 0) grids[i]->y_step = r->grid_y, grids[i]->y_offset = r->grid_y_offset;
  }
  bool any_source = false;
  for (const term_typ* t = net->first_term; t && !any_source; t = t->pterm) any_source = source(t);
  if (!any_source) {
    // Nothing of the net reaches the testing layer through a via it may use.
    ++stats.wrong_side;
    return false;
  }
  const bool saved_mode = test_via_mode;
  test_via_mode = r->use_vias != nullptr;
  invalidate_via_table();
  set_via_usage(via_usage_kind::kRouting, nullptr);
  term_typ* via = maze_testpoint_stub(net, layer, reach, source, accept);
  test_via_mode = saved_mode;
  invalidate_via_table();
  for (int i = 0; i < 2; ++i)
    if (grids[i]) *grids[i] = saved[i];
  if (!via) {
    if (log_level >= 2) {
      const term_typ* first = net->first_term;
      out_printf("## testpoint fails probes=%ld ", static_cast<long>(maze.probe_count));
      if (first) print_dbu_point(first->x, first->y, "");
      out_printf("\n");
    }
    return false;
  }
  if (log_level >= 2) out_printf("## mazerun succeeds\n");
  if (net->connection_count < kNetCountLimit) ++net->connection_count;
  return true;
}

bool testpoint_location_ok(term_typ* t, int side, bool grid_check, bool allow_substitution) {
  const testpoint_rule_typ* r = context.rule;
  if (!r || !t) return false;
  if ((r->side == kFrontOnly && side == kTestBack) || (r->side == kBackOnly && side == kTestFront)) return false;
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
  build_side_keepouts(side);
  if (!is_ic_mode() && !clear_of_component_bodies(t, side)) return false;
  const int saved_side = context.side;
  context.side = side;
  const bool crowded = testpoint_too_close(t);
  context.side = saved_side;
  if (crowded) return false;
  if (!r->use_vias || !t->isVia()) {
    // Marked, the terminal is held to the clearances of a test point (its
    // own net's pads and wires included); it keeps the mark only when it
    // had it before.
    return probe_area_clear(t, side);
  }
  int fence = 0;
  if (!term_fence_area(t, &fence)) return false;
  if (usable_test_via(t)) return true;
  if (t->fixed() || !allow_substitution) return false;
  return swap_in_test_via(t);
}

namespace {

// A via of the net moved onto the test grid (-1), or a new via in or beside
// a wire or at the end of a stub the router finds (1); 0 when none serves
// on the side.
int move_or_add_testpoint(net_typ* net, int side) {
  if (debug_switch_on("push_tp") && push_via_onto_grid(net, side)) {
    ++stats.pushed;
    return -1;
  }
  if (debug_switch_on("nearby")) {
    if (reroute_testpoint_nearby(net, side, true, -1)) {
      ++stats.inserted;
      ++stats.rerouted_middle;
      return 1;
    }
    if (reroute_testpoint_nearby(net, side, false, get_ctrl_value("tp_radius"))) {
      ++stats.inserted;
      ++stats.rerouted_nearby;
      return 1;
    }
  }
  if (route_testpoint_by_router(net, side)) {
    ++stats.inserted;
    return 1;
  }
  return 0;
}

}  // namespace

int insert_net_testpoint(net_typ* net) {
  if (!testpoints_on || !net) return 0;
  if (!net_fully_routed(net) && !(net->flags & net_flags::kSelected)) return 0;
  if (!testpoint_net_eligible(net)) return 0;
  const testpoint_rule_typ* rule = get_net_testpoint_rule(net);
  if (!rule || rule->insert != kOn) return 0;
  setup_testpoint_context(rule);
  net->rebuildTermLinks();
  unmarked_vias.clear();
  struct settling {
    settling() { settling_a_net = true; }
    ~settling() { settling_a_net = false; }
  } settle;
  // Only a rule that names both sides tries the front after the back; one
  // that names none probes the back alone.
  const bool both = rule->side == 3;
  const int first = rule->side == kFrontOnly ? kTestFront : kTestBack;
  int result = 0;
  select_testpoint_side(first);
  // The test points the net already has (or the pins that would serve as
  // they stand) come first; the marking step follows only when the net has
  // none of either.
  const testpoint_review seen = review_existing_testpoints(net, first);
  if (seen.any() && keep_reviewed_testpoint(net, first, seen)) {
    result = -1;
  } else if (mark_existing_testpoint(net, first)) {
    result = -1;
  } else if (both) {
    select_testpoint_side(kTestFront);
    if (mark_existing_testpoint(net, kTestFront)) result = -1;
    select_testpoint_side(first);
  }
  if (result != 0) ++stats.existing;
  // A net with no via or pin to serve as it stands gets a via moved onto
  // the grid or a new one, the first side before the second.
  // A net counts among those the use_via list or the side kept from a test
  // point once, and only when neither side gave it one.
  const int wrong_side_before = stats.wrong_side;
  if (result == 0) result = move_or_add_testpoint(net, first);
  if (result == 0 && both) {
    select_testpoint_side(kTestFront);
    result = move_or_add_testpoint(net, kTestFront);
  }
  stats.wrong_side = std::min(stats.wrong_side, wrong_side_before + (result == 0 ? 1 : 0));
  if (result == 0) ++stats.failed;
  if (!unmarked_vias.empty()) {
    const std::vector<term_typ*> vias = std::move(unmarked_vias);
    unmarked_vias.clear();
    drop_testpoint_stubs(net, vias);
  }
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
  wrong_via_messages = 0;
  // The conflict tests of the moved and new vias search the zone index:
  // what a read left out of it goes in first.
  zone_whole_design();
  // Components may have moved since the last pass.
  clear_side_keepouts();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!net_fully_routed(n) && !(n->flags & net_flags::kSelected)) continue;
    if (!testpoint_net_eligible(n)) continue;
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
  // The stubs to the test points end on their pads as routed wires do: a
  // step of one resolution step left by rounding would reach the editor
  // as a wire of its own.
  remove_rounding_steps_of_routed_wires();
  if (trace_output_on) {
    out_printf("## Testpoint statistics: %d existing vias/pins marked\n", stats.existing);
    out_printf("## %d vias pushed onto grid, %d new vias inserted, %d nets failed\n", stats.pushed, stats.inserted,
               stats.failed);
    out_printf("## %d vias rerouted in middle of existing wires.\n", stats.rerouted_middle);
    out_printf("## %d vias rerouted nearby existing wires.\n", stats.rerouted_nearby);
    out_printf("## %d vias pushed into existing wires.\n", stats.pushed_into);
    out_printf("## %d vias pushed near existing wires.\n", stats.pushed_near);
    out_printf("## %d vias added by the router.\n",
               stats.inserted - stats.rerouted_middle - stats.rerouted_nearby - stats.pushed_into - stats.pushed_near);
  }
  if (reporting) {
    emit_message("infoSuccFail", std::to_string(attempts).c_str(), std::to_string(successes).c_str(),
                 std::to_string(failures).c_str(), std::to_string(count_vias()).c_str());
    if (attempts > 0) criticize(0);
    if (trace_output_on && get_ctrl_value("debug_tp") > 0) {
      int antennae = 0;
      for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
        for (const term_typ* t = n->first_term; t; t = t->pterm)
          if (is_testpoint(t) && t->isVia() && routed_wires(t) == 1) {
            out_printf("## Testpoint antenna on net %s\n", n->name ? n->name : "");
            ++antennae;
          }
      out_printf("## %d testpoint antennae found.\n", antennae);
    }
  }
  if (stats.wrong_side > 0)
    out_printf("# %d nets did not get testpoints because of use_via/testSide incompatibility\n", stats.wrong_side);
}

int highlight_testpoints(int kind) {
  int found = 0;
  // A test point that is an antenna shows with the chain of wires it
  // hangs from, each terminal of the chain met once.
  term_flag_client visits;
  if (kind == 1) visits.acquire(__FILE__, __LINE__);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const testpoint_rule_typ* rule = get_net_testpoint_rule(n);
    if (!rule) continue;
    n->rebuildTermLinks();
    if (kind == 0) {
      if (rule->insert == kOn && net_testpoint_state(n, 3) == 0) {
        highlight_net(n, true);
        ++found;
      }
      continue;
    }
    setup_testpoint_context(rule);
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!is_testpoint(t)) continue;
      const int side = term_back_side(t) ? kTestBack : kTestFront;
      bool hit = false;
      if (kind == 1) {
        hit = t->isVia() && routed_wires(t) == 1;
      } else {
        select_testpoint_side(side);
        hit = !testpoint_location_ok(t, side, true, false);
      }
      if (hit) {
        if (kind != 1 || !mark_antenna_chain(t, nullptr)) highlight_terminal_shapes(t);
        ++found;
      }
    }
    reset_testpoint_context();
  }
  if (kind == 1) visits.release();
  if (trace_output_on && kind == 1) out_printf("## %d antennae found\n", found);
  if (trace_output_on && kind == 2) out_printf("## %d testpoint violations found\n", found);
  return found;
}

void install_testpoint_hooks() { set_testpoint_highlighter(highlight_testpoints); }
