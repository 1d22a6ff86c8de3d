// The tile grid of the global router and the wire capacity of each tile:
// obstacles found in the route zone index, widened by half a clearance, are
// merged into interval lists along the tile and the free gaps are counted in
// tracks of the layer's base wire pitch.
#include <algorithm>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "reader/shape_descriptor.h"
#include "route/global/box_capacity.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "database/rule_record.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"

// Fills gtile_grid with tiles for the places that have room for wires or wiring in them.
// groute_build_gtiles orders the layers, asks gtile_wire_capacity about each place, then keeps,
// creates or deletes the tile there. That call lists the blocked stretches and counts tracks in
// what is left, for the whole tile and for a band along each side. Wires still open for routing do
// not block, as conn_open_for_groute decides. groute_count_design stands apart: it sets size
// figures in groute and needs no tiles.
bool conn_open_for_groute(const wire_typ* conn) {
  if (!conn || conn->state() == WIRE_DELETED) return false;
  if (any_wire_selected() && !conn->isSelected()) return false;
  if (conn->fixed()) return false;
  if (conn->net() && conn->net()->fixed()) return false;
  return conn->isUnrouted();
}

// A via is ignorable only if it has wires and all of them are open for routing; one without wires
// stays an obstacle. An XYZ node is ignorable in any case, a null term never.
bool term_is_ignorable(const term_typ* term) {
  if (!term) return false;
  const int kind = static_cast<int>((term->kind_word & term_kind::kNodeMask) >> term_kind::kNodeShift);
  if (kind == XYZ) return true;
  if (kind != VIA) return false;
  bool any = false;
  for (const link_typ* l = term->plinks; l; l = l->next) {
    const wire_typ* w = static_cast<const wire_typ*>(l->item);
    if (!w) continue;
    any = true;
    if (!conn_open_for_groute(w)) return false;
  }
  return any;
}

namespace {

struct tile_box {
  int32_t xlo, ylo, xhi, yhi;
};

// Columns and rows count from 1: with a tile size of 100 and the board starting at 0, column 3
// covers 200 to 300. Neighbours share their edge.
tile_box box_of_tile(int c, int r) {
  const design_box p = pcb_boundary_box();
  const int32_t s = groute.tile_size;
  return {p.xlo + (c - 1) * s, p.ylo + (r - 1) * s, p.xlo + c * s, p.ylo + r * s};
}

// The tile fields hold 16 bits, so larger counts stop at 65535 and do not wrap.
uint16_t capacity_value(int64_t units) { return units >= 65536 ? 0xffff : static_cast<uint16_t>(units); }

// The six interval lists of one tile: X across, X-top, X-bottom (intervals
// in x), Y across, Y-right, Y-left (intervals in y).
struct tile_lists {
  gseg_typ* x = nullptr;
  gseg_typ* x_top = nullptr;
  gseg_typ* x_bottom = nullptr;
  gseg_typ* y = nullptr;
  gseg_typ* y_right = nullptr;
  gseg_typ* y_left = nullptr;
  void release() {
    for (gseg_typ* l : {x, x_top, x_bottom, y, y_right, y_left}) gseg_free_list_append(l);
    x = x_top = x_bottom = y = y_right = y_left = nullptr;
  }
};

// Enters one obstacle in the lists, widened by w at both ends and clipped to the tile: x 40 to 50
// with w = 5 closes 35 to 55 in X. To count on an axis it must reach at least d, the wire width,
// into the tile, and only a shape that touches a side band goes into that side's list.
void add_blockage(tile_lists& L, const tile_box& t, const shape_typ* s, bool terminal, int32_t w, int32_t d, int32_t top,
                  int32_t bottom, int32_t right, int32_t left) {
  const int32_t x0 = s->xlo, y0 = s->ylo, x1 = s->xhi, y1 = s->yhi;
  if (t.yhi >= y0 + d && y1 - d >= t.ylo) {
    const int32_t a = std::max(t.xlo, x0 - w), b = std::min(t.xhi, x1 + w);
    // Full marks a shape that runs through the whole tile in y and so cuts its left part off from
    // its right.
    const bool full = y0 <= t.ylo && y1 >= t.yhi && x1 - t.xlo > d && t.xhi - x0 > d;
    gseg_insert(&L.x, a, b, terminal, full);
    if (y1 >= top) gseg_insert(&L.x_top, a, b, terminal, false);
    if (y0 <= bottom) gseg_insert(&L.x_bottom, a, b, terminal, false);
  }
  if (t.xhi >= x0 + d && x1 - d >= t.xlo) {
    const int32_t a = std::max(t.ylo, y0 - w), b = std::min(t.yhi, y1 + w);
    const bool full = x0 <= t.xlo && x1 >= t.xhi && y1 - t.ylo > d && t.yhi - y0 > d;
    gseg_insert(&L.y, a, b, terminal, full);
    if (x1 >= right) gseg_insert(&L.y_right, a, b, terminal, false);
    if (x0 <= left) gseg_insert(&L.y_left, a, b, terminal, false);
  }
}

// A side of the design's outline: a boundary net's line along a side of
// the signal boundary, which closes the tile above already.
bool outline_side(const shape_typ* s, const design_box& sig) {
  const term_typ* t = s->term();
  if (!s->isPath() || !t || !is_boundary_net(t->net())) return false;
  if (s->xpt == s->xsize) return s->xpt == sig.xlo || s->xpt == sig.xhi;
  if (s->ypt == s->ysize) return s->ypt == sig.ylo || s->ypt == sig.yhi;
  return false;
}

}  // namespace

// When set, gtile_wire_capacity passes over the keepouts that outline_side recognises.
bool groute_outline_as_boundary = false;

// Measures one tile into scratch and returns whether a wire or term was found there, blocking or
// not. scratch must come in zeroed: a fully blocked tile leaves the capacities untouched, and
// flags are only added.
bool gtile_wire_capacity(int c, int r, int layer, gtile_typ* scratch) {
  const tile_box t = box_of_tile(c, r);
  const glayer_info& g = glayer.info[layer];
  // The side bands are one via plus its clearance deep: for yhi 1000, a via height of 20 and a
  // clearance of 5, top is 975.
  const int32_t top = t.yhi - g.via_height - g.via_clear, bottom = t.ylo + g.via_height + g.via_clear;
  const int32_t right = t.xhi - g.via_width - g.via_clear, left = t.xlo + g.via_width + g.via_clear;
  const int32_t half = g.wire_clear / 2;
  const design_box sig = signal_boundary_box();
  tile_lists L;
  for (gseg_typ** xl : {&L.x, &L.x_top, &L.x_bottom}) {
    // Closes what lies outside the signal boundary, and half a clearance inside it. In a tile well
    // within the boundary both intervals shrink to a point at the tile's edge.
    gseg_insert(xl, t.xlo, std::max(t.xlo, sig.xlo + half), true, false);
    gseg_insert(xl, std::min(t.xhi, sig.xhi - half), t.xhi, true, false);
  }
  for (gseg_typ** yl : {&L.y, &L.y_right, &L.y_left}) {
    gseg_insert(yl, t.ylo, std::max(t.ylo, sig.ylo + half), true, false);
    gseg_insert(yl, std::min(t.yhi, sig.yhi - half), t.yhi, true, false);
  }
  bool wiring = false, fully_blocked = false, pin_met = false;
  const int32_t d = g.wire_width;
  std::vector<const shape_typ*> edges;
  // The search box is wider by half a clearance, so shapes just outside the tile whose clearance
  // reaches in are found too.
  ZoneSearch* z = zone_search_box(t.xlo - half, t.ylo - half, t.xhi + half, t.yhi + half, layer, 0, 0);
  if (z) {
    for (shape_typ* s = zone_search_next(z); s && !fully_blocked; s = zone_search_next(z)) {
      if (s->zlo > layer || s->zhi < layer) continue;
      int32_t w = half;
      switch (s->objKind()) {
        case OBJ_WIRE: {
          wiring = true;
          // An open wire takes no capacity, yet wiring is already set, which can keep the tile
          // alive with no room left.
          if (conn_open_for_groute(s->wire())) {
            scratch->flags_a |= gtile_flags::kOpenWiring;
            continue;
          }
          const int32_t rc = groute_rule_clearance(layer, RULE_WIRE, RULE_WIRE);
          if (rc > 0) w = std::max(w, rc);
          scratch->flags_b |= gtile_flags::kBlocker;
          add_blockage(L, t, s, false, w, d, top, bottom, right, left);
          break;
        }
        case OBJ_TERM: {
          wiring = true;
          const term_typ* term = s->term();
          if (term_is_ignorable(term)) continue;
          scratch->flags_a |= gtile_flags::kOpenWiring;
          // A pin or pad here later keeps the side capacities from being cut at full obstacles.
          if (term && (term->node() == PIN || term->node() == SMD)) pin_met = true;
          scratch->flags_b |= gtile_flags::kBlocker;
          add_blockage(L, t, s, true, w, d, top, bottom, right, left);
          break;
        }
        case OBJ_KEEPOUT:
        case OBJ_WIRE_KEEPOUT:
          if (groute_outline_as_boundary && outline_side(s, sig)) continue;
          // Only a keepout beyond all four edges settles the tile at once; one that ends on an
          // edge goes through the interval lists.
          if (s->xlo < t.xlo && s->ylo < t.ylo && s->xhi > t.xhi && s->yhi > t.yhi) {
            fully_blocked = true;
            break;
          }
          scratch->flags_b |= gtile_flags::kBlocker;
          add_blockage(L, t, s, false, w, d, top, bottom, right, left);
          break;
        case OBJ_TERM_OWNED: edges.push_back(s); break;
        default: break;
      }
    }
    z->release();
  }
  // Boundary edges close one side of the tile.
  for (const shape_typ* e : edges) {
    if (fully_blocked) break;
    const int dir = e->dir();
    const int32_t w = half;
    if ((dir == DIR_N || dir == DIR_S) && e->yhi >= t.ylo && e->ylo <= t.yhi) {
      // An edge across y closes the whole of X, but Y only on one side of it. In a tile from 0 to
      // 100 with w = 5, a DIR_N edge at 60 closes 55 to 100 and a DIR_S edge there closes 0 to 65.
      gseg_insert(&L.x, t.xlo, t.xhi, false, false);
      if (dir == DIR_N || e->yhi >= top) gseg_insert(&L.x_top, t.xlo, t.xhi, false, false);
      if (dir == DIR_S || e->ylo <= bottom) gseg_insert(&L.x_bottom, t.xlo, t.xhi, false, false);
      const int32_t a = dir == DIR_N ? std::max(t.ylo, e->ylo - w) : t.ylo;
      const int32_t b = dir == DIR_N ? t.yhi : std::min(t.yhi, e->yhi + w);
      for (gseg_typ** yl : {&L.y, &L.y_right, &L.y_left}) gseg_insert(yl, a, b, false, false);
      scratch->flags_b |= gtile_flags::kBlocker;
    } else if ((dir == DIR_E || dir == DIR_W) && e->xhi >= t.xlo && e->xlo <= t.xhi) {
      gseg_insert(&L.y, t.ylo, t.yhi, false, false);
      if (dir == DIR_E || e->xhi >= right) gseg_insert(&L.y_right, t.ylo, t.yhi, false, false);
      if (dir == DIR_W || e->xlo <= left) gseg_insert(&L.y_left, t.ylo, t.yhi, false, false);
      const int32_t a = dir == DIR_E ? std::max(t.xlo, e->xlo - w) : t.xlo;
      const int32_t b = dir == DIR_E ? t.xhi : std::min(t.xhi, e->xhi + w);
      for (gseg_typ** xl : {&L.x, &L.x_top, &L.x_bottom}) gseg_insert(xl, a, b, false, false);
      scratch->flags_b |= gtile_flags::kBlocker;
    }
  }
  if (!fully_blocked) {
    const int32_t F = std::max(g.base_wire_pitch, 1);
    const int32_t unit = g.track_unit > 0 ? g.track_unit : kTrackUnit;
    const gseg_count_result X = gseg_count_tracks(L.x, F, unit), XT = gseg_count_tracks(L.x_top, F, unit),
                            XB = gseg_count_tracks(L.x_bottom, F, unit), Y = gseg_count_tracks(L.y, F, unit),
                            YR = gseg_count_tracks(L.y_right, F, unit), YL = gseg_count_tracks(L.y_left, F, unit);
    int64_t hy = XT.units, ly = XB.units, hx = YR.units, lx = YL.units;
    if (!pin_met) {
      // A full obstacle splits the tile, so the high side can use only the tracks beyond the last
      // one: with yhi 1000, last_full_hi 650 and a pitch of 100, 350 / 100 gives 3 tracks, times
      // unit. A result of 0 leaves the side as counted.
      if (Y.full_span_seen) {
        const int64_t up = static_cast<int64_t>(t.yhi - Y.last_full_hi) / F * unit;
        if (up > 0 && up < hy) hy = up, scratch->flags_a |= gtile_flags::kCutHighY;
        const int64_t down = static_cast<int64_t>(Y.first_full_lo - t.ylo) / F * unit;
        if (down > 0 && down < ly) ly = down, scratch->flags_a |= gtile_flags::kCutLowY;
      }
      if (X.full_span_seen) {
        const int64_t rt = static_cast<int64_t>(t.xhi - X.last_full_hi) / F * unit;
        if (rt > 0 && rt < hx) hx = rt, scratch->flags_a |= gtile_flags::kCutHighX;
        const int64_t lt = static_cast<int64_t>(X.first_full_lo - t.xlo) / F * unit;
        if (lt > 0 && lt < lx) lx = lt, scratch->flags_b |= gtile_flags::kCutLowX;
      }
    }
    auto value = [](int64_t units, const gseg_count_result& r) {
      // A gap too narrow for a track is kept as 1, because congestion_price can treat 1 as a soft
      // blockage while 0 is impassable.
      return units == 0 && r.any_gap ? uint16_t{1} : capacity_value(units);
    };
    scratch->cap_v = value(X.units, X);
    scratch->cap_h = value(Y.units, Y);
    scratch->band_hy = value(hy, XT);
    scratch->band_ly = value(ly, XB);
    scratch->band_hx = value(hx, YR);
    scratch->band_lx = value(lx, YL);
    // Nothing can leave through a side whose band begins at or beyond the signal boundary. This
    // comes after value, which could have made the side 1.
    if (top >= sig.yhi) scratch->band_hy = 0;
    if (sig.ylo >= bottom) scratch->band_ly = 0;
    if (right >= sig.xhi) scratch->band_hx = 0;
    if (sig.xlo >= left) scratch->band_lx = 0;
  }
  L.release();
  return wiring;
}

namespace {

// Layers in processing order: a layer that is not used comes before the
// used layers its via path crosses, so that the tiles those need exist.
std::vector<int> order_layers(const std::vector<bool>& used, std::vector<std::vector<int>>& served) {
  const int n = design_layer_count;
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i + 1;
  std::vector<std::vector<int>> crossed(n + 1);
  served.assign(n + 1, {});
  bool any = false;
  for (int i = 1; i <= n; ++i) {
    if (used[i]) continue;
    int j = 0;
    // The partner of an unused layer is the nearest used one above it with a span count over 1,
    // and failing that the nearest such one below.
    for (int k = i + 1; k <= n && !j; ++k)
      if (used[k] && glayer.pair_span_count[glayer.idx(i, k)] > 1) j = k;
    for (int k = i - 1; k >= 1 && !j; --k)
      if (used[k] && glayer.pair_span_count[glayer.idx(i, k)] > 1) j = k;
    if (!j) continue;
    for (int a = 1; a <= n; ++a) {
      if (a == i || a == j || !glayer.spanHas(i, j, a)) continue;
      crossed[i].push_back(a);
      served[a].push_back(i);
      any = true;
    }
  }
  if (!any) return order;
  std::vector<bool> placed(n + 1, false);
  // The order is filled from the back, taking a layer once the layers it crosses are placed. With
  // four layers and 4 crossing 3, layer 3 goes last, then 4, 2 and 1 before it, so the result is
  // 1, 2, 4, 3.
  int pos = n - 1;
  while (pos >= 0) {
    bool placed_one = false;
    for (int z = n; z >= 1; --z) {
      if (placed[z]) continue;
      const bool ready = std::all_of(crossed[z].begin(), crossed[z].end(), [&](int a) { return placed[a]; });
      if (!ready) continue;
      order[pos--] = z;
      placed[z] = true;
      placed_one = true;
      break;
    }
    if (placed_one) continue;
    // Layers that cross each other in a ring are never ready; placing the rest regardless lets the
    // loop end.
    for (int z = 1; z <= n && pos >= 0; ++z)
      if (!placed[z]) order[pos--] = z, placed[z] = true;
  }
  return order;
}

bool route_stop_asked() { return route_attempt.stop_request != 0; }

void set_layer_direction_bits(gtile_typ* t) {
  const layer_typ* l = layer_record(t->layer);
  const int dir = l ? l->direction : 0;
  if (dir == LAYER_VERTICAL) t->dir_word = (t->dir_word & ~(gtile_dir::kPreferH | gtile_dir::kLayerH)) | gtile_dir::kPreferV | gtile_dir::kLayerV;
  else if (dir == LAYER_HORIZONTAL)
    t->dir_word = (t->dir_word & ~(gtile_dir::kPreferV | gtile_dir::kLayerV)) | gtile_dir::kPreferH | gtile_dir::kLayerH;
  else if (dir == LAYER_ORTHOGONAL) t->dir_word |= gtile_dir::kPreferMask | gtile_dir::kLayerMask;
}

}  // namespace

// Builds the grid or refreshes the one in place. With rebuild set and a grid standing, no capacity
// is measured and only the direction bits are renewed, in direction mode 3. A changed placement
// throws the old grid away first, so both cases then build anew.
void groute_build_gtiles(bool rebuild) {
  emit_message("grouteInit1");
  emit_message("genericMessageAreaStatement", "Building gtile & finding its wire capacity...");
  const design_box p = pcb_boundary_box();
  const int32_t size = std::max(groute.tile_size, 1);
  // The added one covers the remainder: a board 1050 wide in tiles of 100 has 11 columns, the last
  // one reaching past its edge.
  const int32_t cols = (p.xhi - p.xlo) / size + 1, rows = (p.yhi - p.ylo) / size + 1, n = design_layer_count;
  if (groute.placement_changed && gtile_grid.exists()) {
    if (!rebuild && groute.user_directions) emit_message("gtileUserDefinedDir");
    gtile_grid_delete();
    groute.applied_direction_mode = 0;
  }
  groute.placement_changed = false;
  bool fresh = false;
  if (gtile_grid.exists()) {
    if (rebuild) {
      if (groute.local_direction_mode == 3)
        for (gtile_typ* t : gtile_grid.cells)
          if (t) set_layer_direction_bits(t);
      emit_message("grouteInitDone");
      return;
    }
  } else {
    gtile_grid.cols = cols, gtile_grid.rows = rows, gtile_grid.layers = n;
    gtile_grid.cells.assign(static_cast<size_t>(cols) * rows * n, nullptr);
    fresh = true;
  }
  if (trace_output_on) {
    out_printf("## cols,rows,layers is %d,%d,%d\n", gtile_grid.cols, gtile_grid.rows, gtile_grid.layers);
    out_printf("## pcb xlo,ylo,xhi,yhi is %d,%d,%d,%d\n", p.xlo, p.ylo, p.xhi, p.yhi);
  }
  std::vector<bool> used(n + 1, false);
  for (int z = 1; z <= n; ++z) used[z] = groute_routing_layer(z);
  // Stand-in until the rules tell which layers a connection's rules enable:
  // a layer that is not a routing layer is never used.
  std::vector<std::vector<int>> served;
  const std::vector<int> order = order_layers(used, served);
  groute.tiles_created = 0;
  int visited = 0;
  for (int L : order) {
    const layer_typ* layer = layer_record(L);
    for (int r = 1; r <= gtile_grid.rows; ++r)
      for (int c = 1; c <= gtile_grid.cols; ++c) {
        if (++visited % 10 == 0) {
          process_pending_events();
          if (route_stop_asked()) {
            // A new grid is dropped half built, whereas one being refreshed stays, with the tiles
            // reached so far updated.
            if (rebuild || fresh) {
              gtile_grid_delete();
              groute.tiles_built = false;
            }
            return;
          }
        }
        gtile_typ scratch{};
        const bool wiring = gtile_wire_capacity(c, r, L, &scratch);
        const bool any = scratch.cap_h || scratch.cap_v || scratch.band_hy || scratch.band_ly || scratch.band_hx ||
                         scratch.band_lx;
        bool below = false;
        // served[L] holds the layers whose vias cross L. order_layers puts them earlier where it
        // can, so that their tiles can be looked up here.
        for (int a : served[L]) below = below || gtile_grid.at(c, r, a) != nullptr;
        const int32_t i = gtile_grid.cellIndex(c, r, L);
        gtile_typ*& t = gtile_grid.cells[i];
        // A layer out of use gets a tile only where it has wiring or a via has to cross it. A
        // place with neither room nor wiring gets none on any layer.
        if ((any || wiring) && (used[L] || wiring || below)) {
          ++groute.tiles_created;
          const bool made = t == nullptr;
          if (made) t = new gtile_typ{};
          // The direction bits are read before scratch overwrites the tile, so a refresh keeps
          // them; new tiles start without.
          const uint32_t keep = made || fresh ? 0u : (t->dir_word & (gtile_dir::kPreferMask | gtile_dir::kLayerMask));
          *t = scratch;
          t->charge_mark = 0;
          t->col = static_cast<uint16_t>(c), t->row = static_cast<uint16_t>(r), t->layer = static_cast<uint8_t>(L);
          t->flags_a = scratch.flags_a & 0xf0;
          t->flags_b = scratch.flags_b & 0x7f;
          uint32_t dw = keep;
          if (c == 1) dw |= gtile_dir::kLeftCol;
          if (c == gtile_grid.cols) dw |= gtile_dir::kRightCol;
          if (r == 1) dw |= gtile_dir::kBottomRow;
          if (r == gtile_grid.rows) dw |= gtile_dir::kTopRow;
          if (L == 1) dw |= gtile_dir::kNoViaDown;
          if (L == n) dw |= gtile_dir::kNoViaUp;
          t->dir_word = dw;
          (void)layer;
        } else if (t) {
          // A tile from an earlier build that no longer qualifies goes, and the null entry then
          // marks the place as having no cell.
          delete t;
          t = nullptr;
        }
      }
  }
  gseg_free_all();
  emit_message("grouteInitDone");
  if (trace_output_on) {
    out_printf("## Number of gtiles is %d\n", groute.tiles_created);
    out_printf("## gtiles initialized!\n");
  }
}

// Counts the routable layers of signal kind alone and the wires left to route, narrowed to the
// selected ones when there is a selection.
void groute_count_design() {
  int layers = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    if (l && l->routable && (l->kind_flags & ~layer_kind_bits::kSignal) == 0) ++layers;
  }
  groute.signal_layer_count = layers;
  const bool selection = any_wire_selected();
  long open = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || wire_is_degenerate(w) || w->fixed() || !w->isUnrouted()) continue;
      if (w->isFixedConnection()) continue;
      if (selection && !w->isSelected()) continue;
      ++open;
    }
  // Stand-in until the wire sort keeps its state: it counts as free.
  const int sort_state = -1;
  groute.big_design = layers > 4 && open > 4999 && (sort_state == -1 || sort_state == 1);
  // At least 5000 open wires and four layers are needed here, where big_design takes five layers.
  groute.many_connections = layers > 3 && open > 4999;
}
