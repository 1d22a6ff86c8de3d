#include "database/pour_copper.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "database/component.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/boolean/sla_bridge.h"
#include "geometry/area_points.h"
#include "geometry/path_outlines.h"
#include "geometry/point_lists.h"
#include "geometry/polygon_chains.h"
#include "geometry/pour_refill.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"

namespace {

// Clearance kinds of the rule matrix.
constexpr int kMetalKind = 1, kPinKind = 2, kWireKind = 3, kViaKind = 4, kSmdKind = 5, kAreaKind = 6;

bool box_reach(const shape_typ* s, const box_typ& area, int32_t grow) {
  return s->xlo - grow <= area.xhi && area.xlo <= s->xhi + grow && s->ylo - grow <= area.yhi &&
         area.ylo <= s->yhi + grow;
}

// The copper of one shape; false for a shape that draws no copper (a
// plane's outline path).  Kinds without a closer form stand as their box,
// which holds all their copper.
bool copper_of(const shape_typ* s, int32_t gap, pour_copper& out) {
  const int32_t half = (s->diameter + 1) / 2;
  switch (s->shapeKind()) {
    case CIRCLE:
      out = pour_copper::disc({s->xpt, s->ypt}, half, gap);
      return true;
    case PATH:
      if (s->pathOutline()) return false;
      if (s->squareAperture()) out = pour_copper::polygon(shape_ring(s), gap);
      else out = pour_copper::segment({s->xpt, s->ypt}, {s->xsize, s->ysize}, half, gap);
      return true;
    default:
      out = pour_copper::polygon(shape_ring(s), gap);
      return true;
  }
}

// The sheet of copper a plane is refilled on: a routing layer, or a plane
// layer between two routing layers.  Nothing is drawn on a plane layer but
// its planes: the copper that passes through it is the pads of through pins
// and vias, which it meets as they stand on the routing layer above.
struct refill_sheet {
  int layer = 0;  // the routing layer, 0 for a plane layer
  int position = 0;  // the plane layer's place in the stack
  int below = 0;  // the routing layer above which the plane layer lies
  int index = 0;  // the plane layer's number among all layers

  static refill_sheet of(const term_typ* plane) {
    refill_sheet sheet;
    if (!drawn_on_plane_layer(plane)) {
      sheet.layer = plane->shape->zlo;
      return sheet;
    }
    const layer_typ* l = plane_layer(plane->plane_position);
    sheet.position = plane->plane_position;
    sheet.below = l ? l->plane_below_layer : 0;
    sheet.index = design_layer_count + plane->plane_position;
    return sheet;
  }
  bool on_plane_layer() const { return layer == 0; }
  // The layer the rules are asked for: a plane layer's gaps are those of
  // the pads where they meet it.
  int rule_layer() const { return on_plane_layer() ? std::max(1, below) : layer; }
  bool holds(const shape_typ* s) const {
    if (!on_plane_layer()) return shape_on_layer(s, layer);
    if (s->isDeleted()) return false;
    if (!s->zlo) return true;
    if (s->zlo <= index && index <= s->zhi) return true;
    // A through pad is drawn layer by layer: its shape on the routing layer
    // above stands for it, when its terminal passes on through the plane.
    if (below < 1 || s->zlo > below || below > s->zhi || s->objKind() != OBJ_TERM || !s->p_object) return false;
    const term_typ* t = s->term();
    return t->zlo <= below && below < t->zhi;
  }
  // Whether the other plane copper is drawn on this sheet.
  bool draws(const term_typ* t) const {
    if (!t->shape) return false;
    if (on_plane_layer()) return drawn_on_plane_layer(t) && t->plane_position == position;
    return t->shape->zlo == layer;
  }
};

// The plane's area on its sheet: the pieces its polygon was cut into, its
// windows left out; without pieces, the border ring.
std::vector<sla_ring> plane_area(const term_typ* plane, const refill_sheet& sheet) {
  std::vector<sla_ring> area;
  const shape_typ* border = nullptr;
  for (const shape_typ* s = plane->shape; s; s = s->next) {
    if (!sheet.holds(s)) continue;
    const int k = s->shapeKind();
    if (k == POLYGON) {
      if (!border) border = s;
      continue;
    }
    pour_copper c;
    if (k != RECTANGLE && k != TRIANGLE && k != TRAPEZOID) continue;
    if (copper_of(s, 0, c)) area.push_back(std::move(c.ring));
  }
  if (area.empty() && border) {
    point_typ* points = nullptr;
    shape_chain_vertex_count(border, &points);
    sla_ring ring;
    for (const point_typ* p = points; p; p = p->next) ring.push_back({p->x, p->y});
    free_point_chain(points);
    if (ring.size() >= 3) area.push_back(std::move(ring));
  }
  return area;
}

int other_kind(const shape_typ* s) {
  if (s->objKind() == OBJ_WIRE) return kWireKind;
  if (s->objKind() != OBJ_TERM || !s->p_object) return kAreaKind;
  switch (s->term()->node()) {
    case PIN: return kPinKind;
    case SMD: return kSmdKind;
    case VIA: return kViaKind;
    case METAL: return kMetalKind;
    default: return kAreaKind;
  }
}

double ring_area(const std::vector<sla_ring>& rings) {
  double twice = 0;
  for (const sla_ring& r : rings) {
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) {
      const sla_point p = r[i], q = r[(i + 1) % r.size()];
      a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    twice += a < 0 ? -a : a;
  }
  return twice / 2;
}

bool live(const wire_typ* w) { return w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED && w->shape; }

int find_root(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// The refill is asked for each time a pour net's islands are counted, far
// more often than the copper near the pour changes, and the polygon engine
// is by far the dearest part of it.  Its answer depends on nothing but the
// rings and copper handed to it, so a refill whose inputs are equal, value
// by value, to those of one remembered is answered from memory: any change
// of the pour, of another net's copper near it or of the gaps the rules
// give shows in the inputs and is refilled anew.  Enough answers for a
// board's pours each with a few states of the copper around it that a pass
// moves between; fewer cuts, each the whole cut area of a pour.
pour_refill_memory& memory() {
  static pour_refill_memory m(24, 8);
  return m;
}

}  // namespace

bool shape_on_layer(const shape_typ* s, int layer) {
  const int lo = s->zlo ? s->zlo : 1;
  const int hi = s->zlo ? s->zhi : design_layer_count;
  return !s->isDeleted() && lo <= layer && layer <= hi;
}

sla_ring shape_ring(const shape_typ* s) {
  const int kind = s->shapeKind();
  if (kind == PATH && s->squareAperture()) {
    int32_t xs[4], ys[4];
    shape_outline_points(s, xs, ys);
    return convex_ring({{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}, {xs[3], ys[3]}});
  }
  if (kind == TRIANGLE || kind == TRAPEZOID) {
    corner_point p[4];
    triangle_vertices(s, p[0], p[1], p[2], p[3]);
    return convex_ring({{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}, {p[3].x, p[3].y}});
  }
  return {{s->xlo, s->ylo}, {s->xhi, s->ylo}, {s->xhi, s->yhi}, {s->xlo, s->yhi}};
}

std::vector<sla_ring> merged_rings(const std::vector<sla_ring>& pieces) {
  if (pieces.size() < 2) return pieces;
  SlaMergeOp op(SLA_BRIDGE_MAX_VERT);
  for (const sla_ring& r : pieces) op.addRing(r, 0);
  if (!op.perform()) return pieces;
  std::vector<sla_ring> out;
  for (const SlaPolygon* p : op.results()) out.push_back(p->ring());
  return out;
}

bool drawn_on_plane_layer(const term_typ* plane) {
  return is_plane_copper(plane) && plane->shape && plane->shape->zlo == 0 && plane->plane_position > 0;
}

bool is_pour(const term_typ* plane) {
  if (!is_plane_copper(plane) || !plane->shape) return false;
  const layer_typ* layer = layer_record(plane->shape->zlo);
  return layer && !(layer->kind_flags & (layer_kind_bits::kPower | layer_kind_bits::kMixed));
}

int32_t pour_pcb_rule_gap(const term_typ*, const shape_typ* other, int) {
  return std::max<int32_t>(0, rule_clearance(pcb_design_rule, kMetalKind, other_kind(other)));
}

namespace {
pour_gap_fn registered_gap = nullptr;
}  // namespace

void set_pour_gap_hook(pour_gap_fn gap) { registered_gap = gap; }
pour_gap_fn pour_gap_hook() { return registered_gap ? registered_gap : pour_pcb_rule_gap; }

namespace {

// What a refill of the plane is asked with: its area, the other nets'
// copper near it and its own net's copper, each anchor with its owner (a
// terminal by its index in `terms`, or a wire as -1 less its index).
struct refill_inputs {
  std::vector<sla_ring> area;
  std::vector<pour_copper> others;
  std::vector<pour_copper> anchors;
  std::vector<int> owner;
  std::vector<term_typ*> terms;
  int wires = 0;
  std::vector<const wire_typ*> wire_list;  // by their slot
};

// False for a plane without a net or copper.
bool gather_refill_inputs(const term_typ* plane, pour_gap_fn gap, refill_inputs& in) {
  if (!gap) gap = pour_gap_hook();
  const net_typ* own = plane ? plane->net() : nullptr;
  if (!own || !plane->shape) return false;
  const refill_sheet sheet = refill_sheet::of(plane);
  if (sheet.on_plane_layer() && sheet.below < 1) return false;
  const int layer = sheet.rule_layer();
  std::vector<sla_ring>& area = in.area;
  area = plane_area(plane, sheet);
  box_typ reach;
  reach.xlo = reach.ylo = INT32_MAX;
  reach.xhi = reach.yhi = INT32_MIN;
  for (const sla_ring& r : area)
    for (sla_point p : r) {
      reach.xlo = std::min(reach.xlo, p.x), reach.ylo = std::min(reach.ylo, p.y);
      reach.xhi = std::max(reach.xhi, p.x), reach.yhi = std::max(reach.yhi, p.y);
    }

  std::vector<pour_copper>& others = in.others;
  auto take_other = [&](const shape_typ* chain) {
    for (const shape_typ* s = chain; s; s = s->next) {
      if (!sheet.holds(s)) continue;
      const int32_t g = gap(plane, s, layer);
      pour_copper c;
      if (box_reach(s, reach, g + s->diameter) && copper_of(s, g, c)) others.push_back(std::move(c));
    }
  };
  const double own_area = ring_area(area);
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n == own) continue;
    for (const term_typ* t = n->first_term; t; t = t->pterm) {
      if (!is_plane_copper(t)) {
        take_other(t->shape);
        continue;
      }
      // Where pours of two nets overlap, the smaller lies over the larger
      // and is cut out of it, as the oracle takes it.
      if (!sheet.draws(t)) continue;
      const std::vector<sla_ring> over = plane_area(t, sheet);
      if (over.empty() || ring_area(over) >= own_area) continue;
      const int32_t g = gap(plane, t->shape, layer);
      for (const sla_ring& r : over) others.push_back(pour_copper::polygon(r, g));
    }
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (live(w)) take_other(w->shape);
  }
  for (const place_typ* p = place_typ::firstPlace(); p; p = p->next)
    for (const term_typ* t = p->pins; t; t = t->next_in_list)
      if (!t->net()) take_other(t->shape);

  // The own copper: each anchor remembers its owner, a terminal (its index)
  // or a wire (-1 less its index).
  std::vector<pour_copper>& anchors = in.anchors;
  std::vector<int>& owner = in.owner;
  auto take_own = [&](const shape_typ* chain, int who) {
    for (const shape_typ* s = chain; s; s = s->next) {
      pour_copper c;
      if (sheet.holds(s) && box_reach(s, reach, 1) && copper_of(s, 0, c)) {
        anchors.push_back(std::move(c));
        owner.push_back(who);
      }
    }
  };
  for (term_typ* t = own->first_term; t; t = t->pterm) {
    if (!is_plane_copper(t)) {
      take_own(t->shape, static_cast<int>(in.terms.size()));
      in.terms.push_back(t);
      continue;
    }
    // Another pour of the net on this layer whose outline meets this one's
    // copper is one piece with it: the editor fills them as one, and small
    // pours such as teardrops join pads only by overlapping each other.
    if (t == plane || !sheet.draws(t) || (!sheet.on_plane_layer() && !is_pour(t))) continue;
    const int who = static_cast<int>(in.terms.size());
    bool near = false;
    for (const sla_ring& r : plane_area(t, sheet)) {
      box_typ b;
      b.xlo = b.ylo = INT32_MAX;
      b.xhi = b.yhi = INT32_MIN;
      for (sla_point p : r) {
        b.xlo = std::min(b.xlo, p.x), b.ylo = std::min(b.ylo, p.y);
        b.xhi = std::max(b.xhi, p.x), b.yhi = std::max(b.yhi, p.y);
      }
      if (b.xlo > reach.xhi || reach.xlo > b.xhi || b.ylo > reach.yhi || reach.ylo > b.yhi) continue;
      anchors.push_back(pour_copper::polygon(r, 0));
      owner.push_back(who);
      near = true;
    }
    if (near) in.terms.push_back(t);
  }
  for (const wire_typ* w = own->first_wire; w; w = w->next_in_net)
    if (live(w)) {
      take_own(w->shape, -1 - in.wires++);
      in.wire_list.push_back(w);
    }
  return true;
}

}  // namespace

pour_joins refill_pour_term(const term_typ* plane, pour_gap_fn gap) {
  pour_joins out;
  refill_inputs in;
  if (!gather_refill_inputs(plane, gap, in)) return out;
  const std::vector<pour_copper>& anchors = in.anchors;
  const std::vector<int>& owner = in.owner;
  const int wires = in.wires;
  out.terms = std::move(in.terms);
  const pour_refill_result r = memory().refill(in.area, in.others, anchors);
  out.group.assign(out.terms.size(), -1);
  if (!r.ok) return out;
  out.ok = true;
  // Pieces that one terminal's or one wire's copper reaches are joined by it.
  int groups = 0;
  for (int g : r.anchor_group) groups = std::max(groups, g + 1);
  std::vector<int> parent(static_cast<size_t>(groups));
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<int> first_of_owner(out.terms.size() + static_cast<size_t>(wires), -1);
  for (size_t i = 0; i < anchors.size(); ++i) {
    const int g = r.anchor_group[i];
    if (g < 0) continue;
    const size_t slot = owner[i] >= 0 ? static_cast<size_t>(owner[i]) : out.terms.size() + static_cast<size_t>(-1 - owner[i]);
    if (first_of_owner[slot] < 0) first_of_owner[slot] = g;
    else parent[static_cast<size_t>(find_root(parent, g))] = find_root(parent, first_of_owner[slot]);
  }
  // A wire whose copper lies in a piece brings its two ends to it: a pour
  // reaches the pads its own wires run to.
  std::unordered_map<const term_typ*, size_t> place;
  for (size_t k = 0; k < in.wire_list.size(); ++k) {
    const int g = first_of_owner[out.terms.size() + k];
    if (g < 0) continue;
    if (place.empty())
      for (size_t i = 0; i < out.terms.size(); ++i) place.emplace(out.terms[i], i);
    for (const term_typ* e : {in.wire_list[k]->termFrom(), in.wire_list[k]->termTo()}) {
      const auto at = place.find(e);
      if (at == place.end()) continue;
      int& mine = first_of_owner[at->second];
      if (mine < 0) mine = g;
      else parent[static_cast<size_t>(find_root(parent, g))] = find_root(parent, mine);
    }
  }
  for (size_t i = 0; i < out.terms.size(); ++i)
    if (first_of_owner[i] >= 0) out.group[i] = find_root(parent, first_of_owner[i]);
  return out;
}

bool pour_joins_term_onward(const pour_joins& joins, const term_typ* t) {
  const auto at = std::find(joins.terms.begin(), joins.terms.end(), t);
  if (at == joins.terms.end()) return false;
  const size_t k = static_cast<size_t>(at - joins.terms.begin());
  const int g = joins.group[k];
  if (g < 0) return false;
  for (size_t i = 0; i < joins.group.size(); ++i)
    if (i != k && joins.group[i] == g) return true;
  return false;
}

net_pour_ties::net_pour_ties(const net_typ* net) {
  for (const term_typ* p = net ? net->first_term : nullptr; p; p = p->pterm)
    if (is_pour(p)) pours_.push_back(p);
}

bool net_pour_ties::joins_across(const term_typ* via, int layer) {
  if (pours_.empty() || layer <= 0) return false;
  if (joins_.empty())
    for (const term_typ* p : pours_) joins_.push_back(refill_pour_term(p));
  for (size_t i = 0; i < pours_.size(); ++i) {
    const int at = pours_[i]->shape->zlo;
    if (at == layer || at < via->zlo || at > via->zhi) continue;
    if (joins_[i].ok && pour_joins_term_onward(joins_[i], via)) return true;
  }
  return false;
}

// A polygon read from the wiring is held as the chain of its edges: the
// via stands on that copper when its centre lies inside the edges' ring or
// its copper meets an edge.
bool via_on_wiring_area(const term_typ* area, const term_typ* via) {
  if (!area || !via || area == via || !via->isVia() || area->node() != METAL || !area->shape) return false;
  if (!(area->flags2 & term_flags2::kWireTerm) || area->net() != via->net()) return false;
  const int layer = area->shape->zlo;
  if (layer < 1 || layer < via->zlo || layer > via->zhi) return false;
  if (chain_copper_meets_term(area->shape, via)) return true;
  std::vector<int32_t> xs, ys;
  for (const shape_typ* e = area->shape; e; e = e->next) {
    // The outline as read, or the border kept behind its pieces.
    const bool outline = e->shapeKind() == POLYGON || (e->shapeKind() == PATH && e->polygonShape());
    if (e->isDeleted() || !outline) continue;
    xs.push_back(e->xpt);
    ys.push_back(e->ypt);
  }
  return xs.size() >= 3 && point_inside_ring(via->x, via->y, xs.data(), ys.data(), static_cast<int>(xs.size()));
}

bool via_stands_in_own_pour(const term_typ* via) {
  if (!via || !via->isVia() || !via->net()) return false;
  for (const term_typ* p = via->net()->first_term; p; p = p->pterm) {
    if (p == via || p->node() != METAL || !p->shape) continue;
    if (p->flags2 & term_flags2::kWireTerm) {
      if ((p->shape->shapeKind() == POLYGON || p->shape->polygonShape()) && via_on_wiring_area(p, via)) return true;
      continue;
    }
    if (!is_pour(p) || !chain_copper_meets_term(p->shape, via)) continue;
    // A pour gives way to other nets' copper: the via stands in it only
    // where a refilled piece still reaches it.
    const pour_joins joins = refill_pour_term(p);
    if (!joins.ok) continue;
    const auto at = std::find(joins.terms.begin(), joins.terms.end(), via);
    if (at != joins.terms.end() && joins.group[static_cast<size_t>(at - joins.terms.begin())] >= 0) return true;
  }
  return false;
}

pour_pieces refilled_pour_pieces(const term_typ* plane, pour_gap_fn gap) {
  pour_pieces out;
  refill_inputs in;
  if (!gather_refill_inputs(plane, gap, in)) return out;
  pour_refill_result r = memory().refill(in.area, in.others, in.anchors);
  out.ok = r.ok;
  if (r.ok) out.rings = std::move(r.pieces);
  return out;
}

pour_pieces plane_pieces_as_drawn(const term_typ* plane, pour_gap_fn gap) {
  pour_pieces out;
  refill_inputs in;
  if (!gather_refill_inputs(plane, gap, in)) return out;
  // The area itself stands for its own copper: every piece the other nets'
  // copper leaves is kept.
  std::vector<pour_copper> whole;
  for (const sla_ring& r : in.area)
    if (r.size() >= 3) whole.push_back(pour_copper::polygon(r));
  pour_refill_result r = memory().refill(in.area, in.others, whole);
  out.ok = r.ok;
  if (r.ok) out.rings = std::move(r.pieces);
  return out;
}

// A plane layer the net holds whole is a plane to escape to; where the net
// only draws its copper on one, that copper joins what passes through it.
static bool net_holds_plane_layer_whole(const net_typ* net) {
  for (int p = 1; p <= plane_layer_count; ++p)
    if (const layer_typ* l = plane_layer(p); l && net_in_list(l->nets, net) && !net_draws_plane_on(net, p)) return true;
  return false;
}

std::vector<term_typ*> pour_only_planes(const net_typ* net) {
  std::vector<term_typ*> pours;
  if (!net) return pours;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_plane_copper(t)) continue;
    if (is_pour(t)) pours.push_back(t);
    else if (!drawn_on_plane_layer(t)) return {};
  }
  if (pours.empty() || net_holds_plane_layer_whole(net)) return {};
  return pours;
}

std::vector<term_typ*> plane_layer_planes(const net_typ* net) {
  std::vector<term_typ*> planes;
  if (!net) return planes;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_plane_copper(t)) continue;
    if (drawn_on_plane_layer(t)) planes.push_back(t);
    else if (!is_pour(t)) return {};
  }
  if (planes.empty() || net_holds_plane_layer_whole(net)) return {};
  return planes;
}

bool pour_join_settled(const wire_typ* w) {
  if (!w || !w->isOpenConnection()) return false;
  const term_typ *a = w->termFrom(), *b = w->termTo();
  return a && b && a != b && a->subnet >= 1 && a->subnet == b->subnet;
}
