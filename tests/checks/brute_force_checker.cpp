/*
 * Measures copper shapes pair by pair to find clearance conflicts, and reads the conflict markers
 * of the design into the same form, so that the two sets can be compared. design_copper_shapes
 * gathers the input; brute_force_conflicts turns each shape into a figure for measuring and a
 * record of its owner's facts, filters the pairs, then picks a clearance per shared layer and
 * compares distances. Both conflict sets order the two shapes of a pair by address, which lets
 * equal conflicts match. The rules, layers and marker list are global design state, read here and
 * not changed.
 */
#include "checks/brute_force_checker.h"

#include <algorithm>

// Boost.Geometry's rescaling code trips this warning in optimised builds.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <cstdio>
#include <variant>

#include "checks/check_types.h"
#include "checks/conflict_markers.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "database/rules.h"

namespace bg = boost::geometry;
using point = bg::model::d2::point_xy<double>;
using segment = bg::model::segment<point>;
using polygon = bg::model::polygon<point>;

namespace {

// A shape as a core figure and the radius around it.
struct figure {
  std::variant<point, segment, polygon> core;
  double radius = 0;
  double xlo, ylo, xhi, yhi;  // the box of core grown by the radius
};

// Closes the ring by repeating the first point, so pts must not be empty. bg::correct then puts
// the ring in the winding direction the polygon type expects; it does not reorder corners, so
// callers must pass them in order around the outline.
polygon ring_polygon(std::initializer_list<point> pts) {
  polygon p;
  for (const point& q : pts) bg::append(p.outer(), q);
  bg::append(p.outer(), *pts.begin());
  bg::correct(p);
  return p;
}

// The radius stays out of the core, so round ends and circles are measured exactly instead of as
// many-sided polygons. Polygon cores keep radius 0. Halving is in whole units: a diameter of 5
// gives a radius of 2.
figure figure_of(const shape_typ* s) {
  figure f;
  f.xlo = s->xlo, f.ylo = s->ylo, f.xhi = s->xhi, f.yhi = s->yhi;
  switch (s->shapeKind()) {
    case PATH: {
      const double h = s->diameter >> 1;
      if (s->squareMode()) {
        // The outline with square ends: the box for an orthogonal path.
        f.core = ring_polygon({point(s->xlo, s->ylo), point(s->xlo, s->yhi), point(s->xhi, s->yhi),
                               point(s->xhi, s->ylo)});
        return f;
      }
      // A path of no length becomes a point, which keeps a degenerate segment out of the distance
      // code.
      if (s->xpt == s->xsize && s->ypt == s->ysize) f.core = point(s->xpt, s->ypt);
      else f.core = segment(point(s->xpt, s->ypt), point(s->xsize, s->ysize));
      f.radius = h;
      return f;
    }
    case CIRCLE:
      f.core = point(s->xpt, s->ypt);
      f.radius = s->diameter >> 1;
      return f;
    case TRIANGLE:
    case TRAPEZOID: {
      corner_point p1, p2, p3, p4;
      triangle_vertices(s, p1, p2, p3, p4);
      // p4 comes before p3 because the ring must run around the outline; taking the corners in
      // numeric order would join them in a different sequence.
      f.core = ring_polygon({point(p1.x, p1.y), point(p2.x, p2.y), point(p4.x, p4.y), point(p3.x, p3.y)});
      return f;
    }
    default:
      f.core = ring_polygon({point(s->xlo, s->ylo), point(s->xlo, s->yhi), point(s->xhi, s->yhi), point(s->xhi, s->ylo)});
      return f;
  }
}

// Distance between the cores alone, 0 when they touch or overlap. The caller must add both radii
// to the clearance it compares with.
double figure_distance(const figure& a, const figure& b) {
  return std::visit([](const auto& x, const auto& y) { return static_cast<double>(bg::distance(x, y)); }, a.core,
                    b.core);
}

// Serves the case of clearance 0 with no radii, where no distance can be below the limit. Polygons
// must share area: boxes spanning 0 to 10 and 10 to 20 in x only share an edge and do not count.
// With a point or segment core, contact is enough.
bool figures_overlap_inside(const figure& a, const figure& b) {
  return std::visit(
      [](const auto& x, const auto& y) {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, polygon> &&
                      std::is_same_v<std::decay_t<decltype(y)>, polygon>)
          return bg::intersects(x, y) && !bg::touches(x, y);
        else
          return bg::distance(x, y) == 0;
      },
      a.core, b.core);
}

// What the oracle knows of a shape's owner.
struct owner_facts {
  const void* owner = nullptr;
  const net_typ* net = nullptr;
  int type = 0;  // clearance type
  int node = 0;
  bool wire = false;
  bool via = false;
  // Drops the shape from every pair, whereas fixed_object drops a pair only when both sides have
  // it.
  bool fixed_skip = false;  // never checked
  bool fixed_object = false;
  const rule_typ* rules[3] = {nullptr, nullptr, nullptr};  // most specific first
};

owner_facts facts_of(const shape_typ* s) {
  owner_facts f;
  f.owner = s->p_object;
  const bool pin_check = check_type_on(check_bit::kPin);
  if (s->objKind() == OBJ_WIRE) {
    const wire_typ* w = s->wire();
    f.wire = true;
    f.type = f.node = 3;
    f.net = w->net();
    // The null test has to precede the read of the net's flags. A wire without a net counts as
    // fixed, so two such wires are not checked against each other.
    f.fixed_object = w->fixed() || !f.net || (f.net->flags & 1u);
    f.fixed_skip = s->fixed();
    f.rules[0] = w->own_rule;
    f.rules[1] = f.net ? f.net->own_rule : nullptr;
    f.rules[2] = f.net ? f.net->class_rule : nullptr;
    return f;
  }
  const term_typ* t = s->term();
  f.net = t->net();
  f.node = t->node();
  // A test point gets its own clearance type but keeps its node kind, and side_clearance looks up
  // both.
  f.type = (t->flags2 & term_flags2::kTestpoint) ? 7 : f.node;
  f.via = t->node() == VIA;
  f.fixed_skip = s->fixed() || t->fixed();
  if (s->objKind() != OBJ_TERM) {
    f.fixed_object = true;
  } else {
    f.fixed_object = (!f.via && !pin_check) || !f.net || (f.net->flags & 1u);
  }
  f.rules[0] = t->p_pads ? t->p_pads->rule : nullptr;
  f.rules[1] = f.net ? f.net->own_rule : nullptr;
  f.rules[2] = f.net ? f.net->class_rule : nullptr;
  return f;
}

// The clearance a side's rules ask of the pair: the first object rule that
// gives the cell, else the layer rule, else the PCB rule.
int32_t side_clearance(const owner_facts& me, const owner_facts& other, int layer) {
  // The largest of the four type and node combinations, with a negative value meaning that the
  // rule gives none. If a test point's type cell holds -1 and its node cell holds 8, the result is
  // 8.
  auto cell = [&](const rule_typ* r) -> int32_t {
    if (!r) return -1;
    int32_t v = r->clearance[me.type][other.type];
    v = std::max(v, r->clearance[me.node][other.type]);
    v = std::max(v, r->clearance[me.type][other.node]);
    v = std::max(v, r->clearance[me.node][other.node]);
    return v;
  };
  // The first rule with a value wins even when a later one is larger: 6 from the net's rule hides
  // 10 from the PCB rule. Zero counts as a value.
  for (const rule_typ* r : me.rules)
    if (int32_t v = cell(r); v >= 0) return v;
  const layer_typ* l = layer_record(layer);
  if (int32_t v = cell(l ? l->layer_rule : nullptr); v >= 0) return v;
  return cell(pcb_design_rule);
}

// Unlike side_clearance, this takes the largest value among both sides' rules and the layer rule;
// the PCB rule counts only when none of those gives one. Returns -1 for pairs other than via to
// via and via to SMD, so a via and a PIN keep their ordinary clearance.
int32_t same_net_via_value(const owner_facts& a, const owner_facts& b, int layer) {
  const bool vv = a.via && b.via;
  const bool vs = (a.via && b.node == SMD) || (b.via && a.node == SMD);
  if (!vv && !vs) return -1;
  auto value = [&](const rule_typ* r) -> int32_t { return r ? (vv ? r->via_via_same_net : r->smd_via_same_net) : -1; };
  int32_t best = -1;
  for (const owner_facts* side : {&a, &b})
    for (const rule_typ* r : side->rules) best = std::max(best, value(r));
  const layer_typ* l = layer_record(layer);
  best = std::max(best, value(l ? l->layer_rule : nullptr));
  return best >= 0 ? best : value(pcb_design_rule);
}

bool same_net_pair_checked(const owner_facts& a, const owner_facts& b) {
  const bool via_a = a.via, via_b = b.via;
  if (via_a && via_b) return true;
  if ((via_a && (b.node == SMD || b.node == PIN)) || (via_b && (a.node == SMD || a.node == PIN))) return true;
  return false;
}

// True for a wire made of a single shape with no length; such a wire is left out of the check.
bool lone_point(const shape_typ* s) {
  if (s->objKind() != OBJ_WIRE) return false;
  const wire_typ* w = s->wire();
  return w->shape == s && !s->next && s->xpt == s->xsize && s->ypt == s->ysize;
}

// Two wire paths whose centre lines meet cross: their conflict is a
// crossover whatever the clearance.  A path at any angle against an
// orthogonal one crosses where its centre line meets the outline of the
// other's box.
bool centre_lines_meet(const shape_typ* a, const owner_facts& fa, const shape_typ* b, const owner_facts& fb) {
  if (!fa.wire || !fb.wire || a->shapeKind() != PATH || b->shapeKind() != PATH) return false;
  const segment sa(point(a->xpt, a->ypt), point(a->xsize, a->ysize));
  const segment sb(point(b->xpt, b->ypt), point(b->xsize, b->ysize));
  auto orthogonal = [](const shape_typ* s) { return s->xpt == s->xsize || s->ypt == s->ysize; };
  auto line_across_box = [](const segment& line, const shape_typ* s) {
    // An open line around the box, not a filled polygon, so a line wholly inside does not meet it.
    // For a horizontal path with box (0,0)-(100,10), a slanted line from (50,20) to (54,8) crosses
    // the top edge and counts, though it stops short of the centre line at y = 5.
    const bg::model::linestring<point> outline{point(s->xlo, s->ylo), point(s->xlo, s->yhi), point(s->xhi, s->yhi),
                                               point(s->xhi, s->ylo), point(s->xlo, s->ylo)};
    return bg::intersects(line, outline);
  };
  if (a->dir() == DIR_ALL_ANGLE && orthogonal(b)) return line_across_box(sa, b);
  if (b->dir() == DIR_ALL_ANGLE && orthogonal(a)) return line_across_box(sb, a);
  return bg::intersects(sa, sb);
}

}  // namespace

std::vector<shape_typ*> design_copper_shapes() {
  std::vector<shape_typ*> out;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      for (shape_typ* s = w->shape; s; s = s->next) out.push_back(s);
    for (term_typ* t = n->first_term; t; t = t->pterm)
      for (shape_typ* s = t->shape; s; s = s->next) out.push_back(s);
  }
  // Pins on a net were reached through that net above, so this pass adds just the component pins
  // without one.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      if (!t->net())
        for (shape_typ* s = t->shape; s; s = s->next) out.push_back(s);
  // Sorting by address brings repeats together for unique to remove; otherwise a shape listed
  // twice would be measured twice against the others.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::set<found_conflict> brute_force_conflicts(const std::vector<shape_typ*>& shapes) {
  std::vector<figure> figures;
  std::vector<owner_facts> facts;
  figures.reserve(shapes.size());
  for (const shape_typ* s : shapes) {
    figures.push_back(figure_of(s));
    facts.push_back(facts_of(s));
  }
  // Boxes further apart than any clearance need no measuring.
  double slack = 0;
  auto widen = [&](const rule_typ* r) {
    if (!r) return;
    for (const auto& row : r->clearance)
      for (int32_t v : row) slack = std::max<double>(slack, v);
    slack = std::max<double>({slack, static_cast<double>(r->via_via_same_net), static_cast<double>(r->smd_via_same_net)});
  };
  widen(pcb_design_rule);
  for (int l = 1; l <= design_layer_count; ++l) widen(layer_record(l) ? layer_record(l)->layer_rule : nullptr);
  for (const owner_facts& f : facts)
    for (const rule_typ* r : f.rules) widen(r);
  slack += 1;
  std::set<found_conflict> found;
  for (size_t i = 0; i < shapes.size(); ++i) {
    const shape_typ* a = shapes[i];
    const owner_facts& fa = facts[i];
    if (fa.fixed_skip || a->zlo == 0 || lone_point(a) || (!fa.wire && fa.node == XYZ)) continue;
    for (size_t j = i + 1; j < shapes.size(); ++j) {
      const shape_typ* b = shapes[j];
      const owner_facts& fb = facts[j];
      if (fb.fixed_skip || b->zlo == 0 || lone_point(b) || (!fb.wire && fb.node == XYZ)) continue;
      // Shapes of one terminal do not conflict with each other. Pieces of one wire pass here but
      // fall to one of the next two tests: without a net both are fixed, and with one they are a
      // same-net pair without a via.
      if (fa.owner == fb.owner && !(fa.wire && fb.wire)) continue;
      if (fa.fixed_object && fb.fixed_object) continue;
      const bool same_net = fa.net && fa.net == fb.net;
      if (same_net && !same_net_pair_checked(fa, fb)) continue;
      // Layers both shapes occupy: a via on 1 to 4 and a wire on 2 give just layer 2.
      const int lo = std::max(a->zlo, b->zlo), hi = std::min(a->zhi, b->zhi);
      if (lo > hi) continue;
      if (figures[i].xlo - slack > figures[j].xhi || figures[j].xlo - slack > figures[i].xhi ||
          figures[i].ylo - slack > figures[j].yhi || figures[j].ylo - slack > figures[i].yhi)
        continue;
      for (int layer = lo; layer <= hi; ++layer) {
        // Each side is asked in turn, since their rules may differ, and the stricter answer holds.
        int32_t c = std::max(side_clearance(fa, fb, layer), side_clearance(fb, fa, layer));
        if (same_net) {
          const int32_t v = same_net_via_value(fa, fb, layer);
          // The same-net value replaces the ordinary clearance even when smaller: 4 stands in for
          // 10.
          if (v >= 0) c = v;
        }
        if (c < 0) continue;
        bool conflict;
        const double d = figure_distance(figures[i], figures[j]);
        // The comparison is strict, so a gap of exactly the clearance passes: with c = 10 and two
        // radii of 5, a core distance of 20 is no conflict and 19.9 is one.
        if (c == 0 && figures[i].radius == 0 && figures[j].radius == 0) conflict = figures_overlap_inside(figures[i], figures[j]);
        else conflict = d < c + figures[i].radius + figures[j].radius;
        if (!conflict) continue;
        found.insert({std::min(a, b), std::max(a, b), layer, centre_lines_meet(a, fa, b, fb)});
      }
    }
  }
  return found;
}

// Reads markers already in the design, so the checker must have run first; with no marker list the
// set is empty. The crossover flag is the lowest bit of the marker shape's check_marks.
std::set<found_conflict> checker_conflicts() {
  std::set<found_conflict> out;
  for (shape_typ* s = design_conflict_markers ? &design_conflict_markers->shape : nullptr; s; s = s->next) {
    const auto* m = static_cast<const conflict_marker*>(penalty_marker::of(s));
    const shape_typ* a = m->shapeA();
    const shape_typ* b = m->shapeB();
    out.insert({std::min(a, b), std::max(a, b), s->zlo, (s->check_marks & 1) != 0});
  }
  return out;
}

// Each shape's text is cut at 199 characters, so both fit in the outer buffer with the words
// around them. The temporary strings live until the snprintf call ends, which keeps their c_str
// pointers valid.
std::string describe_conflict(const found_conflict& c) {
  char text[512];
  auto one = [](const shape_typ* s) {
    char t[200];
    std::snprintf(t, sizeof t, "%s kind %d obj %d (%d,%d)-(%d,%d) d=%d z%d-%d", s->objKind() == OBJ_WIRE ? "wire" : "term",
                  s->shapeKind(), s->objKind(), s->xpt, s->ypt, s->xsize, s->ysize, s->diameter, s->zlo, s->zhi);
    return std::string(t);
  };
  std::snprintf(text, sizeof text, "layer %d %s: %s | %s", c.layer, c.crossover ? "crossover" : "clearance",
                one(c.a).c_str(), one(c.b).c_str());
  return text;
}
