// Pin access: in which directions a wire can leave each pin tile of each
// gterm, north, south, east or west in the plane or up and down through a
// via.  The free space around the pin is flooded to see which sides of a
// window around it it reaches; a gterm none of whose pins can be left is a
// blocked pin.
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
#include "route/global/free_cells.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "database/rule_record.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Even bits stand for exits up and odd bits for exits down. splat grants all three of a group only
// when the whole tile is free for the via, otherwise just bit 16 or 17.
constexpr uint32_t kUpMask = (1u << 16) | (1u << 18) | (1u << 20);
constexpr uint32_t kDownMask = (1u << 17) | (1u << 19) | (1u << 21);

// Both fields are cleared before the new values go in, so a repeated call leaves nothing of the
// earlier result, and flag bits outside the two masks survive.
void set_code_and_mask(gpin_shape_typ* s, uint32_t code, uint32_t mask) {
  s->flags = (s->flags & ~(gpin_bits::kCodeMask | gpin_bits::kExitMask)) | (code & gpin_bits::kCodeMask) |
             (mask & gpin_bits::kExitMask);
}

// Obstacles of a layer over the window that the pin's wire (or via) must
// keep clear of; shapes of the pin's own net do not block it.
std::vector<free_rect> obstacles(int layer, const free_rect& w, int32_t grow, const net_typ* own) {
  std::vector<free_rect> out;
  // The search box is widened by the same amount as the shapes below, so a shape outside the
  // window whose grown box reaches into it is still found.
  ZoneSearch* z = zone_search_box(w.xlo - grow, w.ylo - grow, w.xhi + grow, w.yhi + grow, layer, 0, 0);
  if (!z) return out;
  for (shape_typ* s = zone_search_next(z); s; s = zone_search_next(z)) {
    if (s->zlo > layer || s->zhi < layer) continue;
    const int k = s->objKind();
    if (k == OBJ_WIRE) {
      // Wires of connections still open for global routing are skipped like those of the pin's own
      // net.
      if (conn_open_for_groute(s->wire()) || s->wire()->net() == own) continue;
    } else if (k == OBJ_TERM) {
      if (term_is_ignorable(s->term()) || s->term()->net() == own) continue;
    } else if (k != OBJ_KEEPOUT && k != OBJ_WIRE_KEEPOUT) {
      continue;
    }
    // Growing the obstacle by clearance and half width lets callers treat the wire or via as a
    // point: what remains free is where its centre may lie.
    out.push_back({s->xlo - grow, s->ylo - grow, s->xhi + grow, s->yhi + grow});
  }
  z->release();
  return out;
}

// The free space of the layers from a to b (inclusive) over the window,
// for a via of each layer's size.
free_cells via_layers_space(int a, int b, const free_rect& w, const net_typ* own) {
  // Obstacles of all layers in the span are merged into one set, each grown by its own layer's via
  // size and clearance, so a spot free in the result is free on each non-cut layer of the span.
  std::vector<free_rect> all;
  for (int z = std::min(a, b); z <= std::max(a, b); ++z) {
    const layer_typ* l = layer_record(z);
    if (!l || l->cut) continue;
    const glayer_info& g = glayer.info[z];
    const std::vector<free_rect> o = obstacles(z, w, g.via_width / 2 + g.via_clear, own);
    all.insert(all.end(), o.begin(), o.end());
  }
  return free_cells(w, all);
}

// The nearest layer from L in the step's direction that has a via with L
// and a tile at the same column and row; 0 when none.
int via_neighbour(const gtile_typ* t, int step) {
  // Layers count from 1, which leaves 0 free to mean that no partner was found. A layer without a
  // tile at this column and row is passed over and the walk goes on to the next.
  for (int z = t->layer + step; z >= 1 && z <= glayer.n; z += step)
    if (glayer.pair_via[glayer.idx(t->layer, z)] && gtile_grid.at(t->col, t->row, z)) return z;
  return 0;
}

// The two words work in opposite senses: a code bit is cleared when an exit opens, while a mask
// bit is set. Code bits 0 to 3 are the yhi, ylo, xhi and xlo sides, bits 4 and 5 up and down; the
// planar mask bits are 12 to 15 in the same side order.
struct splat_result {
  uint32_t code = gpin_bits::kNoExit;
  uint32_t mask = 0;
};

// Finds planar exits by flooding free cells from the pin to the window's edges, then tries one via
// each way. Besides returning the result it changes the via capacity and direction flags of the
// tiles at both ends of a possible via.
splat_result splat(gtile_typ* t, const free_rect& tile, const free_rect& pin, const term_typ* term) {
  splat_result out;
  const int L = t->layer;
  const glayer_info& g = glayer.info[L];
  const int32_t D = std::min(groute_rule_clearance(L, RULE_WIRE, RULE_PIN), groute_rule_clearance(L, RULE_WIRE, RULE_SMD));
  // The window reaches four wire pitches beyond the tile: clearance 6 and width 4 give 40. It is
  // then cut at the board outline.
  const int32_t M = 4 * (D + g.wire_width);
  // The half width is capped by half the pin's smaller side. With a wire 10 wide and a pin 6 by
  // 20, f is 3 rather than 5, so obstacles grow less around a narrow pin.
  const int32_t f = std::min({g.wire_width / 2, (pin.xhi - pin.xlo) / 2, (pin.yhi - pin.ylo) / 2});
  const design_box p = pcb_boundary_box();
  const free_rect w{std::max(tile.xlo - M, p.xlo), std::max(tile.ylo - M, p.ylo), std::min(tile.xhi + M, p.xhi),
                    std::min(tile.yhi + M, p.yhi)};
  const net_typ* own = term ? term->net() : nullptr;
  const free_cells plane(w, obstacles(L, w, D + f, own));
  // Flood the free cells connected to the pin.
  const int nc = plane.columns(), nr = plane.rows();
  std::vector<uint8_t> seen(static_cast<size_t>(nc) * nr, 0);
  std::vector<std::pair<int, int>> stack;
  for (int j = 0; j < nr; ++j)
    for (int i = 0; i < nc; ++i) {
      const free_rect c = plane.cell(i, j);
      // Every free cell that overlaps or just touches the pin starts the flood. If all of them are
      // blocked, the stack stays empty and no planar exit opens.
      if (plane.blocked(i, j) || c.xhi < pin.xlo || c.xlo > pin.xhi || c.yhi < pin.ylo || c.ylo > pin.yhi) continue;
      seen[static_cast<size_t>(j) * nc + i] = 1;
      stack.push_back({i, j});
    }
  while (!stack.empty()) {
    const auto [i, j] = stack.back();
    stack.pop_back();
    const free_rect c = plane.cell(i, j);
    // An exit counts only where the flood meets the window's edge within the pin's own span on the
    // other axis. The path may bend around obstacles on the way, but must end straight across from
    // the pin.
    const bool in_x = c.xhi >= pin.xlo && c.xlo <= pin.xhi, in_y = c.yhi >= pin.ylo && c.ylo <= pin.yhi;
    if (c.yhi >= w.yhi && in_x) out.code &= ~1u, out.mask |= 1u << 12;
    if (c.ylo <= w.ylo && in_x) out.code &= ~2u, out.mask |= 1u << 13;
    if (c.xhi >= w.xhi && in_y) out.code &= ~4u, out.mask |= 1u << 14;
    if (c.xlo <= w.xlo && in_y) out.code &= ~8u, out.mask |= 1u << 15;
    const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      const int a = i + di[k], b = j + dj[k];
      if (a < 0 || b < 0 || a >= nc || b >= nr || plane.blocked(a, b) || seen[static_cast<size_t>(b) * nc + a]) continue;
      // Cells are marked when pushed, not when popped, so none is stacked twice and the loop ends.
      seen[static_cast<size_t>(b) * nc + a] = 1;
      stack.push_back({a, b});
    }
  }
  // Through a via to the nearest layer above and below that can take one.
  for (int step : {1, -1}) {
    const int z = via_neighbour(t, step);
    if (!z) continue;
    const free_cells space = via_layers_space(L, z, w, own);
    // The pin's rectangle is tested against the merged space of both end layers and those between,
    // so one obstacle on an inner layer is enough to refuse the via.
    if (!space.rectFree(pin)) continue;
    gtile_typ* other = gtile_grid.at(t->col, t->row, z);
    out.code &= step > 0 ? ~16u : ~32u;
    // The capacity is raised to at least 1 and never lowered, so a larger value stays. Both ends
    // must be opened together: up from this tile is down from the other.
    t->via_cap = std::max<int16_t>(t->via_cap, 1);
    other->via_cap = std::max<int16_t>(other->via_cap, 1);
    if (step > 0) t->dir_word &= ~gtile_dir::kNoViaUp, other->dir_word &= ~gtile_dir::kNoViaDown;
    else t->dir_word &= ~gtile_dir::kNoViaDown, other->dir_word &= ~gtile_dir::kNoViaUp;
    const uint32_t all = step > 0 ? kUpMask : kDownMask;
    out.mask |= space.rectFree(tile) ? all : (step > 0 ? 1u << 16 : 1u << 17);
  }
  return out;
}

bool access_stop_requested() { return route_attempt.stop_request != 0; }

}  // namespace

// Takes the exit from a wire already attached to the terminal. The last segment's direction is
// reversed when the wire ends here, so that in both cases it points away from the pin. The first
// attached wire with a shape decides: if it leaves in no planar direction the answer is false and
// later links are not tried.
bool pin_access_by_wire(gpin_shape_typ* s) {
  const term_typ* term = gpin_shape_term(s);
  if (!term) return false;
  for (const link_typ* l = term->plinks; l; l = l->next) {
    const wire_typ* w = static_cast<const wire_typ*>(l->item);
    if (!w || !w->shape) continue;
    int dir = 0;
    if (w->from == term) dir = w->shape->dir();
    else if (w->to == term) dir = dir_reverse(w->lastShape()->dir());
    else continue;
    if (dir < DIR_N || dir > DIR_W) return false;
    // Direction 1 sets bit 12 and direction 4 bit 15, the bits splat uses for planar exits. The
    // code field is left as it was.
    s->flags |= 1u << (11 + dir);
    return true;
  }
  return false;
}

// Judges access from the layer pairs alone, without looking at obstacles: the planar code bits
// stay closed, and up or down opens if any via pair leads that way. A shape without terminal or
// tile gets no exits yet returns true, so it does not count as blocked.
bool pin_access_simple(gpin_shape_typ* s) {
  if (groute.application != 5) s->flag_byte |= gpin_shape_flag_byte::kSimple;
  const gtile_typ* t = gtile_grid.cell(s->cell);
  if (!gpin_shape_term(s) || !t) {
    set_code_and_mask(s, gpin_bits::kNoExit, 0);
    return true;
  }
  uint32_t code = gpin_bits::kNoExit, mask = 0;
  bool up = false, down = false;
  for (int z = 1; z <= glayer.n; ++z) {
    if (z > t->layer && glayer.pair_via[glayer.idx(t->layer, z)]) up = true;
    if (z < t->layer && glayer.pair_via[glayer.idx(t->layer, z)]) down = true;
  }
  if (up) code &= ~16u, mask |= kUpMask;
  if (down) code &= ~32u, mask |= kDownMask;
  set_code_and_mask(s, code, mask);
  return up || down;
}

// Entries of marks are indexed by layer; a nonzero one sends component pins on that layer to
// pin_access_simple. Other pins take the exit of an attached wire if there is one, and are flooded
// by splat otherwise. A gterm is reported only if it has shapes with items and none of them proved
// accessible.
void groute_check_pin_access(const std::vector<uint8_t>& marks) {
  emit_message("grouteInit6");
  emit_message("genericMessageAreaStatement", "Checking pin access...");
  const design_box p = pcb_boundary_box();
  int pins = 0, simple = 0, shapes = 0, blocked = 0, no_access_traces = 0;
  for (gnet_typ* gn = groute.gnets; gn; gn = gn->next)
    for (gterm_typ* gt = gn->gterms; gt; gt = gt->next) {
      if (gt->flags & gterm_flags::kBorrowed) continue;
      bool accessible = false, any = false;
      for (gpin_typ* gp = gt->gpins; gp; gp = gp->next)
        for (gpin_shape_typ* s = gp->shapes; s; s = s->next) {
          if (!s->items) continue;
          any = true;
          if (pins % 1000 == 0 && trace_output_on)
            out_printf("## Splatted %d pins (with %d pins using a simple method)!\n", pins, simple);
          // Events are handled at every tenth pin, which is also when a stop request is noticed. A
          // stop returns at once, leaving later pins unchecked and the closing message unsent.
          if (++pins % 10 == 0) {
            process_pending_events();
            if (access_stop_requested()) return;
          }
          ++shapes;
          gtile_typ* t = gtile_grid.cell(s->cell);
          if (!t) {
            // A shape that cannot be judged, for want of a tile, a box or an overlap with its
            // tile, counts as accessible so that its terminal is not reported on its account.
            accessible = true;
            continue;
          }
          const int L = t->layer;
          const term_typ* term = gpin_shape_term(s);
          if (L < static_cast<int>(marks.size()) && marks[L] && term && term->component()) {
            ++simple;
            if (pin_access_simple(s)) accessible = true;
            else ++blocked;
            continue;
          }
          const int32_t size = groute.tile_size;
          // Columns and rows count from 1: with size 100 and a board edge at 0, column 3 covers
          // 200 to 300.
          const free_rect tile{p.xlo + (t->col - 1) * size, p.ylo + (t->row - 1) * size, p.xlo + t->col * size,
                               p.ylo + t->row * size};
          int32_t xlo, ylo, xhi, yhi;
          if (!gpin_shape_box(s, &xlo, &ylo, &xhi, &yhi)) {
            accessible = true;
            continue;
          }
          const free_rect pin{std::max(xlo, tile.xlo), std::max(ylo, tile.ylo), std::min(xhi, tile.xhi), std::min(yhi, tile.yhi)};
          if (pin.xlo > pin.xhi || pin.ylo > pin.yhi) {
            accessible = true;
            continue;
          }
          const glayer_info& g = glayer.info[L];
          // Bits 22 to 25 record that the pin lies within a via's size plus clearance of the top,
          // bottom, right or left tile edge. With the top at 100, clearance 5 and via height 20, a
          // pin reaching 75 is marked. This comes before the wire test, so pins with wires are
          // marked too.
          if (pin.yhi >= tile.yhi - g.via_clear - g.via_height) {
            s->flags |= 1u << 22;
            // Only a band still at 0 is set, so a value already there is kept.
            if (t->band_hy == 0) t->band_hy = 1;
          }
          if (pin.ylo <= tile.ylo + g.via_clear + g.via_height) {
            s->flags |= 1u << 23;
            if (t->band_ly == 0) t->band_ly = 1;
          }
          if (pin.xhi >= tile.xhi - g.via_clear - g.via_width) {
            s->flags |= 1u << 24;
            if (t->band_hx == 0) t->band_hx = 1;
          }
          if (pin.xlo <= tile.xlo + g.via_clear + g.via_width) {
            s->flags |= 1u << 25;
            if (t->band_lx == 0) t->band_lx = 1;
          }
          if (pin_access_by_wire(s)) {
            accessible = true;
            continue;
          }
          splat_result r = splat(t, tile, pin, term);
          // Stand-in until wiring clean-up marks the vias of a terminal
          // (set_via_mark, mark_via_used): no escape code narrows the exits.
          if (r.code == gpin_bits::kNoExit && (xlo <= p.xlo || ylo <= p.ylo || xhi >= p.xhi || yhi >= p.yhi)) r.code = 0;
          set_code_and_mask(s, r.code, r.mask);
          if (r.code == gpin_bits::kNoExit) ++blocked;
          else accessible = true;
        }
      if (any && !accessible) {
        if (trace_output_on && no_access_traces++ < 10) out_printf("## Terminal has no legal access!\n");
        term_typ* term = nullptr;
        for (gpin_typ* gp = gt->gpins; gp && !term; gp = gp->next)
          for (gpin_shape_typ* s = gp->shapes; s && !term; s = s->next) term = gpin_shape_term(s);
        // One terminal stands for the whole gterm in the blocked list, the first that any of its
        // shapes yields.
        if (term) push_link(&groute.blocked_pins, term);
        // Clearing 48 opens code bits 4 and 5, up and down, on all shapes of the blocked gterm.
        // Their exit masks stay as they were.
        for (gpin_typ* gp = gt->gpins; gp; gp = gp->next)
          for (gpin_shape_typ* s = gp->shapes; s; s = s->next) s->flags &= ~48u;
      }
    }
  emit_message("grouteInitDone");
  if (trace_output_on) out_printf("## Splatted %d pin shapes of which %d are blocked\n", shapes, blocked);
}
