/*
 * Cuts the routing area into rectangles. The boundary's edges and those of the component outlines
 * on layer 1 go into one edge list, with the outlines wound against the boundary so that they
 * count as holes. A trapezoid decomposition turns that list into pairs of edges, and each pair
 * becomes a conduit. Lists are handed over by appending to the caller's pointer, which then owns
 * them; show_conduits uses this to replace the global list.
 */
#include "route/global/conduits.h"

#include <algorithm>
#include <climits>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "geometry/edges.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "runtime/display_hooks.h"
#include "route/global/conduit_pool.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// A zlo of 0 passes whatever zhi is.
bool reaches_layer_1(const shape_typ* s) { return s->zlo == 0 || (s->zlo <= 1 && s->zhi >= 1); }

// Twice the signed area the edges enclose, by their windings (positive for
// one sense of travel, negative for the other).
double winding_area(const edge_typ* e, int from, int to) {
  double a = 0;
  // The products are taken in double, since sums and differences of 32-bit coordinates can
  // overflow. A box of 10 by 5 gives 100 or -100, depending on its sense of travel.
  for (int i = from; i < to; ++i) a += double(e[i].winding) * (double(e[i].x2) - e[i].x1) * (double(e[i].y1) + e[i].y2);
  return a;
}

void add_chain_edges(edge_list* list, const shape_typ* chain) {
  auto* cursor = const_cast<shape_typ*>(chain);
  while (cursor) shape_edges(list, &cursor, false);
}

void add_box_edges(edge_list* list, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  // The first corner is repeated at the end so that four edges close the ring.
  const int32_t pts[5][2] = {{xlo, ylo}, {xlo, yhi}, {xhi, yhi}, {xhi, ylo}, {xlo, ylo}};
  for (int i = 0; i < 4; ++i) {
    edge_typ e;
    make_edge(&e, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]);
    edge_list_append(list, e);
  }
}

}  // namespace

conduit_typ* new_conduit_rect(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const int n = design_layer_count;
  conduit_typ* c = alloc_conduit(n);
  c->xlo = xlo, c->ylo = ylo, c->xhi = xhi, c->yhi = yhi;
  // A square counts as wide. Odd layers run along the longer side and even layers across it: a box
  // 100 wide and 300 high gets the codes 1, 2, 1, 2 from layer 1 on.
  bool tall = int64_t{yhi} - ylo > int64_t{xhi} - xlo;
  c->flags = tall ? conduit_flags::kTall : conduit_flags::kWide;
  for (int layer = 1; layer <= n; ++layer) {
    bool odd = layer % 2 == 1;
    c->directions[layer] = tall ? (odd ? 1 : 2) : (odd ? 2 : 1);
    c->values[layer] = INT32_MAX;
  }
  return c;
}

conduit_typ* conduit_best_polygon_cut(edge_list* edges) {
  if (edges->count < 2) return nullptr;
  auto quad = [](const edge_typ& a, const edge_typ& b) {
    return new_conduit_rect(std::min({a.x1, a.x2, b.x1, b.x2}), std::min({a.y1, a.y2, b.y1, b.y2}),
                            std::max({a.x1, a.x2, b.x1, b.x2}), std::max({a.y1, a.y2, b.y1, b.y2}));
  };
  if (edges->count == 2) return quad(edges->items[0], edges->items[1]);
  edge_list pieces;
  int n = trapezoid_decompose(edges->count, edges->items, &pieces);
  conduit_typ *head = nullptr, **tail = &head;
  if (n <= 0 || pieces.count < 2) {
    if (trace_output_on) out_printf("## Internal Error: Best cut for polygon decomposition yields 0 edgeCount\n");
  } else {
    // Edges come in pairs that bound one piece. The conduit is the bounding box of the pair, so
    // with slanted edges it reaches beyond the piece itself.
    for (int i = 0; i + 1 < pieces.count; i += 2) {
      conduit_typ* c = quad(pieces.items[i], pieces.items[i + 1]);
      if (c->xlo == c->xhi || c->ylo == c->yhi) {
        free_conduit_list(c);
        continue;
      }
      *tail = c;
      tail = &c->next;
    }
  }
  edge_list_free(&pieces);
  return head;
}

bool conduit_from_polygon(const shape_typ* boundary, conduit_typ** out) {
  edge_list edges;
  if (!boundary) {
    add_box_edges(&edges, design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi);
  } else {
    if (!reaches_layer_1(boundary)) return false;
    for (const shape_typ* s = boundary; s; s = s->next)
      if (s->isPath() && reaches_layer_1(s)) {
        auto* cursor = const_cast<shape_typ*>(s);
        shape_edges(&edges, &cursor, false);
      }
  }
  // The boundary's sense must be measured before any outline joins the list, because each outline
  // is compared with it.
  const double outer = winding_area(edges.items, 0, edges.count);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const shape_typ* chain = c->shapes;
    if (!chain || !chain->isPath() || !reaches_layer_1(chain)) continue;
    int first = edges.count;
    add_chain_edges(&edges, chain);
    if (edges.count == first) {
      if (trace_output_on) out_printf("## Invalid input polygon data\n");
      edge_list_free(&edges);
      return false;
    }
    // A hole runs against the boundary so that the winding inside it is zero.
    if ((winding_area(edges.items, first, edges.count) > 0) == (outer > 0))
      for (int i = first; i < edges.count; ++i) edges.items[i].winding = -edges.items[i].winding;
  }
  conduit_typ* made = conduit_best_polygon_cut(&edges);
  edge_list_free(&edges);
  if (!made) return false;
  // Appending at the end keeps the conduits that *out already holds.
  conduit_typ** tail = out;
  while (*tail) tail = &(*tail)->next;
  *tail = made;
  return true;
}

// Showing installs the decomposition as the global conduit list in both
// cases; with trace output the conduits are also drawn.
void show_conduits() {
  // The old list is detached first, otherwise the new conduits would be appended to it. When no
  // conduit can be made, the global list ends up empty.
  conduit_typ* previous = global_conduits;
  global_conduits = nullptr;
  conduit_from_polygon(nullptr, &global_conduits);
  if (trace_output_on)
    for (conduit_typ* c = global_conduits; c; c = c->next) repaint_area(c->xlo, c->ylo, c->xhi, c->yhi);
  free_conduit_list(previous);
}
