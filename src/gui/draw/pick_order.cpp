/*
 * Builds the list of shapes under a pick box in the order a click offers them. Each step calls
 * sweep, which queries a layer range, keeps what passes the step's test and appends it at the
 * shared tail, so the order of the calls is the order of the picks. With the current layer among
 * the routing layers, no shape passes the tests of two steps.
 */
#include "gui/draw/pick_order.h"

#include <algorithm>

#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/shapes/shape_queries.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"

namespace {

bool enabled(int z) { return layer_enabled_for_routing(layer_record(z)); }

bool via_shape(const shape_typ* s) { return s->objKind() == OBJ_TERM && s->term() && s->term()->isVia(); }
bool term_shape(const shape_typ* s) { return s->objKind() == OBJ_TERM; }

// Appends to the list's tail the shapes of the query over the layers that
// pass the test: vias first, then other terminals, then the rest.
template <class Test>
void sweep(link_typ*** tail, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo, int zhi, uint32_t filter,
           Test test) {
  link_typ* found = nullptr;
  query_rect_objects(&found, xlo, ylo, xhi, yhi, zlo, zhi, static_cast<int>(filter), 0);
  // One query result is walked three times, which sorts by kind and keeps the query's order within
  // each kind.
  for (int pass = 0; pass < 3; ++pass)
    for (link_typ* l = found; l; l = l->next) {
      auto* s = static_cast<shape_typ*>(l->item);
      if (!s) continue;
      const bool in_pass = pass == 0 ? via_shape(s) : pass == 1 ? term_shape(s) && !via_shape(s) : !term_shape(s);
      if (!in_pass || !test(s)) continue;
      link_typ* cell = new_link_cell(s);
      **tail = cell;
      *tail = &cell->next;
    }
  // Frees only the query's cells; the result has cells of its own for the same shapes.
  free_links(found);
}

}  // namespace

link_typ* pick_shape_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t filter) {
  const int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2), ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  const int n = design_layer_count;
  const int c = irt_globals().z1;
  int lo = 0, hi = 0;
  // The span may include layers that are not enabled: with current layer 2 and layers 1 and 4
  // enabled it is 1 to 4, so reaches_work tests each layer again.
  for (int z = 1; z <= n; ++z)
    if (z == c || enabled(z)) {
      if (!lo) lo = z;
      hi = z;
    }
  auto reaches_work = [&](const shape_typ* s) {
    for (int z = s->zlo; z <= s->zhi; ++z)
      if (z == c || enabled(z)) return true;
    return false;
  };
  auto multi = [](const shape_typ* s) { return s->zlo != s->zhi; };
  link_typ* head = nullptr;
  link_typ** tail = &head;
  // Shapes with zlo 0 are taken here whatever their upper layer, which is why the later
  // multi-layer step excludes them.
  sweep(&tail, xlo, ylo, xhi, yhi, lo, hi, filter,
        [&](const shape_typ* s) { return s->zlo == 0 || (multi(s) && reaches_work(s)); });
  sweep(&tail, xlo, ylo, xhi, yhi, c, c, filter, [&](const shape_typ* s) { return s->zlo == c && s->zhi == c; });
  // Trims the current layer off the ends of the span, as it has had its own step. If it was the
  // only one, the span turns empty and becomes 0 to 0, which the loop skips.
  if (lo == c) ++lo;
  if (hi == c) --hi;
  if (hi < lo) lo = hi = 0;
  for (int z = lo; z <= hi; ++z) {
    if (z == 0 || z == c || !enabled(z)) continue;
    sweep(&tail, xlo, ylo, xhi, yhi, z, z, filter, [z](const shape_typ* s) { return s->zlo == z && s->zhi == z; });
  }
  // Multi-layer copper off every layer the user works on: searched over
  // all layers, since a query over no layer finds nothing.
  sweep(&tail, xlo, ylo, xhi, yhi, 1, n, filter,
        [&](const shape_typ* s) { return s->zlo != 0 && multi(s) && !reaches_work(s); });
  for (int z = 1; z <= n; ++z) {
    if (z == c || enabled(z)) continue;
    sweep(&tail, xlo, ylo, xhi, yhi, z, z, filter, [z](const shape_typ* s) { return s->zlo == z && s->zhi == z; });
  }
  return head;
}
