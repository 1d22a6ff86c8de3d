/*
 * Judges whether two shapes conflict by tracing each to the component behind it and comparing
 * super clusters. The pair test picks a helper by the kind of the first shape, and the helper then
 * goes by the kind of the second, so swapping the shapes can change the answer. Layer rules settle
 * bodies against keepouts, and box overlap settles pins against keepouts. One shared set of
 * switches is read on each pair test, so a change takes effect at the next pair.
 */
#include "place/commands/placement_pair_filter.h"

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_rules.h"

plc_pair_switches& plc_pair_filter_switches() {
  static plc_pair_switches switches;
  return switches;
}

// Falls back on a walk over the keepout lists of all components, matching by address, when the
// terminal names no component itself. A board keepout therefore costs the full walk before null
// comes back.
place_typ* keepout_owner_component(const term_typ* keepout) {
  if (!keepout) return nullptr;
  if (place_typ* c = keepout->component()) return c;
  // The keepouts an image gives its parts are listed on the part only.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const term_typ* t = c->keepoutTerm(); t; t = t->next_in_list)
      if (t == keepout) return c;
  return nullptr;
}

place_typ* shape_owner_component(const shape_typ* s, bool) {
  if (!s || !s->p_object) return nullptr;
  switch (s->objKind()) {
    case OBJ_COMPONENT: return s->component();
    // Stand-in until wires carry their pin-stub mark and vias the walk
    // back to the pin they fan out: a wire or a via stands for no part.
    case OBJ_TERM: {
      const term_typ* t = s->term();
      // Tested before the owner is looked up, so a via or an XYZ terminal yields none even if it
      // has a component.
      if (t->isVia() || t->node() == XYZ) return nullptr;
      // The copper keepouts parts carry are terminals of nets of their own.
      return t->component() ? t->component() : keepout_owner_component(t);
    }
    case OBJ_KEEPOUT:
    case OBJ_VIA_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_PLACE_KEEPOUT: return keepout_owner_component(s->term());
    default: return nullptr;
  }
}

// The early exit spares the owner search for a component that carries nothing, and also makes a
// cluster mate's keepout count as foreign to it.
bool plc_own_keepout(const term_typ* keepout, const place_typ* c) {
  if (!c || (!c->keepoutTerm() && !c->conductors)) return false;
  return plc_same_super_cluster(keepout_owner_component(keepout), c);
}

// The most specific rule wins: layer, then image, then component, each replacing the last only if
// set. Settings are stored one higher than the answer, with 0 for unset: layer 2, image 0,
// component 1 ends at 1 and returns 0. With no rule at all the answer is also 0.
int plc_side_permits_layer(const place_typ* c, int side) {
  if (side < 0 || side > 1) return 0;
  int value = 1;
  const auto take = [&value](const place_rule_typ* r) {
    if (r && r->side_setting) value = r->side_setting;
  };
  take(plc_side_rule(layer_record(side == 0 ? 1 : std::max(design_layer_count, 1))));
  if (const place_rule_pair* p = c && c->pimage ? plc_image_rules(base_image(c->pimage)) : nullptr) take(p->side[side]);
  if (const place_rule_pair* p = c ? plc_component_rules(c) : nullptr) take(p->side[side]);
  return value - 1;
}

namespace {

// With four layers, 1 gives 0, 4 gives 1 and 2 gives -1; with a single layer the front test comes
// first and wins.
int placement_side_of_layer(int layer) {
  if (layer == 1) return 0;
  if (layer == std::max(design_layer_count, 1)) return 1;
  return -1;
}

// A component's body meets the keepout only on a side whose layer rule
// does not let objects stand under it.
int pair_layer_test(const place_typ* c, const shape_typ* s) {
  // A body on an inner layer has no side and thus no rule to excuse it, so it conflicts.
  const int side = placement_side_of_layer(s->zlo);
  return side >= 0 && plc_side_permits_layer(c, side) != 0 ? 0 : 1;
}

bool is_keepout_kind(int kind) { return kind == OBJ_KEEPOUT || kind == OBJ_PLACE_KEEPOUT; }

// Strict comparisons: a box ending at 100 and one starting at 100 only touch and do not overlap.
bool boxes_overlap_inside(const shape_typ* a, const shape_typ* b) {
  return a->xlo < b->xhi && b->xlo < a->xhi && a->ylo < b->yhi && b->ylo < a->yhi;
}

bool smd_term(const shape_typ* s) { return s->term() && s->term()->node() == SMD; }

int body_against(const shape_typ* a, const shape_typ* b) {
  const plc_pair_switches& sw = plc_pair_filter_switches();
  const place_typ* own = a->component();
  const bool pa = a->isPath();
  switch (b->objKind()) {
    case OBJ_COMPONENT:
      // A path outline is only set against another body of the same shape kind.
      if ((pa || b->isPath()) && a->shapeKind() != b->shapeKind()) return 0;
      return plc_same_super_cluster(own, b->component()) ? 0 : 1;
    case OBJ_TERM: {
      if (sw.no_terminal_conflicts || pa || (sw.smd_exempt && smd_term(b))) return 0;
      const place_typ* c = shape_owner_component(b, false);
      return c && !plc_same_super_cluster(own, c) ? 1 : 0;
    }
    case OBJ_KEEPOUT:
    case OBJ_PLACE_KEEPOUT:
      // The object is tested before its terminal is asked for, and the owner search comes last
      // because it may walk all components.
      if (sw.no_terminal_conflicts || pa || !b->p_object || plc_own_keepout(b->term(), own)) return 0;
      return pair_layer_test(own, a);
    case OBJ_ELONGATE_KEEPOUT: return pa ? 0 : pair_layer_test(own, a);
    default: return 0;
  }
}

int terminal_against(const shape_typ* a, const shape_typ* b) {
  const plc_pair_switches& sw = plc_pair_filter_switches();
  if (sw.no_terminal_conflicts) return 0;
  const place_typ* c = shape_owner_component(a, false);
  if (!c) return 0;
  if (b->objKind() == OBJ_COMPONENT) {
    if ((sw.smd_exempt && smd_term(a)) || b->isPath() || plc_same_super_cluster(c, b->component())) return 0;
    return 1;
  }
  // A keepout a part carries bars the pins of other parts it reaches.
  if (is_keepout_kind(b->objKind()) && keepout_owner_component(b->term()))
    return boxes_overlap_inside(a, b) ? 2 : 0;
  return 0;
}

int keepout_against(const shape_typ* a, const shape_typ* b) {
  if (plc_pair_filter_switches().no_terminal_conflicts) return 0;
  if (b->objKind() == OBJ_COMPONENT && !b->isPath()) {
    if (a->p_object && !plc_own_keepout(a->term(), b->component())) return pair_layer_test(b->component(), b);
    return 0;
  }
  if (b->objKind() == OBJ_TERM && a->p_object && keepout_owner_component(a->term())) {
    if (!shape_owner_component(b, false)) return 0;
    // Boxes that do not meet give 1 in this order, while terminal_against gives 0 for the same
    // pair swapped.
    return boxes_overlap_inside(a, b) ? 2 : 1;
  }
  return 0;
}

}  // namespace

// A null shape or a filter switched off means no conflict, but a first shape of a kind not handled
// here gives 1.
int plc_placement_pair_conflict(const shape_typ* a, const shape_typ* b) {
  if (!a || !b || !plc_pair_filter_switches().filter_on) return 0;
  const int ka = a->objKind();
  if (ka == OBJ_COMPONENT) return a->p_object ? body_against(a, b) : 0;
  if (ka == OBJ_TERM) return a->p_object ? terminal_against(a, b) : 0;
  if (is_keepout_kind(ka)) return keepout_against(a, b);
  if (ka == OBJ_ELONGATE_KEEPOUT)
    return b->objKind() == OBJ_COMPONENT && b->p_object && !b->isPath() ? pair_layer_test(b->component(), b) : 0;
  return 1;
}

// Answers 0 only when both owners are found and share a super cluster; null shapes, other kinds
// and ownerless terminals give 1.
int plc_related_objects(const shape_typ* a, const shape_typ* b) {
  if (!a || !b) return 1;
  const int ka = a->objKind(), kb = b->objKind();
  if ((ka != OBJ_TERM && ka != OBJ_KEEPOUT) || (kb != OBJ_TERM && kb != OBJ_KEEPOUT)) return 1;
  const place_typ* ca = shape_owner_component(a, false);
  const place_typ* cb = shape_owner_component(b, false);
  return ca && cb && plc_same_super_cluster(ca, cb) ? 0 : 1;
}
