/*
 * Finds where a wire of a differential pair runs outside the coupling band of its partner. The
 * band comes from line widths, gap and tolerances; outlines are laid round the partner's centre
 * line at the band's upper and lower distances, and the points where the measured wire crosses
 * them are paired into uncoupled stretches. One run-wide state lends its three arrays to these
 * steps, so order matters: the measured line sits in A, while making an outline overwrites B and
 * C, including the outline returned before. Wires hold their stretch lists by plain pointer,
 * checked against a set of live lists before use.
 */
#include "database/pair_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "database/links.h"
#include "database/pair_access.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_queries.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "database/routing/pair_rule_values.h"
#include "database/routing/pair_rules.h"
#include "database/pair_hugging.h"
#include "runtime/work_files.h"
#include "runtime/shell_state.h"

namespace {

// Stretch lists made by the tool: a wire's reference is trusted only while
// the list is live and belongs to that wire (copied wire attributes carry
// the pointer along).
std::unordered_set<stretch_list*>& live_stretch_lists() {
  // Allocated once and not deleted, so the set can still be consulted while static objects are
  // destroyed at exit.
  static auto* set = new std::unordered_set<stretch_list*>;
  return *set;
}

double measure_distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// The code is not looked at, so a real vertex at the origin ends a list as well.
bool is_end(const measure_point& p) { return p.x == 0 && p.y == 0; }

void put_end(measure_point* list, int n) {
  if (n < kMeasurePoints) list[n] = measure_point{0, 0, MP_UNSPECIFIED};
}

// Diagonal codes of other angles count as their 45-degree class.
int as_diagonal(int code) { return code >= 9 ? code - 4 : code; }

// Removes repeated points and LINE points between two LINE points on a
// straight run; the new count.
int clean_points(measure_point* p, int n) {
  // Both passes compact in place: out does not run ahead of i, so no point is overwritten before
  // it is read.
  int out = 0;
  for (int i = 0; i < n; ++i) {
    // The code takes part in the comparison, so an end point and a LINE point at the same place
    // both stay.
    if (out > 0 && p[out - 1].x == p[i].x && p[out - 1].y == p[i].y && p[out - 1].code == p[i].code) continue;
    p[out++] = p[i];
  }
  n = out;
  out = 0;
  for (int i = 0; i < n; ++i) {
    // The step starts at the last kept point, not the last one read, so a long run collapses in
    // one pass: LINE points (10, 10), (10, 20), (10, 30), (10, 40) leave only the first and the
    // last.
    if (out > 0 && i + 1 < n && p[i].code == MP_LINE && p[out - 1].code == MP_LINE && p[i + 1].code == MP_LINE &&
        measure_direction(p[out - 1].x, p[out - 1].y, p[i].x, p[i].y) ==
            measure_direction(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y))
      continue;
    p[out++] = p[i];
  }
  return out;
}

// Lengths derived from the outline distance a: b is a times the square root of 2, c is a times the
// tangent of 22.5 degrees, d is a plus b. A distance of 100 gives b 141, c 41 and d 241.
struct offsets {
  int32_t a, b, c, d;
};

// The two corners of the square cap behind an end point, against the step's code.
void cap_corners(int code, int32_t x, int32_t y, const offsets& o, measure_point* first, measure_point* second) {
  const int32_t a = o.a, b = o.b;
  switch (as_diagonal(code)) {
    // A step going up from (100, 100) with a 10 yields (110, 90), then (90, 90). Each row gives
    // the corner right of the travel direction first and the left one second, so the outline goes
    // on along the left side.
    case 1: *first = {x + a, y - a}, *second = {x - a, y - a}; break;
    case 2: *first = {x - a, y + a}, *second = {x + a, y + a}; break;
    case 3: *first = {x - a, y - a}, *second = {x - a, y + a}; break;
    case 4: *first = {x + a, y + a}, *second = {x + a, y - a}; break;
    case 5: *first = {x, y - b}, *second = {x - b, y}; break;
    case 6: *first = {x, y + b}, *second = {x + b, y}; break;
    case 7: *first = {x + b, y}, *second = {x, y - b}; break;
    default: *first = {x - b, y}, *second = {x, y + b}; break;
  }
  first->code = MP_ENDPOINT;
  second->code = MP_LINE;
}

// The outline point at a LINE vertex from the incoming and outgoing codes.
measure_point measure_corner_point(int in, int out, int32_t x, int32_t y, const measure_point& prev, const offsets& o) {
  // Where both steps are axis-parallel, the corner takes px or py from the previous outline point,
  // which keeps that side exactly straight; the slanted cases start from the vertex itself.
  const int32_t a = o.a, c = o.c, d = o.d, px = prev.x, py = prev.y;
  in = as_diagonal(in), out = as_diagonal(out);
  auto p = [](int32_t px_, int32_t py_) { return measure_point{px_, py_, MP_LINE}; };
  // Up followed by right has the key 16 + 3: at vertex (100, 200) with a 10 and the previous
  // outline point on x 90, the corner is (90, 210).
  switch (in * 16 + out) {
    case 16 + 1: case 16 + 2: case 32 + 1: case 32 + 2: return p(px, y);
    case 16 + 3: case 32 + 3: return p(px, y + a);
    case 16 + 4: case 32 + 4: return p(px, y - a);
    // Up followed by up-right: the line a to the left meets the slanted offset line c above the
    // vertex, so a distance of 100 puts the corner 100 to the left and 41 up.
    case 16 + 5: return p(x - a, y + c);
    case 16 + 6: return p(x - a, y - d);
    case 16 + 7: return p(x - a, y - c);
    case 16 + 8: return p(x - a, y + d);
    case 32 + 5: return p(x + a, y + d);
    case 32 + 6: return p(x + a, y - c);
    case 32 + 7: return p(x + a, y - d);
    case 32 + 8: return p(x + a, y + c);
    case 48 + 1: case 64 + 1: return p(x - a, py);
    case 48 + 2: case 64 + 2: return p(x + a, py);
    case 48 + 3: case 48 + 4: case 64 + 3: case 64 + 4: return p(x, py);
    case 48 + 5: return p(x - c, y + a);
    case 48 + 6: return p(x + d, y + a);
    case 48 + 7: return p(x - d, y + a);
    case 48 + 8: return p(x + c, y + a);
    case 64 + 5: return p(x - d, y - a);
    case 64 + 6: return p(x + c, y - a);
    case 64 + 7: return p(x - c, y - a);
    case 64 + 8: return p(x + d, y - a);
    case 80 + 1: return p(x - a, y + c);
    case 80 + 2: return p(x + a, y + d);
    case 80 + 3: return p(x - c, y + a);
    case 80 + 4: return p(x - d, y - a);
    case 80 + 7: return p(x - a, y);
    case 80 + 8: return p(x, y + a);
    case 96 + 1: return p(x - a, y - d);
    case 96 + 2: return p(x + a, y - c);
    case 96 + 3: return p(x + d, y + a);
    case 96 + 4: return p(x + c, y - a);
    case 96 + 7: return p(x, y - a);
    case 96 + 8: return p(x + a, y);
    case 112 + 1: return p(x - a, y - c);
    case 112 + 2: return p(x + a, y - d);
    case 112 + 3: return p(x - d, y + a);
    case 112 + 4: return p(x - c, y - a);
    case 112 + 5: return p(x - a, y);
    case 112 + 6: return p(x, y - a);
    case 128 + 1: return p(x - a, y + d);
    case 128 + 2: return p(x + a, y + c);
    case 128 + 3: return p(x + c, y + a);
    case 128 + 4: return p(x + d, y - a);
    case 128 + 5: return p(x, y + a);
    case 128 + 6: return p(x + a, y);
    default: break;
  }
  // A diagonal step followed by one along the same diagonal axis: the point
  // on the incoming step's left offset line that its cap would use.
  measure_point first, second;
  cap_corners(in, x, y, o, &first, &second);
  second.code = MP_LINE;
  return second;
}

wire_typ* partner_with_shapes(const wire_typ* wire) {
  wire_typ* partner = find_hug_pair_wire(wire);
  return partner && partner->shape ? partner : nullptr;
}

// Inserts a crossing by walking back from the tail of the list.
void place_crossing(std::vector<stretch_point>& list, const stretch_point& rec, const measure_point* line) {
  const measure_point& first = line[rec.segment];
  double dist = measure_distance(first.x, first.y, rec.x, rec.y);
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    const stretch_point& r = list[i];
    // An outline passing through a vertex of the line is found on both segments that share it. The
    // equal point met on this walk is dropped, because a second copy would upset the pairing of
    // crossings into stretches.
    if (r.x == rec.x && r.y == rec.y) return;
    // The first record with a smaller segment, seen from the tail, marks the place: everything
    // behind it lies on a later segment.
    if (r.segment < rec.segment) {
      list.insert(list.begin() + i + 1, rec);
      return;
    }
    if (r.segment == rec.segment) {
      bool farther = dist > measure_distance(first.x, first.y, r.x, r.y);
      list.insert(list.begin() + (farther ? i + 1 : i), rec);
      return;
    }
  }
  list.insert(list.begin(), rec);
}

// Called once for each of the two outlines with the same list, so their crossings end up merged
// along the wire. Each line segment is tried against each outline edge.
void add_crossings(std::vector<stretch_point>& list, const measure_point* line, int n, const measure_point* outline) {
  int m = measure_point_count(outline);
  for (int i = 0; i + 1 < n; ++i)
    for (int k = 0; k + 1 < m; ++k) {
      int32_t x, y;
      if (measure_crossing(line[i], line[i + 1], outline[k], outline[k + 1], &x, &y))
        place_crossing(list, stretch_point{x, y, i}, line);
    }
}

}  // namespace

// Kept outside instance() so that existing() can look without creating the state.
static measure_state* the_measure_state = nullptr;

measure_state& measure_state::instance() {
  if (!the_measure_state) the_measure_state = new measure_state;
  return *the_measure_state;
}

measure_state* measure_state::existing() { return the_measure_state; }

int measure_point_count(const measure_point* list) {
  for (int i = 0; i < kMeasurePoints; ++i)
    if (is_end(list[i])) return i;
  return 0;
}

int measure_direction(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The differences are taken in 64 bits, since two 32-bit coordinates can lie further apart than
  // 32 bits hold.
  int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  if (dx == 0 && dy == 0) return 0;
  int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  // A step that strays from the axis by a single unit still counts as axis-parallel: (100, 1) has
  // code 3. The codes are 1 up, 2 down, 3 right and 4 left.
  if (ay <= 1) return dx > 0 ? 3 : 4;
  if (ax <= 1) return dy > 0 ? 1 : 2;
  // Extents that differ by up to 3 pass as 45 degrees: the step (100, 102) has code 5, while (100,
  // 110) has code 9. Both groups run up-right, down-left, up-left, down-right; measure_crossing
  // relies on opposite directions being 5 and 6 or 7 and 8.
  int base = std::llabs(ax - ay) <= 3 ? 5 : 9;
  if (dx > 0) return dy > 0 ? base : base + 3;
  return dy > 0 ? base + 2 : base + 1;
}

int measure_centre_line(const wire_typ* wire, measure_point* out) {
  int n = 0;
  measure_point last;
  bool any = false;
  for (const shape_typ* s = wire ? wire->shape : nullptr; s; s = s->next) {
    // Skipped because a step without length has no direction to build an outline from.
    if (s->xpt == s->xsize && s->ypt == s->ysize) continue;
    // Two places stay reserved, one for the closing end point and one for the end record.
    if (n >= kMeasurePoints - 2) {
      // Longer than the arrays hold: the wire is not measured.
      put_end(out, 0);
      return 0;
    }
    // Only the start of each piece is stored, so the pieces must follow each other end to start;
    // the end of the last one closes the line.
    out[n++] = measure_point{s->xpt, s->ypt, MP_LINE};
    last = measure_point{s->xsize, s->ysize, MP_ENDPOINT};
    any = true;
  }
  if (!any) {
    put_end(out, 0);
    return 0;
  }
  out[n++] = last;
  put_end(out, n);
  // The first and last points carry the end code, which makes the outline put a cap there instead
  // of a corner.
  out[0].code = MP_ENDPOINT;
  // A (0, 0) point ends a list: what stands before it is the line.
  return measure_point_count(out);
}

bool measure_on_edge(int32_t px, int32_t py, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The bounding box is tested first, so the later tests need only judge the distance from the
  // carrier line; for axis-parallel edges the box is already the answer.
  int64_t xmin = std::min(x0, x1), xmax = std::max(x0, x1), ylo = std::min(y0, y1), yhi = std::max(y0, y1);
  if (px < xmin || px > xmax || py < ylo || py > yhi) return false;
  if (x0 == x1 && y0 == y1) return px == x0 && py == y0;
  if (x0 == x1 || y0 == y1) return true;
  int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  if (std::llabs(dx) == std::llabs(dy)) {
    bool rising = (dx > 0) == (dy > 0);
    // On a 45-degree edge one unit of rounding is forgiven: (15, 16) counts as on the edge from
    // (10, 10) to (20, 20).
    if (rising) return std::llabs((px - xmin) - (py - ylo)) <= 1;
    return std::llabs((int64_t{px} + py) - (xmax + ylo)) <= 1;
  }
  // This is a cross product, not a distance, so the test is almost exact: for the edge (10, 10) to
  // (20, 15) the point (14, 12) gives 0 and passes, while (15, 13) gives 5 and fails.
  return std::llabs(dx * (int64_t{py} - y0) - dy * (int64_t{px} - x0)) <= 1;
}

int measure_point_in_outline(int32_t px, int32_t py, const measure_point* outline) {
  int m = measure_point_count(outline);
  int crossed = 0;
  for (int k = 0; k + 1 < m; ++k) {
    const measure_point &p0 = outline[k], &p1 = outline[k + 1];
    // The boundary must be ruled out before counting, since the parity below says nothing useful
    // for a point on an edge.
    if (measure_on_edge(px, py, p0.x, p0.y, p1.x, p1.y)) return 0;
    int64_t ylo = std::min(p0.y, p1.y), yhi = std::max(p0.y, p1.y);
    // The upper end of an edge is left out, so a vertex shared by two edges at the height of the
    // point is not counted twice. Level edges do not count.
    if (p0.y == p1.y || py < ylo || py >= yhi) continue;
    int64_t xmin = std::min(p0.x, p1.x), xmax = std::max(p0.x, p1.x);
    int64_t dx = int64_t{p1.x} - p0.x, dy = int64_t{p1.y} - p0.y;
    int64_t ex;
    if (dx == 0) ex = p0.x;
    else if (std::llabs(dx) == std::llabs(dy)) ex = (dx > 0) == (dy > 0) ? xmin + (py - ylo) : xmax - (py - ylo);
    else ex = (dx * (int64_t{py} - p0.y) + dy * p0.x) / dy;
    // Counts the edges hit by a ray going right. In a square from 10 to 20 the point (15, 15)
    // meets only the edge at x 20, and the odd count means inside; an empty outline gives outside.
    if (px < ex) ++crossed;
  }
  return crossed % 2 ? 1 : -1;
}

bool measure_crossing(const measure_point& p0, const measure_point& p1, const measure_point& q0,
                      const measure_point& q1, int32_t* x, int32_t* y) {
  int cp = measure_direction(p0.x, p0.y, p1.x, p1.y), cq = measure_direction(q0.x, q0.y, q1.x, q1.y);
  if (cp == 0 || cq == 0 || cp == cq) return false;
  auto opposite = [](int u, int v) {
    int lo = std::min(u, v), hi = std::max(u, v);
    return (lo == 1 && hi == 2) || (lo == 3 && hi == 4) || (lo == 5 && hi == 6) || (lo == 7 && hi == 8);
  };
  if (opposite(cp, cq)) return false;
  // The pair is sorted by direction code, so the cases below need to handle only an axis-parallel
  // segment against a slanted one, not the reverse.
  bool p_first = cp < cq;
  const measure_point &s1a = p_first ? p0 : q0, &s1b = p_first ? p1 : q1;
  const measure_point &s2a = p_first ? q0 : p0, &s2b = p_first ? q1 : p1;
  int c1 = std::min(cp, cq), c2 = std::max(cp, cq);
  int64_t rx, ry;
  int64_t s2xmin = std::min(s2a.x, s2b.x), s2xmax = std::max(s2a.x, s2b.x);
  int64_t s2ymin = std::min(s2a.y, s2b.y), s2ymax = std::max(s2a.y, s2b.y);
  bool s1_vertical = c1 <= 2;
  if (c1 <= 2 && (c2 == 3 || c2 == 4)) {
    rx = s1a.x, ry = s2a.y;
  } else if (c1 <= 4 && (c2 == 5 || c2 == 6 || c2 == 9 || c2 == 10)) {
    // For a 45-degree edge rising from (10, 20) to (30, 40), a vertical line at x 15 meets it at y
    // 20 + 5 = 25.
    if (s1_vertical) rx = s1a.x, ry = s2ymin + (rx - s2xmin);
    else ry = s1a.y, rx = s2xmin + (ry - s2ymin);
  } else if (c1 <= 4) {
    // The falling edge counts down from its top: from (10, 40) to (30, 20), x 15 gives y 40 - 5 =
    // 35.
    if (s1_vertical) rx = s1a.x, ry = s2ymax - (rx - s2xmin);
    else ry = s1a.y, rx = s2xmax - (ry - s2ymin);
  } else {
    // Both slanted: Q's line taken at P's first x, averaged with P's first y.
    if (q1.x == q0.x || q1.y == q0.y) return false;
    double qslope = static_cast<double>(int64_t{q1.y} - q0.y) / static_cast<double>(int64_t{q1.x} - q0.x);
    double yq = q0.y + (p0.x - q0.x) * qslope;
    // The mean is the exact crossing height when the slopes are equal in size and opposite in
    // sign: P rising from (10, 10) and Q falling from (10, 30) to (30, 10) give yq 30, then (20,
    // 20).
    double yy = (yq + p0.y) / 2.0;
    double xx = q0.x + (yy - q0.y) / qslope;
    ry = static_cast<int64_t>(yy), rx = static_cast<int64_t>(xx);
  }
  (void)s1b;
  // The point was found on the carrier lines, so it must still fall within the extent of both
  // segments; touching an end is enough. The output is written only after this test.
  auto within = [&](const measure_point& a, const measure_point& b) {
    return rx >= std::min(a.x, b.x) && rx <= std::max(a.x, b.x) && ry >= std::min(a.y, b.y) &&
           ry <= std::max(a.y, b.y);
  };
  if (!within(p0, p1) || !within(q0, q1)) return false;
  *x = static_cast<int32_t>(rx), *y = static_cast<int32_t>(ry);
  return true;
}

void measure_coupling_window(const wire_typ* wire, int32_t* upper, int32_t* lower) {
  *upper = *lower = 0;
  if (!wire || !dp_conn_paired(wire)) return;
  const wire_typ* partner = find_hug_pair_wire(wire);
  if (!partner) return;
  int layer = partner->layer;
  int32_t w, w2, g;
  if (wire->shape && partner->shape && wire->shape->twoBitField() != 0 && partner->shape->twoBitField() != 0) {
    w = dp_wire_query(wire, wire->layer, 3, -1);
    w2 = dp_wire_query(partner, layer, 3, -1);
    g = dp_wire_query(partner, layer, 2, -1);
  } else {
    w = dp_pair_line_width(wire);
    w2 = dp_pair_line_width(partner);
    g = dp_wire_query(partner, layer, 0, -1);
  }
  // An unset value counts as nothing.
  w = std::max(w, 0), w2 = std::max(w2, 0), g = std::max(g, 0);
  // Half of both widths turns the gap between the wire edges into a distance between centre lines.
  // Widths of 100 and a gap of 120 with tolerances of plus 20 and minus 10 give an upper distance
  // of 241 and a lower one of 209; the extra unit on each side absorbs rounding.
  int32_t h = (w + w2) / 2;
  int32_t plus = dp_wire_query(partner, layer, 4, -1);
  int32_t minus = dp_wire_query(partner, layer, 5, -1);
  // A minus tolerance larger than the gap is ignored, not cut down to the gap.
  if (minus < 1 || minus > g) minus = 0;
  *upper = g + h + 1 + (plus > 0 ? plus : 0);
  *lower = g + h - minus - 1;
}

const measure_point* measure_zone_outline_of(const measure_point* line, int count, int32_t measure_distance) {
  measure_state& st = measure_state::instance();
  measure_point* dbl = st.b;
  measure_point* out = st.c;
  // The line is doubled below, so at most 999 points fit together with the end record.
  if (count <= 0 || count > kMeasurePoints / 2 - 1) {
    put_end(out, 0);
    return nullptr;
  }
  // A line that already stands in B is changed in place by the cleaning and doubling, so the
  // caller must not count on it afterwards.
  if (line != dbl)
    for (int i = 0; i < count; ++i) dbl[i] = line[i];
  int n = clean_points(dbl, count);
  // The line is walked there and back, so one pass along its left side goes round both sides. For
  // (100, 100) to (100, 200) at distance 10 the result is (110, 90), (90, 90), (90, 210), (110,
  // 210) and the first point again.
  for (int i = 0; i < n; ++i) dbl[n + i] = dbl[n - 1 - i];
  int m = 2 * n;
  put_end(dbl, m);
  const int32_t a = measure_distance;
  offsets o{a, static_cast<int32_t>(a * 1.414), static_cast<int32_t>(a / std::tan(67.5 * M_PI / 180.0) + 0.5),
            static_cast<int32_t>(a * 2.414)};
  int k = 0;
  for (int i = 0; i < m; ++i) {
    const measure_point& v = dbl[i];
    // Leaves room for a two-point cap, the closing point and the end record.
    if (k >= kMeasurePoints - 3) break;
    if (v.code == MP_ENDPOINT) {
      if (i + 1 >= m) break;
      const measure_point& nx = dbl[i + 1];
      // At the far end the doubled list holds the end point twice; the first copy is passed over
      // and the second, which knows the way back, makes the cap.
      if (nx.x == v.x && nx.y == v.y) continue;
      cap_corners(measure_direction(v.x, v.y, nx.x, nx.y), v.x, v.y, o, &out[k], &out[k + 1]);
      k += 2;
      continue;
    }
    if (i == 0 || i + 1 >= m) continue;
    int in = measure_direction(dbl[i - 1].x, dbl[i - 1].y, v.x, v.y);
    if (in == 0) continue;
    int outc = measure_direction(v.x, v.y, dbl[i + 1].x, dbl[i + 1].y);
    // Axis-parallel corners continue from the last outline point, so the points must be made in
    // walking order.
    measure_point prev = k > 0 ? out[k - 1] : v;
    out[k++] = measure_corner_point(in, outc, v.x, v.y, prev, o);
  }
  if (k == 0) {
    put_end(out, 0);
    return nullptr;
  }
  // The closed outline repeats its first point, because the readers take edges only between
  // neighbours.
  out[k] = out[0];
  ++k;
  k = clean_points(out, k);
  put_end(out, k);
  return out;
}

const measure_point* measure_zone_outline(const wire_typ* wire, int32_t measure_distance) {
  measure_state& st = measure_state::instance();
  int n = measure_centre_line(wire, st.b);
  return measure_zone_outline_of(st.b, n, measure_distance);
}

stretch_list* wire_stretch_list(const wire_typ* wire) {
  auto* list = wire ? static_cast<stretch_list*>(wire->uncoupled) : nullptr;
  // Membership is tested before the owner is read: a pointer that is not in the set may refer to a
  // deleted list and must not be followed.
  if (!list || !live_stretch_lists().count(list) || list->owner != wire) return nullptr;
  return list;
}

// A wire that carries a copied pointer gets a list of its own here, and the list of the original
// wire stays untouched.
static stretch_list* stretch_list_for(wire_typ* wire) {
  stretch_list* list = wire_stretch_list(wire);
  if (!list) {
    list = new stretch_list;
    list->owner = wire;
    live_stretch_lists().insert(list);
    wire->uncoupled = list;
  }
  return list;
}

int measure_uncoupled_stretches(wire_typ* wire) {
  if (!wire || !wire->net() || !wire->guide || !dp_conn_paired(wire) || !wire->shape) return -1;
  wire_typ* partner = partner_with_shapes(wire);
  if (!partner) return -1;
  measure_state& st = measure_state::instance();
  int32_t upper, lower;
  measure_coupling_window(wire, &upper, &lower);
  std::vector<stretch_point>& list = stretch_list_for(wire)->points;
  // Cleared before the centre line is checked, so a wire without a usable line reports length 0
  // and not an older result.
  list.clear();
  int n = measure_centre_line(wire, st.a);
  if (n < 2) return -1;
  const measure_point* line = st.a;
  bool on_upper = false, inside_upper = false, outside_lower = false;
  for (int pass = 0; pass < 2; ++pass) {
    // Fetched anew in each pass, because the outline of the first pass has rewritten array B.
    int pn = measure_centre_line(partner, st.b);
    const measure_point* outline = measure_zone_outline_of(st.b, pn, pass == 0 ? upper : lower);
    if (!outline) continue;
    add_crossings(list, line, n, outline);
    int where = measure_point_in_outline(line[0].x, line[0].y, outline);
    if (pass == 0) on_upper = where == 0, inside_upper = where > 0;
    else outside_lower = where < 0;
  }
  // Coupled means between the two outlines. The upper boundary itself still counts as coupled, the
  // lower one does not.
  bool start_coupled = on_upper || (inside_upper && outside_lower);
  // The list is read as pairs of entering and leaving an uncoupled stretch, so a wire that starts
  // uncoupled needs its first point as an entry.
  if (!start_coupled) list.insert(list.begin(), stretch_point{line[0].x, line[0].y, 0});
  // An odd count means the last stretch is still open, and it is closed at the end of the wire.
  if (list.size() % 2) list.push_back(stretch_point{line[n - 1].x, line[n - 1].y, n - 2});
  std::vector<stretch_point> pieces;
  for (size_t i = 0; i + 1 < list.size(); i += 2) {
    const stretch_point &entry = list[i], &exit = list[i + 1];
    pieces.push_back(entry);
    // A stretch that passes vertices is cut there. With entry on segment 0 and exit on segment 2
    // the pieces are entry to vertex 1, vertex 1 to vertex 2, and vertex 2 to exit, each on one
    // segment.
    for (int v = entry.segment + 1; v <= exit.segment && v < n; ++v) {
      pieces.push_back(stretch_point{line[v].x, line[v].y, v - 1});
      pieces.push_back(stretch_point{line[v].x, line[v].y, v});
    }
    pieces.push_back(exit);
  }
  list.clear();
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    const stretch_point &p = pieces[i], &q = pieces[i + 1];
    // A crossing exactly on a vertex leaves a piece without length, which is dropped as a whole
    // pair so that the count stays even.
    if (p.x == q.x && p.y == q.y && p.segment == q.segment) continue;
    list.push_back(p);
    list.push_back(q);
  }
  return 0;
}

double measure_uncoupled_length(const wire_typ* wire) {
  stretch_list* list = wire_stretch_list(wire);
  if (!list || list->points.size() % 2) return 0.0;
  double sum = 0.0;
  // The records were cut at the vertices, so the straight distance within each pair is the true
  // length along the wire.
  for (size_t i = 0; i + 1 < list->points.size(); i += 2)
    sum += measure_distance(list->points[i].x, list->points[i].y, list->points[i + 1].x, list->points[i + 1].y);
  return sum;
}

void measure_set_option(int option, int value) {
  measure_state& st = measure_state::instance();
  if (graphics_level > 0) run_command("mode measure");
  // Other option numbers store nothing, yet the view is still repainted.
  if (option >= 0 && option <= 3) st.options[option] = static_cast<uint8_t>(value);
  repaint_view(0);
}

namespace {
measure_pick_snap_fn pick_snap = nullptr;
}  // namespace

void set_measure_pick_snap_hook(measure_pick_snap_fn snap) { pick_snap = snap; }

bool measure_pick_wire(int32_t x, int32_t y) {
  constexpr double kPickRadiusPixels = 3.0;
  // The radius follows the zoom: at 10 design units per pixel it is 30 units.
  if (pick_snap) pick_snap(&x, &y, static_cast<int32_t>(kPickRadiusPixels * runner::view_units_per_pixel()));
  link_typ* found = nullptr;
  query_rect_objects(&found, x, y, x, y, 1, 255, 0, 0);
  bool picked = false;
  for (link_typ* l = found; l && !picked; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (!s || s->objKind() != OBJ_WIRE || !s->wire() || !dp_conn_paired(s->wire())) continue;
    // The first paired wire found wins; without a hit the wire measured before stays selected.
    measure_state::instance().wire = s->wire();
    picked = true;
  }
  free_links(found);
  return picked;
}

void measure_forget_wire_stretches(const wire_typ* wire) {
  stretch_list* list = wire_stretch_list(wire);
  if (!list) return;
  // The wire keeps its pointer, so the list must leave the set: from then on wire_stretch_list
  // rejects that pointer, also in copies of the wire.
  live_stretch_lists().erase(list);
  delete list;
}
