/*
 * Prepares the undo, rule and zone state that clean-up tests run on, and gives them builders and
 * probes for wires, shapes and terminals. The builders make chains or zoned wires; the probes read
 * the net's lists and the zone index back, so a test can tell what a clean-up step left behind.
 */
#include "cleanup_fixture.h"

#include <cstdio>

#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "database/rule_record.h"
#include "rules/rule_reset.h"
#include "undo/undo.h"
#include "undo/undo_stack.h"

void cleanup_test::SetUp() {
  init_undo_record_types();
  clear_undo_history();
  // The PCB rule a loaded design has (clearance 0: shapes conflict when they
  // meet); the conflict checker reads its pair clearances from it.
  reset_rules();
  // The cached rule values are dropped after the reset, so that none from an earlier test's rules
  // survive it.
  invalidate_rule_cache();
  invalidate_largest_clearance();
  // The index is shared between tests and built only once; the bounds and unit are set just before
  // that first build.
  if (!route_zone_index()->built()) {
    design_bounds = design_box{-100000, -100000, 100000, 100000};
    pseudo_inch = 1000;
    zone_first_use();
  }
}

void cleanup_test::TearDown() { clear_undo_history(); }

// Each pair of neighbouring points makes one shape, so three points give two shapes and fewer than
// two points give null. The tail pointer keeps the shapes in point order.
shape_typ* cleanup_test::chain(const point_list& points, int32_t width, int layer) {
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  for (size_t i = 1; i < points.size(); ++i) {
    *tail = create_path_shape(nullptr, OBJ_WIRE, points[i - 1].first, points[i - 1].second, points[i].first,
                              points[i].second, width, 0, layer);
    tail = &(*tail)->next;
  }
  return head;
}

std::string cleanup_test::text(const shape_typ* first) {
  std::string out;
  for (const shape_typ* s = first; s; s = s->next) {
    char b[96];
    std::snprintf(b, sizeof b, "%s%d,%d>%d,%d:%d", out.empty() ? "" : " ", s->xpt, s->ypt, s->xsize, s->ysize,
                  s->dir());
    out += b;
  }
  return out;
}

// Counts hits on this very shape, not on others in the same box: 0 means it isn't zoned, and 2
// would show it was met twice.
int cleanup_test::times_zoned(shape_typ* s) {
  int n = 0;
  ZoneSearch* z = zone_search_box(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, 0, 0);
  while (shape_typ* f = z->next()) n += f == s;
  z->release();
  return n;
}

wire_typ* cleanup_test::zoned_wire(net_typ* n, term_typ* from, term_typ* to, const point_list& points, int layer) {
  wire_typ* w = b.wire(n, from, to, layer, 10, points);
  zone_shape_chain(w->shape);
  return w;
}

term_typ* cleanup_test::point_at(net_typ* n, int32_t x, int32_t y, int layer) {
  return create_pseudo_term(x, y, layer, n, false);
}

bool cleanup_test::has_term(const net_typ* n, const term_typ* t) {
  for (term_typ* q = n->first_term; q; q = q->pterm)
    if (q == t) return true;
  return false;
}

// The pointer is looked up in the net's list before its state is read, so a wire already taken off
// the list is reported as not live without being dereferenced.
bool cleanup_test::is_live(const net_typ* n, const wire_typ* w) {
  for (wire_typ* q = n->first_wire; q; q = q->next_in_net)
    if (q == w) return w->state() != WIRE_DELETED;
  return false;
}

int cleanup_test::live_wires(const net_typ* n) {
  int count = 0;
  // A deleted wire can still be linked in the net, so the length of the list alone would count too
  // many.
  for (wire_typ* q = n->first_wire; q; q = q->next_in_net) count += q->state() != WIRE_DELETED;
  return count;
}
