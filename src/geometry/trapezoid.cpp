/*
 * Stores trapezoids and triangles compactly in shape records, cuts polygons into such pieces, and
 * tests, splits and rotates them. Corners p1 and p2 span one parallel side, p3 and p4 the other;
 * classify_corners puts them in order, encode_trapezoid packs them into the box, two points and
 * two state bits, and triangle_vertices unpacks them again. Polygon cutting runs from
 * cut_window_polygon, which gathers edges, through best_polygon_cut to trapezoid_decompose, which
 * sweeps in two directions and keeps the better result. The overlap tests and the rotation work on
 * the unpacked corners, so they depend on the bits being right.
 */
#include "geometry/trapezoid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/area_points.h"
#include "geometry/edges.h"
#include "geometry/exact_geometry.h"
#include "geometry/path_outline_halves.h"
#include "geometry/path_outlines.h"
#include "geometry/point_lists.h"
#include "geometry/polygon_design_hooks.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using exact::ipt;

// Internal-error notes of this unit print at most four times each.
void note(int& counter, const char* text) {
  // Notes suppressed while tracing is off do not use up the limit.
  if (!trace_output_on || counter >= 4) return;
  ++counter;
  out_printf("%s", text);
}
int invalid_input_notes = 0, window_notes = 0, zero_edge_notes = 0, right_triangle_notes = 0;

bool class_v(int dir) { return dir == DIR_N || dir == DIR_S; }
bool class_h(int dir) { return dir == DIR_E || dir == DIR_W; }
bool same(const corner_point& a, const corner_point& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// -- encoding ------------------------------------------------------------------------------

void triangle_vertices(const shape_typ* s, corner_point& p1, corner_point& p2, corner_point& p3, corner_point& p4) {
  // The box supplies the outermost corner at each end and the stored points supply the inner ones;
  // the bits tell which parallel side owns which. In the vertical case p1 and p2 lie on the left
  // side, in the horizontal case on the bottom one.
  bool bit0 = s->stateBit(trapezoid_bits::kCorner0), bit1 = s->stateBit(trapezoid_bits::kCorner1);
  corner_point first{s->xpt, s->ypt}, size{s->xsize, s->ysize};
  if (class_v(s->dir())) {
    if (bit0) p1 = {s->xlo, s->ylo}, p3 = first;
    else p1 = first, p3 = {s->xhi, s->ylo};
    if (bit1) p2 = {s->xlo, s->yhi}, p4 = size;
    else p2 = size, p4 = {s->xhi, s->yhi};
  } else if (class_h(s->dir())) {
    if (bit0) p1 = {s->xlo, s->ylo}, p3 = first;
    else p1 = first, p3 = {s->xlo, s->yhi};
    if (bit1) p2 = {s->xhi, s->ylo}, p4 = size;
    else p2 = size, p4 = {s->xhi, s->yhi};
  } else {
    p1 = {s->xlo, s->ylo}, p2 = {s->xhi, s->yhi}, p3 = p4 = first;
  }
}

void encode_trapezoid(shape_typ* s, const corner_point& p1, const corner_point& p2, const corner_point& p3,
                      const corner_point& p4, bool vertical) {
  if (vertical) {
    // Expects the order classify_corners produces: lower or left side first, and each side from
    // low to high. For (0,0), (0,10), (6,2), (6,7) the box is 0,0 to 6,10, both bits are set, the
    // first point is (6,2) and the size point (6,7); decoding returns the same four corners.
    s->set(p1.x, std::min(p1.y, p3.y), p3.x, std::max(p2.y, p4.y));
    s->setStateBit(trapezoid_bits::kCorner0, p3.y >= p1.y);
    s->setStateBit(trapezoid_bits::kCorner1, p4.y < p2.y);
    // The first point is the higher of P1 and P3, the size point the lower
    // of P2 and P4.
    if (p3.y >= p1.y) s->setXYpt(p3.x, p3.y);
    else s->setXYpt(p1.x, p1.y);
    if (p4.y < p2.y) s->setXYsize(p4.x, p4.y);
    else s->setXYsize(p2.x, p2.y);
  } else {
    s->set(std::min(p1.x, p3.x), p1.y, std::max(p2.x, p4.x), p3.y);
    s->setStateBit(trapezoid_bits::kCorner0, p1.x <= p3.x);
    s->setStateBit(trapezoid_bits::kCorner1, p2.x > p4.x);
    if (p1.x <= p3.x) s->setXYpt(p3.x, p3.y);
    else s->setXYpt(p1.x, p1.y);
    if (p2.x > p4.x) s->setXYsize(p4.x, p4.y);
    else s->setXYsize(p2.x, p2.y);
  }
}

int classify_corners(corner_point& p1, corner_point& p2, corner_point& p3, corner_point& p4, int* degenerate) {
  // Bit 0 marks a collapsed first side, bit 1 a collapsed second side; 3 means that no area is
  // left.
  int deg = (same(p1, p2) ? 1 : 0) | (same(p3, p4) ? 2 : 0);
  if (degenerate) *degenerate = deg;
  int dir = point_pair_direction(p1.x, p1.y, p2.x, p2.y);
  // With one side collapsed, the pair p1 and p2 may give no axis direction, and the other pair
  // then decides.
  if (deg && !class_v(dir) && !class_h(dir)) dir = point_pair_direction(p3.x, p3.y, p4.x, p4.y);
  if (class_h(dir)) {
    // The pairs are swapped as wholes first, so that no corner changes its parallel side, and then
    // each side is ordered. (5,8), (1,8), (0,0), (9,0) becomes (0,0), (9,0), (1,8), (5,8). Corners
    // with any other direction stay as they came.
    if (p3.y < p1.y) std::swap(p1, p3), std::swap(p2, p4);
    if (p2.x < p1.x) std::swap(p1, p2);
    if (p4.x < p3.x) std::swap(p3, p4);
  } else if (class_v(dir)) {
    if (p3.x < p1.x) std::swap(p1, p3), std::swap(p2, p4);
    if (p2.y < p1.y) std::swap(p1, p2);
    if (p4.y < p3.y) std::swap(p3, p4);
  }
  return dir;
}

shape_typ* make_trapezoid_shape(void* owner, int objKind, corner_point p1, corner_point p2, corner_point p3,
                                corner_point p4, int zlo, int zhi, bool polygon_part) {
  int deg = 0;
  int dir = classify_corners(p1, p2, p3, p4, &deg);
  // Two collapsed sides yield no shape, so callers must cope with null; one collapsed side makes a
  // triangle.
  if (deg == 3) return nullptr;
  shape_typ* s = polygon_part ? static_cast<shape_typ*>(new_polygon_part(nullptr)) : new_shape(nullptr);
  s->setShapeKind(deg ? TRIANGLE : TRAPEZOID);
  s->setOwner(owner, objKind);
  s->setDir(dir);
  s->setDiameter(0);
  s->setLayers(zlo, zhi);
  encode_trapezoid(s, p1, p2, p3, p4, class_v(dir));
  return s;
}

void copy_corner_bits(shape_typ* to, const shape_typ* from) {
  // The same box and points decode to different corners under different bits, so a copy has to
  // carry them along. Other state of the target is kept.
  constexpr uint32_t mask = trapezoid_bits::kCorner0 | trapezoid_bits::kCorner1 | trapezoid_bits::kSecondPair;
  to->state = (to->state & ~mask) | (from->state & mask);
}

shape_typ* copy_trapezoid_shape(const shape_typ* s) {
  shape_typ* c = new_shape(s);
  c->next = nullptr;
  copy_corner_bits(c, s);
  return c;
}

int trapezoid_point_ring(const shape_typ* s, point_typ** out) {
  *out = nullptr;
  int k = s->shapeKind();
  if (k == PATH || k == RECTANGLE) return rect_point_ring(s->xlo, s->ylo, s->xhi, s->yhi, out);
  if (k != TRIANGLE && k != TRAPEZOID) return 0;
  corner_point p[4];
  triangle_vertices(s, p[0], p[1], p[2], p[3]);
  // The outline runs p1, p2, p4, p3; taken in numeric order it would cross itself. A triangle
  // repeats one corner, and the ring still has four points.
  const corner_point order[4] = {p[0], p[1], p[3], p[2]};
  point_typ* tail = nullptr;
  for (const corner_point& c : order) {
    point_typ* n = new_point();
    n->x = c.x, n->y = c.y;
    if (tail) tail->next = n;
    else *out = n;
    tail = n;
  }
  return 4;
}

// -- the decomposition -------------------------------------------------------------------------

namespace {

struct vertex_run {
  std::vector<corner_point> v;  // first points in ring order
};

// The turn at the extreme vertex k of the ring: -1 counter-clockwise, 1
// clockwise, 0 when it cannot be told.
int ring_orientation(const std::vector<corner_point>& v, size_t k) {
  // At an extreme vertex the ring is convex, so the turn there tells the direction of the whole
  // ring; at another vertex it might be a dent.
  size_t n = v.size();
  const corner_point& s = v[k];
  const corner_point& pred = v[(k + n - 1) % n];
  const corner_point& succ = v[(k + 1) % n];
  int o = orientation_sign(s.x, s.y, pred.x, pred.y, succ.x, succ.y);
  if (o != 0) return o;
  // With no turn to measure, a vertical neighbour decides. Arriving from above at the leftmost,
  // lowest vertex means running down the left flank, which is counter-clockwise; leaving upward
  // from it is clockwise.
  if (pred.x == s.x && pred.y > s.y) return -1;
  if (pred.x == s.x && pred.y < s.y) return 1;
  if (succ.x == s.x && succ.y > s.y) return 1;
  if (succ.x == s.x && succ.y < s.y) return -1;
  // As a last resort a temporary point chain is built, and its circulation is taken from
  // left_most; the chain is freed before returning.
  point_typ* ring = nullptr;
  point_typ* tail = nullptr;
  for (const corner_point& c : v) {
    point_typ* p = new_point();
    p->x = c.x, p->y = c.y;
    chain_point_in_order(&ring, &tail, p, true);
  }
  int circ = left_most(ring);
  free_point_chain(ring);
  return circ == CIRCULATION_CW ? 1 : (circ == CIRCULATION_CCW ? -1 : 0);
}

// Adds the ring's edges (vertical ones left out) so that it enters the scan
// clockwise (outer border) or counter-clockwise (window).
bool collect_ring(const std::vector<corner_point>& v, bool window, std::vector<edge_typ>& edges) {
  size_t n = v.size();
  if (n <= 2) return false;
  size_t counted = 0, k = 0;
  for (size_t i = 0; i < n; ++i) {
    const corner_point& a = v[i];
    const corner_point& b = v[(i + 1) % n];
    if (!same(a, b) && a.x != b.x) ++counted;
    // The outer border uses its leftmost vertex, the lowest of several; a window uses its lowest
    // vertex, the leftmost of several. The choice only has to be extreme for ring_orientation to
    // work.
    bool better = window ? (v[i].y < v[k].y || (v[i].y == v[k].y && v[i].x < v[k].x))
                         : (v[i].x < v[k].x || (v[i].x == v[k].x && v[i].y < v[k].y));
    if (better) k = i;
  }
  // A ring made of vertical or zero-length edges encloses nothing and gives the sweep nothing to
  // pair.
  if (counted == 0) return false;
  if (!window && n > 4) {
    point_typ* ring = nullptr;
    point_typ* tail = nullptr;
    for (const corner_point& c : v) {
      point_typ* p = new_point();
      p->x = c.x, p->y = c.y;
      chain_point_in_order(&ring, &tail, p, true);
    }
    int crossing = check_polygon_crossing_edges(ring);
    free_point_chain(ring);
    if (crossing) return false;
  }
  int o = ring_orientation(v, k);
  if (o == 0) return false;
  // Opposite directions are what let borders and windows share one edge list. Nothing has been
  // appended up to here, so a rejected ring leaves the list unchanged.
  bool backwards = window ? o == 1 : o == -1;
  for (size_t i = 0; i < n; ++i) {
    const corner_point& a = v[i];
    const corner_point& b = v[(i + 1) % n];
    if (same(a, b) || a.x == b.x) continue;
    edge_typ e;
    if (backwards) make_edge(&e, b.x, b.y, a.x, a.y);
    else make_edge(&e, a.x, a.y, b.x, b.y);
    edges.push_back(e);
  }
  return true;
}

bool horizontal(const edge_typ& e) { return e.y1 == e.y2; }
bool vertical(const edge_typ& e) { return e.x1 == e.x2; }

shape_typ* piece_rectangle(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool centre, int layer, bool part) {
  // The sum is formed in 64 bits because two large coordinates could overflow 32. Without the
  // centre flag the centre fields are stored as zero.
  int32_t cx = centre ? static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2) : 0;
  int32_t cy = centre ? static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) / 2) : 0;
  shape_typ* s = part ? static_cast<shape_typ*>(new_polygon_part(nullptr)) : new_shape(nullptr);
  set_shape_fields(s, RECTANGLE, nullptr, OBJ_TERM, DIR_N, cx, cy, xhi - xlo, yhi - ylo, 0, xlo, ylo, xhi, yhi, layer,
                   layer);
  return s;
}

}  // namespace

double shared_cut_length(const edge_typ* seg, int count) {
  // Right sides and left sides of the trapezoids, by their x; the length two
  // neighbours share is the overlap of a right side and a left side at one x.
  struct side {
    int32_t x, lo, hi;
  };
  std::vector<side> rights, lefts;
  // Segments come in pairs, the lower edge and then the upper one; their start points bound the
  // left side of a trapezoid and their end points the right side.
  for (int i = 0; i + 1 < count; i += 2) {
    const edge_typ& lo = seg[i];
    const edge_typ& up = seg[i + 1];
    lefts.push_back({lo.x1, lo.y1, up.y1});
    rights.push_back({lo.x2, lo.y2, up.y2});
  }
  auto order = [](const side& a, const side& b) { return a.x != b.x ? a.x < b.x : a.lo < b.lo; };
  std::sort(rights.begin(), rights.end(), order);
  std::sort(lefts.begin(), lefts.end(), order);
  double sum = 0;
  size_t i = 0, j = 0;
  while (i < rights.size() && j < lefts.size()) {
    if (rights[i].x < lefts[j].x) {
      ++i;
    } else if (lefts[j].x < rights[i].x) {
      ++j;
    } else {
      int32_t x = rights[i].x;
      size_t i2 = i, j2 = j;
      while (i2 < rights.size() && rights[i2].x == x) ++i2;
      while (j2 < lefts.size() && lefts[j2].x == x) ++j2;
      // Both groups are sorted and disjoint within themselves.
      size_t a = i, b = j;
      while (a < i2 && b < j2) {
        // A right side from 0 to 8 and a left side from 5 to 12 at the same x share 3. Taking the
        // difference in double avoids integer overflow.
        double lo = std::max(rights[a].lo, lefts[b].lo), hi = std::min(rights[a].hi, lefts[b].hi);
        if (hi > lo) sum += hi - lo;
        // The side that ends first cannot meet anything further up, while the other may still
        // overlap the next one, so just the former is passed.
        if (rights[a].hi < lefts[b].hi) ++a;
        else ++b;
      }
      i = i2, j = j2;
    }
  }
  return sum;
}

int trapezoid_decompose(int count, edge_typ* edges, edge_list* out) {
  if (count <= 0) return 0;
  // The flag is shared with the matching callback of the sweeps. It is reset here and read once
  // after both of them, so a failure in either one counts.
  slab_match_failed = false;
  sort_edges(edges, count);
  edge_list a;
  edge_sweep(count, edges, &a, match_trapezoid_segments);
  // The second attempt sweeps the outlines of the first result turned by a quarter, which gives
  // cuts in the other direction. Edges that are vertical after turning are left out, as in
  // collect_ring.
  std::vector<edge_typ> turned;
  for (int i = 0; i + 1 < a.count; i += 2) {
    edge_typ sides[4];
    trapezoid_outline_edges(a.items[i], a.items[i + 1], -1, sides);
    for (const edge_typ& e : sides)
      if (e.x1 != e.x2) turned.push_back(e);
  }
  edge_list b;
  if (!turned.empty()) {
    sort_edges(turned.data(), static_cast<int>(turned.size()));
    edge_sweep(static_cast<int>(turned.size()), turned.data(), &b, match_trapezoid_segments);
  }
  if (slab_match_failed) {
    edge_list_free(&a);
    edge_list_free(&b);
    return -1;
  }
  edge_list* keep;
  // The shorter total of shared sides wins, meaning fewer or shorter seams between the pieces. On
  // a tie the turned result is kept, unless it is empty.
  if (shared_cut_length(a.items, a.count) < shared_cut_length(b.items, b.count) || b.count == 0) {
    keep = &a;
    edge_list_free(&b);
  } else {
    // The winning edges are still in turned coordinates and go back by the opposite quarter.
    for (int i = 0; i < b.count; ++i) {
      rotate_point_quarter(b.items[i].x1, b.items[i].y1, 1);
      rotate_point_quarter(b.items[i].x2, b.items[i].y2, 1);
    }
    keep = &b;
    edge_list_free(&a);
  }
  *out = *keep;
  // The struct copy handed the kept list's storage to the caller, who must free it; that is why
  // just the losing list is freed above. The count is in segments, two for each piece.
  return out->count;
}

shape_typ* best_polygon_cut(edge_list* edges, const shape_typ* polygon, bool part) {
  int layer = polygon ? polygon->zlo : 0;
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  auto add = [&](shape_typ* s) {
    // make_trapezoid_shape returns null for a piece without area, which is simply left out of the
    // chain.
    if (!s) return;
    s->next = nullptr;
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  };
  if (edges->count < 2) return nullptr;
  // Two edges already describe one piece, so no sweep is needed.
  if (edges->count == 2) {
    const edge_typ& e = edges->items[0];
    const edge_typ& f = edges->items[1];
    if (horizontal(e) && horizontal(f) && e.x1 == f.x1 && e.x2 == f.x2) {
      add(piece_rectangle(e.x1, std::min(e.y1, f.y1), e.x2, std::max(e.y1, f.y1), true, layer, part));
    } else if (vertical(e) && vertical(f) && std::min(e.y1, e.y2) == std::min(f.y1, f.y2) &&
               std::max(e.y1, e.y2) == std::max(f.y1, f.y2)) {
      add(piece_rectangle(std::min(e.x1, f.x1), std::min(e.y1, e.y2), std::max(e.x1, f.x1), std::max(e.y1, e.y2), true,
                          layer, part));
    } else {
      // Axis-parallel edges are themselves the parallel sides. Otherwise they are the legs, and
      // the parallel sides join their starts and their ends: (0,0)-(6,2) with (0,10)-(6,7) gives a
      // left side from (0,0) to (0,10) and a right side from (6,2) to (6,7).
      bool orth = (horizontal(e) || vertical(e)) && (horizontal(f) || vertical(f));
      corner_point p1, p2, p3, p4;
      if (orth) p1 = {e.x1, e.y1}, p2 = {e.x2, e.y2}, p3 = {f.x1, f.y1}, p4 = {f.x2, f.y2};
      else p1 = {e.x1, e.y1}, p3 = {e.x2, e.y2}, p2 = {f.x1, f.y1}, p4 = {f.x2, f.y2};
      add(make_trapezoid_shape(nullptr, OBJ_TERM, p1, p2, p3, p4, layer, layer, part));
    }
    return head;
  }
  edge_list segs;
  int n = trapezoid_decompose(edges->count, edges->items, &segs);
  // Zero segments are reported, a failed match (-1) is not; either way the caller gets null.
  if (n <= 0) {
    if (n == 0) note(zero_edge_notes, "## Internal Error: Best cut for polygon decomposition yields 0 edgeCount\n");
    edge_list_free(&segs);
    return nullptr;
  }
  for (int i = 0; i + 1 < segs.count; i += 2) {
    const edge_typ& lo = segs.items[i];
    const edge_typ& up = segs.items[i + 1];
    bool rect_h = horizontal(lo) && horizontal(up) && std::min(lo.x1, lo.x2) == std::min(up.x1, up.x2) &&
                  std::max(lo.x1, lo.x2) == std::max(up.x1, up.x2);
    bool rect_v = vertical(lo) && vertical(up) && std::min(lo.y1, lo.y2) == std::min(up.y1, up.y2) &&
                  std::max(lo.y1, lo.y2) == std::max(up.y1, up.y2);
    if (rect_h || rect_v) {
      int32_t xlo = std::min({lo.x1, lo.x2, up.x1, up.x2}), xhi = std::max({lo.x1, lo.x2, up.x1, up.x2});
      int32_t ylo = std::min({lo.y1, lo.y2, up.y1, up.y2}), yhi = std::max({lo.y1, lo.y2, up.y1, up.y2});
      // Pieces without width or height are dropped here.
      if (xlo < xhi && ylo < yhi) add(piece_rectangle(xlo, ylo, xhi, yhi, false, layer, part));
      continue;
    }
    // The starts of the two segments form one parallel side and the ends the other. Results that
    // were turned back may come in another order, which classify_corners sorts out.
    add(make_trapezoid_shape(nullptr, OBJ_TERM, {lo.x1, lo.y1}, {up.x1, up.y1}, {lo.x2, lo.y2}, {up.x2, up.y2}, layer,
                             layer, part));
  }
  edge_list_free(&segs);
  return head;
}

bool cut_window_polygon(shape_typ* chain, shape_typ** out) {
  *out = nullptr;
  std::vector<edge_typ> edges;
  bool part = chain && chain->isPolygonPart();
  const shape_typ* first_polygon = nullptr;
  for (shape_typ* s = chain; s;) {
    if (s->shapeKind() != POLYGON) {
      s = s->next;
      continue;
    }
    if (!first_polygon) first_polygon = s;
    std::vector<corner_point> ring;
    shape_typ* r = s;
    // A polygon is a run of POLYGON shapes, each contributing its first point; the run stops at
    // the next start mark, at another kind of shape or at the end of the chain. Afterwards r is
    // where the outer loop resumes.
    do {
      ring.push_back({r->xpt, r->ypt});
      r = r->next;
    } while (r && r->shapeKind() == POLYGON && !r->polygonStart());
    if (!collect_ring(ring, false, edges)) {
      note(invalid_input_notes, "## Invalid input polygon data\n");
      // One bad border gives up the whole chain, and the output stays null.
      return false;
    }
    if (s->isPolygonPart()) {
      for (const std::vector<corner_point>& wv : polygon_part_windows(s)) {
        if (wv.size() < 3) continue;
        std::vector<edge_typ> window_edges;
        if (!collect_ring(wv, true, window_edges)) {
          note(window_notes, "## Cut Window thrown away during the polygon boundary due to erro\n");
          // Leaving the loop skips this window and those after it in the same part; the border's
          // edges stay in.
          break;
        }
        edges.insert(edges.end(), window_edges.begin(), window_edges.end());
      }
    }
    s = r;
  }
  edge_list list;
  // The list borrows the vector's storage, so it must not go to edge_list_free, and the vector
  // must not grow while the list is in use.
  list.items = edges.data();
  list.count = static_cast<int>(edges.size());
  list.capacity = list.count;
  shape_typ* pieces = best_polygon_cut(&list, first_polygon, part);
  if (!pieces) return false;
  shape_typ* last = pieces;
  while (last->next) last = last->next;
  last->next = nullptr;
  *out = pieces;
  return true;
}

// -- right triangles and the split -------------------------------------------------------------

bool is_right_triangle(const shape_typ* s) {
  if (s->shapeKind() != TRIANGLE) return false;
  corner_point p1, p2, p3, p4;
  triangle_vertices(s, p1, p2, p3, p4);
  if (class_v(s->dir())) {
    // Only a right angle between axis-parallel legs counts: the apex must be level with an end of
    // the parallel side. For the side (0,0)-(0,10) the apex (6,10) qualifies, whereas (5,5) does
    // not, although its angle is also 90 degrees.
    if (!same(p1, p2)) return same(p3, p4) && (p3.y == p1.y || p3.y == p2.y);
    return p1.y == p3.y || p1.y == p4.y;
  }
  if (class_h(s->dir())) {
    if (!same(p1, p2)) return same(p3, p4) && (p3.x == p1.x || p3.x == p2.x);
    return p1.x == p3.x || p1.x == p4.x;
  }
  return false;
}

int get_right_triangle_vertices(corner_point& p1, corner_point& p2, corner_point& p3, corner_point& p4, int mode) {
  if (mode == 0) return 0;
  if (mode == 3) {
    // Swapping the last two corners turns the paired order into outline order.
    std::swap(p3, p4);
    return 0;
  }
  // The three distinct corners.
  corner_point v[4] = {p1, p2, p3, p4};
  // A triangle arrives as four corners with one repeated; this keeps the distinct ones in their
  // first order.
  corner_point d[3];
  int n = 0;
  for (const corner_point& c : v) {
    bool seen = false;
    for (int i = 0; i < n; ++i) seen = seen || same(d[i], c);
    if (!seen && n < 3) d[n++] = c;
  }
  if (mode != 2) {
    // Any mode other than 0, 2 and 3 ends here, with the distinct corners first and the last one
    // repeated to fill the four places.
    p1 = d[0], p2 = n > 1 ? d[1] : d[0], p3 = n > 2 ? d[2] : p2, p4 = p3;
    return 0;
  }
  int right = -1;
  if (n == 3)
    for (int i = 0; i < 3 && right < 0; ++i) {
      const corner_point& a = d[(i + 1) % 3];
      const corner_point& b = d[(i + 2) % 3];
      const corner_point& c = d[i];
      // The right angle is at the corner that shares x with one of the others and y with the
      // remaining one.
      if ((a.x == c.x && b.y == c.y) || (a.y == c.y && b.x == c.x)) right = i;
    }
  if (right < 0) {
    note(right_triangle_notes, "get_right_triangle_vertices: ## Not a right triangle\n");
    return 0;
  }
  corner_point v3 = d[right], v1 = d[(right + 1) % 3], v2 = d[(right + 2) % 3];
  if (orientation_sign(v3.x, v3.y, v1.x, v1.y, v2.x, v2.y) > 0) std::swap(v1, v2);
  // Keep the triangle to the left of v1 -> v2.
  int64_t cr = (static_cast<int64_t>(v2.x) - v1.x) * (static_cast<int64_t>(v3.y) - v1.y) -
               (static_cast<int64_t>(v2.y) - v1.y) * (static_cast<int64_t>(v3.x) - v1.x);
  if (cr < 0) std::swap(v1, v2);
  p1 = v1, p2 = v2, p3 = v3, p4 = v3;
  int32_t xlo = std::min({v1.x, v2.x, v3.x}), ylo = std::min({v1.y, v2.y, v3.y});
  // The result names the place of the right angle: 1 lower left, 2 lower right, 3 upper right, 4
  // upper left. The zero returned earlier means that no such corner was determined.
  bool left = v3.x == xlo, low = v3.y == ylo;
  if (left && low) return 1;
  if (!left && low) return 2;
  if (!left && !low) return 3;
  return 4;
}

bool split_trapezoid(const shape_typ* s, shape_typ& rect, shape_typ& tri1, shape_typ& tri2) {
  // The outputs start out as deleted shapes, so a caller can tell which pieces were produced.
  rect.setShapeKind(DELETED_SHAPE);
  tri1.setShapeKind(DELETED_SHAPE);
  tri2.setShapeKind(DELETED_SHAPE);
  bool bit0 = s->stateBit(trapezoid_bits::kCorner0), bit1 = s->stateBit(trapezoid_bits::kCorner1);
  auto triangle = [&](shape_typ& t, corner_point a, corner_point b, corner_point c, corner_point d, bool vertical) {
    // The whole source is copied first to inherit its owner and layers; the link is then cleared
    // so that the piece does not point into the source's chain.
    t = *s;
    t.next = nullptr;
    t.setShapeKind(TRIANGLE);
    int deg = 0;
    int dir = classify_corners(a, b, c, d, &deg);
    t.setDir(dir);
    encode_trapezoid(&t, a, b, c, d, vertical);
  };
  auto rectangle = [&](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    rect = *s;
    rect.next = nullptr;
    rect.setShapeKind(RECTANGLE);
    rect.setDir(DIR_N);
    rect.set(xlo, ylo, xhi, yhi);
    rect.setCentreFromBox();
  };
  bool trap = s->shapeKind() == TRAPEZOID;
  if (class_v(s->dir())) {
    // ypt is the higher of the two lower corners and ysize the lower of the two upper ones. If
    // they are reversed, the sides have no common band and there is no rectangle to cut out.
    if (s->ysize < s->ypt) return false;
    // For (0,0), (0,10), (6,2), (6,7) the rectangle spans y 2 to 7, with one triangle below it and
    // one above. The triangle (0,0), (0,10), (6,5) has both values at 5 and splits into two right
    // triangles without a rectangle.
    if (trap && s->ysize > s->ypt) rectangle(s->xlo, s->ypt, s->xhi, s->ysize);
    if (s->ypt > s->ylo) {
      if (bit0) triangle(tri1, {s->xlo, s->ylo}, {s->xlo, s->ypt}, {s->xhi, s->ypt}, {s->xhi, s->ypt}, true);
      else triangle(tri1, {s->xlo, s->ypt}, {s->xlo, s->ypt}, {s->xhi, s->ylo}, {s->xhi, s->ypt}, true);
    }
    if (s->ysize < s->yhi) {
      if (bit1) triangle(tri2, {s->xlo, s->ysize}, {s->xlo, s->yhi}, {s->xhi, s->ysize}, {s->xhi, s->ysize}, true);
      else triangle(tri2, {s->xlo, s->ysize}, {s->xlo, s->ysize}, {s->xhi, s->ysize}, {s->xhi, s->yhi}, true);
    }
    return true;
  }
  if (class_h(s->dir())) {
    // The same split with the axes exchanged: the rectangle lies between xpt and xsize, the
    // triangles to its left and right.
    if (s->xsize < s->xpt) return false;
    if (trap && s->xsize > s->xpt) rectangle(s->xpt, s->ylo, s->xsize, s->yhi);
    if (s->xpt > s->xlo) {
      if (bit0) triangle(tri1, {s->xlo, s->ylo}, {s->xpt, s->ylo}, {s->xpt, s->yhi}, {s->xpt, s->yhi}, false);
      else triangle(tri1, {s->xpt, s->ylo}, {s->xpt, s->ylo}, {s->xlo, s->yhi}, {s->xpt, s->yhi}, false);
    }
    if (s->xsize < s->xhi) {
      if (bit1) triangle(tri2, {s->xsize, s->ylo}, {s->xhi, s->ylo}, {s->xsize, s->yhi}, {s->xsize, s->yhi}, false);
      else triangle(tri2, {s->xsize, s->ylo}, {s->xsize, s->ylo}, {s->xsize, s->yhi}, {s->xhi, s->yhi}, false);
    }
    return true;
  }
  return false;
}

// -- overlap tests ---------------------------------------------------------------------------

namespace {

// The shape's outline as a convex ring: a TRIANGLE or TRAPEZOID by its
// corners, anything else by its box.
int convex_corners(const shape_typ* s, ipt* v) {
  int k = s->shapeKind();
  if (k == TRIANGLE || k == TRAPEZOID) {
    corner_point p[4];
    triangle_vertices(s, p[0], p[1], p[2], p[3]);
    v[0] = {p[0].x, p[0].y}, v[1] = {p[1].x, p[1].y}, v[2] = {p[3].x, p[3].y}, v[3] = {p[2].x, p[2].y};
  } else {
    v[0] = {s->xlo, s->ylo}, v[1] = {s->xhi, s->ylo}, v[2] = {s->xhi, s->yhi}, v[3] = {s->xlo, s->yhi};
  }
  // Removing repeated corners turns a triangle's four entries into three; callers must use the
  // returned count. The array needs room for four.
  return exact::dedupe(v, 4);
}

bool boxes_near(const shape_typ* a, const shape_typ* b, int64_t d) {
  // A cheap rejection before the exact tests. Boxes exactly d apart still pass, and 64-bit sums
  // keep coordinates near the limits from wrapping.
  return static_cast<int64_t>(a->xlo) - d <= b->xhi && b->xlo <= static_cast<int64_t>(a->xhi) + d &&
         static_cast<int64_t>(a->ylo) - d <= b->yhi && b->ylo <= static_cast<int64_t>(a->yhi) + d;
}

}  // namespace

bool trapezoid_shape_overlap(const shape_typ* a, const shape_typ* b, int32_t d) {
  if (!boxes_near(a, b, d)) return false;
  ipt va[4], vb[4];
  int na = convex_corners(a, va), nb = convex_corners(b, vb);
  return exact::convex_within(va, na, vb, nb, d);
}

bool disc_trapezoid_overlap(const shape_typ* t, int32_t x, int32_t y, int32_t radius, int32_t d) {
  ipt v[4];
  int n = convex_corners(t, v);
  return exact::point_convex_within({x, y}, v, n, static_cast<int64_t>(radius) + d);
}

// Measured in half units (corners and centre doubled, the reach the
// diameter plus twice the clearance), so that an odd diameter keeps its
// true radius.
bool disc_trapezoid_within_halves(const shape_typ* t, int32_t x, int32_t y, int64_t twice_reach) {
  ipt v[4];
  int n = convex_corners(t, v);
  // Corners, centre and reach must be doubled together, or the distances would not compare.
  for (int i = 0; i < n; ++i) v[i] = {2 * v[i].x, 2 * v[i].y};
  return exact::point_convex_within({2 * static_cast<int64_t>(x), 2 * static_cast<int64_t>(y)}, v, n, twice_reach);
}

bool circle_trapezoid_overlap(const shape_typ* t, const shape_typ* circle, int32_t d) {
  if (!boxes_near(t, circle, d)) return false;
  // Diameter 5 with clearance 3 gives 11 half units, a true reach of 5.5; halving the diameter as
  // an integer would have given 5.
  return disc_trapezoid_within_halves(t, circle->xpt, circle->ypt,
                                      static_cast<int64_t>(circle->diameter) + 2 * static_cast<int64_t>(d));
}

// A path is measured in half units too: an odd width keeps its true half,
// at its round ends or in its square outline.
bool path_trapezoid_overlap(const shape_typ* t, const shape_typ* path, int32_t d) {
  if (!boxes_near(t, path, d)) return false;
  ipt v[4];
  int n = convex_corners(t, v);
  for (int i = 0; i < n; ++i) v[i] = {2 * v[i].x, 2 * v[i].y};
  // A square-ended path is compared by its outline, which already contains the width, so the reach
  // is just the doubled clearance. Otherwise the centre line is used, and the width goes into the
  // reach.
  if (path->squareMode() && path->diameter > 0) {
    ipt o[4];
    int m = path_outline_halves(path, o);
    return exact::convex_within(v, n, o, m, 2 * static_cast<int64_t>(d));
  }
  return exact::segment_convex_within({2 * static_cast<int64_t>(path->xpt), 2 * static_cast<int64_t>(path->ypt)},
                                      {2 * static_cast<int64_t>(path->xsize), 2 * static_cast<int64_t>(path->ysize)},
                                      v, n, static_cast<int64_t>(path->diameter) + 2 * static_cast<int64_t>(d));
}

bool rect_to_line_db(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2, int32_t distance) {
  box_typ b(xlo, ylo, xhi, yhi);
  return rect_to_line(b, x1, y1, x2, y2, distance);
}

// -- transformations ------------------------------------------------------------------------------

void rotate_trapezoid_shape(shape_typ* s, int32_t bx, int32_t by, double angle, int mirror, shape_typ** out) {
  *out = nullptr;
  double a = std::fmod(angle, 360.0);
  // fmod keeps the sign of the angle, so -90 is brought to 270, which becomes quarter 3 below.
  if (a < 0) a += 360.0;
  double rem = std::fmod(a, 90.0);
  corner_point p[4];
  triangle_vertices(s, p[0], p[1], p[2], p[3]);
  double rad = a * std::acos(-1.0) / 180.0;
  double c = std::cos(rad), sn = std::sin(rad);
  int quarter = static_cast<int>(std::lround(a / 90.0)) & 3;
  for (corner_point& q : p) {
    int64_t x = static_cast<int64_t>(q.x) - bx, y = static_cast<int64_t>(q.y) - by;
    // Mirroring happens about the base point and before the rotation; swapping the two would give
    // a different result for most angles.
    if (mirror & 1) x = -x;
    if (mirror & 2) y = -y;
    int64_t rx, ry;
    // Quarter turns just exchange and negate integers, so they are exact: one quarter takes (4,1)
    // to (-1,4). Other angles round each corner to the nearest unit.
    if (rem == 0) {
      switch (quarter) {
        case 0: rx = x, ry = y; break;
        case 1: rx = -y, ry = x; break;
        case 2: rx = -x, ry = -y; break;
        default: rx = y, ry = -x; break;
      }
    } else {
      rx = std::llround(x * c - y * sn), ry = std::llround(x * sn + y * c);
    }
    q.x = static_cast<int32_t>(rx + bx), q.y = static_cast<int32_t>(ry + by);
  }
  // After a quarter turn the parallel sides still follow an axis, so the shape is encoded again in
  // place and returned itself. Corner order and direction may have changed, hence the new
  // classification.
  if (rem == 0) {
    int deg = 0;
    int dir = classify_corners(p[0], p[1], p[2], p[3], &deg);
    s->setDir(dir);
    encode_trapezoid(s, p[0], p[1], p[2], p[3], class_v(dir));
    *out = s;
    return;
  }
  // At other angles the compact form no longer fits, so the outline becomes a polygon that is cut
  // into new shapes. The source is left as it was, and the caller has to tell this case from the
  // one where the output is the source itself.
  const corner_point ring[4] = {p[0], p[1], p[3], p[2]};
  shape_builder_state& b = shape_builder();
  // create_shape appends to the shared builder, so its chain is set aside while the border is
  // built and put back before decomposing; otherwise the border's edges would end up in the
  // caller's chain.
  shape_typ* saved_head = b.head;
  shape_typ* saved_tail = b.tail;
  b.head = b.tail = nullptr;
  for (int i = 0; i < 4; ++i) {
    const corner_point& u = ring[i];
    const corner_point& w = ring[(i + 1) & 3];
    shape_typ* e = create_shape(POLYGON, OBJ_TERM, 0, u.x, u.y, w.x, w.y, 0, std::min(u.x, w.x), std::min(u.y, w.y),
                                std::max(u.x, w.x), std::max(u.y, w.y), nullptr);
    e->copyLayers(*s);
  }
  shape_typ* border = b.head;
  b.head = saved_head, b.tail = saved_tail;
  shape_typ* pieces = nullptr;
  decompose_shape(border, &pieces, kDecomposeInner, false);
  release_shape_chain(border, false);
  // The border was built as OBJ_TERM, so the pieces take over the source's object kind here.
  // Pieces still marked POLYGON are turned into paths.
  for (shape_typ* q = pieces; q; q = q->next) {
    if (s->objKind() != OBJ_TERM) q->setObjKind(s->objKind());
    if (q->shapeKind() == POLYGON) q->setShapeKind(PATH);
  }
  *out = pieces;
}
