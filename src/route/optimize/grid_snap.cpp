// Vias and wire segments moved onto the manufacturing grid after routing.
// The routers lay wiring on their own grids, which need not agree with the
// pitch a fab takes; what can move without meeting other copper is put on
// the pitch here, and what cannot stays for the off-grid checks to show.
#include "route/optimize/grid_snap.h"

#include <cstdlib>
#include <vector>

#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "route/control/centring.h"
#include "route/optimize/other_net_conflicts.h"
#include "route/push/push_pass.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// The grid line nearest v (the lower one on a tie).
int32_t nearest_line(int32_t v, int32_t pitch) {
  const int64_t q = v >= 0 ? int64_t{v} / pitch : -((-int64_t{v} + pitch - 1) / pitch);
  const int64_t below = q * pitch;
  return static_cast<int32_t>(int64_t{v} - below <= below + pitch - v ? below : below + pitch);
}

// The pitch shared by the layers from lo to hi that have one (the largest,
// when the others divide it) and whether it is taken by centre; 0 when none
// has a pitch or two pitches have no common grid point.
int32_t span_pitch(int lo, int hi, bool* by_centre) {
  int32_t pitch = 0;
  int mode = -1;
  for (int z = lo; z <= hi; ++z) {
    int32_t p = 0;
    int centre = 0;
    get_layer_pitch(&p, &centre, z);
    if (p <= 0) continue;
    if (mode >= 0 && centre != mode) return 0;
    mode = centre;
    if (pitch == 0 || p % pitch == 0) {
      pitch = p;
    } else if (pitch % p != 0) {
      return 0;
    }
  }
  *by_centre = mode == 1;
  return pitch;
}

const shape_typ* pad_on_pitched_layer(const term_typ* via, int lo, int hi) {
  bool by_centre = false;
  for (const shape_typ* s = via->shape; s; s = s->next)
    if (s->zhi >= lo && s->zlo <= hi && span_pitch(s->zlo, s->zhi, &by_centre) > 0) return s;
  return nullptr;
}

bool via_off_grid(const term_typ* via) {
  for (const shape_typ* s = via->shape; s; s = s->next)
    if (shape_off_grid(s, true)) return true;
  return false;
}

bool may_move(const term_typ* via) {
  return via->isVia() && via->p_pads && !via->fixed() && !(via->ttype & term_type::kProtect);
}

// The via moved by (dx, dy) with its wire ends; undone when the via or a
// wire that follows it meets another net.
bool move_via_clear(term_typ* via, int32_t dx, int32_t dy) {
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  if (!move_via_and_wire_ends(via, dx, dy) || term_meets_other_net(via)) {
    restore_checkpoint(checkpoint);
    return false;
  }
  for (link_typ* l = via->rebuildLinks(); l; l = l->next)
    if (wire_meets_other_net(static_cast<const wire_typ*>(l->item))) {
      restore_checkpoint(checkpoint);
      return false;
    }
  release_checkpoint(checkpoint);
  return true;
}

bool movable_segment(const wire_typ* w, const shape_typ* s) {
  return s != w->shape && s->next && s->dir() >= DIR_N && s->dir() <= DIR_W;
}

}  // namespace

bool via_grid_shift(const term_typ* via, int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  bool by_centre = false;
  const int32_t pitch = span_pitch(via->zlo, via->zhi, &by_centre);
  if (pitch <= 0) return false;
  if (by_centre) {
    *dx = nearest_line(via->x, pitch) - via->x;
    *dy = nearest_line(via->y, pitch) - via->y;
  } else {
    const shape_typ* pad = pad_on_pitched_layer(via, via->zlo, via->zhi);
    if (!pad) return false;
    *dx = nearest_line(pad->xlo, pitch) - pad->xlo;
    *dy = nearest_line(pad->ylo, pitch) - pad->ylo;
  }
  return *dx != 0 || *dy != 0;
}

int32_t segment_grid_shift(const shape_typ* s) {
  const int d = s->dir();
  if (d < DIR_N || d > DIR_W) return 0;
  bool by_centre = false;
  const int32_t pitch = span_pitch(s->zlo, s->zhi, &by_centre);
  if (pitch <= 0) return 0;
  const bool vertical = d == DIR_N || d == DIR_S;
  // A segment's box reaches half its width past its centre line.
  const int32_t at = by_centre ? (vertical ? s->xpt : s->ypt) : (vertical ? s->xlo : s->ylo);
  return nearest_line(at, pitch) - at;
}

int count_off_manufacturing_grid() {
  int off = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      for (const shape_typ* s = w->shape; s; s = s->next)
        if (s->dir() <= DIR_W && shape_off_grid(s, false)) {
          ++off;
          break;
        }
    }
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isVia() && via_off_grid(t)) ++off;
  }
  return off;
}

int snap_all_to_manufacturing_grid() {
  if (!any_layer_pitch_set()) return 0;
  // The moves are judged by searches of the zone index.
  zone_whole_design();
  int moved = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    std::vector<term_typ*> vias;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (may_move(t) && via_off_grid(t)) vias.push_back(t);
    if (!vias.empty()) n->rebuildTermLinks();
    for (term_typ* v : vias) {
      int32_t dx = 0, dy = 0;
      if (via_grid_shift(v, &dx, &dy) && move_via_clear(v, dx, dy)) ++moved;
    }
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->fixed() || !w->shape) continue;
      for (shape_typ* s = w->shape; s; s = s->next) {
        if (!movable_segment(w, s) || !shape_off_grid(s, false)) continue;
        const int32_t shift = segment_grid_shift(s);
        if (shift == 0) continue;
        bool by_centre = false;
        const int32_t pitch = span_pitch(s->zlo, s->zhi, &by_centre);
        const bool vertical = s->dir() == DIR_N || s->dir() == DIR_S;
        // The nearest line first, the one on the other side when the
        // nearest is blocked.
        for (const int32_t step : {shift, shift > 0 ? shift - pitch : shift + pitch}) {
          const int result = vertical ? shift_segment(s, step, 0, true) : shift_segment(s, 0, step, true);
          if (result == 1) {
            ++moved;
            break;
          }
        }
      }
    }
  }
  if (trace_output_on) out_printf("## %d wires/vias OFFSET from the manufacturing grid.\n", count_off_manufacturing_grid());
  return moved;
}
