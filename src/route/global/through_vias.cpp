// Through vias of global paths: on a board a via occupies every layer its
// via path passes, so the layers between a kept via segment's ends are
// charged with its usage.
#include <algorithm>
#include <unordered_set>

#include "database/rules.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"

namespace {

// One stretch of layers, zlo to zhi inclusive, at one tile column and row. The segment belongs to
// the net and supplies direction, width and wire when the stretch is charged.
struct through_via_typ {
  through_via_typ* next;
  int x, y, zlo, zhi;
  void* front;
  gwire_shape_typ* segment;
  bool flag;
};
through_via_typ* through_vias = nullptr;

void free_through_vias() {
  while (through_vias) {
    through_via_typ* n = through_vias->next;
    delete through_vias;
    through_vias = n;
  }
}

}  // namespace

// An equal position and layer range is entered once, so segments that share a via path charge its
// layers once; the first one entered supplies the width.
void add_through_via(int x, int y, int zlo, int zhi, void* front, gwire_shape_typ* s, bool flag) {
  for (const through_via_typ* t = through_vias; t; t = t->next)
    if (t->x == x && t->y == y && t->zlo == zlo && t->zhi == zhi) return;
  through_vias = new through_via_typ{through_vias, x, y, zlo, zhi, front, s, flag};
}

void set_groute_through_vias(bool on) { groute.through_vias_on = on; }

void apply_through_vias(gnet_typ* net, bool add) {
  if (!net || glayer.pair_span_count.empty()) return;
  stamp_next();
  std::unordered_set<int32_t> ends;
  for (gwire_typ* w = net->gwires; w; w = w->next)
    for (gwire_shape_typ* s = w->shapes; s; s = s->next) {
      const int d = gshape_direction(s);
      if (d != gdir::kUp && d != gdir::kDown) continue;
      int x, y, a, x1, y1, b;
      gtile_cell_position(s->begin_cell, &x, &y, &a);
      gtile_cell_position(s->end_cell, &x1, &y1, &b);
      // At most the two end layers are on such a path, so nothing lies between them to charge.
      if (glayer.pair_span_count[glayer.idx(a, b)] <= 2) continue;
      // Ends are noted before the routable test, so the end cells of wires skipped below are left
      // out of the charge as well.
      ends.insert(s->begin_cell);
      ends.insert(s->end_cell);
      if (groute_wire_routable(w->conn)) continue;
      add_through_via(x, y, static_cast<int>(glayer.span(8, a, b)), static_cast<int>(glayer.span(9, a, b)), nullptr, s,
                      false);
    }
  for (const through_via_typ* t = through_vias; t; t = t->next) {
    gwire_typ* w = t->segment->gwire;
    // The rules must be in force before the layer sizes are computed from them. For a range of 1
    // to 4 with ends on 1 and 4, layers 2 and 3 are then charged.
    set_rules_for_wire(w ? w->conn : nullptr);
    groute_init_layer_sizes(false, true, false, 0, nullptr);
    for (int z = t->zlo; z <= t->zhi; ++z) {
      if (!gtile_grid.at(t->x, t->y, z)) continue;
      const int32_t cell = gtile_grid.cellIndex(t->x, t->y, z);
      if (ends.count(cell)) continue;
      gcell_charge_step(cell, opposite_direction(gshape_direction(t->segment)), 0, 0, nullptr, w, add,
                        t->segment->width, false);
    }
  }
  set_rules_for_wire(nullptr);
  // The list is file-wide, so it is emptied here lest the next net charge these stretches again.
  free_through_vias();
}
