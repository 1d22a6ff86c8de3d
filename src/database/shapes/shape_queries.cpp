/*
 * Answers questions about shapes for searches, duplicate checks, pair routing and rule lookup, and
 * builds penalty markers. The searches hand a throwaway query shape to find_conflicts and destroy
 * it afterwards. The duplicate checks walk chains record by record through shapes_differ.
 * computeRules merges the rules that apply to a shape and keeps the interned result in rule_cache,
 * which compute_rules_like passes on to a wire with the same inputs.
 */
#include "database/shapes/shape_queries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "database/check_services.h"
#include "database/check_settings.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/pair_rules.h"
#include "database/shapes/same_net.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "database/rule_part_hooks.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

// Raised each time computeRules or compute_rules_like marks a cache valid, even when the resulting
// rule is null.
bool shape_rules_computed_flag = false;

namespace {

// The debug notes of the duplicate checks.
int redundant_wire_notes = 0;
int compare_notes = 0;

// The count is tested before it goes up, so counts 0 to 10 print and the notes stop after eleven.
// Nothing is counted while tracing is off.
void compare_note(const char* text) {
  if (trace_output_on && compare_notes < 11) {
    ++compare_notes;
    out_printf("%s", text);
  }
}

// Pushing each copy on the front turns the order round while reverse_shape_in_place turns each
// segment, so A-B, B-C comes out as C-B, B-A. The caller must free the copies; the source chain is
// untouched.
shape_typ* reversed_copy(const shape_typ* chain) {
  shape_typ* head = nullptr;
  for (const shape_typ* c = chain; c; c = c->next) {
    shape_typ* copy = new_shape(c);
    reverse_shape_in_place(copy);
    copy->next = head;
    head = copy;
  }
  return head;
}

int chain_length(const shape_typ* s) {
  int n = 0;
  for (; s; s = s->next) ++n;
  return n;
}

}  // namespace

// -- shape-reference lists -------------------------------------------------------------

void push_shape_ref(link_typ** list, shape_typ* s) { push_link(list, s); }

// True means the shape was added, false that a cell already held it and the list is unchanged.
// Each call walks the list, so filling a long one this way takes quadratic time.
bool chain_spa_and_check_for_dup(link_typ** list, shape_typ* s) {
  for (link_typ* l = *list; l; l = l->next)
    if (l->item == s) return false;
  push_link(list, s);
  return true;
}

// p addresses the pointer that leads to the cell, be it the list head or the previous cell's next,
// so removing the first cell needs no special case. Only the first match goes, and the shape
// itself is left alone.
void unchain_shape(link_typ** list, shape_typ* s) {
  for (link_typ** p = list; *p; p = &(*p)->next) {
    if ((*p)->item == s) {
      link_typ* cell = *p;
      *p = cell->next;
      free_link(cell);
      return;
    }
  }
}

// -- searches ----------------------------------------------------------------------------

int query_rect_objects(link_typ** out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo, int zhi, int flags,
                       int mode) {
  // The corners may come in any order: x1 = 50 and x2 = 10 give the span 10 to 50.
  const int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2), ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  shape_typ* q = new_shape();
  q->setShapeKind(RECTANGLE);
  q->setObjKind(OBJ_QUERY_RECT);
  q->setDir(DIR_N);
  q->setBothPoints(xlo, ylo, xhi, yhi);
  q->diameter = 0;
  q->set(xlo, ylo, xhi, yhi);
  q->setLayers(zlo, zhi);
  (void)mode;
  int found = find_conflicts(out, q, nullptr, static_cast<uint32_t>(flags), false, false);
  q->destroy();
  return found;
}

// The object kind tells what p_object points to, so it is checked before the pointer is read as a
// wire, a terminal or a region. The keepout kinds listed here hang on terminal records. Other
// kinds and shapes without an owner give null.
shape_typ* owner_shape_chain(const shape_typ* s) {
  if (!s->p_object) return nullptr;
  switch (s->objKind()) {
    case OBJ_WIRE: return s->wire()->shape;
    case OBJ_TERM:
    case OBJ_KEEPOUT:
    case OBJ_VIA_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_TERM_OWNED:
    case OBJ_H_KEEPOUT:
    case OBJ_V_KEEPOUT:
    case OBJ_PLACE_KEEPOUT: return s->term()->shape;
    case OBJ_REGION: return static_cast<rule_region*>(s->p_object)->shapes;
    default: return nullptr;
  }
}

bool shape_owner_is_fixed(const shape_typ* s) {
  const net_typ* net = nullptr;
  if (s->p_object && s->objKind() == OBJ_WIRE) {
    if (s->wire()->fixed()) return true;
    net = s->wire()->net();
  } else if (s->p_object && s->canHaveNet()) {
    if (s->term()->fixed()) return true;
    net = s->term()->net();
  }
  // Having no net counts as fixed. That takes in shapes without an owner, kinds that cannot have a
  // net, and wires or terminals that are on none.
  return !net || (net->flags & net_flags::kSkip);
}

// Only the shape's own mark makes it a shape the searches pass over.  A
// terminal's fixed flag is its protection summary: it tells the router not to
// move or delete the terminal (the rip-up, the pushes and the clean-up ask it
// for themselves), not that its copper is gone.  A protected via or pin stays
// an obstacle to every other net and a target for its own, and the checker
// keeps testing it (it skips a pair only when both sides are fixed objects).
bool shape_typ::isFixedTermShape() const { return fixed(); }

// -- duplicate checks ---------------------------------------------------------------------

int shapes_differ(const shape_typ* a, const shape_typ* b) {
  // Only geometry and layers count, not kind, direction or net. The result is 0 for equal shapes,
  // so callers negate it. As xpt, ypt and xsize, ysize are the two end points, a segment and its
  // reverse differ.
  bool same = a->sameBox(*b) && a->xpt == b->xpt && a->ypt == b->ypt && a->xsize == b->xsize &&
              a->ysize == b->ysize && a->diameter == b->diameter && a->zlo == b->zlo && a->zhi == b->zhi;
  return same ? 0 : 1;
}

bool check_redundant_wire(const shape_typ* new_chain, const shape_typ* existing) {
  if (!new_chain) return false;
  // Every start in the existing chain is tried, so that a run that begins
  // inside a partial match (A A B within A A A B) is found.
  for (const shape_typ* start = existing; start; start = start->next) {
    const shape_typ* n = new_chain;
    const shape_typ* e = start;
    while (n && e && !shapes_differ(n, e)) n = n->next, e = e->next;
    // The new chain ran out first, so all of it matched. If the existing chain ends while n still
    // has shapes, the run does not fit at this start.
    if (!n) {
      if (trace_output_on && redundant_wire_notes < 11) {
        ++redundant_wire_notes;
        out_printf("## Redundant wire!\n");
      }
      return true;
    }
  }
  return false;
}

bool check_redundant_shape(const shape_typ* new_chain, const shape_typ* existing) {
  // Equal lengths let the loop below step both chains while testing only one for its end. Two
  // empty chains count as the same.
  if (chain_length(new_chain) != chain_length(existing)) return false;
  for (; new_chain; new_chain = new_chain->next, existing = existing->next)
    if (shapes_differ(new_chain, existing)) return false;
  if (trace_output_on) out_printf("## Redundant shape!\n");
  return true;
}

// Picks the comparison: the zone index when there is no owner, the net's wires for a wire shape,
// and the net's terminals for the rest. A polygon wire shape on a net without wires also goes to
// the terminals.
bool compare_new_shape(shape_typ* new_chain, net_typ* owner) {
  if (!new_chain) return false;
  if (!owner) return zone_find_redundant(new_chain);
  const bool polygon = new_chain->polygonShape();
  if (new_chain->objKind() == OBJ_WIRE && !(polygon && !owner->first_wire)) {
    // The net's flag switches the check off for plain wires only; polygon shapes are still
    // compared.
    if ((owner->flags & net_flags::kNoDuplicateCheck) && !polygon) return false;
    for (wire_typ* w = owner->first_wire; w; w = w->next_in_net) {
      if (!(w->kind & wire_flags::kFixedShapes)) continue;
      if (check_redundant_wire(new_chain, w->shape)) {
        compare_note("## New shape is a subset of original.\n");
        return true;
      }
      // The same run drawn from its other end has swapped points and the opposite order, which the
      // forward check misses. The copy is freed before the result is looked at, so neither way out
      // leaks it.
      shape_typ* reversed = reversed_copy(new_chain);
      bool found = check_redundant_wire(reversed, w->shape);
      delete_shape_chain(reversed, false);
      if (found) {
        compare_note("## Inverted.  New shape is a subset of original.\n");
        return true;
      }
    }
    return false;
  }
  for (term_typ* t = owner->first_term; t; t = t->pterm) {
    if (t->node() == VIA) continue;
    if (check_redundant_shape(new_chain, t->shape)) {
      compare_note("## Non-path shape is same\n");
      return true;
    }
  }
  return false;
}

// -- differential-pair centre shape ---------------------------------------------------------------

shape_typ* find_pair_partner_shape(const shape_typ* s, wire_typ* wire, wire_typ* partner) {
  int32_t q = 0;
  int32_t p = pair_distance_query(&q, wire, partner, s->zlo);
  // The reach is the larger of q and half of p: q = 6 and p = 20 grow the probe by 10.
  int32_t grow = std::max(q, p / 2);
  shape_typ* probe = new_shape(s);
  probe->next = nullptr;
  probe->setShapeKind(RECTANGLE);
  probe->setObjKind(OBJ_QUERY_RECT);
  probe->setObject(nullptr);
  probe->setLayer(wire->layer ? wire->layer : s->zlo);
  const int d = s->dir();
  // An orthogonal segment grows only sideways, so that the search looks beside it and not past its
  // ends. Other directions grow on all four sides.
  if (d == DIR_N || d == DIR_S) {
    probe->xlo -= grow, probe->xhi += grow;
  } else if (d == DIR_E || d == DIR_W) {
    probe->ylo -= grow, probe->yhi += grow;
  } else {
    probe->xlo -= grow, probe->xhi += grow, probe->ylo -= grow, probe->yhi += grow;
  }
  link_typ* met = nullptr;
  find_conflicts(&met, probe, nullptr, 0, false, false);
  shape_typ* answer = nullptr;
  for (link_typ* l = met; l && !answer; l = l->next) {
    auto* o = static_cast<shape_typ*>(l->item);
    // The direction must be equal, not just parallel: a partner segment running S beside one
    // running N is passed over.
    if (o->objKind() != OBJ_WIRE || o->p_object != partner || o->dir() != d) continue;
    bool near;
    // Both differences must be within p, so p has to cover the gap and both widths. With s at x 0
    // to 10 and the partner at 16 to 26 they are 6 and 26, and p must be at least 26.
    if (d == DIR_N || d == DIR_S) near = std::abs(o->xlo - s->xhi) <= p && std::abs(o->xhi - s->xlo) <= p;
    else if (d == DIR_E || d == DIR_W) near = std::abs(o->ylo - s->yhi) <= p && std::abs(o->yhi - s->ylo) <= p;
    else {
      // For a slanted segment the middle of the partner's box must lie within the x span of s, and
      // the pair ids must agree; y is not compared. The sum is taken in 64 bits so that large
      // coordinates cannot overflow.
      int64_t mid = (static_cast<int64_t>(o->xlo) + o->xhi) / 2;
      near = mid >= s->xlo && mid <= s->xhi && dp_same_pair_id(wire, partner);
    }
    if (near) answer = o;
  }
  free_links(met);
  probe->destroy();
  return answer;
}

namespace {
// The midpoint of a and b, rounded towards b.
int32_t towards_partner(int32_t a, int32_t b) {
  // From 0 to 5 the half is 3 and the answer 3; from 5 to 0 the half is -3 and the answer 2.
  // Swapping the two shapes can thus shift the middle by one unit.
  int64_t d = static_cast<int64_t>(b) - a;
  int64_t half = d >= 0 ? (d + 1) / 2 : -((-d + 1) / 2);
  return static_cast<int32_t>(a + half);
}
}  // namespace

// Builds one wide path that stands for both wires, running midway between the segment and its
// partner. Without a partner it returns null, sets partner_shape to null and leaves gap and width
// unwritten.
shape_typ* make_pair_joint_shape(const shape_typ* s, wire_typ* wire, wire_typ* partner, shape_typ** partner_shape,
                                 int32_t* gap, int32_t* width) {
  shape_typ* other = find_pair_partner_shape(s, wire, partner);
  if (partner_shape) *partner_shape = other;
  if (!other) return nullptr;
  const int layer = s->zlo;
  int32_t g = s->diameter == dp_wire_query(wire, layer, 3, -1) ? dp_wire_query(wire, layer, 2, -1)
                                                                : dp_wire_query(wire, layer, 0, -1);
  if (g < 0) g = 0;  // no rule gives the gap
  // The mean of the two widths, rounded down: 8 and 11 give 9.
  int32_t w = static_cast<int32_t>((static_cast<int64_t>(s->diameter) + other->diameter) >> 1);
  if (dp_snap_to_grid_on && is_orthogonal_dir(s)) {
    int32_t distance = s->orientation() == 1 ? std::abs(other->xpt - s->xpt) : std::abs(other->ypt - s->ypt);
    g = distance - w;
  }
  shape_typ* joint = new_shape(s);
  joint->setBothPoints(towards_partner(s->xpt, other->xpt), towards_partner(s->ypt, other->ypt),
                       towards_partner(s->xsize, other->xsize), towards_partner(s->ysize, other->ysize));
  joint->diameter = g + 2 * w;
  joint->joint_mark = 1;
  joint->next = nullptr;
  joint->refresh();
  if (gap) *gap = g;
  if (width) *width = w;
  return joint;
}

// -- the rule cache ------------------------------------------------------------------------------

rule_typ* shape_typ::computeRules() {
  const int kind = objKind();
  if (kind == OBJ_NO_RULES) return nullptr;
  dropKeptAnswers();
  // Set before the outcome is known, so the null returns further down count as computed too. A
  // null rule_cache with this bit set is an answer, not a request to compute again.
  state |= shape_state::kRuleCacheValid;
  shape_rules_computed_flag = true;
  // These kinds keep the rule they already hold, so they must leave before the cache is cleared.
  if (kind == OBJ_REGION || kind == OBJ_TERM_OWNED) return rule_cache;
  rule_cache = nullptr;
  rule_typ working = default_rule();
  const int layer = zlo;
  // A layer rule alone does not set merged, so a shape with nothing else keeps a null cache.
  if (const layer_typ* l = layer_record(layer); l && l->layer_rule) working.layer_rule = l->layer_rule;
  bool merged = false;
  auto merge = [&](const rule_typ* r) {
    if (!r) return;
    merge_level_rule(working, r, layer);
    merged = true;
  };
  // The class rule first, so that the net's own rule overrides it.
  auto merge_net = [&](const net_typ* net) {
    if (!net) return;
    merge(net->class_rule);
    merge(net->own_rule);
  };
  if (kind == OBJ_WIRE) {
    const wire_typ* w = wire();
    if (!w) return nullptr;
    // Merged from the general to the particular: class, net, from-to, the wire's own rule, then
    // the region. Changing the order changes which rule wins.
    merge_net(w->net());
    merge(w->fromtoRule());
    merge(w->own_rule);
    if (rule_regions_exist() && !region_exempt(w)) {
      // The region is looked up at the segment's midpoint, so a segment that crosses a region's
      // border takes one rule for its whole length.
      int32_t mx = static_cast<int32_t>((static_cast<int64_t>(xpt) + xsize) / 2);
      int32_t my = static_cast<int32_t>((static_cast<int64_t>(ypt) + ysize) / 2);
      merge(region_rule_at(mx, my, layer, 0));
    }
    if ((rule_mask & rule_mask_bits::kShielding) && design_shielding_mode == 2 && w->shieldKind() == 1) {
      shield_layer_rule(working, w, layer);
      // shield_layer_rule changes the working rule without going through merge, so the flag is
      // raised by hand.
      merged = true;
    }
  } else if (kind == OBJ_TERM || kind == OBJ_KEEPOUT || kind == OBJ_VIA_KEEPOUT || kind == OBJ_WIRE_KEEPOUT) {
    const term_typ* t = term();
    if (!t) return nullptr;
    merge_net(t->net());
    // A pin, via or SMD with a pad record never asks the regions, even when the record has no
    // rule.
    if ((t->node() == PIN || t->node() == VIA || t->node() == SMD) && t->p_pads) merge(t->p_pads->rule);
    else if (rule_regions_exist() && !region_exempt(t)) merge(region_rule_at(t->x, t->y, layer, 0));
  } else {
    return nullptr;
  }
  if (merged) rule_cache = rule_intern_unless(working, default_rule());
  // The merge gave the working rule copies of its own of the high-speed lists
  // it took; the shared rule holds copies of those, so these go.
  const rule_part_hooks& parts = rule_part_hook_table();
  if (parts.clear_method_list) parts.clear_method_list(&working);
  if (parts.clear_prop_list) parts.clear_prop_list(&working);
  return rule_cache;
}

namespace {
// Whether nothing but the net, the from-to rule, the wire's own rule and the
// layer enters the wire shape's rule.
const wire_typ* plain_rule_wire(const shape_typ* s) {
  // The cache must be valid because its rule is about to be passed on. Regions rule the shortcut
  // out, since two wires of one net may lie in different ones.
  if (s->objKind() != OBJ_WIRE || !s->ruleCacheValid()) return nullptr;
  const wire_typ* w = s->wire();
  if (!w || rule_regions_exist()) return nullptr;
  if ((rule_mask & rule_mask_bits::kShielding) && design_shielding_mode == 2 && w->shieldKind() == 1) return nullptr;
  return w;
}
}  // namespace

// Reuses the first shape's rule when each input that computeRules reads for a wire is the same,
// and computes afresh otherwise. A new rule source added to the wire branch there must be tested
// here as well, or the second shape gets a rule that does not fit. first may be null, second may
// not.
rule_typ* compute_rules_like(shape_typ* second, const shape_typ* first, rule_typ* first_rule) {
  const wire_typ* a = first ? plain_rule_wire(first) : nullptr;
  const wire_typ* b = a && second->objKind() == OBJ_WIRE ? second->wire() : nullptr;
  if (!a || !b || first->rule_cache != first_rule || first->zlo != second->zlo || a->net() != b->net() ||
      a->own_rule != b->own_rule || a->fromtoRule() != b->fromtoRule() ||
      ((rule_mask & rule_mask_bits::kShielding) && design_shielding_mode == 2 && b->shieldKind() == 1))
    return second->computeRules();
  // The same bookkeeping as in computeRules, so that later readers cannot tell a passed-on rule
  // from a computed one.
  second->dropKeptAnswers();
  second->state |= shape_state::kRuleCacheValid;
  shape_rules_computed_flag = true;
  second->rule_cache = first_rule;
  return first_rule;
}

// -- penalty markers ---------------------------------------------------------------------------------

namespace {
// Where the shape lies inside a marker; the same for every marker class.
std::ptrdiff_t marker_shape_offset = 0;
}  // namespace

penalty_marker::penalty_marker() {
  // Measured on the live object and stored again by each constructor, so the offset is known
  // before any marker's shape can reach penalty_marker::of.
  marker_shape_offset = reinterpret_cast<char*>(&shape) - reinterpret_cast<char*>(this);
  shape.state |= shape_state::kEmbedded | shape_state::kFixed;
  shape.setShapeKind(RECTANGLE);
  shape.setObjKind(OBJ_PENALTY);
}

// Steps back from the embedded shape to the marker around it. The shape must be one inside a
// marker; for any other the result points at unrelated memory.
penalty_marker* penalty_marker::of(shape_typ* s) {
  return reinterpret_cast<penalty_marker*>(reinterpret_cast<char*>(s) - marker_shape_offset);
}

void penalty_marker::explain() const {
  char text[256];
  penaltyQuery(text, sizeof text);
  out_printf("%s\n", text);
}

void clearance_penalty::penaltyQuery(char* text, size_t size) const {
  std::snprintf(text, size, "clearance penalty %d on layers %d-%d", shape.diameter, shape.zlo, shape.zhi);
}

void crosstalk_penalty::penaltyQuery(char* text, size_t size) const {
  std::snprintf(text, size, "crosstalk penalty %d (%d %d) on layers %d-%d", shape.diameter, value1, value2,
                shape.zlo, shape.zhi);
}

clearance_penalty* make_clearance_penalty(int dir, int32_t diameter, int zlo, int zhi, int32_t xlo, int32_t ylo,
                                          int32_t xhi, int32_t yhi, void* object1, void* object2) {
  auto* m = new clearance_penalty;
  m->shape.setDir(dir);
  // The diameter field carries the size of the penalty here, not a width; penaltyQuery prints it
  // as such.
  m->shape.diameter = diameter;
  m->shape.setLayers(zlo, zhi);
  m->shape.set(xlo, ylo, xhi, yhi);
  m->object1 = object1;
  m->object2 = object2;
  return m;
}

crosstalk_penalty* make_crosstalk_penalty(int32_t x, int32_t y, int32_t xhi, int32_t yhi, int zlo, int zhi,
                                          int32_t value1, int32_t value2, int32_t diameter, void* object1,
                                          void* object2) {
  auto* m = new crosstalk_penalty;
  m->shape.set(x, y, xhi, yhi);
  m->shape.setXYpt(x, y);
  m->shape.setLayers(zlo, zhi);
  m->shape.diameter = diameter;
  m->shape.setDir(DIR_N);
  m->shape.setCheckMark4(true);
  m->shape.setCheckMark(true);
  m->value1 = value1;
  m->value2 = value2;
  m->object1 = object1;
  m->object2 = object2;
  return m;
}

// The shape is part of the marker's own memory and cannot be freed alone, so the whole marker goes
// and s dangles afterwards.
void release_embedding_record(shape_typ* s) { delete penalty_marker::of(s); }

void* zeroed_alloc(size_t size) {
  // This form of new throws when memory runs out, so memset never gets a null pointer. No
  // constructor runs, and the block must go back through the matching operator delete.
  void* p = ::operator new(size);
  std::memset(p, 0, size);
  return p;
}

// -- predicates of the pair tests ---------------------------------------------------------------

bool path_along_box(const shape_typ* p, const shape_typ* o) {
  if (!(rule_regions_exist() || spread_active)) return false;
  if (!p || !o || p->shapeKind() != PATH) return false;
  switch (p->dir()) {
    case DIR_N:
    case DIR_S:
      // Only the axis across the path is compared: a vertical path from x 10 to 14 passes against
      // a box from 10 to 20, wherever the two lie in y.
      return o->xlo <= p->xmin() && p->xmax() <= o->xhi;
    case DIR_E:
    case DIR_W:
      return o->ylo <= p->ymin() && p->ymax() <= o->yhi;
    default:
      return false;
  }
}

// Stand-in until the layer rules carry the flag that skips flagged
// terminals: no layer skips any.
bool layer_skips_flagged_terms(int) { return false; }

bool same_net_junction_ok(const net_typ* net, const shape_typ* a, const shape_typ* b, int, int32_t* clearance) {
  // While spreading is active no junction is let off, and the clearance is left as the caller set
  // it.
  if (spread_active) return false;
  return same_net_contact_exempt(const_cast<net_typ*>(net), const_cast<shape_typ*>(a), const_cast<shape_typ*>(b),
                                 clearance);
}
