// The clearance a pair of shapes must keep: the design, layer and object
// rules, class pairs, regions, shielding, same-net via values, width-based
// clearances, the diagonal extra, the spread extras and the pair gaps on
// one layer; the buried via gap and the inter-layer rules between layers.
#include <algorithm>

#include "database/check_settings.h"
#include "database/layer_pair_clearance.h"
#include "checks/check_state.h"
#include "checks/checks.h"
#include "checks/conflict_check.h"
#include "checks/conflict_pair.h"
#include "checks/ic_rules.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/width_clear.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"
#include "checks/edit_check_modes.h"
#include "database/routing/maze_queries.h"
#include "database/routing/pair_rules.h"
#include "rules/class_pair_rules.h"
#include "database/rules.h"
#include "rules/compiled_rules.h"
#include "rules/shield_rules.h"
#include "runtime/assertions.h"

namespace {

// Callers that need to know whether a cell is set must test the raw cell for a negative value, as
// applyRule does, and not this scaled result.
int32_t scaled_cell(const rule_typ* r, int row, int column) { return scale_clearance(r->clearance[row][column]); }

const rule_typ* shape_rule(shape_typ* s) {
  return s ? s->currentRules() : nullptr;
}

bool is_cut_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->function == LAYER_FN_CUT || l->cut);
}

// Relies on the diagonal directions lying together in the enumeration from DIR_NE to DIR_NW.
bool diagonal_dir(int d) { return d >= DIR_NE && d <= DIR_NW; }

// A pair value of the wire's pair; -1 when the pair does not give it.
int32_t pair_value(const wire_typ* w, int layer, int code) {
  // A stored zero counts as not given, just like the -1 default, so callers need test only for a
  // negative.
  const int32_t v = dp_wire_query(w, layer, code, -1);
  return v > 0 ? v : -1;
}

}  // namespace

// Overwrites an output only where the rule gives a value, so calls made from the general rule to
// the specific one layer up: after a design value of 8, a layer cell of 6 leaves 6 and an unset
// cell leaves 8. The later rule wins even when it is lower. Outputs passed as null are skipped.
void ConflictPair::applyRule(const width_clear_typ** width_list, int32_t* clearance, int32_t* via_value,
                             const rule_typ* rule, bool* specified) const {
  if (!rule) return;
  const int ta = a.type, tb = b.type, ka = a.node, kb = b.node;
  int32_t c = scaled_cell(rule, ta, tb);
  // The unset test reads the raw cell, so it does not depend on what scaling makes of a negative
  // value.
  if (rule->clearance[ta][tb] < 0) c = -1;
  int row = ta, column = tb;
  // Each side can also be looked up under its node type when that differs from its plain type and
  // lies in 0 to 7. The largest of up to four cells wins: 5 for the plain types and 8, 6 and 7 for
  // the node combinations give 8.
  if (ka != ta && ka >= 0 && ka < 8) {
    if (const int32_t v = scaled_cell(rule, ka, tb); v > c) c = v, row = ka;
    if (kb != tb && kb >= 0 && kb < 8)
      if (const int32_t v = scaled_cell(rule, ka, kb); v > c) c = v, column = kb;
  }
  if (kb != tb && kb >= 0 && kb < 8)
    if (const int32_t v = scaled_cell(rule, ta, kb); v > c) c = v, column = kb;
  // Sticky: once true it is not tested again, so a caller can pass the same flag through several
  // rules and learn whether one of them names the pair. The caller must start it at false.
  if (specified && !*specified) *specified = bit_matrix_test(rule, row, column);
  if (rule->width_based_clear && width_list) *width_list = rule->width_based_clear;
  if (c >= 0 && clearance) *clearance = c;
  if (via_value) {
    const int k = viaPairKind();
    if (k == 1 && rule->via_via_same_net >= 0) *via_value = rule->via_via_same_net;
    else if (k == 2 && rule->smd_via_same_net >= 0) *via_value = rule->smd_via_same_net;
  }
}

// -- the bare clearance query -------------------------------------------------------------------

int32_t crosstalk_clearance(shape_typ* a, shape_typ* b, int32_t c) {
  // The crosstalk spacing counts only during interactive editing, between two wires that are not
  // of the same pair, and it can only raise the clearance passed in.
  if (!interactive_edit_mode || !irt_xtalk_checking()) return c;
  if (a->objKind() != OBJ_WIRE || b->objKind() != OBJ_WIRE || !a->wire() || !b->wire()) return c;
  if (dp_same_pair_id(a->wire(), b->wire())) return c;
  return std::max(c, crosstalk_spacing(a, b, 64));
}

int32_t objects_conflict(shape_typ* a, shape_typ* b, int layer) {
  // The mode and the clearance are shared state through which decide hands back its result, so
  // both are reset before anything is tested. The return value is the clearance to keep, not a
  // measured distance; 0 means there is nothing to keep.
  set_check_mode(false, 0, false, false);
  set_check_clearance(0);
  if (!pair_checkable(a, b, layer)) return 0;
  ConflictPair p;
  p.init(a, b, layer);
  if (p.anyUntyped()) return 0;
  p.setTestFlags(false);
  if (p.decide(false)) return crosstalk_clearance(a, b, check_clearance());
  return 0;
}

// -- the decision ---------------------------------------------------------------------------------

bool ConflictPair::decide(bool contact) {
  // Both exemptions need exemption_test. This one comes first, so an exempt pair never reaches the
  // clearance rules; the junction test further down needs the clearance and therefore has to
  // follow them.
  if (exemption_test && touchExempt()) return false;
  if (!computeClearance(contact)) return false;
  if (exemption_test && junction_test && a.net && a.net == b.net && layer_a == layer_b) {
    // The junction test receives a local copy, so what it writes through the pointer does not
    // reach the stored clearance.
    int32_t c = check_clearance();
    if (same_net_junction_ok(a.net, a.shape, b.shape, layer_a, &c)) return false;
  }
  return true;
}

int32_t contact_pair_spacing(const shape_typ* a, const shape_typ* b) {
  int ca = 0, cb = 0;
  // A shape without a contact class, or with class 0, gives -1, which sends computeClearance on to
  // the ordinary rules.
  if (!contact_class_of_shape(a, &ca) || !contact_class_of_shape(b, &cb) || !ca || !cb) return -1;
  return contact_spacing(ca, cb, a->zlo, b->zhi, false);
}

bool ConflictPair::computeClearance(bool contact) {
  if (contact) {
    const int32_t v = contact_pair_spacing(a.shape, b.shape);
    // A contact spacing of 0 or more settles the pair without the other rules: 0 means no conflict
    // is possible, a positive value is the clearance. Only a negative one falls through.
    if (v >= 0) {
      set_check_clearance(v);
      return v > 0;
    }
  }
  if (layer_a == layer_b) return sameLayerClearance();
  if (!crossLayerClearance()) return false;
  if (is_cut_layer(layer_a) && is_cut_layer(layer_b) && a.term && b.term && a.shape->objKind() == OBJ_TERM &&
      b.shape->objKind() == OBJ_TERM) {
    // Low plus high is twice the centre, so centres compare exactly without halving: 0 to 10 and 2
    // to 8 both give 10. The 64-bit sums cannot overflow for 32-bit coordinates.
    const int64_t ax = static_cast<int64_t>(a.shape->xlo) + a.shape->xhi, ay = static_cast<int64_t>(a.shape->ylo) + a.shape->yhi;
    const int64_t bx = static_cast<int64_t>(b.shape->xlo) + b.shape->xhi, by = static_cast<int64_t>(b.shape->ylo) + b.shape->yhi;
    if (ax == bx && ay == by && shared_end_layer_value(a.term, b.term) == 4) return false;
  }
  return true;
}

// Works from general to specific: design rule, layer rule, then each object's own rule. From the
// object rules on, each side keeps its own clearance (ca, cb), via value (oa, ob) and width list
// (wa, wb), and these are merged into one total only near the end. The result goes into the shared
// check clearance; false means no rule applies.
bool ConflictPair::sameLayerClearance() {
  int lo = layer_a, hi = layer_a;
  // On layer 0 the rules are taken over the layers both shapes span; on another layer the range is
  // that layer alone.
  if (layer_a == 0) {
    lo = std::max(a.shape->zlo, b.shape->zlo);
    hi = std::min(a.shape->zhi, b.shape->zhi);
  }
  int32_t c = -1, o = -1;
  const width_clear_typ* wl = nullptr;
  applyRule(&wl, &c, &o, pcb_design_rule, nullptr);
  if (layer_a == 0) {
    // The largest value among the layers replaces the design value, even when it is smaller:
    // design 10 with layers giving 6 and 8 ends at 8. Starting from -1 keeps the design value out
    // of the comparison.
    int32_t best_c = -1, best_o = -1;
    for (int l = lo; l <= hi; ++l) {
      const layer_typ* lr = layer_record(l);
      if (!lr || !lr->layer_rule) continue;
      int32_t lc = -1, lo_v = -1;
      applyRule(&wl, &lc, &lo_v, lr->layer_rule, nullptr);
      best_c = std::max(best_c, lc);
      best_o = std::max(best_o, lo_v);
    }
    if (best_c >= 0) c = best_c;
    if (best_o >= 0) o = best_o;
  } else if (const layer_typ* lr = layer_record(layer_a); lr && lr->layer_rule) {
    applyRule(&wl, &c, &o, lr->layer_rule, nullptr);
  }
  if (rules_stale_flag) {
    report_expected_not_true("zor_check", 0, "recompute_global_design_rules");
    cache_rule_info();
  }
  int32_t ca = c, cb = c, oa = o, ob = o;
  const width_clear_typ *wa = wl, *wb = wl;
  // Set when a wire of shield kind 1 faces something that is not a movable routing object;
  // side_rule then limits how far an object's own rule may raise the clearance.
  const bool shield_restricted = (a.wire && a.wire->shieldKind() == 1 && !is_movable_routing_object(b.shape)) ||
                                 (b.wire && b.wire->shieldKind() == 1 && !is_movable_routing_object(a.shape));
  const bool via_keepout = a.shape->objKind() == OBJ_VIA_KEEPOUT || b.shape->objKind() == OBJ_VIA_KEEPOUT;
  const rule_typ* ra = shape_rule(a.shape);
  const rule_typ* rb = shape_rule(b.shape);
  // Applies an object's rule to its own side. With a via keepout the result is copied to the other
  // side too, because the larger side wins later: a keepout rule of 6 over a base of 10 would
  // otherwise still end at 10. For a restricted shield, a raise that the present gap would break
  // is taken back: base 6, rule 10 and gap 8 stay at 6.
  auto side_rule = [&](const rule_typ* r, int32_t& c_own, int32_t& o_own, const width_clear_typ*& w_own, int32_t& c_other,
                       int32_t& o_other, const width_clear_typ*& w_other) {
    if (!r) return;
    const int32_t old_c = c_own, old_o = o_own;
    applyRule(&w_own, &c_own, &o_own, r, nullptr);
    if (c_own > old_c) {
      if (via_keepout) {
        c_other = c_own, o_other = o_own, w_other = w_own;
      } else if (shield_restricted && box_gap(*a.shape, *b.shape) < c_own) {
        c_own = old_c, o_own = old_o;
      }
    } else if (via_keepout) {
      c_other = c_own, o_other = o_own, w_other = w_own;
    }
  };
  side_rule(ra, ca, oa, wa, cb, ob, wb);
  side_rule(rb, cb, ob, wb, ca, oa, wa);
  bool skip_to_total = false;
  if (a.wire && b.wire && ra && rb) {
    // When the own rules of both wires name this pair of types, they outrank the class pair,
    // region and shielding rules, which are then passed over.
    bool sa = false, sb = false;
    applyRule(nullptr, nullptr, nullptr, ra, &sa);
    applyRule(nullptr, nullptr, nullptr, rb, &sb);
    skip_to_total = sa && sb;
  }
  if (!skip_to_total && is_ic_mode()) {
    // In this mode a net with both low flag bits set and a rule of its own decides alone. The
    // other side is capped at 0 so that it cannot win the maximum: ca 4 and cb 9 become 4 and 0,
    // while an unset -1 stays -1. Side a is asked first and so prevails when both qualify.
    auto own_rule_net = [](const net_typ* n) {
      return n && (n->flags & 3u) == 3u && n->own_rule != nullptr;
    };
    if (own_rule_net(a.net) && ca >= 0) {
      cb = std::min(cb, 0), ob = std::min(ob, 0);
      skip_to_total = true;
    } else if (own_rule_net(b.net) && cb >= 0) {
      ca = std::min(ca, 0), oa = std::min(oa, 0);
      skip_to_total = true;
    }
  }
  if (!skip_to_total) {
    if (a.net && b.net) {
      // A class pair value replaces both sides, so it can lower the clearance as well as raise it;
      // setting just one side would let the other win the maximum.
      const int32_t v = class_pair_rule_value(a.net, b.net, a.type, b.type, lo, hi, a.shape, b.shape);
      if (v >= 0) ca = cb = v;
      const int k = viaPairKind();
      int32_t g = -1;
      if (k == 1) g = class_pair_via_via_gap(a.net, b.net, lo, hi, a.shape, b.shape);
      else if (k == 2) g = class_pair_pin_via_gap(a.net, b.net, lo, hi, a.shape, b.shape);
      if (g >= 0) oa = ob = g;
    }
    // Two wires are not given region rules here. For other pairs a region value overwrites that
    // side's value even when it is lower.
    if (rule_regions_exist() && !(a.wire && b.wire) && !region_rules_skip(a.wire, a.term) &&
        !region_rules_skip(b.wire, b.term)) {
      rule_typ* rga = nullptr;
      rule_typ* rgb = nullptr;
      region_rules_at_pair(a.shape, b.shape, &rga, &rgb);
      if (rga) applyRule(&wa, &ca, &oa, rga, nullptr), rule_typ::destroy(rga);
      if (rgb) applyRule(&wb, &cb, &ob, rgb, nullptr), rule_typ::destroy(rgb);
    }
    // A wire against a via that belongs to no wire is left out of the shielding separation.
    const bool one_wire_via = (a.wire && !b.wire && b.type == CT_VIA) || (b.wire && !a.wire && a.type == CT_VIA);
    if (!one_wire_via && a.net && b.net) {
      const bool shielding = (a.wire && a.wire->shieldKind() == 1 &&
                              (is_movable_routing_object(b.shape) || (b.wire && b.wire->shieldKind() == 2))) ||
                             (b.wire && b.wire->shieldKind() == 1 &&
                              (is_movable_routing_object(a.shape) || (a.wire && a.wire->shieldKind() == 2)));
      if (shielding) {
        const void* obj_a = a.wire ? static_cast<const void*>(a.wire) : a.term;
        const void* obj_b = b.wire ? static_cast<const void*>(b.wire) : b.term;
        const int32_t v = object_separation_with_shields(-1, obj_a, obj_b, a.shape, b.shape, a.net, b.net, a.type, b.type,
                                                         layer_a);
        // Stored in the via values because those replace the total below, so neither ca and cb nor
        // the diagonal extra affects a shielding separation.
        if (v >= 0) oa = ob = v;
      }
    }
  }
  // The order matters: the diagonal extra adds to the larger side, a via value then replaces the
  // sum, and a width-based clearance can only raise what is left. With ca 8, cb 6 and an extra of
  // 2 the total is 10; a via value of 5 makes it 5, and a width clearance of 7 makes it 7.
  int32_t total = std::max(ca, cb);
  int32_t diag = 0;
  for (const ConflictSide* s : {&a, &b})
    if (s->wire && diagonal_dir(s->shape->dir())) diag = std::max(diag, add_diag_clear_of_wire(s->wire, layer_a));
  if (total >= 0) total += diag;
  if (std::max(oa, ob) >= 0) total = std::max(oa, ob);
  if (wa || wb) total = std::max(total, pair_width_clearance(wa, wb, a.shape, b.shape, a.node, b.node));
  // Negative means that no rule gave a value. A total of 0 is a given value and goes on to the
  // steps below.
  if (total < 0) {
    set_check_clearance(0);
    return false;
  }
  if (spread_active) {
    // A negative extra stands for half the clearance and any other is capped at twice the
    // clearance: for a total of 10, -1 adds 5 and 30 adds 20. The product is taken in 64 bits so
    // that it cannot overflow.
    int32_t x = spreadExtra();
    if (x < 0) x = total >> 1;
    else x = std::min<int64_t>(x, 2 * static_cast<int64_t>(total));
    total += x;
  }
  // Comes after the spread extra, so a gap given by the pair replaces the spread total instead of
  // being widened by it.
  if (a.wire && b.wire && a.wire != b.wire && dp_conn_paired(a.wire)) total = pairGap(total);
  set_check_clearance(total);
  // For a wire of shield kind 2 against a terminal, raises the clearance to that of the first
  // shield wire ending at the terminal. It returns true whenever the two sides fit these roles,
  // even with no raise, and the roles are then not tried the other way round.
  auto shield_raise = [&](const ConflictSide& shielded, const ConflictSide& other) {
    if (!shielded.wire || shielded.wire->shieldKind() != 2 || !other.term) return false;
    for (link_typ* l = shielded.wire->shield_list; l; l = l->next) {
      const wire_typ* s = static_cast<const wire_typ*>(l->item);
      if (s && (s->termFrom() == other.term || s->termTo() == other.term)) {
        set_check_clearance(std::max(check_clearance(), wire_shield_clearance(s, layer_a)));
        break;
      }
    }
    return true;
  };
  if (!shield_raise(a, b)) shield_raise(b, a);
  return true;
}

// Returns the clearance unchanged when the nets are not in the same group or the pair gives no
// usable gap.
int32_t ConflictPair::pairGap(int32_t clearance) const {
  if (!dp_same_group(a.net, b.net)) return clearance;
  const wire_typ* w = a.wire;
  int32_t v0 = pair_value(w, -1, 0), v2 = pair_value(w, -1, 2), v5 = pair_value(w, -1, 5), v6 = pair_value(w, -1, 6);
  if (v5 < 0 || check_state.override_mode || interactive_edit_mode) v5 = 0;
  // The value of code 5 is taken off that of code 0, with code 6 as the floor: 8, 2 and 5 give 6,
  // and a floor of 7 gives 7. In override mode or interactive editing nothing is taken off, giving
  // 8.
  int32_t gap = std::max(v0 - v5, v6);
  const int ma = a.shape->twoBitField(), mb = b.shape->twoBitField();
  // When either shape's field is 1, the value of code 2 replaces the gap, or the full code 0 value
  // when code 2 is not given.
  if ((ma || mb) && (ma == 1 || mb == 1)) gap = v2 >= 0 ? v2 : v0;
  return gap < 0 ? clearance : gap;
}

// A negative rule value is passed through, since sameLayerClearance reads it as half the
// clearance. Two wires get the extra only when they run along the same axis and side by side.
int32_t ConflictPair::spreadExtra() const {
  const int32_t x = rule_clearance_value(&spread_rule(), a.type, b.type, nullptr);
  if (x == 0) return 0;
  if (a.type != CT_WIRE || b.type != CT_WIRE) return x;
  const int da = a.shape->dir(), db = b.shape->dir();
  const bool vertical = (da == DIR_N || da == DIR_S) && (db == DIR_N || db == DIR_S);
  const bool horizontal = (da == DIR_E || da == DIR_W) && (db == DIR_E || db == DIR_W);
  if (!vertical && !horizontal) return 0;
  // Both spans lose h at each end and the rest must overlap by more than a point. With h 5, spans
  // 0 to 100 and 95 to 200 shrink to 5 to 95 and 100 to 195, which gives no extra.
  const int32_t h = a.shape->diameter / 2;
  const int64_t a0 = (vertical ? a.shape->ymin() : a.shape->xmin()) + static_cast<int64_t>(h);
  const int64_t a1 = (vertical ? a.shape->ymax() : a.shape->xmax()) - static_cast<int64_t>(h);
  const int64_t b0 = (vertical ? b.shape->ymin() : b.shape->xmin()) + static_cast<int64_t>(h);
  const int64_t b1 = (vertical ? b.shape->ymax() : b.shape->xmax()) - static_cast<int64_t>(h);
  return a0 < b1 && b0 < a1 ? x : 0;
}

// -- between layers ---------------------------------------------------------------------------

bool term_has_shape_on_layer(const term_typ* t, int layer) {
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) return true;
  return false;
}

// The two layers may be reached by different shapes of the terminal, as long as each of those
// shapes meets the box.
bool term_spans_box(const term_typ* t, const box_typ& box, int l1, int l2) {
  if (!t || t->zhi < std::min(l1, l2) || t->zlo > std::max(l1, l2)) return false;
  bool one = false, two = false;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (!s->meets(box)) continue;
    if (s->zlo <= l1 && l1 <= s->zhi) one = true;
    if (s->zlo <= l2 && l2 <= s->zhi) two = true;
  }
  return one && two;
}

namespace {

// Boxes that do not meet give an inverted result, with a low side above its high side.
box_typ overlap_box(const box_typ& a, const box_typ& b) {
  return box_typ(std::max(a.xlo, b.xlo), std::max(a.ylo, b.ylo), std::min(a.xhi, b.xhi), std::min(a.yhi, b.yhi));
}

bool net_shape(const shape_typ* s, const net_typ* net) {
  const int k = s->objKind();
  if ((k != OBJ_WIRE && k != OBJ_TERM) || !s->p_object) return false;
  return s->getNet() == net;
}

// A terminal of the net found in the box on layer la that spans it on both layers.
bool link_in_box(const net_typ* net, const shape_typ* a, const shape_typ* b, const box_typ& x, int la, int lb) {
  // The two shapes' own terminals are tried before the zone is searched; their net is not compared
  // here, so callers must pass shapes of the net.
  for (const shape_typ* s : {a, b})
    if (s->objKind() == OBJ_TERM && term_spans_box(s->term(), x, la, lb)) return true;
  bool found = false;
  ZoneSearch* z = zone_search_box(x.xlo, x.ylo, x.xhi, x.yhi, la, 0, OBJ_TERM);
  while (shape_typ* s = zone_search_next(z)) {
    if (s->p_object && s->term()->net() == net && term_spans_box(s->term(), x, la, lb)) {
      found = true;
      break;
    }
  }
  // The search has to be released on every way out, which is why the loop breaks with a flag
  // instead of returning.
  z->release();
  return found;
}

}  // namespace

// Looks first for a terminal in the overlap itself. Failing that, it looks one unit outside each
// edge for a shape of the net on la, a second one on lb that meets it there, and a terminal
// joining the two layers where those two overlap.
bool same_net_link_between(const net_typ* net, shape_typ* a, shape_typ* b, int la, int lb) {
  const box_typ x = overlap_box(*a, *b);
  if (link_in_box(net, a, b, x, la, lb)) return true;
  // The four lines just outside the overlap.
  const box_typ lines[4] = {box_typ(x.xlo, x.yhi + 1, x.xhi, x.yhi + 1), box_typ(x.xlo, x.ylo - 1, x.xhi, x.ylo - 1),
                            box_typ(x.xhi + 1, x.ylo, x.xhi + 1, x.yhi), box_typ(x.xlo - 1, x.ylo, x.xlo - 1, x.yhi)};
  for (const box_typ& line : lines) {
    ZoneSearch* z = zone_search_box(line.xlo, line.ylo, line.xhi, line.yhi, la, 0, 0);
    bool found = false;
    while (shape_typ* p = zone_search_next(z)) {
      if (!net_shape(p, net)) continue;
      const box_typ part = overlap_box(*p, line);
      ZoneSearch* w = zone_search_box(part.xlo, part.ylo, part.xhi, part.yhi, lb, 0, 0);
      while (shape_typ* s = zone_search_next(w)) {
        if (!net_shape(s, net)) continue;
        if (link_in_box(net, p, s, overlap_box(*p, *s), la, lb)) {
          found = true;
          break;
        }
      }
      w->release();
      if (found) break;
    }
    z->release();
    if (found) return true;
  }
  return false;
}

bool connected_by_metal(const net_typ* net, shape_typ* a, shape_typ* b, int la, int lb) {
  box_typ g = gap_box(*a, *b);
  // True when the shapes overlap in neither x nor y, so the gap lies corner to corner and no strip
  // between facing edges can be bridged.
  const bool diagonal = !(a->xlo <= b->xhi && b->xlo <= a->xhi) && !(a->ylo <= b->yhi && b->ylo <= a->yhi);
  const int64_t gg = box_distance_squared(*a, *b);
  bool found = false;
  for (int l = std::min(la, lb); l <= std::max(la, lb) && !found; ++l) {
    ZoneSearch* z = zone_search_box(g.xlo, g.ylo, g.xhi, g.yhi, l, 0, 0);
    while (shape_typ* s = zone_search_next(z)) {
      if (s == a || s == b || !net_shape(s, net)) continue;
      if (diagonal) {
        const int64_t c = box_distance_squared(*s, *a), d = box_distance_squared(*s, *b);
        // Across a corner, a shape counts when it touches one of the two and lies nearer to the
        // other than the gap, or touches neither but is nearer than the gap to at least one. With
        // a squared gap of 50, a shape touching a at squared distance 20 from b connects them.
        if ((c == 0 && d < gg) || (d == 0 && c < gg) || (c != 0 && d != 0 && (c < gg || d < gg))) found = true;
      } else if (s->xlo <= g.xlo && s->ylo <= g.ylo && g.xhi <= s->xhi && g.yhi <= s->yhi) {
        found = true;
      }
      if (found) break;
    }
    z->release();
  }
  return found;
}

bool ConflictPair::crossLayerClearance() {
  if (pcb_rule.buried_via_gap >= 0 && a.type == CT_VIA && b.type == CT_VIA && a.term && b.term && a.term->p_pads &&
      b.term->p_pads) {
    const padstack_typ* pa = a.term->p_pads;
    const padstack_typ* pb = b.term->p_pads;
    // Only vias whose padstacks share no layer are concerned. Spans 1 to 2 and 4 to 6 are 2 layers
    // apart, and the gap applies if that is within the depth; a negative depth allows the whole
    // layer count. This gap is settled before the inter-layer rules, even when those are switched
    // off.
    if (pa->zhi < pb->zlo || pb->zhi < pa->zlo) {
      const int d = std::max(pb->zlo - pa->zhi, pa->zlo - pb->zhi);
      const int depth = pcb_rule.gap_layer_depth < 0 ? design_layer_count : pcb_rule.gap_layer_depth;
      if (d <= depth) {
        int32_t g = pcb_rule.buried_via_gap;
        // A centre-to-centre gap is turned into an edge-to-edge one, not below 0: 20 with
        // diameters 12 and 10 leaves 9.
        if (design_check_settings.bbv_ctr2ctr) g = std::max(0, g - a.shape->diameter / 2 - b.shape->diameter / 2);
        set_check_clearance(g);
        return true;
      }
    }
  }
  auto flagged = [](const net_typ* n) { return n && (n->flags & 3u) == 3u; };
  if (!interlayer_rules_flag || ((flagged(a.net) || flagged(b.net)) && !check_state.boundary_inter_layer)) {
    set_check_clearance(0);
    return false;
  }
  // The class pair value goes before the general table. When both are negative the layers have no
  // rule; a 0 is a rule and carries on.
  int32_t c = class_pair_layer_clearance(a.net, b.net, a.type, b.type, layer_a, layer_b, a.shape, b.shape);
  if (c < 0) c = clearance_table_lookup(a.type, b.type, layer_a, layer_b);
  if (c < 0) {
    set_check_clearance(0);
    return false;
  }
  set_check_clearance(c);
  // Shapes of one net need no inter-layer clearance once metal joins them. Between a cut and
  // another layer, that is the cut side's terminal having a shape on the other layer; between two
  // other layers, the connection is searched for.
  if (a.net && a.net == b.net) {
    const bool cut_a = is_cut_layer(layer_a), cut_b = is_cut_layer(layer_b);
    if (cut_a && !cut_b) {
      if (!a.term) {
        report_expected_not_true("zor_check", 0, "_a.pterm == NULL");
        return true;
      }
      if (term_has_shape_on_layer(a.term, layer_b)) {
        set_check_clearance(0);
        return false;
      }
    } else if (cut_b && !cut_a) {
      if (!b.term) {
        report_expected_not_true("zor_check", 0, "_b.pterm == NULL");
        return true;
      }
      if (term_has_shape_on_layer(b.term, layer_a)) {
        set_check_clearance(0);
        return false;
      }
    } else if (!cut_a && !cut_b) {
      bool connected = false;
      // Shapes that meet in plan need a terminal linking the layers. Shapes apart but within the
      // clearance need metal across the gap, and beyond it no search is made.
      if (a.shape->meets(*b.shape))
        connected = same_net_link_between(a.net, a.shape, b.shape, layer_b, layer_a);
      else if (boxes_overlap_margin(a.shape, b.shape, c))
        connected = connected_by_metal(a.net, a.shape, b.shape, layer_b, layer_a);
      if (connected) {
        set_check_clearance(0);
        return false;
      }
    }
  }
  if (rule_regions_exist() && !region_rules_skip(a.wire, a.term) && !region_rules_skip(b.wire, b.term)) {
    // Both sides start from the inter-layer value. If either object's own rule names this pair of
    // types, the regions are not asked. While the rules are stale the objects' rules are not read,
    // so the flag stays false and the regions are asked.
    int32_t ca = check_clearance(), cb = ca, oa = -1, ob = -1;
    bool specified = false;
    if (!rules_stale_flag) {
      const width_clear_typ* w = nullptr;
      applyRule(&w, &ca, &oa, shape_rule(a.shape), &specified);
      applyRule(&w, &cb, &ob, shape_rule(b.shape), &specified);
    }
    if (!specified) {
      rule_typ* rga = nullptr;
      rule_typ* rgb = nullptr;
      region_rules_at_pair(a.shape, b.shape, &rga, &rgb);
      if (rga) applyRule(nullptr, &ca, &oa, rga, nullptr), rule_typ::destroy(rga);
      if (rgb) applyRule(nullptr, &cb, &ob, rgb, nullptr), rule_typ::destroy(rgb);
    }
    int32_t total = std::max(ca, cb);
    if (std::max(oa, ob) >= 0) total = std::max(oa, ob);
    set_check_clearance(total);
  }
  return true;
}

// -- rule regions ----------------------------------------------------------------------------

bool region_rules_skip(const wire_typ* wire, const term_typ* term) {
  // True means that region rules are not to be asked for this object. During interactive editing
  // an object without a wire is never skipped, and a wire is skipped unless region checking is on.
  // Otherwise paired wires and terminals of nets with an ordering are skipped.
  if (interactive_edit_mode) {
    if (!wire) return false;
    if (!iroute_check_region) return true;
  } else {
    if (wire && dp_conn_paired(wire)) return true;
    if (term && term->net() && term->net()->ordering) return true;
  }
  return wire && (wire->shieldKind() == 1 || wire->shieldKind() == 2 || wire->shield_list);
}

rule_typ* region_rule_at_point(const shape_typ* s, const shape_typ* o, int32_t x, int32_t y, int lo, int hi) {
  if (!rule_regions_exist()) return nullptr;
  // A shape reaching outside the design bounds gets no region rule, even if the point itself lies
  // inside.
  if (s->xlo < design_bounds.xlo || s->ylo < design_bounds.ylo || s->xhi > design_bounds.xhi ||
      s->yhi > design_bounds.yhi)
    return nullptr;
  // The regions that apply to the shape's net combine by their precedence;
  // the first layer of the range where any does gives the rule.
  const net_typ* net = s->canHaveNet() ? shape_net(s) : nullptr;
  // The caller receives a clone and must destroy it. An empty range, with lo above hi, gives null.
  for (int layer = lo; layer <= hi; ++layer)
    if (const rule_typ* r = region_rule_at(x, y, layer, net)) return rule_typ::clone(r);
  (void)o;
  return nullptr;
}

namespace {

// The extent a pair's region points are taken within: a wire path's
// centreline, each end one unit in, and any other shape's box.
box_typ region_extent(const shape_typ* s) {
  if (s->objKind() == OBJ_WIRE && s->shapeKind() == PATH) {
    box_typ e(s->xmin(), s->ymin(), s->xmax(), s->ymax());
    // A side of zero length is left alone, since shrinking would invert it: a wire from 0 to 100
    // at y 5 becomes 1 to 99 at y 5.
    if (e.xlo != e.xhi) ++e.xlo, --e.xhi;
    if (e.ylo != e.yhi) ++e.ylo, --e.yhi;
    return e;
  }
  return static_cast<box_typ>(*s);
}

}  // namespace

rule_typ* region_rule_facing(const shape_typ* s, const shape_typ* other, const box_typ& toward, int lo, int hi) {
  const box_typ own = region_extent(s);
  // For extents that overlap these are the corners of the overlap. For extents apart the values
  // cross over and one of them is the shape's own facing edge: 0 to 10 against 20 to 30 gives x1
  // 20 and x2 10, and the contains test then drops 20 and keeps 10. The first corner inside the
  // shape that has a rule wins.
  const int32_t x1 = std::max(own.xlo, toward.xlo), y1 = std::max(own.ylo, toward.ylo);
  const int32_t x2 = std::min(own.xhi, toward.xhi), y2 = std::min(own.yhi, toward.yhi);
  const int32_t cx[4] = {x1, x1, x2, x2}, cy[4] = {y1, y2, y1, y2};
  for (int i = 0; i < 4; ++i)
    if (s->contains(cx[i], cy[i]))
      if (rule_typ* r = region_rule_at_point(s, other, cx[i], cy[i], lo, hi)) return r;
  return nullptr;
}

void region_rules_at_pair(const shape_typ* a, const shape_typ* b, rule_typ** ra, rule_typ** rb) {
  // Only layers common to both shapes are searched; when they share none, lo exceeds hi and both
  // results are null.
  const int lo = std::max(a->zlo, b->zlo), hi = std::min(a->zhi, b->zhi);
  *ra = region_rule_facing(a, b, region_extent(b), lo, hi);
  *rb = region_rule_facing(b, a, region_extent(a), lo, hi);
}
