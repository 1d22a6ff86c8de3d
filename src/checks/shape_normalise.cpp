// The forms in which the pair test sees its shapes beyond the bare ones of
// the shapes' own clearance test (database/shapes/shape_clearance.h):
// component outlines grown by the clearance, wire ends trimmed away inside
// the pads they join; and the IC diffusion tests of gates and contacts.
#include <algorithm>
#include <cmath>
#include <vector>

#include "database/check_settings.h"
#include "checks/check_state.h"
#include "checks/checks.h"
#include "checks/conflict_check.h"
#include "checks/conflict_pair.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/pair_access.h"
#include "database/pour_copper.h"
#include "database/rotate.h"
#include "database/shapes/shape_clearance.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/clearance_tests.h"
#include "geometry/shape_pair.h"
#include "checks/optimize_queries.h"
#include "checks/outline_measure.h"
#include "database/routing/push_state.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"

namespace {

bool is_diffusion_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->function == LAYER_FN_N_DIFFUSION || l->function == LAYER_FN_P_DIFFUSION);
}

bool is_poly_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && l->function == LAYER_FN_POLYSILICON;
}

bool diffusion_shape(const shape_typ* s) { return s->zlo == s->zhi && is_diffusion_layer(s->zlo); }

bool contact_flag(const term_typ* t) { return t && t->contact != 0; }

}  // namespace

box_typ gap_box(const box_typ& a, const box_typ& b) {
  const int32_t x1 = std::max(a.xlo, b.xlo), x2 = std::min(a.xhi, b.xhi);
  const int32_t y1 = std::max(a.ylo, b.ylo), y2 = std::min(a.yhi, b.yhi);
  return box_typ(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

shape_typ* component_outline_shape(shape_typ* s, int32_t* c, int index, bool orthogonal) {
  shape_typ& r = normalise_scratch(index);
  r = *s;
  const int32_t clearance = *c;
  *c = 0;
  const int d = s->dir();
  if (d <= DIR_W && orthogonal) {
    r.setDiameter(0);
    r.set(s->xmin(), s->ymin(), s->xmax(), s->ymax());
    r.setShapeKind(RECTANGLE);
    r.setDir(DIR_N);
    if (d == DIR_E || d == DIR_W) r.ylo -= clearance, r.yhi += clearance;
    else if (d == DIR_N || d == DIR_S) r.xlo -= clearance, r.xhi += clearance;
    r.setCentreFromBox();
    return &r;
  }
  if (d >= DIR_N && d <= DIR_NW) {
    r.setDiameter(2 * clearance);
    int32_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
    auto toward = [clearance](int32_t& from, int32_t to) { from += from < to ? clearance : -clearance; };
    if (d != DIR_E && d != DIR_W) toward(y1, y2), toward(y2, s->ypt);
    if (d != DIR_N && d != DIR_S) toward(x1, x2), toward(x2, s->xpt);
    r.setPoints(x1, y1, x2, y2);
    if (r.dir() != d) {
      const int32_t mx = static_cast<int32_t>((static_cast<int64_t>(s->xpt) + s->xsize) / 2);
      const int32_t my = static_cast<int32_t>((static_cast<int64_t>(s->ypt) + s->ysize) / 2);
      if (d == DIR_N || d == DIR_S) r.setBothPoints(s->xpt, my, s->xpt, my);
      else if (d == DIR_E || d == DIR_W) r.setBothPoints(mx, s->ypt, mx, s->ypt);
      else r.setBothPoints(mx, my, mx, my);
      r.setDir(d);
      r.updateBox();
    }
    return &r;
  }
  r.setDiameter(0);
  *c = clearance;
  return &r;
}

namespace {

// A pour does not stand for the wire copper it covers, as a pad does: it is
// poured again around the other nets' copper, so a wire that crosses another
// net inside its outline still crosses it.
void trim_by_terminal(shape_typ* copy, const term_typ* t) {
  if (t && is_pour(t)) return;
  if (check_type_on(check_bit::kTrimByAllPinShapes)) trim_path_by_pin_shapes(copy, t);
  else trim_path_at_pad(copy, t);
}

bool trimmable_wire_shape(const shape_typ* w) {
  if (w->objKind() != OBJ_WIRE || !w->wire()) return false;
  if (w->shapeKind() == PATH && w->dir() > DIR_ARC_UR - 1) return false;
  const wire_typ* wire = w->wire();
  return wire->shape && wire->termFrom() && wire->termTo();
}

// The net of a wire or via shape; null for any other shape.
const net_typ* wiring_net(const shape_typ* s) {
  if (s->objKind() == OBJ_WIRE && s->wire()) {
    const wire_typ* w = s->wire();
    return w->termFrom() ? w->termFrom()->net() : w->net();
  }
  if (s->objKind() == OBJ_TERM && s->p_object && s->term()->node() == VIA) return s->term()->net();
  return nullptr;
}

// The trim lets a pad stand for the wire copper it covers, which holds only
// where the pad itself is measured against the other object.  The check
// leaves pads unmeasured against other nets' pads (the pads of one part
// stand closer than the rules ask on every fine-pitch part), so a wire in its
// pad next to such a pad would hide behind its own pad: against those the
// check a user asks for measures the wire whole.  The router's own tests and
// its checks between passes keep the trim: no wire could reach a pad of such
// a part otherwise, and no pass could mend what they would find.  Measured
// on the corpus table, passes that saw those conflicts ripped up wires the
// search lays again the same way: three connections more unrouted and 28
// conflicts more over the boards (StickHub 4 and 37 -> 8 and 60,
// eeg_brainboardv1 34 -> 44), DAC2020_bm11's 14 unchanged.
bool measured_whole_against(const shape_typ* w, const shape_typ* o) {
  if (!check_state.wires_whole_at_pads || !o || o->objKind() != OBJ_TERM || !o->p_object) return false;
  const term_typ* pad = o->term();
  if (pad->node() != PIN && pad->node() != SMD) return false;
  return pad->net() != wiring_net(w);
}

// A keepout of the board, or one a part carries: the part's are held as
// area terminals of a special net of their own.  A wire keepout bars the
// wire under a via as it bars any wire.
bool keepout_shape(const shape_typ* s) {
  if (s->objKind() == OBJ_KEEPOUT || s->objKind() == OBJ_WIRE_KEEPOUT) return true;
  if (s->objKind() != OBJ_TERM || !s->p_object || s->term()->node() != AREA) return false;
  const net_typ* net = s->term()->net();
  return net && (net->flags & net_flags::kSpecial);
}

// Whether the keepout shape lies wholly on one of the pad's shapes on the
// layer: a box pad holds its box, a round pad its corners (a round keepout
// its four compass points).
bool keepout_within_pad(const shape_typ* k, const term_typ* pad, int layer) {
  for (const shape_typ* s = pad->shape; s; s = s->next) {
    if (s->isDeleted() || s->zlo > layer || s->zhi < layer) continue;
    if (k->xlo < s->xlo || k->ylo < s->ylo || k->xhi > s->xhi || k->yhi > s->yhi) continue;
    if (s->shapeKind() != CIRCLE) return true;
    const double r = s->diameter / 2.0;
    auto in = [&](double x, double y) { return std::hypot(x - s->xpt, y - s->ypt) <= r; };
    if (k->shapeKind() == CIRCLE) {
      const double kr = k->diameter / 2.0;
      if (in(k->xpt - kr, k->ypt) && in(k->xpt + kr, k->ypt) && in(k->xpt, k->ypt - kr) && in(k->xpt, k->ypt + kr))
        return true;
    } else if (in(k->xlo, k->ylo) && in(k->xlo, k->yhi) && in(k->xhi, k->ylo) && in(k->xhi, k->yhi)) {
      return true;
    }
  }
  return false;
}

// The pair test under way keeps its clearance, its flags and the two
// working copies of its shapes in shared places: a test of other shapes
// made in the middle of it must leave them as it found them.
class pair_test_kept {
 public:
  pair_test_kept() : state_(check_state), clearance_(check_clearance()), outline_(measured_outline()) {
    scratch_[0] = normalise_scratch(0);
    scratch_[1] = normalise_scratch(1);
    set_measured_outline(nullptr);
  }
  ~pair_test_kept() {
    normalise_scratch(0) = scratch_[0];
    normalise_scratch(1) = scratch_[1];
    set_measured_outline(outline_);
    set_check_clearance(clearance_);
    check_state = state_;
  }
  pair_test_kept(const pair_test_kept&) = delete;
  pair_test_kept& operator=(const pair_test_kept&) = delete;

 private:
  const check_state_typ state_;
  const int32_t clearance_;
  const outline_in_measure* const outline_;
  shape_typ scratch_[2];
};

// A via, pin or pad stands for the wire copper it covers only while it
// keeps its own clearance from the other object: the user's editor holds
// the wire end under a via, and a segment inside its pad, as a track of its
// own, so a via or pad too near another net's wire or via leaves the copper
// on it too near as well, two conflicts where the trim would count one.
// One clear of the other object still takes the end: measured whole
// against every other net's wiring, a pair member's end under its via or on
// its pad counted against the partner's wire (kept the pair's gap, not the
// clearance) where neither the via or pad nor the board read back does (a
// pair tee after a clean pass, a member turning onto its pad beside its
// partner).  A via in a keepout leaves the wire end under it in the keepout
// too, a track the editor flags beside the via.  A keepout bars no pad, so
// a pad never answers for the wire copper on it against a keepout: the end
// is measured as the wire it is, save against a keepout lying wholly in the
// pad (a slot of the pad drawn as a keepout, which the pad's own copper
// runs over).  That holds in the checks between passes too: a wire the
// maze laid into its pad across a keepout is a conflict the passes see and
// the figures they print count, as the user's check and the files show it.
// The other ends only the check a user asks for measures whole, as for the
// pads above.
bool holder_too_near_other_net(const shape_typ* w, const term_typ* t, shape_typ* other) {
  if (!t || !other || other->isDeleted()) return false;
  const bool via = t->node() == VIA;
  if (!via && t->node() != PIN && t->node() != SMD) return false;
  const bool keepout = keepout_shape(other);
  const int layer = w->zlo;
  if (other->zlo > layer || other->zhi < layer) return false;
  // The board's outline is held as keepout lines of no width: it bars no
  // wire copper a pad covers.
  if (keepout && !via) return !(other->isPath() && other->diameter == 0) && !keepout_within_pad(other, t, layer);
  if (!check_state.wires_whole_at_pads) return false;
  const net_typ* net = t->net();
  const net_typ* other_net = wiring_net(other);
  if (!keepout && (!net || !other_net || other_net == net)) return false;
  // A wire keepout lets the via stand, so the via can never answer for the
  // wire end under it there: the end is measured as the wire it is.
  if (keepout && other->objKind() == OBJ_WIRE_KEEPOUT) return true;
  const pair_test_kept kept;
  // A keepout's copper counts as fixed, and the pair test skips a fixed
  // second shape: the keepout goes first, as the whole check meets it.
  bool near = false;
  for (shape_typ* v = t->shape; v && !near; v = v->next)
    if (!v->isDeleted() && v->zlo <= layer && layer <= v->zhi)
      near = keepout ? shapes_conflict(other, v, layer, 1) : shapes_conflict(v, other, layer, 1);
  return near;
}

// Whether the terminal's pads on the layer are held at least the given
// clearance from the other object, as the wire that ends on them is.
bool pads_keep_wire_clearance(const term_typ* t, shape_typ* other, int layer, int32_t clearance) {
  const pair_test_kept kept;
  for (shape_typ* v = t->shape; v; v = v->next)
    if (!v->isDeleted() && v->zlo <= layer && layer <= v->zhi && objects_conflict(v, other, layer) < clearance)
      return false;
  return true;
}

// The pads that took wire ends away in one trim.  In the check a user asks
// for, and so in the figures a run ends on, each keeps its own box: a box
// around two pads far apart would hold an end that sticks out of both.
// Stand-in until the routing passes mend what the pads' own boxes show
// (measured on the corpus table, they left DAC2020_bm11 one connection
// more unrouted and two conflicts more): the router's checks between passes
// take the pads as one box, as they did before.
struct trimming_pads {
  static constexpr int kKept = 6;
  box_typ boxes[kKept];
  int count = 0;
  bool apart = check_state.wires_whole_at_pads;
  // Set when the copper a trim took away lies partly outside the turned
  // pad that took it (see `trim_leaves_turned_copper`).
  bool leaks = false;
  // The terminals that took copper away; past the last slot they are not
  // all known (`all_terms` false).
  const term_typ* terms[kKept] = {};
  int term_count = 0;
  bool all_terms = true;
  void add(const box_typ& b, const term_typ* t) {
    // Past the last slot the boxes are united: looser, never wrong about a
    // wire that lies inside its pads.
    if (count == 0 || (apart && count < kKept)) boxes[count++] = b;
    else boxes[count - 1].unite(b);
    if (term_count < kKept) terms[term_count++] = t;
    else all_terms = false;
  }
  // Whether the round cap of half width h at (x, y) lies inside one box.
  bool hold(int32_t x, int32_t y, int32_t h) const {
    for (int i = 0; i < count; ++i) {
      const box_typ& b = boxes[i];
      if (int64_t{x} - h >= b.xlo && int64_t{x} + h <= b.xhi && int64_t{y} - h >= b.ylo && int64_t{y} + h <= b.yhi)
        return true;
    }
    return false;
  }
};

// Whether a wire end the trim took away reached out of the pads that took
// it: a wire wider than its pad, or ending near the pad's rim, has copper
// beyond the pad there, which only the whole wire stands for.  The pads are
// taken by their boxes on the wire's layers, the end by its round cap.
bool removed_end_leaves_pads(const shape_typ& whole, const shape_typ& trimmed, const trimming_pads& pads) {
  if (whole.shapeKind() != PATH) return false;
  if (pads.leaks) return true;
  const int32_t h = whole.diameter / 2;
  const bool gone = trimmed.isDeleted();
  const bool first_moved = gone || trimmed.xpt != whole.xpt || trimmed.ypt != whole.ypt;
  const bool second_moved = gone || trimmed.xsize != whole.xsize || trimmed.ysize != whole.ysize;
  return (first_moved && !pads.hold(whole.xpt, whole.ypt, h)) ||
         (second_moved && !pads.hold(whole.xsize, whole.ysize, h));
}

using outline_point = std::pair<double, double>;

double segment_distance(const outline_point& p, const outline_point& a, const outline_point& b) {
  const double dx = b.first - a.first, dy = b.second - a.second, l = dx * dx + dy * dy;
  const double t = l > 0 ? std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / l, 0.0, 1.0) : 0.0;
  return std::hypot(a.first + t * dx - p.first, a.second + t * dy - p.second);
}

bool segments_cross(const outline_point& a, const outline_point& b, const outline_point& c, const outline_point& d) {
  const auto side = [](const outline_point& p, const outline_point& q, const outline_point& r) {
    return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
  };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool inside_polygon(const outline_point& p, const std::vector<outline_point>& poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const outline_point &a = poly[i], &b = poly[j];
    if ((a.second > p.second) != (b.second > p.second) &&
        p.first < (b.first - a.first) * (p.second - a.second) / (b.second - a.second) + a.first)
      in = !in;
  }
  return in;
}

// Whether the stretch a-b of a wire of half width h lies on the copper of
// one of the terminal's turned outlines on the layers: inside it, and at
// least h from each of its sides.
bool stretch_on_turned_copper(const term_typ* t, int zlo, int zhi, const outline_point& a, const outline_point& b,
                              double h) {
  const std::vector<term_outline>* list = term_outlines(t);
  if (!list) return true;
  bool turned = false;
  for (const term_outline& o : *list) {
    if (!o.turned || o.kind != 0 || o.width > 0 || o.exact.size() < 3 || o.zhi < zlo || o.zlo > zhi) continue;
    turned = true;
    std::vector<outline_point> poly;
    for (const auto& [ex, ey] : o.exact) poly.emplace_back(t->x + ex, t->y + ey);
    if (!inside_polygon(a, poly) || !inside_polygon(b, poly)) continue;
    bool clear = true;
    for (size_t i = 0; i < poly.size() && clear; ++i) {
      const outline_point &c = poly[i], &d = poly[(i + 1) % poly.size()];
      clear = !segments_cross(a, b, c, d) && segment_distance(c, a, b) >= h && segment_distance(d, a, b) >= h &&
              segment_distance(a, c, d) >= h && segment_distance(b, c, d) >= h;
    }
    if (clear) return true;
  }
  return !turned;
}

// Whether the trim took away wire copper that lies off the copper of a
// turned pad of the terminal: the pad's box, which the trim cuts at, holds
// far more than the pad, and the copper beside the pad within that box is
// the wire's own, to be measured as the user's editor measures it.  Only
// the check a user asks for measures it so (see `trimming_pads`).
bool trim_leaves_turned_copper(const shape_typ& w, const term_typ* t, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (w.shapeKind() != PATH || is_ic_mode() || !term_outlines(t)) return false;
  const double h = w.diameter / 2.0;
  const outline_point p1{x1, y1}, p2{x2, y2};
  if (w.isDeleted()) return !stretch_on_turned_copper(t, w.zlo, w.zhi, p1, p2, h);
  if ((w.xpt != x1 || w.ypt != y1) && !stretch_on_turned_copper(t, w.zlo, w.zhi, p1, {w.xpt, w.ypt}, h)) return true;
  return (w.xsize != x2 || w.ysize != y2) && !stretch_on_turned_copper(t, w.zlo, w.zhi, p2, {w.xsize, w.ysize}, h);
}

// Trims the wire shape by the terminal; the pads of a terminal that moved
// it stand for the copper it took away.
template <class Trim>
void trim_noting_pads(shape_typ& w, const term_typ* t, trimming_pads& pads, Trim trim) {
  const int32_t x1 = w.xpt, y1 = w.ypt, x2 = w.xsize, y2 = w.ysize;
  trim(&w, t);
  if (!t || (!w.isDeleted() && w.xpt == x1 && w.ypt == y1 && w.xsize == x2 && w.ysize == y2)) return;
  if (pads.apart && trim_leaves_turned_copper(w, t, x1, y1, x2, y2)) pads.leaks = true;
  box_typ b;
  term_layer_bbox(t, w.zlo, w.zhi, &b);
  if (b.xlo <= b.xhi) pads.add(b, t);
}

// Step 4 of the trim: the part of the wire that faced the other shape lay
// inside the pad, and the pad, nearer the other shape than what is left of
// the wire, answers for the wire there.  It does so only while it is held
// as far from the other shape as the wire is: a pair member keeps the
// pair's gap from its partner's wire where the pads keep the clearance
// alone, and what is left of it beyond the pad is measured as it stands.
void delete_when_facing_part_trimmed(shape_typ* copy, const shape_typ* s, const shape_typ* o, shape_typ* o_stored,
                                     const trimming_pads& pads, int32_t clearance) {
  const box_typ& r = o->objKind() == OBJ_KEEPOUT ? static_cast<const box_typ&>(*copy) : static_cast<const box_typ&>(*s);
  if (!((o->xhi <= r.xlo && s->xlo < copy->xlo) || (o->xlo >= r.xhi && copy->xhi < s->xhi) ||
        (o->yhi <= r.ylo && s->ylo < copy->ylo) || (o->ylo >= r.yhi && copy->yhi < s->yhi)))
    return;
  const net_typ* net = wiring_net(copy);
  const net_typ* partner = o_stored && o_stored->objKind() == OBJ_WIRE ? wiring_net(o_stored) : nullptr;
  if (net && partner && partner != net && dp_same_group(net, partner) && pads.all_terms) {
    for (int i = 0; i < pads.term_count; ++i)
      if (!pads_keep_wire_clearance(pads.terms[i], o_stored, copy->zlo, clearance)) return;
  }
  copy->setShapeKind(DELETED_SHAPE);
}

}  // namespace

shape_typ* trim_end_at_pad(shape_typ* w, shape_typ* s, const shape_typ* o, int index, shape_typ* o_stored) {
  if (!trimmable_wire_shape(w) || measured_whole_against(w, o)) return w;
  if (!s) s = w;
  const int32_t clearance = check_clearance();
  const wire_typ* wire = w->wire();
  shape_typ& copy = normalise_scratch(index);
  if (&copy != w) copy = *w;
  const shape_typ* first = wire->shape;
  const shape_typ* last = wire->lastShape();
  bool second_last = s->next && s->next == last;
  trimming_pads pads;
  if ((s == first || (first && s == first->next)) && !holder_too_near_other_net(w, wire->termFrom(), o_stored)) {
    trim_noting_pads(copy, wire->termFrom(), pads, trim_by_terminal);
  }
  if (!copy.isDeleted() && (s == last || second_last) && !holder_too_near_other_net(w, wire->termTo(), o_stored)) {
    trim_noting_pads(copy, wire->termTo(), pads, trim_by_terminal);
  }
  if (removed_end_leaves_pads(*w, copy, pads)) return w;
  if (copy.isDeleted()) return &copy;
  delete_when_facing_part_trimmed(&copy, s, o, o_stored, pads, clearance);
  return &copy;
}

bool adjust_pair_shapes(shape_typ** a, shape_typ** b, shape_typ** a0, shape_typ** b0, int32_t* c, bool* adjusted) {
  // The shapes as stored: the trim finds a shape's place in its wire by them.
  shape_typ* const stored_a = *a;
  shape_typ* const stored_b = *b;
  if ((*a)->objKind() == OBJ_COMPONENT && (*b)->objKind() == OBJ_COMPONENT && *c != 0) {
    int32_t ca = *c, cb = *c;
    if ((*a)->shapeKind() == PATH) *a = component_outline_shape(*a, &ca, 0, (*a)->dir() <= DIR_W);
    if ((*b)->shapeKind() == PATH && (((*a)->dir() > DIR_W) != ((*b)->dir() > DIR_W)))
      *b = component_outline_shape(*b, &cb, 1, (*b)->dir() <= DIR_W);
    *c = std::min(ca, cb);
    *adjusted = true;
  }
  if (is_ic_mode() || (*a)->squareAperture()) {
    *a0 = *a;
    *a = path_to_rect(*a, 0);
  }
  if (is_ic_mode() || (*b)->squareAperture()) {
    *b0 = *b;
    *b = path_to_rect(*b, 1);
  }
  if ((*a)->shapeKind() == PATH && (*a)->dir() > DIR_W) *a = normalise_diagonal(*a, 0);
  if ((*b)->shapeKind() == PATH && (*b)->dir() > DIR_W) *b = normalise_diagonal(*b, 1);
  if (!design_check_settings.checking_trim_by_pin) return false;
  if ((*a)->shapeKind() == PATH || (*a)->shapeKind() == RECTANGLE) {
    shape_typ* t = trim_end_at_pad(*a, stored_a, *b, 0, stored_b);
    // A squared path is already the working copy: the trim cuts it in place.
    if (t != *a || *a0) {
      *a = t;
      *adjusted = true;
      if (t->isDeleted()) return true;
    }
  }
  if ((*b)->shapeKind() == PATH || (*b)->shapeKind() == RECTANGLE) {
    shape_typ* t = trim_end_at_pad(*b, stored_b, *a, 1, stored_a);
    // A squared path is already the working copy: the trim cuts it in place.
    if (t != *b || *b0) {
      *b = t;
      *adjusted = true;
      if (t->isDeleted()) return true;
    }
  }
  return false;
}

void square_path_ends(shape_typ& w) {
  if (w.shapeKind() == PATH && w.dir() <= DIR_W) path_to_rect_in_place(w);
}

namespace {

struct own_pad_clip {
  trimming_pads pads;
  // The other shape of the pair as stored.
  shape_typ* other = nullptr;
};

void clip_noting_own_pad(shape_typ* w, const term_typ* t, void* context) {
  own_pad_clip& clip = *static_cast<own_pad_clip*>(context);
  if (holder_too_near_other_net(w, t, clip.other)) return;
  trim_noting_pads(*w, t, clip.pads, clip_wire_at_terminal);
}

}  // namespace

void trim_wire_by_pads(shape_typ& w, const shape_typ* s, const shape_typ* o, shape_typ* o_stored) {
  if (!trimmable_wire_shape(&w) || measured_whole_against(&w, o)) return;
  const int32_t clearance = check_clearance();
  shape_typ whole;
  whole = w;
  own_pad_clip clip;
  clip.other = o_stored;
  clip_wire_at_own_pads(&w, w.wire(), clip_noting_own_pad, &clip);
  if (removed_end_leaves_pads(whole, w, clip.pads)) {
    w = whole;
    return;
  }
  if (!w.isDeleted()) delete_when_facing_part_trimmed(&w, s, o, o_stored, clip.pads, clearance);
}

bool ConflictPair::prepareWorkingShapes() {
  a.working = *a.shape;
  b.working = *b.shape;
  square_path_ends(a.working);
  square_path_ends(b.working);
  if (design_check_settings.checking_trim_by_pin) {
    if (a.shape->shapeKind() == PATH) trim_wire_by_pads(a.working, a.shape, &b.working, b.shape);
    if (b.shape->shapeKind() == PATH) trim_wire_by_pads(b.working, b.shape, &a.working, a.shape);
    if (a.working.isDeleted() || b.working.isDeleted()) return false;
  }
  return true;
}

// -- IC diffusion ---------------------------------------------------------------------------

bool gate_edge_covered(const box_typ& box, int l1, int l2, const place_typ* device) {
  bool covered = false;
  for (int l = std::min(l1, l2); l <= std::max(l1, l2) && !covered; ++l) {
    ZoneSearch* z = zone_search_box(box.xlo, box.ylo, box.xhi, box.yhi, l, 0, 0);
    while (shape_typ* s = zone_search_next(z)) {
      if (s->fixed() || s->isDeleted()) continue;
      if (s->objKind() != OBJ_TERM && s->objKind() != OBJ_KEEPOUT) continue;
      if (!((s->zlo <= l1 && l1 <= s->zhi) || (s->zlo <= l2 && l2 <= s->zhi))) continue;
      const term_typ* t = s->term();
      if (!t || t->component() != device) continue;
      if (s->xlo <= box.xlo && s->ylo <= box.ylo && box.xhi <= s->xhi && box.yhi <= s->yhi) {
        covered = true;
        break;
      }
    }
    z->release();
  }
  return covered;
}

bool poly_keepout_in_diffusion(const shape_typ* k) {
  const term_typ* t = k->term();
  if (!t) {
    report_expected_not_true("zor_check", 0, "pterm == NULL");
    return false;
  }
  if (t->component() || !(is_poly_layer(t->zlo) || is_poly_layer(t->zhi))) return false;
  for (int l = design_layer_count; l >= 1; --l) {
    if (!is_diffusion_layer(l)) continue;
    bool found = false;
    ZoneSearch* z = zone_search_box(k->xlo, k->ylo, k->xhi, k->yhi, l, 0, OBJ_BEND_KEEPOUT);
    while (shape_typ* s = zone_search_next(z))
      if (diffusion_shape(s) && s->xlo < k->xlo && s->ylo < k->ylo && k->xhi < s->xhi && k->yhi < s->yhi) {
        found = true;
        break;
      }
    z->release();
    if (found) return true;
  }
  return false;
}

bool diffusion_pair_test(shape_typ* a, shape_typ* b, int layer, bool* allowed, const box_typ* box) {
  if (diffusion_shape(b)) std::swap(a, b);
  if (!diffusion_shape(a)) {
    report_expected_not_true("zor_check", 0, "!diffusion_shape(spb)");
    return false;
  }
  if ((b->objKind() != OBJ_TERM && b->objKind() != OBJ_KEEPOUT) || !b->term()) return false;
  const term_typ* t = b->term();
  if (!contact_flag(t) && !device_gate_terminal(t) && !(b->objKind() == OBJ_KEEPOUT && poly_keepout_in_diffusion(b)))
    return false;
  if (!is_diffusion_layer(layer)) layer = a->zlo;
  if (layer < a->zlo || layer > a->zhi) return false;
  const place_typ* device = t->component();
  if (!device) return false;
  if (a->isFixedTermShape() || b->isFixedTermShape()) {
    *allowed = true;
    return true;
  }
  if (box) {
    *allowed = gate_edge_covered(*box, b->zlo, layer, device);
    return true;
  }
  const box_typ x = gap_box(*a, *b);
  if (b->xlo < a->xhi && a->xlo < b->xhi && b->ylo < a->yhi && a->ylo < b->yhi) {
    *allowed = false;
    const bool fa = a->fixed(), fb = b->fixed();
    a->setFixed(true);
    b->setFixed(true);
    bool ok = true;
    if (b->xlo > a->xlo && b->xlo < a->xhi)
      ok = gate_edge_covered(box_typ(b->xlo, x.ylo, b->xlo, x.yhi), b->zlo, layer, device);
    if (ok && b->xhi > a->xlo && b->xhi < a->xhi)
      ok = gate_edge_covered(box_typ(b->xhi, x.ylo, b->xhi, x.yhi), b->zlo, layer, device);
    if (ok && b->ylo > a->ylo && b->ylo < a->yhi)
      ok = gate_edge_covered(box_typ(x.xlo, b->ylo, x.xhi, b->ylo), b->zlo, layer, device);
    if (ok && b->yhi > a->ylo && b->yhi < a->yhi)
      ok = gate_edge_covered(box_typ(x.xlo, b->yhi, x.xhi, b->yhi), b->zlo, layer, device);
    *allowed = ok;
    a->setFixed(fa);
    b->setFixed(fb);
    return true;
  }
  *allowed = gate_edge_covered(x, b->zlo, layer, device);
  return true;
}

bool diffusion_contact_overlap(const shape_typ* a, const shape_typ* b) {
  if (a->zlo != a->zhi) return false;
  const box_typ x = gap_box(*a, *b);
  bool found = false;
  ZoneSearch* z = zone_search_box(x.xlo, x.ylo, x.xhi, x.yhi, a->zlo, 0, OBJ_TERM);
  while (shape_typ* s = zone_search_next(z))
    if (s->p_object && contact_flag(s->term())) {
      found = true;
      break;
    }
  z->release();
  return found;
}

bool ConflictPair::diffusionAllows() {
  if (a.working.shapeKind() == PATH && b.working.shapeKind() == PATH && shapes_touch(&a.working, &b.working, false)) {
    check_state.crossover_found = true;
    return true;
  }
  if (a.shape->shapeKind() != PATH && b.shape->shapeKind() != PATH) {
    bool allowed = false;
    if (diffusion_pair_test(a.shape, b.shape, layer_a, &allowed, nullptr)) return !allowed;
  }
  if (!diffusion_shape(&a.working) || !diffusion_shape(&b.working)) return true;
  return !diffusion_contact_overlap(&a.working, &b.working);
}

int32_t diffusion_clearance(const shape_typ* a, const shape_typ* b, int dir) {
  if (dir < DIR_N || dir > DIR_W) {
    report_expected_not_true("zor_check", 0, "!IsOrtho(dir)");
    return -1;
  }
  if (a->objKind() != OBJ_TERM || b->objKind() != OBJ_TERM || a->zlo != a->zhi || b->zlo != b->zhi) return -1;
  if (diffusion_shape(a) && diffusion_shape(b)) return diffusion_contact_overlap(a, b) ? 0 : -1;
  return -1;
}

bool terminals_touch(term_typ* a, term_typ* b) {
  int32_t saved[2] = {0, 0};
  term_typ* terms[2] = {a, b};
  for (int i = 0; i < 2; ++i)
    if (terms[i]->node() == XYZ && terms[i]->shape && terms[i]->shape->diameter) {
      saved[i] = terms[i]->shape->diameter;
      terms[i]->shape->diameter = 0;
    }
  bool touch = false;
  for (const shape_typ* sa = a->shape; sa && !touch; sa = sa->next) {
    if (is_ic_mode() && sa->zlo == sa->zhi) {
      const layer_typ* l = layer_record(sa->zlo);
      if (l && l->function == LAYER_FN_CUT) continue;
    }
    for (const shape_typ* sb = b->shape; sb && !touch; sb = sb->next)
      if (sa->zlo <= sb->zhi && sb->zlo <= sa->zhi) touch = shapes_within_clearance(sa, sb, 1);
  }
  for (int i = 0; i < 2; ++i)
    if (saved[i]) terms[i]->shape->diameter = saved[i];
  return touch;
}
