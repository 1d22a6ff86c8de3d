// A junction point is slid along the branch that allows it: onto the pad at
// the end of a short branch when that is close, else by one pitch.  The
// wires of the net leave the zone index while their chains change and are
// refreshed into it together at the end.
#include "route/optimize/tjunctions.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/wire_shapes.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/net_continuity.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/corners.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

using namespace corner_steps;

namespace {

// The order role of a terminal where wires of the net meet in the open.
constexpr int kJunctionRole = 3;

bool any_net_marked() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) return true;
  return false;
}

bool net_treated(const net_typ* n, bool marked_only) {
  if (n->isPower() || (n->flags & net_flags::kSkip)) return false;
  return !marked_only || (n->flags & net_flags::kSelected);
}

int32_t pitch_of(const shape_typ* s) { return layer_route(s->zlo).pitch; }

// 1 for a vertical first segment, 2 for a horizontal one.
int branch_axis(const wire_typ* w) { return corner_axis_class(w->shape->dir()); }

}  // namespace

bool end_near_pad_edge(const term_typ* terminal, const shape_typ* segment, int32_t distance, int type) {
  const int mode = corner_state().mode;
  if (mode == corner_mode::kRound) return false;
  if (mode == corner_mode::kBusSecond && type == 3) return false;
  if (!term_has_shape_on_layer(terminal, segment->zlo)) return true;
  if (!orthogonal(segment->dir())) return distance > 0;
  int32_t x = segment->xsize, y = segment->ysize;
  if (type == 1 || type == 3) {
    x = segment->xpt, y = segment->ypt;
  } else if (type != 0 && manhattan(segment->xpt, segment->ypt, terminal->x, terminal->y) <
                              manhattan(segment->xsize, segment->ysize, terminal->x, terminal->y)) {
    x = segment->xpt, y = segment->ypt;
  }
  box_typ pad;
  term_layer_bbox(terminal, segment->zlo, segment->zlo, &pad);
  const bool along_x = horizontal(segment);
  const int32_t v = along_x ? x : y;
  const int32_t lo = along_x ? pad.xlo : pad.ylo;
  const int32_t hi = along_x ? pad.xhi : pad.yhi;
  if (v < lo) return lo - v < distance;
  if (v > hi) return v - hi < distance;
  return distance > 0;
}

bool junction_branch_short(const wire_typ* c) {
  const shape_typ* p = c->shape;
  if (!p || p->next) return false;
  const term_typ* far = c->termTo();
  if (!far || far->node() == XYZ || far->node() == METAL) return false;
  return end_near_pad_edge(far, p, 2 * pitch_of(p), 1);
}

int slide_junction(wire_typ* a, wire_typ* b, wire_typ* c) {
  if (a->shape->dir() == b->shape->dir()) return 0;
  shape_typ* p = c->shape;
  term_typ* junction = a->termFrom();
  const int32_t ox = p->xpt, oy = p->ypt;
  int32_t limit = pitch_of(p);
  if (!p->next && c->termTo() && end_near_pad_edge(c->termTo(), p, 3 * pitch_of(p), 1)) limit = length(p);
  // A layer without pitch, or a branch without length, leaves nowhere to go:
  // a slide by nothing would only add zero-length pieces to a and b.
  if (limit <= 0 || length(p) == 0) return 0;
  int32_t jx = p->xsize, jy = p->ysize;
  if (length(p) > limit) {
    jx = ox + corner_step_dx(p->dir()) * limit;
    jy = oy + corner_step_dy(p->dir()) * limit;
  }
  const bool to_end = jx == p->xsize && jy == p->ysize;

  // a and b each get a piece from the new point back to the old one; the
  // collinear merge below folds it into their first segments where it can.
  for (wire_typ* w : {a, b}) {
    shape_typ* piece = irtu_CreateShape(jx, jy, ox, oy, w->shape->diameter, false, w->shape->zlo, 0, 0);
    if (!piece) continue;
    irtu_InsertShpAsFirstOfWire(w, piece);
  }

  if (to_end && !p->next) {
    // The branch is used up: a and b run on to its far terminal, and the
    // branch goes together with the junction point it leaves bare.
    term_typ* far = c->termTo();
    irtu_WireSetTermfrom(a, far, true, true);
    irtu_WireSetTermfrom(b, far, true, true);
    remove_wire_and_orphans_undoable(c);
  } else {
    irtu_MoveTerm(junction, jx - ox, jy - oy);
    if (to_end) {
      irtu_DeleteGPathShape(irtu_RemoveFirstShapeOfWire(c), false, 0);
    } else {
      irtu_ModifyWireShape(p, jx, jy, p->xsize, p->ysize, p->dir());
      p->refresh();
    }
  }
  unspike_wire_chain(a->shape);
  unspike_wire_chain(b->shape);
  return 1;
}

void untj_net(net_typ* net) {
  net->rebuildTermLinks();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->fixed())
      for (shape_typ* s = w->shape; s; s = s->next)
        if (s->zoned()) irtu_UnzoneShape(s);

  // Taken first: a junction that vanishes into a pad leaves the net's chain.
  std::vector<term_typ*> junctions;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->node() == XYZ && term_order_role(t) == kJunctionRole && !t->isVirtualMember()) junctions.push_back(t);
  for (term_typ* t : junctions) {
    wire_typ* branch[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    bool broken = false;
    for (link_typ* l = t->wireLinks(); l && count < 3; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->fixed() || w->state() == WIRE_DELETED) continue;
      if (w->termFrom() != t && w->termTo() != t) {
        if (trace_output_on) out_printf("bad link pointer\n");
        broken = true;
        break;
      }
      if (!w->shape) continue;
      if (w->termFrom() != t) irtu_WireInvert(w);
      if (!orthogonal(w->shape->dir())) break;
      branch[count++] = w;
    }
    if (broken || count < 3) continue;
    const int ax1 = branch_axis(branch[0]), ax2 = branch_axis(branch[1]), ax3 = branch_axis(branch[2]);
    if (ax1 == ax2 && ax2 == ax3) continue;
    wire_typ* const b1 = branch[0];
    wire_typ* const b2 = branch[1];
    wire_typ* const b3 = branch[2];
    // The short branches first, then the branch across the other two.
    (junction_branch_short(b3) && slide_junction(b1, b2, b3)) ||
        (junction_branch_short(b2) && slide_junction(b1, b3, b2)) ||
        (junction_branch_short(b1) && slide_junction(b2, b3, b1)) || (ax1 == ax2 && slide_junction(b1, b2, b3)) ||
        (ax1 == ax3 && slide_junction(b1, b3, b2)) || (ax2 == ax3 && slide_junction(b2, b3, b1));
  }

  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->fixed() && w->shape) refresh_wire_extensions(w, true);
}

void untj_all_nets() {
  const bool marked_only = any_net_marked();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!net_treated(n, marked_only)) continue;
    untj_net(n);
    int open = 0;
    clean_power_wires(n, &open);
  }
}
