// The pair test: whether two shapes violate their clearance on a layer.
// Cheap rejections first (identity, owners, exemptions), then the clearance
// decision, a box test with the clearance, and only then the exact test on
// the normalised shapes.
#include <algorithm>
#include <cstdlib>

#include "database/check_settings.h"
#include "checks/check_state.h"
#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "checks/conflict_check.h"
#include "checks/outline_measure.h"
#include "checks/conflict_pair.h"
#include "checks/conflict_markers.h"
#include "checks/ic_rules.h"
#include "checks/placement_check_hooks.h"
#include "runtime/controls.h"
#include "database/units.h"
#include "checks/edit_check_modes.h"
#include "runtime/assertions.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/power_terms.h"
#include "database/pour_copper.h"
#include "geometry/shape_pair.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "checks/optimize_queries.h"
#include "database/routing/push_state.h"
#include "database/placement/place_data.h"
#include "database/shapes/shape_queries.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

using placement_check::placement_pair_rule;
using placement_check::placement_pin_pair_rule;

// -- classification -----------------------------------------------------------------------

bool term_is_testpoint(const term_typ* t) { return t && (t->flags2 & term_flags2::kTestpoint) != 0; }

// The side comes from the first source that applies: a test point's own mark, then the side of the
// component, then the layer span. A null terminal counts as front.
bool term_back_side(const term_typ* t) {
  if (!t) return false;
  // A design with one layer has no separate back: there zlo, zhi and the layer count are all 1,
  // and without the first condition its terminals would all look like back-side ones.
  const bool last_layer_alone = design_layer_count > 1 && t->zlo == design_layer_count && t->zhi == design_layer_count;
  // A test point is probed from the side its mark gives, whether a file
  // named it or a pass made it; a mark read without a side (a via's test
  // attribute) is probed from the front unless only the back reaches it.
  if (t->flags2 & term_flags2::kTestpoint) return (t->contact & term_contact::kTestpointBack) != 0 || last_layer_alone;
  if (const place_typ* c = t->component()) return c->side != 0;
  return last_layer_alone;
}

namespace {
// The IC flag that makes a METAL terminal count as an SMD pad.
bool metal_counts_as_smd(const term_typ* t) { return (t->ttype & 0x8000u) != 0; }
}  // namespace

// Returns the class of the shape's owner, 0 for a terminal kind whose terminal is missing, and -1
// for an owner that is neither component, wire nor terminal. Both outputs are cleared first, so a
// caller may test them whatever the result.
int classify_shape_owner(const shape_typ* s, term_typ** term, wire_typ** wire) {
  *term = nullptr;
  *wire = nullptr;
  const int k = s->objKind();
  if (k == OBJ_COMPONENT) return CT_PIN;
  if (k == OBJ_WIRE) {
    *wire = s->wire();
    return CT_WIRE;
  }
  if (term_owner_kind(k)) {
    term_typ* t = s->term();
    *term = t;
    if (!t) return 0;
    if (term_is_testpoint(t)) return CT_TESTPOINT;
    int type = t->node();
    // Only the returned class changes here. The terminal's node() stays METAL, and the code that
    // compares nodes still sees it as such.
    if (is_ic_mode() && type == CT_METAL && metal_counts_as_smd(t)) type = CT_SMD;
    return type;
  }
  return -1;
}

// Fills one side even when the owner has no class: the type is then 0 and the result false. A
// wire's net is taken before a terminal's. node keeps the terminal's raw node kind, which can
// differ from type, as for a test point; without a terminal it repeats type.
bool ConflictSide::classify(shape_typ* s) {
  shape = s;
  const int type_found = classify_shape_owner(s, &term, &wire);
  type = type_found < 0 ? 0 : type_found;
  net = wire ? wire->net() : term ? term->net() : nullptr;
  node = term ? term->node() : type;
  return type_found >= 0;
}

// The results of classify are not looked at here; callers ask anyUntyped() before they go on to
// the clearance decision.
void ConflictPair::init(shape_typ* sa, shape_typ* sb, int layer) {
  a.classify(sa);
  b.classify(sb);
  layer_a = layer;
  // The layer is moved to the nearest one that b reaches. With b on layers 4 to 6, layer 2 gives
  // 4, layer 5 stays 5 and layer 7 gives 6. layer_a is taken as given, so the two are equal only
  // when b reaches the tested layer.
  layer_b = layer > sb->zhi ? sb->zhi : std::max<int>(layer, sb->zlo);
  setTestFlags(true);
}

// 1 for two vias, 2 for a via and an SMD pad in either order, 0 for everything else. Two sides
// without a net compare as the same net.
int ConflictPair::viaPairKind() const {
  if (a.net != b.net) return 0;
  if (a.node == VIA && b.node == VIA) return 1;
  if ((a.node == VIA && b.node == SMD) || (a.node == SMD && b.node == VIA)) return 2;
  return 0;
}

// -- predicates -----------------------------------------------------------------------------

bool ranges_touch(int32_t a, int32_t b, int32_t c, int32_t d) { return !(d < a || b < c); }

// An axis on which the boxes overlap or touch adds nothing. Gaps of 3 in x and 4 in y give 9 + 16
// = 25. The coordinates are widened before the subtraction, because the difference of two 32-bit
// values may not fit in 32 bits.
int64_t box_distance_squared(const box_typ& a, const box_typ& b) {
  int64_t gx = 0, gy = 0;
  if (b.xlo > a.xhi) gx = static_cast<int64_t>(b.xlo) - a.xhi;
  else if (a.xlo > b.xhi) gx = static_cast<int64_t>(a.xlo) - b.xhi;
  if (b.ylo > a.yhi) gy = static_cast<int64_t>(b.ylo) - a.yhi;
  else if (a.ylo > b.yhi) gy = static_cast<int64_t>(a.ylo) - b.yhi;
  return gx * gx + gy * gy;
}

// The larger of the two axis gaps, not the straight-line distance: gaps of 3 and 4 give 4.
// Overlapping boxes give a negative value: 0..10 against 8..20 on both axes gives -2.
int32_t box_gap(const box_typ& a, const box_typ& b) {
  const int64_t gx = std::max<int64_t>(static_cast<int64_t>(b.xlo) - a.xhi, static_cast<int64_t>(a.xlo) - b.xhi);
  const int64_t gy = std::max<int64_t>(static_cast<int64_t>(b.ylo) - a.yhi, static_cast<int64_t>(a.ylo) - b.yhi);
  // The subtraction was done in 64 bits, so the result is limited to the 32-bit range instead of
  // wrapping round to the other sign.
  return static_cast<int32_t>(std::clamp<int64_t>(std::max(gx, gy), INT32_MIN, INT32_MAX));
}

bool circles_within_clearance(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
  return circles_within(x1, y1, r1, x2, y2, r2);
}

bool circle_inside_circle(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
  return disc_inside_disc(x1, y1, r1, x2, y2, r2);
}

namespace {

// The axis of a direction for the crossing exemption.
int direction_axis(int d) { return line_orientation(d, d); }

// A wire that consists of one shape whose two end points coincide. Such a wire has no length yet,
// and checkable_kind leaves it out of the check.
bool lone_point_wire_shape(const shape_typ* s) {
  const wire_typ* w = s->wire();
  return w && w->shape == s && !s->next && s->xpt == s->xsize && s->ypt == s->ysize;
}

// A partial overlap is enough: a box that sticks out of the design bounds still passes, while one
// that only touches their edge does not, because the comparisons are strict.
bool box_inside_design_open(const shape_typ* s) {
  return s->xlo < design_bounds.xhi && design_bounds.xlo < s->xhi && s->ylo < design_bounds.yhi &&
         design_bounds.ylo < s->yhi;
}

// The wiring-polygon check classes: a wiring polygon drawn with via-pop
// is checked against pads, vias and marked wires, one with wire-plow
// against wires.  The outline keeps the marks its pieces were split from.
int polygon_template_flags(const term_typ* t) {
  if (!t->isWiringPolygon()) return 0;
  // The marks of all the outline's pieces are joined: 1 for via-pop, 2 for wire-plow, 3 when both
  // occur, even on different pieces.
  int flags = 0;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->viapop()) flags |= 1;
    if (s->wireplow()) flags |= 2;
  }
  return flags;
}

// Only a shape that is not a path, on a METAL terminal with a net, can be the polygon of a pair.
// Everything else has class 0.
int polygon_check_class(const shape_typ* s) {
  if (s->objKind() != OBJ_TERM || s->shapeKind() == PATH) return 0;
  const term_typ* t = s->term();
  if (!t || t->node() != METAL || !t->net()) return 0;
  return polygon_template_flags(t) & 3;
}

// 1 is a pin, via or SMD pad with a net, 2 an ordinary wire, 3 a wire marked as on a path, and 0
// no partner for a polygon. METAL terminals give 0, so no shape is both the polygon and the
// object.
int object_check_class(const shape_typ* s) {
  if (s->objKind() == OBJ_TERM) {
    const term_typ* t = s->term();
    if (t && t->net() && (t->node() == PIN || t->node() == VIA || t->node() == SMD)) return 1;
    return 0;
  }
  if (s->objKind() == OBJ_WIRE) {
    const wire_typ* w = s->wire();
    return w && (w->path_marks & wire_path_marks::kOnPath) ? 3 : 2;
  }
  return 0;
}

}  // namespace

bool is_polygon_pair(const shape_typ* a, const shape_typ* b) {
  if (!design_check_settings.design_has_positive_polygons) return false;
  // Either argument may be the polygon. If b is an object, a must be the polygon; otherwise the
  // roles are tried the other way round.
  int x = object_check_class(b), p;
  if (x) {
    p = polygon_check_class(a);
  } else {
    x = object_check_class(a);
    if (!x) return false;
    p = polygon_check_class(b);
  }
  // A via (1) against an outline marked only for wire-plow (2) is no polygon pair, an ordinary
  // wire (2) against the same outline is one, and a marked wire (3) pairs with either mark.
  return ((p & 1) && (x == 1 || x == 3)) || ((p & 2) && (x == 2 || x == 3));
}

// -- exemptions -----------------------------------------------------------------------------

bool pair_skipped(const shape_typ* a, const shape_typ* b) {
  // Missing shapes and a shape against itself are turned away here, so the tests that follow can
  // use both pointers without asking again.
  if (!a || !b || a == b) return true;
  const int ka = a->objKind(), kb = b->objKind();
  if (ka == OBJ_PROBE || kb == OBJ_PROBE || ka == OBJ_PENALTY || kb == OBJ_PENALTY) return true;
  // Room kept for later vias holds no copper.
  if (ka == OBJ_RESERVE_AREA || kb == OBJ_RESERVE_AREA) return true;
  // Only b is asked whether it is deleted or a fixed terminal shape, so the order of the arguments
  // matters.
  return b->isDeleted() || b->isFixedTermShape();
}

// Answers for a's kind alone. pair_exempt asks it again with the shapes swapped and needs both
// answers to be true, so a false from either side exempts the pair.
bool owner_kind_allows(const shape_typ* a, const shape_typ* b) {
  const int kb = b->objKind();
  const bool pin_check = check_type_on(check_bit::kPin);
  switch (a->objKind()) {
    case OBJ_TERM: {
      if (check_state.placement_check) return placement_pin_pair_rule(a, b);
      if (kb == OBJ_TERM && a->p_object && b->p_object && pin_check) {
        // With the pin check on, two terminals of one net are left alone unless same-net checking
        // is on too. Otherwise a must reach into the design bounds; the swapped call asks the same
        // of b.
        if (!check_type_on(check_bit::kSameNet) && a->term()->net() == b->term()->net()) return false;
        return box_inside_design_open(a);
      }
      return true;
    }
    case OBJ_KEEPOUT: {
      const term_typ* ka = a->term();
      const net_typ* knet = ka ? ka->net() : nullptr;
      // A keepout whose net carries the keepout-added flag does not hold against port terminals.
      if (knet && (knet->flags2 & net_flags::kKeepoutAdded) && kb == OBJ_TERM && b->term() &&
          (b->term()->flags2 & term_flags2::kPort))
        return false;
      // In IC mode without the pin check, a yes from the placement rule settles the matter, while
      // a no still goes on to the ordinary tests by owner kind. In the other cases a running
      // placement check ends the question here.
      if (is_ic_mode() && !pin_check) {
        if (placement_pin_pair_rule(a, b)) return true;
      } else if (check_state.placement_check) {
        return false;
      }
      if (kb == OBJ_WIRE) return true;
      if (kb == OBJ_TERM) {
        const term_typ* t = b->term();
        if (t && (t->node() == VIA || t->node() == METAL)) return true;
        // Vias and METAL have been accepted already. Other terminals count only with the pin check
        // on, and then the keepout must not belong to a flagged net and the terminal must reach
        // into the design bounds.
        if (!pin_check) return false;
        if (!a->p_object) return true;
        return !keepout_of_flagged_net(a) && box_inside_design_open(b);
      }
      return false;
    }
    case OBJ_BEND_KEEPOUT:
    case OBJ_REGION:
    case OBJ_NO_RULES:
    case OBJ_ELONGATE_KEEPOUT_2:
      return false;
    case OBJ_VIA_KEEPOUT: {
      if (kb != OBJ_TERM || !b->term() || b->term()->node() != VIA) return false;
      // Without this bit the keepout holds against every via. With it, only vias on its grid are
      // hit.
      if (!(a->polygon_word & (1u << 13))) return true;
      int32_t px, py, ox, oy;
      get_viakeepout_grid(&px, &py, &ox, &oy);
      const term_typ* v = b->term();
      // Lying on a grid line in one direction is enough. With a pitch of 100 and an origin of 50,
      // a via at x 250 is on a line, since 200 % 100 is 0, and one at 260 is not. The test for a
      // positive pitch also prevents a division by zero.
      return (px > 0 && (static_cast<int64_t>(v->x) - ox) % px == 0) ||
             (py > 0 && (static_cast<int64_t>(v->y) - oy) % py == 0);
    }
    case OBJ_WIRE_KEEPOUT: {
      // A wire shape whose two ends coincide has no length and does not run through the keepout.
      if (kb == OBJ_WIRE) return b->xpt != b->xsize || b->ypt != b->ysize;
      if (kb == OBJ_TERM && b->term()) {
        const int n = b->term()->node();
        return n == METAL || (n == SMD && check_state.placement_check) || ((n == SMD || n == PIN) && pin_check);
      }
      return false;
    }
    case OBJ_H_KEEPOUT:
      // Wires running north or south may pass. A wire whose direction is none of the four main
      // ones is caught here and by the vertical keepout alike.
      return kb == OBJ_WIRE && b->dir() != DIR_N && b->dir() != DIR_S;
    case OBJ_V_KEEPOUT:
      return kb == OBJ_WIRE && b->dir() != DIR_E && b->dir() != DIR_W;
    default:
      // Kinds without a rule of their own, wires among them, do not object; the swapped call lets
      // the other shape's kind decide.
      return true;
  }
}

namespace {

// A pour is poured again around every other net's copper at the clearance
// the rules give, so the copper it keeps never comes near that copper: the
// pour's outline is no conflict with what lies inside it.
bool poured_around(const shape_typ* pour, const shape_typ* other) {
  if (pour->objKind() != OBJ_TERM || !pour->p_object || !is_pour(pour->term())) return false;
  const int k = other->objKind();
  if (k != OBJ_TERM && k != OBJ_WIRE) return false;
  if (!other->p_object) return false;
  const net_typ* own = pour->term()->net();
  const net_typ* net = k == OBJ_TERM ? other->term()->net() : other->wire()->net();
  // Only copper of another net is exempt. Copper of the pour's own net, or a shape without a net
  // against a pour without one, still goes on to the later tests.
  return net != own;
}

// The gap a pour keeps from another net's shape when it is poured again:
// the clearance the rules give the pair, as the check measures it.
int32_t rules_pour_gap(const term_typ* pour, const shape_typ* other, int layer) {
  const int32_t fallback = pour_pcb_rule_gap(pour, other, layer);
  if (!pour || !pour->shape || !other) return fallback;
  // While a design is being read its rules are not compiled yet: the gap
  // the pour keeps is asked of them, so they are compiled first.
  refresh_stale_rules();
  // The clearance is a shared value that decide() overwrites. It is saved and put back, so a check
  // that is under way when the pour asks for its gap keeps its own value.
  const int32_t saved = check_clearance();
  ConflictPair p;
  p.init(pour->shape, const_cast<shape_typ*>(other), layer);
  set_check_clearance(0);
  int32_t gap = fallback;
  // An untyped side, or a pair for which no clearance is decided, leaves the fallback from the pcb
  // rule in place. A negative clearance becomes a gap of 0.
  if (!p.anyUntyped() && p.decide(false)) gap = std::max<int32_t>(0, check_clearance());
  set_check_clearance(saved);
  return gap;
}

}  // namespace

void install_pour_gap_hook() { set_pour_gap_hook(rules_pour_gap); }

bool pair_exempt(const shape_typ* a, const shape_typ* b) {
  // Shapes of one object do not conflict with each other, except for wires, whose own pieces go on
  // to the later tests.
  if (a->p_object && a->p_object == b->p_object && a->objKind() != OBJ_WIRE) return true;
  if (poured_around(a, b) || poured_around(b, a)) return true;
  if (check_state.skip_fixed_pairs && shape_is_fixed(a) && shape_is_fixed(b)) return true;
  // With crossing allowed, two wire shapes are exempt only when their axes differ; parallel ones
  // are still checked against each other.
  if (get_ctrl_value("crossing_allowed") > 0 && a->objKind() == OBJ_WIRE && b->objKind() == OBJ_WIRE &&
      direction_axis(a->dir()) != direction_axis(b->dir()))
    return true;
  const int ka = a->objKind(), kb = b->objKind();
  if (ka == OBJ_COMPONENT || kb == OBJ_COMPONENT || ka == OBJ_PLACE_KEEPOUT || kb == OBJ_PLACE_KEEPOUT) {
    // 0 exempts the pair and 2 has it checked without a further question. With any other answer
    // the rule is asked with the shapes swapped, and only a 0 from there exempts the pair.
    const int r = placement_pair_rule(a, b);
    if (r == 0) return true;
    if (r == 2) return false;
    return placement_pair_rule(b, a) == 0;
  }
  return !(owner_kind_allows(a, b) && owner_kind_allows(b, a));
}

namespace {

// The checkability of one side; -1 not checkable, else its node kind.
int checkable_kind(const shape_typ* s, const term_typ** term) {
  *term = nullptr;
  const int k = s->objKind();
  // Wire shapes report XYZ like terminals of that node kind. They are told apart by the terminal
  // pointer, which stays null for a wire.
  if (k == OBJ_WIRE) return lone_point_wire_shape(s) ? -1 : XYZ;
  if (term_owner_kind(k)) {
    // Shapes of this owner kind take no part in a whole check, in override mode or during an
    // interactive edit.
    if (k == OBJ_TERM_OWNED && (check_state.whole_check_running || check_state.override_mode || interactive_edit_mode))
      return -1;
    const term_typ* t = s->term();
    if (!t) return -1;
    *term = t;
    return t->node();
  }
  return -1;
}

bool xyz_check_flag(const term_typ* t) { return t && (t->kind_word & term_kind::kVirtualMember) != 0; }

}  // namespace

bool pair_checkable(const shape_typ* a, const shape_typ* b, int layer) {
  // A horizontal or vertical keepout settles the question at once, before its owner is looked at:
  // checkable_kind might turn it away. Such pairs are left out while the whole design is checked.
  for (const shape_typ* s : {a, b})
    if (s->objKind() == OBJ_H_KEEPOUT || s->objKind() == OBJ_V_KEEPOUT) return !check_state.whole_check_running;
  const term_typ *ta, *tb;
  const int na = checkable_kind(a, &ta), nb = checkable_kind(b, &tb);
  if (na < 0 || nb < 0) return false;
  if (!spread_active) {
    // Restricts XYZ terminals only: they need the check flag, are not tested against wires, and
    // are tested against a via only if the via's terminal has the flag as well. While spreading is
    // active none of this applies.
    auto side_ok = [&](const term_typ* t, const shape_typ* other, const term_typ* other_term, int other_node) {
      if (!t || t->node() != XYZ) return true;
      if (!xyz_check_flag(t)) return false;
      if (other->objKind() == OBJ_WIRE) return false;
      if (other_term && other_node == VIA && !xyz_check_flag(other_term)) return false;
      return true;
    };
    if (!side_ok(ta, b, tb, nb) || !side_ok(tb, a, ta, na)) return false;
  }
  if (layer_skips_flagged_terms(layer) && ((ta && term_on_flagged_layer(ta)) || (tb && term_on_flagged_layer(tb))))
    return false;
  // Polygon pairs belong to shapes_conflict_polygon. Turning them away here keeps the ordinary
  // test from judging them by its own exemptions.
  if (design_check_settings.design_has_positive_polygons && is_polygon_pair(a, b)) return false;
  return true;
}

namespace {

// The counterpart of pair_checkable: it accepts the polygon pairs refused there, without the tests
// for XYZ terminals and flagged layers.
bool pair_checkable_polygon(const shape_typ* a, const shape_typ* b) {
  for (const shape_typ* s : {a, b})
    if (s->objKind() == OBJ_H_KEEPOUT || s->objKind() == OBJ_V_KEEPOUT) return !check_state.whole_check_running;
  const term_typ *ta, *tb;
  if (checkable_kind(a, &ta) < 0 || checkable_kind(b, &tb) < 0) return false;
  return is_polygon_pair(a, b);
}

// Counts the wires that really exist at the terminal. The links are rebuilt before counting, and
// links to deleted wires or to wires without a shape are passed over.
int count_routed_links(term_typ* t) {
  int n = 0;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    const wire_typ* w = static_cast<const wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && w->shape) ++n;
  }
  return n;
}

bool pair_exempt_polygon(const shape_typ* a, const shape_typ* b) {
  if (a->p_object && a->p_object == b->p_object && a->objKind() != OBJ_WIRE) return true;
  // Two fixed objects are exempt unless one of them is a wiring polygon.
  if (check_state.skip_fixed_pairs && shape_is_fixed(a) && shape_is_fixed(b) && !conflict_involves_polygon(a, b))
    return true;
  if (a->objKind() == OBJ_WIRE || b->objKind() == OBJ_WIRE) return false;
  // Returns whether the terminal makes the pair exempt. A pin or SMD pad does so while no routed
  // wire is linked to it, a via never does. Other terminals leave decided false, so that the other
  // shape is asked.
  auto decide = [](const shape_typ* s, bool* decided) {
    *decided = true;
    if (s->objKind() != OBJ_TERM || !s->term()) return true;
    term_typ* t = s->term();
    if (t->node() == PIN || t->node() == SMD) return count_routed_links(t) == 0;
    if (t->node() == VIA) return false;
    *decided = false;
    return true;
  };
  bool decided;
  const bool ra = decide(a, &decided);
  // a has the first word, but only if it is a terminal of a deciding kind. For a METAL polygon
  // against a pin with one routed link, a is undecided and b then gives false, so the pair is
  // checked.
  if (decided && a->objKind() == OBJ_TERM && a->term()) return ra;
  return decide(b, &decided);
}

}  // namespace

// -- the same-net exemption -----------------------------------------------------------------

namespace {
// Counts the notes printed by touchExempt. It is not reset, so after ten notes the printing stops
// for the rest of the run.
int redundant_via_notes = 0;

bool paths_apart(const shape_typ* a, const shape_typ* b) {
  if (a->shapeKind() != PATH || b->shapeKind() != PATH) return false;
  auto apart = [](int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    // Two vertical paths at the same x have ranges without width, which the strict test below
    // would call apart. This line catches them, so that their y ranges decide. Ranges that only
    // meet, such as 0..10 and 10..20, do count as apart.
    if (a0 == a1 && b0 == b1 && a0 == b0) return false;
    return !(a0 < b1 && b0 < a1);
  };
  return apart(a->xmin(), a->xmax(), b->xmin(), b->xmax()) || apart(a->ymin(), a->ymax(), b->ymin(), b->ymax());
}
}  // namespace

// True means that the two shapes may touch because they belong to one net on one layer. False
// leaves the pair to the clearance test, in some cases with the junction test switched off first.
bool ConflictPair::touchExempt() {
  if (spread_active && !push_in_progress[0] && !push_in_progress[1]) return false;
  if (layer_a != layer_b || a.net != b.net) return false;
  if (!a.net) return true;
  if (a.node == VIA && b.node == VIA) {
    bool redundant = false;
    if (a.term && b.term && a.term->p_pads == b.term->p_pads) {
      const bool same_place = a.term->x == b.term->x && a.term->y == b.term->y;
      if (view_engr && check_state.report && same_place && redundant_via_notes < 10) {
        ++redundant_via_notes;
        double x, y;
        to_user_units_d(a.term->x, &x);
        to_user_units_d(a.term->y, &y);
        out_printf("## redundant via (zLo=%d,zHi=%d) at position %f,%f\n", a.term->zlo, a.term->zhi, x, y);
      }
      // In IC mode, two vias with the same pads, place and rotation skip the via rules below and
      // are judged by the general same-net rules further down.
      redundant = is_ic_mode() && same_place && a.term->rotation() == b.term->rotation();
    }
    if (!redundant) {
      const int e = shared_end_layer_value(a.term, b.term);
      if (e == 2 && a.term && b.term && a.term->x == b.term->x && a.term->y == b.term->y) return true;
      // Vias whose boxes are more than the margin of 1 apart are no touching pair, so the
      // exemption ends here and the junction test stays as it was.
      if (!boxes_overlap_margin(a.shape, b.shape, 1)) return false;
      if (e == 3 || e == 4) return true;
      setJunctionTest(false);
      return false;
    }
  } else if ((a.node == VIA && b.node == SMD) || (a.node == SMD && b.node == VIA)) {
    return a.node == VIA ? viaInPadExempt(a, b) : viaInPadExempt(b, a);
  }
  if (!is_ic_mode() && check_state.placement_check && (a.node == PIN || a.node == SMD) &&
      (b.node == PIN || b.node == SMD))
    return false;
  if ((a.node == VIA && b.node == PIN) || (a.node == PIN && b.node == VIA)) {
    setJunctionTest(false);
    return false;
  }
  // From here on the pair is of one net and no special via case. Same-net checking and mode 4 want
  // such pairs tested, so no exemption below may apply; mode 0 exempts them all.
  if (check_type_on(check_bit::kSameNet) || check_state.mode == 4) return false;
  if (check_state.mode == 0) return true;
  if (a.node == XYZ && b.node == XYZ) {
    // In these router passes, or for a net with junction kind or type 2, wires of one net may not
    // simply run into each other: they are exempt only if their ranges do not overlap on at least
    // one axis.
    if (router_pass_kind == 5 || router_pass_kind == 6 || net_junction_kind(a.net) == 2 ||
        net_junction_type(a.net) == 2)
      return paths_apart(a.shape, b.shape);
    return true;
  }
  if (check_state.mode < 2 && check_state.override_mode) return true;
  if (a.node == XYZ) {
    if (path_along_box(a.shape, b.shape)) return true;
    if (is_ic_mode()) return wireTermConnectionExempt(a, b);
    // Either end of the wire shape may be the one that lands exactly on the terminal's origin.
    if (b.term && ((a.shape->xpt == b.term->x && a.shape->ypt == b.term->y) ||
                   (a.shape->xsize == b.term->x && a.shape->ysize == b.term->y)))
      return true;
    // A permission for a single touch: it is used up by the first pair that gets this far and must
    // be set again for another.
    if (corner_touch_once) {
      corner_touch_once = false;
      return true;
    }
    return false;
  }
  if (b.node == XYZ) {
    if (path_along_box(b.shape, a.shape)) return true;
    if (is_ic_mode()) return wireTermConnectionExempt(b, a);
    return true;
  }
  return true;
}

bool ConflictPair::viaInPadExempt(ConflictSide& via, ConflictSide& smd) {
  const int32_t f = layer_rule_value_for_net(layer_a, smd.net);
  // The details describe the latest via and pad only, so they are cleared before any test sets a
  // bit: 1 for a touch with the rule off, 2 for a round via that does not fit, 16 for a through
  // via that is not allowed.
  check_state.via_test_details = 0;
  // Vias in the pad are asked for by the via-at-SMD rule of the pad's net.
  if (f & via_at_smd_bits::kOn) return padEntryExempt(via, smd, f);
  if (shapes_within_clearance(via.shape, smd.shape, 0)) check_state.via_test_details |= 1;
  return false;
}

bool ConflictPair::padEntryExempt(ConflictSide& via, ConflictSide& smd, int32_t f) {
  // Stand-in until padstacks keep their allowed via positions: the pad
  // centre is the one allowed position.
  if (!is_ic_mode() && smd.term && via.term && via.term->x == smd.term->x && via.term->y == smd.term->y) return true;
  const bool touch = shapes_within_clearance(via.shape, smd.shape, 0);
  // A via from layer 1 to the last layer is refused when it touches the pad, unless the rule
  // allows through vias. This comes before the fit and centre tests, so a good fit does not rescue
  // it.
  if (!(f & via_at_smd_bits::kThru) && touch && via.term && via.term->zlo == 1 &&
      via.term->zhi == design_layer_count) {
    check_state.via_test_details |= 16;
    return false;
  }
  if (f & via_at_smd_bits::kFit) {
    // Looks for a pad shape that covers all the via's layers and encloses its box. The first one
    // found decides, and without one the via does not fit.
    for (const shape_typ* s = smd.term ? smd.term->shape : nullptr; s; s = s->next) {
      if (s->zlo > via.shape->zlo || s->zhi < via.shape->zhi) continue;
      if (!(s->xlo <= via.shape->xlo && s->ylo <= via.shape->ylo && via.shape->xhi <= s->xhi &&
            via.shape->yhi <= s->yhi))
        continue;
      // For two circles the boxes are not enough. A via of radius 20 at (30, 30) has its box
      // inside that of a pad of radius 50 at (0, 0), but its centre is about 42 away and 42 + 20
      // is more than 50.
      if (s->shapeKind() != CIRCLE || via.shape->shapeKind() != CIRCLE) return true;
      if (circle_within_circle(via.shape->xpt, via.shape->ypt, via.shape->diameter / 2, s->xpt, s->ypt,
                               s->diameter / 2))
        return true;
      check_state.via_test_details |= 2;
      return false;
    }
    return false;
  }
  if (f & via_at_smd_bits::kCentreEnclosed) return smd.term && via.term && term_shape_covers(smd.term->shape, via.term);
  // With neither the fit nor the centre rule set, it is enough that the via touches the pad.
  return touch;
}

// A wire may touch the terminal it is connected to as long as it has not left the pad. If the wire
// starts there with shapes 1, 2 and 3, shape 1 is exempt, and shape 3 is exempt only if the boxes
// of 1 and 2 both lie inside the pad.
bool ConflictPair::wireTermConnectionExempt(ConflictSide& w, ConflictSide& t) {
  const wire_typ* wire = w.wire;
  if (!wire || !t.term) return false;
  auto inside = [](const shape_typ* s, const shape_typ* box) {
    return box->xlo <= s->xlo && box->ylo <= s->ylo && s->xhi <= box->xhi && s->yhi <= box->yhi;
  };
  // Picks the first terminal shape that covers the layers of the given wire shape. Not finding one
  // is reported as unexpected, and the callers then give no exemption.
  auto pad_for = [&](const shape_typ* ref) -> const shape_typ* {
    for (const shape_typ* s = t.term->shape; s; s = s->next)
      if (s->zlo <= ref->zlo && ref->zhi <= s->zhi) return s;
    report_expected_not_true("zor_check", 0, "spb == NULL");
    return nullptr;
  };
  // The same question from the wire's other end: every shape after the tested one must lie inside
  // the pad, and the last shape of the wire is exempt at once.
  auto end_test = [&]() {
    if (wire->termTo() != t.term) return false;
    if (!w.shape->next) return true;
    const shape_typ* pad = pad_for(w.shape->next);
    if (!pad) return false;
    for (const shape_typ* s = w.shape->next; s; s = s->next)
      if (!inside(s, pad)) return false;
    return true;
  };
  if (wire->termFrom() == t.term) {
    // A probe of a connection not yet routed is its first shape.
    if (wire->shape == w.shape || !wire->shape) return true;
    const shape_typ* pad = pad_for(wire->shape);
    if (!pad) return false;
    for (const shape_typ* s = wire->shape; s && s != w.shape; s = s->next)
      if (!inside(s, pad)) return end_test();
    return true;
  }
  return end_test();
}

// -- the pair test ----------------------------------------------------------------------------

namespace {

// The pair at clearance c after the shapes are adjusted for the test (path
// ends, pads); two paths that touch record a crossover.  The shapes as
// stored decide the touch: a path squared into a rectangle is judged by the
// path it came from, and two round-ended wire paths left as they are, whose
// centre lines meet, cross all the same.
bool adjusted_shapes_conflict(shape_typ* a, shape_typ* b, int32_t c) {
  shape_typ* pa = a;
  shape_typ* pb = b;
  shape_typ* a0 = nullptr;
  shape_typ* b0 = nullptr;
  int32_t clearance = c;
  bool adjusted = false;
  if (adjust_pair_shapes(&pa, &pb, &a0, &b0, &clearance, &adjusted)) return false;
  // The adjustment may change the clearance too. The shared value is set to match, so that code
  // reading it afterwards sees the clearance that was really applied.
  set_check_clearance(clearance);
  // The caller's box test used the shapes before the adjustment, so changed shapes need this quick
  // rejection once more.
  if (adjusted && !boxes_overlap_margin(pa, pb, clearance)) return false;
  // A pad measured by its outline: the other shape, as adjusted, against
  // the copper where the user's editor has it.
  if (const outline_in_measure* o = measured_outline(); o && (a == o->stand_in || b == o->stand_in))
    return nearer_than_clearance(a == o->stand_in ? pb : pa, *o, clearance);
  if (!shape_pair_test(pa, pb)) return false;
  const bool both_saved = a0 && b0;
  // A side that was not replaced has no stored copy, and its own shape is used for the touch test.
  // The crossover mark is only ever set here, never cleared.
  const shape_typ* ua = a0 ? a0 : a;
  const shape_typ* ub = b0 ? b0 : b;
  if (ua->shapeKind() == PATH && ub->shapeKind() == PATH &&
      (both_saved || (ua->objKind() == OBJ_WIRE && ub->objKind() == OBJ_WIRE)) && shapes_touch(ua, ub, false))
    check_state.crossover_found = true;
  return true;
}

}  // namespace

// kind 1 is the plain test. 2 decides the clearance in its diffusion form and lets
// diffusionAllows() have the last word, and 3 is limited to pairs of the same net. The tests run
// from cheap to costly, and each early return means no conflict.
bool shapes_conflict(shape_typ* a, shape_typ* b, int layer, int kind) {
  if (pair_skipped(a, b) || pair_exempt(a, b)) return false;
  ConflictPair p;
  p.init(a, b, layer);
  // The clearance is shared and still holds the value of the pair tested before. A pair with an
  // elongate keepout sets none of its own and is therefore tested at 0.
  set_check_clearance(0);
  if (a->objKind() == OBJ_COMPONENT || b->objKind() == OBJ_COMPONENT) {
    // Component pairs take their clearance from the placement rules and skip both pair_checkable
    // and decide().
    set_check_clearance(plc_get_clear(a, b, layer));
  } else if (a->objKind() != OBJ_ELONGATE_KEEPOUT && b->objKind() != OBJ_ELONGATE_KEEPOUT) {
    if (!pair_checkable(a, b, layer)) return false;
    if (p.anyUntyped()) return false;
    if (kind == 3 && p.notSameNet()) return false;
    if (!p.decide(kind == 2)) return false;
  }
  // decide() returns only yes or no; the clearance it found is read back from the shared value.
  const int32_t c = check_clearance();
  if (!boxes_overlap_margin(a, b, c)) return false;
  if (kind == 2 || kind == 3) {
    // These two kinds test working copies kept in the pair instead of going through
    // adjusted_shapes_conflict, so they record no crossover.
    if (!p.prepareWorkingShapes()) return false;
    if (!shape_pair_test(&p.a.working, &p.b.working)) return false;
    return kind == 2 ? p.diffusionAllows() : true;
  }
  return adjusted_shapes_conflict(a, b, c);
}

bool shapes_conflict_plain(shape_typ* a, shape_typ* b, int layer) { return shapes_conflict(a, b, layer, 1); }

namespace {

// A shape that spans several layers does not count, even if one of them is a diffusion layer.
bool single_diffusion_layer(const shape_typ* s) {
  if (s->zlo != s->zhi) return false;
  const layer_typ* l = layer_record(s->zlo);
  return l && (l->function == LAYER_FN_N_DIFFUSION || l->function == LAYER_FN_P_DIFFUSION);
}

// Applies the spacing between two different test points probed from the same side. They need not
// be close on an inner layer: what counts is the outer layer of that side.
bool testpoint_pair_conflict(shape_typ* a, shape_typ* b, int layer, int other_layer) {
  if (a->objKind() != OBJ_TERM || b->objKind() != OBJ_TERM) return false;
  term_typ* ta = a->term();
  term_typ* tb = b->term();
  if (!ta || !tb || ta == tb || !term_is_testpoint(ta) || !term_is_testpoint(tb)) return false;
  const bool back_a = term_back_side(ta), back_b = term_back_side(tb);
  if (back_a != back_b) return false;
  // The two layers may come in either order. For the back side of a six-layer design, layers 5 and
  // 6 include the last one, and both terminals must also reach layer 6; the front side asks the
  // same about layer 1.
  const int lo = std::min(layer, other_layer), hi = std::max(layer, other_layer);
  if (!back_a) {
    if (!(lo <= 1 && 1 <= hi) || a->zlo != 1 || b->zlo != 1) return false;
  } else {
    const int last = design_layer_count;
    if (!(lo <= last && last <= hi) || a->zhi != last || b->zhi != last) return false;
  }
  return testpoint_spacing_violation(ta, tb);
}

}  // namespace

bool wires_conflict(shape_typ* a, shape_typ* b, int layer, int other_layer) {
  // The same-net bit is remembered because the test below may switch it on. Any new way out of
  // this function must pass the restore at the end, or the bit would leak into the pairs tested
  // afterwards.
  const bool same_net = check_type_on(check_bit::kSameNet);
  if (a->objKind() == OBJ_TERM && b->objKind() == OBJ_TERM && term_is_testpoint(a->term()))
    check_types.route |= check_bit::kSameNet;
  const int kind =
      is_ic_mode() && interlayer_rules_flag && (single_diffusion_layer(a) || single_diffusion_layer(b)) ? 2 : 1;
  bool result = shapes_conflict(a, b, layer, kind);
  // The test point spacing is asked only when the ordinary test finds nothing, so it also reaches
  // pairs that were exempt or not checkable there.
  if (!result) result = testpoint_pair_conflict(a, b, layer, other_layer);
  if (same_net) check_types.route |= check_bit::kSameNet;
  else check_types.route &= ~check_bit::kSameNet;
  return result;
}

// -- the wiring-polygon variant --------------------------------------------------------------

bool shapes_conflict_polygon(shape_typ* a, shape_typ* b, int layer) {
  // Follows the order of shapes_conflict with the polygon versions of the exemption and
  // checkability tests. It has no separate path for components or elongate keepouts and always
  // uses the plain form of decide().
  if (pair_skipped(a, b) || pair_exempt_polygon(a, b)) return false;
  ConflictPair p;
  p.init(a, b, layer);
  set_check_clearance(0);
  if (!pair_checkable_polygon(a, b)) return false;
  if (p.anyUntyped()) return false;
  if (!p.decide(false)) return false;
  const int32_t c = check_clearance();
  if (!boxes_overlap_margin(a, b, c)) return false;
  return adjusted_shapes_conflict(a, b, c);
}

bool wires_conflict_polygon(shape_typ* a, shape_typ* b, int layer, int other_layer) {
  // The same-net bit is saved, switched on for a test point and written back just as in
  // wires_conflict, and the same care applies to any new return.
  const bool same_net = check_type_on(check_bit::kSameNet);
  if (a->objKind() == OBJ_TERM && b->objKind() == OBJ_TERM && term_is_testpoint(a->term()))
    check_types.route |= check_bit::kSameNet;
  bool result = shapes_conflict_polygon(a, b, layer);
  if (!result) result = testpoint_pair_conflict(a, b, layer, other_layer);
  if (same_net) check_types.route |= check_bit::kSameNet;
  else check_types.route &= ~check_bit::kSameNet;
  return result;
}
