/*
 * Answers questions about wire corners and test points: how segments may turn, how many corners of
 * each kind the wires have, which test-point rule holds for a net, and whether a place or terminal
 * breaks it. Effective rules are overlaid level by level into a few rotating records, so callers
 * must not keep them. The distance queries for a place read spacing, side and rule from the one
 * shared probe, which has to be set before they are called. The halo is computed and stored by one
 * call and read by another, so it must be computed again after rules or vias change.
 */
#include "checks/optimize_queries.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checks/checks.h"
#include "checks/conflict_pair.h"
#include "database/shapes/shape_clearance.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/design.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "geometry/clearance_tests.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "database/rule_record.h"
#include "database/routing/router_state.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

bool corner_touch_once = false;
int testpoint_rule_cache = -1;

// An all-angle or missing direction on either side is accepted before the reversal test, as
// nothing can be said about its turn.
bool corner_acceptable(int a, int b) {
  if (a == DIR_ALL_ANGLE || b == DIR_ALL_ANGLE) return true;
  if (a == b || a == DIR_NONE || b == DIR_NONE) return true;
  // A turn of 90 or 45 degrees, never a turn back on itself.
  return dir_reverse(a) != b;
}

namespace {
enum class corner_kind { none, right, obtuse, arc, other };

// What the turn from one segment into the next counts as.  A run that goes
// on straight is no corner; a straight run into a quarter arc is the
// rounding the arc counts already.
corner_kind classify_corner(const shape_typ* a, const shape_typ* b) {
  // Tested first, so an arc is counted at its join with the next segment, whatever follows. The
  // straight run into the arc is sorted out further down as no corner, which keeps one rounded
  // bend from counting twice.
  if (is_quarter_arc(a)) return corner_kind::arc;
  const int da = a->dir(), db = b->dir();
  const bool oa = orthogonal_direction(da), ob = orthogonal_direction(db);
  const bool ga = diagonal_direction(da), gb = diagonal_direction(db);
  // Equal codes mean a straight run only for orthogonal and diagonal directions. Two segments of
  // another direction with the same code fall through to other.
  if ((oa || ga) && da == db) return corner_kind::none;
  if (oa && ob) return corner_kind::right;
  if (ga && gb && line_orientation(da, 0) != line_orientation(db, 0)) return corner_kind::right;
  if ((oa && gb) || (ga && ob)) return corner_kind::obtuse;
  if (oa && is_quarter_arc(b)) return corner_kind::none;
  return corner_kind::other;
}
}  // namespace

// Looks at each pair of neighbouring shapes within a wire, so a wire of four shapes gives three
// joins. Turns between two wires that meet at a terminal are not counted. A null pointer leaves
// out that count.
void count_wire_corners(long* c135, long* c90, long* arcs, long* other) {
  long n135 = 0, n90 = 0, narc = 0, nother = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s && s->next; s = s->next) {
        switch (classify_corner(s, s->next)) {
          case corner_kind::none: break;
          case corner_kind::right: ++n90; break;
          case corner_kind::obtuse: ++n135; break;
          case corner_kind::arc: ++narc; break;
          case corner_kind::other:
            ++nother;
            // The odd corners are the ones worth finding on the board.
            if (debug_output_on()) {
              draw_shape(s);
              draw_shape(s->next);
            }
            break;
        }
      }
  if (c135) *c135 = n135;
  if (c90) *c90 = n90;
  if (arcs) *arcs = narc;
  if (other) *other = nother;
}

namespace {
// Results rotate through a handful of records: callers hold a few at a
// time (two nets compared, a net's rule and its class's).
testpoint_rule_typ* scratch_testpoint_rule() {
  // The sixth call hands out the first record again and clears it, so a result is good for four
  // further requests at most.
  static testpoint_rule_typ scratch[5];
  static int next = 0;
  testpoint_rule_typ* r = &scratch[next];
  next = (next + 1) % 5;
  *r = testpoint_rule_typ{};
  return r;
}

// Overlays the rule's test-point part onto the result, made on first use.
void overlay_level(testpoint_rule_typ** result, const rule_typ* level) {
  if (!level || !level->testpoint_rule) return;
  // A level without a test-point part takes no record, so the result stays null when no level has
  // one. Callers tell no rule from a rule of zeros that way.
  if (!*result) *result = scratch_testpoint_rule();
  // The lists stay the rules' own: an effective rule only reads them.
  merge_testpoint_rule_fields(*result, static_cast<const testpoint_rule_typ*>(level->testpoint_rule), false);
}

// The class level read from the classes' own rules, which stand whether or
// not the compiled class rules are up to date.
void overlay_classes(testpoint_rule_typ** result, const net_typ* net) {
  for (const link_typ* l = net ? net->classes : nullptr; l; l = l->next)
    if (const auto* c = static_cast<const net_class_typ*>(l->item)) overlay_level(result, c->rule);
}

}  // namespace

// The order gives the precedence: the design default lies at the bottom, the classes follow in
// list order and the net's own rule comes last. A null net gets the design level alone.
const testpoint_rule_typ* get_net_testpoint_rule(const net_typ* net) {
  testpoint_rule_typ* result = nullptr;
  overlay_level(&result, &design_default_rule());
  overlay_classes(&result, net);
  overlay_level(&result, net ? net->own_rule : nullptr);
  return result;
}

const testpoint_rule_typ* get_class_testpoint_rule(const net_typ* net) {
  testpoint_rule_typ* result = nullptr;
  overlay_classes(&result, net);
  return result;
}

namespace {
int32_t testpoint_halo_value = 0;
}  // namespace

int32_t testpoint_halo() { return testpoint_halo_value; }

int32_t compute_testpoint_halo() {
  int32_t largest = 0;
  bool outline = false;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const testpoint_rule_typ* r = get_net_testpoint_rule(n);
    if (!r) continue;
    largest = std::max({largest, r->center_center, r->image_outline_clearance, r->comp_edge_center});
    if (r->image_outline_clearance > 0) outline = true;
  }
  // An image outline clearance is measured from the pad, so the search
  // reaches as far again as the largest via pad.
  if (outline) {
    // The box spans the shapes of all via definitions, and half its longer side is added. With a
    // largest distance of 50 and a box of 60 by 40 the halo becomes 80.
    box_typ vias;
    bool any = false;
    for (const term_typ* v = first_via_definition(); v; v = v->next_in_list)
      for (const shape_typ* s = v->shape; s; s = s->next) {
        if (!any) vias.set(s->xlo, s->ylo, s->xhi, s->yhi);
        else vias.set(std::min(vias.xlo, s->xlo), std::min(vias.ylo, s->ylo), std::max(vias.xhi, s->xhi),
                      std::max(vias.yhi, s->yhi));
        any = true;
      }
    if (any) largest += std::max((vias.xhi - vias.xlo) / 2, (vias.yhi - vias.ylo) / 2);
  }
  testpoint_halo_value = largest;
  return largest;
}

int32_t testpoint_violation_distance(const testpoint_rule_typ* rule, int kind) {
  if (!rule) return 0;
  return kind == 0 ? rule->image_outline_clearance : rule->comp_edge_center;
}

// The kind is 0 for the outline distance and 1 for the centre distance, the same codes
// testpoint_violation_distance takes. It has a meaning only when the result is true.
bool testpoint_component_violation(const term_typ* tp, const shape_typ* tp_shape, const shape_typ* candidate,
                                   const testpoint_rule_typ* rule, int* kind) {
  if (kind) *kind = 0;
  if (!tp || !tp_shape || !candidate || !rule || !candidate->p_object) return false;
  const int32_t outline = rule->image_outline_clearance, edge = rule->comp_edge_center;
  bool hit = false;
  bool by_outline = false;
  if (outline >= 1 && shapes_within_clearance(tp_shape, candidate, outline)) hit = by_outline = true;
  // After an outline hit the centre is tested only if its distance is larger, and a hit there
  // takes over the kind. With outline 10 and edge 25, both broken, the kind is 1; with outline 30
  // a hit stays 0.
  if (edge > 0 && (!hit || outline < edge)) {
    // The centre of the test point, not its pad, keeps this distance.
    shape_typ centre;
    centre.setShapeKind(RECTANGLE);
    centre.set(tp->x, tp->y, tp->x, tp->y);
    centre.setZlo(tp_shape->zlo);
    centre.setZhi(tp_shape->zhi);
    if (shapes_within_clearance(&centre, candidate, edge)) hit = true, by_outline = false;
  }
  if (hit && kind) *kind = by_outline ? 0 : 1;
  return hit;
}
testpoint_probe& current_testpoint_probe() {
  static testpoint_probe probe;
  return probe;
}

bool is_testpoint_on_side(const term_typ* t, int side) {
  if (!t || !(t->flags2 & term_flags2::kTestpoint) || (side != 0 && side != 1)) return false;
  return term_back_side(t) == (side == 1);
}

// The limit itself is allowed: with spacing 50, offsets of 30 and 40 give 2500 < 2500, which is
// false. The squares are taken in double because they can exceed 32 bits.
bool testpoint_near_point(const term_typ* t, int32_t x, int32_t y) {
  const testpoint_probe& p = current_testpoint_probe();
  if (p.spacing < 1 || !is_testpoint_on_side(t, p.side)) return false;
  const double dx = std::fabs(static_cast<double>(x) - t->x), dy = std::fabs(static_cast<double>(y) - t->y);
  if (dx == 0) return dy < p.spacing;
  if (dy == 0) return dx < p.spacing;
  return dx * dx + dy * dy < static_cast<double>(p.spacing) * p.spacing;
}

// What the spacing asks beyond the two pad halves and the clearance already kept. Spacing 100, pad
// sizes 40 and 30 and clearance 25 leave 100 - 20 - 15 - 25 = 40.
int32_t testpoint_spacing_excess(const term_typ* t, int32_t clearance, const term_typ* other) {
  const testpoint_probe& p = current_testpoint_probe();
  if (!is_testpoint_on_side(t, p.side)) return 0;
  const int32_t own = t->p_pads ? t->p_pads->size / 2 : 0;
  const int32_t theirs = other && other->p_pads ? other->p_pads->size / 2 : 0;
  return std::max<int32_t>(0, p.spacing - own - theirs - clearance);
}

int32_t testpoint_component_distance(int32_t clearance, const padstack_typ* via) {
  const testpoint_rule_typ* r = current_testpoint_probe().rule;
  if (!r) return 0;
  const int32_t outline = r->image_outline_clearance, edge = r->comp_edge_center;
  int32_t distance = outline > 0 && outline - clearance > 0 ? outline - clearance : 0;
  if (edge > 0) {
    const int32_t size = via ? via->size : 0;
    // Half the via size is rounded up, so an odd size does not lose a unit. With edge 25, size 41
    // and clearance 10 this gives 25 + 21 = 46.
    distance = std::max(distance, std::max(edge + (size + 1) / 2, clearance));
  }
  return distance;
}

int testpoint_probe_cost(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  const testpoint_probe& probe = current_testpoint_probe();
  const int32_t d = probe.spacing;
  if (d <= 0) return 0;
  // The cost counts test points only; the distances from component bodies
  // are the location test's, said so for whoever follows the search.
  if (trace_output_on && probe.rule) {
    const char* net = router_current_net && router_current_net->name ? router_current_net->name : "";
    if (probe.rule->comp_edge_center > 0)
      out_printf("## net %s, need to use center_comp_edge rule %d to calculate cost\n", net,
                 probe.rule->comp_edge_center);
    else if (probe.rule->image_outline_clearance > 0)
      out_printf("## net %s, need to use image_outline_clearance rule %d to calculate cost\n", net,
                 probe.rule->image_outline_clearance);
  }
  // The window grows by the spacing on each side and is clipped to the design; a window wholly
  // outside costs nothing.
  const int32_t x0 = std::max(xlo - d, design_bounds.xlo), y0 = std::max(ylo - d, design_bounds.ylo);
  const int32_t x1 = std::min(xhi + d, design_bounds.xhi), y1 = std::min(yhi + d, design_bounds.yhi);
  if (x0 > x1 || y0 > y1) return 0;
  // A terminal with several shapes there counts once.
  std::vector<const term_typ*> seen;
  ZoneSearch* z = zone_search_begin(x0, y0, x1, y1, layer, layer, 0, OBJ_TERM, false, route_zone_index());
  while (const shape_typ* s = zone_search_next(z)) {
    const term_typ* t = s->term();
    // Fixed test points add no cost. Each other one adds 25, so three in the window cost 75.
    if (!t || !(t->flags2 & term_flags2::kTestpoint) || t->fixed()) continue;
    if (std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
  }
  z->release();
  return 25 * static_cast<int>(seen.size());
}

bool testpoint_spacing_violation(const term_typ* a, const term_typ* b) {
  if (!a || !b || a == b) return false;
  const testpoint_rule_typ* ra = get_net_testpoint_rule(a->net());
  const int32_t da = ra ? ra->center_center : -1;
  const testpoint_rule_typ* rb = get_net_testpoint_rule(b->net());
  const int32_t db = rb ? rb->center_center : -1;
  // The stricter net decides; -1 stands for a net without a rule, so 40 against none gives 40.
  const int32_t spacing = std::max(da, db);
  if (spacing <= 0) return false;
  testpoint_probe& p = current_testpoint_probe();
  // The point test reads the shared probe, so it is borrowed here and put back for whoever had set
  // it. The side comes from a, hence a test point on the opposite side does not conflict.
  const testpoint_probe saved = p;
  p.spacing = spacing;
  p.side = term_back_side(a) ? 1 : 0;
  const bool near = testpoint_near_point(b, a->x, a->y);
  p = saved;
  // The conflict is reported with the distance it broke.
  if (near) set_check_clearance(spacing);
  return near;
}

bool testpoint_net_eligible(const net_typ* net) {
  if (!net || (net->flags & net_flags::kSkip) || dp_net_paired(net)) return false;
  int terms = 0;
  for (const term_typ* t = net->first_term; t && terms < 2; t = t->pterm) ++terms;
  if (terms < 2) return false;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) return true;
  return false;
}

// Wider than testpoint_net_eligible: a single terminal is enough and the skip flag is not looked
// at.
bool testpoint_report_eligible(const net_typ* net) {
  if (!net || !net->first_term || dp_net_paired(net)) return false;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) return true;
  return false;
}

// With which 3 either side will do, 2 asks for the front, and any other value for the back. These
// are not the side codes of the probe, where 0 is the front.
bool net_has_testpoint(const net_typ* net, int which) {
  for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
    if (!(t->flags2 & term_flags2::kTestpoint)) continue;
    if (which == 3 || term_back_side(t) == (which != 2)) return true;
  }
  return false;
}

int net_testpoint_state(const net_typ* net, int which) {
  if (!testpoint_net_eligible(net)) return -1;
  return net_has_testpoint(net, which) ? 1 : 0;
}

bool shape_is_testpoint(const shape_typ* s) {
  if (!s || s->objKind() != OBJ_TERM || !s->p_object) return false;
  return (s->term()->flags2 & term_flags2::kTestpoint) != 0;
}

namespace {
int layer_function(int layer) {
  const layer_typ* l = layer_record(layer);
  return l ? l->function : 0;
}
bool diffusion_layer(int layer) {
  const int f = layer_function(layer);
  return f == LAYER_FN_N_DIFFUSION || f == LAYER_FN_P_DIFFUSION;
}
}  // namespace

// Only the two ends of the terminal's layer range are looked at, not the layers between them.
bool device_gate_terminal(const term_typ* t) {
  return t && t->component() &&
         (layer_function(t->zlo) == LAYER_FN_POLYSILICON || layer_function(t->zhi) == LAYER_FN_POLYSILICON);
}

bool is_tie_via(const term_typ* t) { return t && t->isVia() && (t->flags2 & term_flags2::kWelltie) != 0; }

// Tie vias are ruled out first, as they may touch diffusion too. Here every layer the via spans is
// tested.
bool is_diffusion_contact(const term_typ* t) {
  if (!t || !t->isVia() || is_tie_via(t)) return false;
  for (int l = t->zlo; l <= t->zhi; ++l)
    if (diffusion_layer(l)) return true;
  return false;
}
