/*
 * Turns a target shape into a terminal, then looks for a connection to it that can serve before
 * making a new one. The steps share proute_current_wire, the connection being worked on, which a
 * later call may read to reuse its end point. Wires made or taken over outside the mesh and stripe
 * kinds go on the proute_made_wires list, and that keeps delete_longest_wire off them. When a
 * connection is made to a trunk's end, the sorted trunk lists are updated as well.
 */
#include "route/bus_power/trunk_connect.h"

#include <algorithm>
#include <cstdlib>

#include "database/guide.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/routing/net_merge.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "geometry/shape.h"
#include "route/bus_power/power_trunks.h"
#include "route/bus_power/proute_pass.h"
#include "route/bus_power/proute_settings.h"
#include "route/maze/path_drawing.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

bool trunk_live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

// Both boxes are grown, so a grow of 1 bridges a gap of two units: with a ending at 10 and b
// starting at 12, 11 <= 11 holds. Layers are left to the caller.
bool boxes_meet(const shape_typ* a, const shape_typ* b, int32_t grow) {
  return a->xlo - grow <= b->xhi + grow && b->xlo - grow <= a->xhi + grow && a->ylo - grow <= b->yhi + grow &&
         b->ylo - grow <= a->yhi + grow;
}

bool made_in_net(const wire_typ* w) {
  for (const link_typ* l = proute_made_wires; l; l = l->next)
    if (l->item == w) return true;
  return false;
}

// Orders the wire's ends so that t comes first.
void order_from(wire_typ* w, term_typ* t) {
  // A wire that does not touch t, or already starts there, is left as it is.
  if (w->termFrom() != t && w->termTo() == t) w->setTerms(t, w->termFrom(), true);
}

}  // namespace

void mark_for_routing(wire_typ* w) {
  w->setSelectedMark(true);
  // Only a shape-less connection loses its protection; one with wiring keeps it.
  if (!w->shape) w->setProtectedMark(false);
}

wire_typ* new_power_connection(term_typ* a, term_typ* b) {
  net_typ* net = a->pnet;
  guide_typ* g = add_guide(net, a, b);
  wire_typ* w = add_wire(g->from, g->to, 0, 0, net, nullptr, nullptr, true);
  if (!w) return nullptr;
  // The guide's former path cells are given back before its path becomes the one new wire.
  free_wire_list(g->path);
  g->path = new_link_cell(w);
  g->flags |= guide_flags::kPathValid;
  g->flags &= ~guide_flags::kPending;
  w->guide = g;
  w->marks |= wire_marks::kGuideWire;
  // The wire was built from the guide's ends, so it is turned to start at a if needed;
  // connect_to_trunk reuses an end point only when the current wire starts at its terminal.
  order_from(w, a);
  mark_for_routing(w);
  return w;
}

// Tries the terminal's own shapes first, then the live wires at it, then the vias at those wires'
// ends. Own shapes must lie wholly within the target's layers, while a via needs just one layer in
// common.
bool terminal_reaches_shape(term_typ* t, term_typ* target, const shape_typ* a) {
  (void)target;
  t->rebuildLinks();
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo >= a->zlo && s->zhi <= a->zhi && boxes_meet(s, a, 1)) return true;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || !trunk_live(w)) continue;
    for (const shape_typ* s = w->shape; s; s = s->next) {
      // A piece whose two end points coincide has no length and does not count as reaching the
      // target.
      if (s->xpt == s->xsize && s->ypt == s->ysize) continue;
      if (s->zlo <= a->zlo && a->zlo <= s->zhi && boxes_meet(s, a, 1)) return true;
    }
    for (const term_typ* end : {w->termFrom(), w->termTo()}) {
      if (!end || !end->isVia() || !w->shape) continue;
      for (const shape_typ* v = end->shape; v; v = v->next)
        if (v->zlo <= a->zhi && a->zlo <= v->zhi && boxes_meet(v, a, 0)) return true;
    }
  }
  return false;
}

int delete_longest_wire(term_typ* a, term_typ* b, bool skip_routed_globally) {
  link_typ* between = wires_between_terms(a, b, false);
  wire_typ* longest = nullptr;
  // Starting at -1 lets a connection of length 0 be chosen too; among equals the first found wins.
  int64_t best = -1;
  for (link_typ* l = between; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    if (!trunk_live(w)) {
      if (trace_output_on) out_printf("## delete_longest_wire -- deleted wires still exists\n");
      continue;
    }
    // Only open, unfixed connections that this pass has not recorded are candidates.
    if (w->shape || w->isNoLink() || w->fixed() || wire_is_degenerate(w) || made_in_net(w)) continue;
    if (w->net() != a->pnet) continue;
    if (skip_routed_globally && w->gpaths) continue;
    const term_typ* f = w->termFrom();
    const term_typ* t = w->termTo();
    // Length is the sum of both axis distances: ends at (0, 0) and (30, 40) give 70.
    const int64_t d = std::llabs(int64_t{f->x} - t->x) + std::llabs(int64_t{f->y} - t->y);
    if (d > best) best = d, longest = w;
  }
  free_links(between);
  if (!longest) return 0;
  unlink_wire_from_guides(longest, 0);
  return 1;
}

namespace {

// A connection with wiring that really joins its ends: shaped, not
// degenerate, and not just a fixed terminal's shape standing for it.
bool wired(const wire_typ* w) {
  return w && w->shape && !wire_is_degenerate(w) && !w->shape->isFixedTermShape();
}

// The live wire of the net that starts and ends at t.
wire_typ* loop_at(net_typ* net, const term_typ* t) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (trunk_live(w) && w->termFrom() == t && w->termTo() == t) return w;
  return nullptr;
}

// For a path, xpt, ypt is one end and xsize, ysize the other.
bool is_path_end(const shape_typ* a, int32_t x, int32_t y) {
  return (a->xpt == x && a->ypt == y) || (a->xsize == x && a->ysize == y);
}

// A connection landing on the end of a trunk segment: the segment gives
// way in its list to the trunk-wide wiring that meets at that end.
void replace_trunk_end(shape_typ* a, const term_typ* ta, int direction) {
  if (!a->isPath() || a->objKind() != OBJ_WIRE) return;
  const int d = a->dir();
  if (d != DIR_N && d != DIR_S && d != DIR_E && d != DIR_W) return;
  if (!is_path_end(a, ta->x, ta->y)) return;
  auto& list = direction == 2 ? trunk_lists.horizontal : trunk_lists.vertical;
  // The segment is taken out first; it returns through the loop below if it is trunk-wide and
  // belongs to a live wire at ta.
  list.erase(std::remove(list.begin(), list.end(), a), list.end());
  for (const link_typ* l = ta->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || !trunk_live(w)) continue;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (!is_path_end(s, ta->x, ta->y) || !is_trunk_width(s)) continue;
      // Two wires at ta may share nothing but the list, so a segment already listed is not added
      // again.
      if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    }
  }
  // New segments were appended at the tail, so the order must be restored before the lists are
  // used again.
  sort_trunks();
}

}  // namespace

int connect_to_trunk(shape_typ* a, term_typ* t, int32_t x, int32_t y, int direction, bool* joined) {
  *joined = false;
  const int kind = proute.proute_kind;
  // These two kinds skip every reuse test below and do not record the wire they make.
  const bool loose = kind == PROUTE_VIA_ON_MESH || kind == PROUTE_STRIPE;
  net_typ* net = t->pnet;
  term_typ* ta = nullptr;
  if (a->objKind() == OBJ_TERM) {
    ta = a->term();
    const int target_class = power_target_class(ta);
    if (kind != PROUTE_STRIPE && target_class == 0 && !(ta->isPinOrSmd() && ta->pnet == net)) return 0;
    // For target class 3 a wire looping from t to t becomes the current one, which also bypasses
    // the direct lookup below. Otherwise the previous call's wire is forgotten here.
    proute_current_wire = target_class == 3 ? loop_at(net, t) : nullptr;
    if (!loose && !proute_current_wire) {
      if (wire_typ* w = find_wire_between(net, t, ta); w && trunk_live(w)) {
        order_from(w, t);
        mark_for_routing(w);
        proute_current_wire = w;
        *joined = terminal_reaches_shape(t, ta, a);
        // The answer is 1 even if the reused connection is still open; only *joined tells the two
        // apart.
        return 1;
      }
    }
  } else if (a->objKind() == OBJ_WIRE && a->wire()) {
    // The point terminal the current connection already ends on at the
    // point serves again; else the trunk is teed there.
    wire_typ* current = proute_current_wire;
    term_typ* end = current && trunk_live(current) && current->termFrom() == t ? current->termTo() : nullptr;
    if (end && end->node() == XYZ && end->x == x && end->y == y) {
      ta = end;
    } else {
      ta = make_via_at(net, x, y, a->zlo);
      if (!ta) return 0;
      make_tjunction(a, ta, true, nullptr);
    }
  } else {
    return 0;
  }
  if (!loose) {
    // Touching copper is tested before any lookup, so no connection is made where none is needed.
    if (terminal_reaches_shape(t, ta, a)) {
      *joined = true;
      return 1;
    }
    if (wire_typ* w = find_wire_between(net, ta, t); w && trunk_live(w)) {
      if (wired(w)) {
        *joined = true;
        return 1;
      }
      mark_for_routing(w);
      if (!made_in_net(w)) proute_add_made_wire(w);
      order_from(w, t);
      proute_current_wire = w;
      return 1;
    }
    // On a net that is not a power net, the guide between the two ends may already be carried out
    // by a wired connection, which then counts as joined.
    if (net && !net->isPower()) {
      const guide_typ* g = find_guide(net, ta, t);
      const wire_typ* realised = g && g->path ? static_cast<const wire_typ*>(g->path->item) : nullptr;
      if (realised && trunk_live(realised) && wired(realised)) {
        *joined = true;
        return 1;
      }
    }
    // One open connection between the ends gives way, so the new one does not simply add to it.
    delete_longest_wire(ta, t, false);
  }
  wire_typ* w = new_power_connection(t, ta);
  if (!w) return 0;
  proute_current_wire = w;
  if (!loose) proute_add_made_wire(w);
  if (kind != PROUTE_STRIPE) replace_trunk_end(a, ta, direction);
  return 1;
}
