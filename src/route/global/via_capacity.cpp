// The via capacity of the global router's tiles: how many vias of the
// layer's via size still fit, counted from the free rows and columns, and
// whether a via to the next layer above can be placed at all.
#include <algorithm>
#include <cmath>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/global/free_cells.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "database/rule_record.h"
#include "runtime/event_hooks.h"
#include "runtime/messages.h"

namespace {

// pin_seen is set by a terminal that is not ignorable, even if its box touches the tile only
// through the clearance; the capacity formula later reads it.
struct via_obstacles {
  std::vector<free_rect> boxes;
  bool pin_seen = false;
};

// The obstacles of a layer over the box that a via must keep clear of.
via_obstacles collect_obstacles(int layer, const free_rect& box, int32_t grow_x, int32_t grow_y, int32_t clearance) {
  via_obstacles out;
  // The search box is widened by growth and clearance, so a shape outside the tile but close
  // enough to block a via inside it is found too. A null search yields an empty list.
  ZoneSearch* z = zone_search_box(box.xlo - grow_x - clearance, box.ylo - grow_y - clearance, box.xhi + grow_x + clearance,
                                  box.yhi + grow_y + clearance, layer, 0, 0);
  if (!z) return out;
  for (shape_typ* s = zone_search_next(z); s; s = zone_search_next(z)) {
    if (s->zlo > layer || s->zhi < layer) continue;
    int32_t b = clearance;
    switch (s->objKind()) {
      case OBJ_WIRE: {
        if (conn_open_for_groute(s->wire())) continue;
        // The via-to-via rule can only raise the clearance passed in. With a clearance of 6 and a
        // rule of 10 the wire is grown by 10; a rule of 0 or less leaves 6.
        const int32_t rc = groute_rule_clearance(layer, RULE_VIA, RULE_VIA);
        if (rc > 0) b = std::max(b, rc);
        break;
      }
      case OBJ_TERM:
        if (term_is_ignorable(s->term())) continue;
        out.pin_seen = true;
        break;
      case OBJ_KEEPOUT:
      case OBJ_WIRE_KEEPOUT: break;
      default: continue;
    }
    // Growing the obstacle by half the via turns the question into one about points: a via fits
    // wherever its centre lies outside all boxes. With zero growth the boxes hold the clearance
    // alone.
    out.boxes.push_back({s->xlo - b - grow_x, s->ylo - b - grow_y, s->xhi + b + grow_x, s->yhi + b + grow_y});
  }
  z->release();
  return out;
}

bool stop_requested() { return route_attempt.stop_request != 0; }

}  // namespace

// The via capacity of one direction: the gaps of the list wider than the
// pitch, in via units.
static int64_t via_gap_units(const gseg_typ* list, int32_t pitch, int32_t unit) {
  int64_t sum = 0;
  for (const gseg_typ* g = list; g && g->next; g = g->next) {
    // A gap must exceed the pitch to count, and the division drops the remainder before the unit
    // is applied. With pitch 10 and unit 100, a gap of 35 gives 300 and a gap of 10 gives 0.
    const int64_t gap = static_cast<int64_t>(g->next->lo) - g->hi;
    if (pitch > 0 && gap > pitch) sum += gap / pitch * unit;
  }
  return sum;
}

void groute_init_via_capacity(const std::vector<uint8_t>& skip) {
  emit_message("grouteInit5");
  emit_message("genericMessageAreaStatement", "Finding gtile via capacity...");
  const design_box p = pcb_boundary_box();
  const design_box sig = signal_boundary_box();
  const int32_t size = groute.tile_size;
  for (int32_t i = 0; i < static_cast<int32_t>(gtile_grid.cells.size()); ++i) {
    gtile_typ* t = gtile_grid.cells[i];
    if (!t) continue;
    if (i % 10 == 0) {
      process_pending_events();
      if (stop_requested()) return;
    }
    const int L = t->layer;
    const glayer_info& g = glayer.info[L];
    // Columns and rows count from 1: with size 100, column 3 covers 200 to 300 from the board's
    // left edge.
    const free_rect box{p.xlo + (t->col - 1) * size, p.ylo + (t->row - 1) * size, p.xlo + t->col * size,
                        p.ylo + t->row * size};
    const int32_t w = g.via_clear / 2;
    gseg_typ *xl = nullptr, *yl = nullptr;
    // Gaps are counted between two segments only, so the list needs one at each tile edge. These
    // also block the strip outside the signal boundary; for a tile well inside it they have zero
    // length.
    gseg_insert(&xl, box.xlo, std::max(box.xlo, sig.xlo + w), false, false);
    gseg_insert(&xl, std::min(box.xhi, sig.xhi - w), box.xhi, false, false);
    gseg_insert(&yl, box.ylo, std::max(box.ylo, sig.ylo + w), false, false);
    gseg_insert(&yl, std::min(box.yhi, sig.yhi - w), box.yhi, false, false);
    const via_obstacles obs = collect_obstacles(L, box, 0, 0, w);
    for (const free_rect& o : obs.boxes) {
      // Each obstacle is projected on both axes and so blocks whole columns and whole rows. The
      // count is therefore cautious: two obstacles at opposite corners can leave no free column
      // although free area remains.
      gseg_insert(&xl, std::max(box.xlo, o.xlo), std::min(box.xhi, o.xhi), false, false);
      gseg_insert(&yl, std::max(box.ylo, o.ylo), std::min(box.yhi, o.yhi), false, false);
    }
    const int32_t unit = g.via_unit > 0 ? g.via_unit : kTrackUnit;
    const int64_t X = via_gap_units(xl, g.base_via_pitch_x, unit), Y = via_gap_units(yl, g.base_via_pitch_y, unit);
    int64_t cap;
    const uint32_t pref = t->dir_word & gtile_dir::kPreferMask;
    // With free room both ways, the preferred direction decides which count is halved. For X 400
    // and Y 600 the result is 800 when horizontal is preferred, 700 when vertical is, and 500
    // without a preference.
    if (X != 0 && Y != 0) cap = pref == gtile_dir::kPreferH ? X / 2 + Y : pref == gtile_dir::kPreferV ? X + Y / 2 : (X + Y) / 2;
    else {
      // At least one count is 0 here, so the sum is simply the other one. A pin in the tile raises
      // it by half, 300 to 450.
      cap = X + Y;
      if (obs.pin_seen) cap = std::llround(static_cast<double>(cap) * 1.5);
    }
    // The tile keeps its capacity in 16 signed bits, so larger sums are held at the maximum
    // instead of wrapping.
    t->via_cap = static_cast<int16_t>(std::min<int64_t>(cap, INT16_MAX));
    gseg_free_list_append(xl);
    gseg_free_list_append(yl);

    // Whether a via to the next layer above fits at all, and how much room
    // it has.
    if (groute.pin_opt_active || (L < static_cast<int>(skip.size()) && skip[L])) continue;
    // j becomes the nearest higher layer that has both a via pairing with L and a tile at this
    // position; layers without either are passed over. It stays 0 when there is none.
    int j = 0;
    for (int k = L + 1; k <= glayer.n && !j; ++k)
      if (glayer.pair_via[glayer.idx(L, k)] && gtile_grid.at(t->col, t->row, k)) j = k;
    if (!j || (j < static_cast<int>(skip.size()) && skip[j])) continue;
    gtile_typ* up = gtile_grid.at(t->col, t->row, j);
    // The two marks describe one via seen from both ends, so a block already known from above is
    // copied without measuring.
    if (up->dir_word & gtile_dir::kNoViaDown) {
      t->dir_word |= gtile_dir::kNoViaUp;
      continue;
    }
    const free_rect clip{std::max(box.xlo, p.xlo), std::max(box.ylo, p.ylo), std::min(box.xhi, p.xhi),
                         std::min(box.yhi, p.yhi)};
    std::vector<free_rect> blocks;
    // A via occupies both layers, so the obstacles of either one take away room. Each layer uses
    // its own via size and clearance.
    for (int layer : {L, j}) {
      const glayer_info& gl = glayer.info[layer];
      const via_obstacles o = collect_obstacles(layer, clip, gl.via_width / 2, gl.via_height / 2, gl.via_clear);
      blocks.insert(blocks.end(), o.boxes.begin(), o.boxes.end());
    }
    const free_cells room(clip, blocks);
    const double area = room.freeArea();
    if (area <= 0) {
      t->dir_word |= gtile_dir::kNoViaUp;
      up->dir_word |= gtile_dir::kNoViaDown;
    } else {
      // The area test found a spot that the row and column count missed, so a capacity of 0 is
      // lifted to 1.
      if (t->via_cap == 0) t->via_cap = 1;
      if (up->via_cap == 0) up->via_cap = 1;
      // Less than a fifth of the tile counts as little room: with size 100, an area below 2000.
      if (area < 0.2 * size * static_cast<double>(size) && !(t->flags_a & gtile_flags::kOpenWiring)) {
        t->dir_word |= gtile_dir::kLittleViaUp;
        up->dir_word |= gtile_dir::kLittleViaDown;
      }
    }
  }
  gseg_free_all();
  emit_message("grouteInitDone");
}
