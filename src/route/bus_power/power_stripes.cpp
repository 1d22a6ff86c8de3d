// Power stripes: a regular mesh of parallel strips of each named net over
// the design or an area on one layer, cut around everything already on the
// layer, made as metal terminals or as wires.  Errors go to standard error
// as lines of their own, not through the message catalogue.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "checks/conflict_check.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "database/shapes/shape_clearance.h"
#include "geometry/shape.h"
#include "reader/reader_services.h"
#include "route/bus_power/layer_rule_values.h"
#include "route/bus_power/power_kinds.h"
#include "route/bus_power/power_mesh.h"
#include "route/bus_power/power_trunks.h"
#include "route/bus_power/proute_pass.h"
#include "route/bus_power/proute_settings.h"
#include "route/cleanup/bridge_wires.h"
#include "route/maze/path_drawing.h"
#include "database/rule_record.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "selection/protection.h"
#include "undo/undo.h"

namespace {

// The stripes of each net and command, newest first; an entry's layer is 0
// once its stripes were joined by vias.
net_list_typ* stripe_history = nullptr;
// Direction of the last net striped, 0 when there is none. On an orthogonal layer with no
// direction given, stripe_route takes the other one.
int last_stripe_direction = 0;
// These two counters let at most five conflict messages of each kind through; stripes rejected
// later are dropped without a message.
int metal_conflicts_reported = 0;
int wire_conflicts_reported = 0;

// Returns 1 so that a caller can report the error and fail in a single return statement.
int error_line(const char* text) {
  std::fputs(text, stderr);
  return 1;
}

// A layer with a rule of its own never falls back to the design rule, even when its clearance is
// 0.
int32_t layer_clearance(int layer) {
  const layer_typ* l = layer_record(layer);
  if (l && l->layer_rule) return scaled(l->layer_rule->clearance[RULE_WIRE][RULE_WIRE]);
  const int32_t d = pcb_design_rule ? pcb_design_rule->clearance[RULE_WIRE][RULE_WIRE] : 0;
  return d > 0 ? d : 0;
}

int32_t default_clearance() {
  return pcb_design_rule ? std::max<int32_t>(0, pcb_design_rule->clearance[RULE_WIRE][RULE_WIRE]) : 0;
}

// The net's rule record, and its width: the first positive width of its own
// rule and its class rule.
const rule_typ* net_rule(const net_typ* n, int32_t* width) {
  *width = 0;
  // The first rule seen is remembered so that a caller can tell a net without any rule (null) from
  // one whose rules give no width (a rule, with width 0).
  const rule_typ* found = nullptr;
  for (const rule_typ* r : {n->own_rule, n->class_rule}) {
    if (!r) continue;
    if (!found) found = r;
    // The net's own rule comes first: own width 8 and class width 20 give 8, while own width 0 and
    // class width 20 give 20 and the class rule.
    if (r->width > 0) {
      *width = r->width;
      return r;
    }
  }
  return found;
}

// Only terminals qualify. A wire of the same net fails this test, so make_stripe still cuts around
// it.
bool own_terminal_shape(const shape_typ* s, const net_typ* n) {
  return s->objKind() == OBJ_TERM && s->term() && s->term()->pnet == n;
}

void add_once(link_typ** list, shape_typ* s) {
  for (link_typ* l = *list; l; l = l->next)
    if (l->item == s) return;
  link_typ* l = new_link_to(s);
  l->next = *list;
  *list = l;
}

// The net's terminals whose copper the stripe touches on its layer are
// joined to it by a fixed bridge: the stripe is one piece of copper with
// them, and the bridge outlives the breakup that drops the open
// connections it makes redundant.
void bridge_stripe_to_touching_terms(term_typ* stripe, net_typ* n) {
  // Collected without duplicates, so a terminal that touches the stripe with several shapes gets
  // one bridge. The bridges are made after the searches are released.
  std::vector<term_typ*> touched;
  for (shape_typ* s = stripe->shape; s; s = s->next) {
    // The window is one unit larger on each side, so shapes that only abut the stripe are found
    // too; shapes_within_clearance then decides.
    ZoneSearch* z = zone_search_begin(s->xlo - 1, s->ylo - 1, s->xhi + 1, s->yhi + 1, s->zlo, s->zhi, 0, 0, false,
                                      route_zone_index());
    while (shape_typ* o = zone_search_next(z)) {
      if (!own_terminal_shape(o, n) || o->term() == stripe || o->isDeleted()) continue;
      if (!shapes_within_clearance(s, o, 1)) continue;
      if (std::find(touched.begin(), touched.end(), o->term()) == touched.end()) touched.push_back(o->term());
    }
    z->release();
  }
  for (term_typ* t : touched) {
    wire_typ* w = plc_add_bridge(t, stripe, JOIN_NONE, true);
    if (!w) continue;
    // The protection state is saved before the mark is set, so what is saved is the state before
    // this change.
    irtu_SaveWireProtection(w);
    w->setProtectedMark(true);
  }
}

// Makes one piece as a fixed metal terminal and returns its shapes, or null on a conflict. The
// shapes enter the zones before the check and are taken out again before the terminal is deleted.
// Bridges are added only after the check passes, so none can refer to a rejected terminal.
shape_typ* make_metal_stripe(net_typ* n, const box_typ& piece, int layer) {
  // Summed in 64 bits because two large 32-bit coordinates could overflow before the division.
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(piece.xlo) + piece.xhi) / 2);
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(piece.ylo) + piece.yhi) / 2);
  term_typ* t = new_terminal(METAL, cx, cy, layer, layer, 0.0);
  shape_typ* s = new_layer_shape(RECTANGLE, OBJ_TERM, DIR_N, cx, cy, piece.xhi - piece.xlo, piece.yhi - piece.ylo, 0,
                              piece.xlo, piece.ylo, piece.xhi, piece.yhi, layer, nullptr);
  attach_shapes_to_term(t, s, n, OBJ_TERM);
  t->flags2 |= term_flags2::kWireTerm;
  t->setFixedFlag(true);
  for (shape_typ* p = t->shape; p; p = p->next) {
    p->setFixed(true);
    zone_add_shape(p);
  }
  if (list_has_conflict(t->shape, 0, 0)) {
    if (metal_conflicts_reported++ < 5) std::fputs("# <<ERROR:>> STRIPE: One conflict checking failed\n", stderr);
    for (shape_typ* p = t->shape; p; p = p->next)
      if (p->zoned()) unzone_shape(p);
    del_term(t, false, true);
    return nullptr;
  }
  bridge_stripe_to_touching_terms(t, n);
  return t->shape;
}

// Makes one piece as a wire whose centre line stops half a width short of each end, since the
// path's box adds that half again. A piece 0..100 by 0..10 with width 10 gives a line from (5,5)
// to (95,5) and a box equal to the piece.
shape_typ* make_wire_stripe(net_typ* n, const box_typ& piece, int32_t width, int layer) {
  const int32_t h = width / 2;
  int32_t x1, y1, x2, y2;
  int dir;
  if (piece.xhi - piece.xlo > piece.yhi - piece.ylo) {
    y1 = y2 = static_cast<int32_t>((static_cast<int64_t>(piece.ylo) + piece.yhi) / 2);
    x1 = piece.xlo + h, x2 = piece.xhi - h, dir = DIR_E;
  } else {
    x1 = x2 = static_cast<int32_t>((static_cast<int64_t>(piece.xlo) + piece.xhi) / 2);
    y1 = piece.ylo + h, y2 = piece.yhi - h, dir = DIR_N;
  }
  // A piece whose line shrinks to a point, such as 10 by 10 with width 10, makes no wire.
  if (x1 == x2 && y1 == y2) return nullptr;
  shape_typ* s = new_layer_shape(PATH, OBJ_WIRE, dir, x1, y1, x2, y2, width, std::min(x1, x2) - h, std::min(y1, y2) - h,
                              std::max(x1, x2) + h, std::max(y1, y2) + h, layer, nullptr);
  zone_add_shape(s);
  // The shape is zoned just for this check and unzoned on both outcomes: before deletion here, or
  // before the wire takes it over below.
  if (list_has_conflict(s, 3, 0)) {
    if (wire_conflicts_reported++ < 5) std::fputs("# <<ERROR:>> STRIPE: One conflict checking failed\n", stderr);
    unzone_shape(s);
    delete_shape(s);
    return nullptr;
  }
  unzone_shape(s);
  term_typ* a = make_via_at(n, x1, y1, layer);
  term_typ* b = make_via_at(n, x2, y2, layer);
  wire_typ* w = add_wire(a, b, width, layer, n, s, nullptr, true);
  for (shape_typ* p = w->shape; p; p = p->next) {
    p->setWire(w);
    // The guard keeps a shape that is already zoned from being entered twice.
    if (!p->zoned()) zone_add_shape(p);
  }
  w->setProtectedMark(true);
  return s;
}

// The obstacle cuts every piece it overlaps (after growing by k) along the
// stripe's run.
void cut_stripe(const shape_typ* o, int32_t k, std::vector<box_typ>* pieces, int direction) {
  const box_typ cut(o->xlo - k, o->ylo - k, o->xhi + k, o->yhi + k);
  std::vector<box_typ> out;
  for (const box_typ& p : *pieces) {
    const bool overlap = p.xlo - k < cut.xhi && cut.xlo < p.xhi + k && p.ylo - k < cut.yhi && cut.ylo < p.yhi + k;
    if (!overlap) {
      out.push_back(p);
      continue;
    }
    const bool along_x = direction == 2;
    const int32_t lo = along_x ? p.xlo : p.ylo, hi = along_x ? p.xhi : p.yhi;
    const int32_t clo = along_x ? cut.xlo : cut.ylo, chi = along_x ? cut.xhi : cut.yhi;
    // A piece keeps its full spread across the run, so an obstacle over only part of the width
    // still removes the whole width there.
    auto piece = [&](int32_t a, int32_t b) {
      box_typ q = p;
      if (along_x) q.xlo = a, q.xhi = b;
      else q.ylo = a, q.yhi = b;
      out.push_back(q);
    };
    // With k 5, an obstacle at 40..50 in a piece 0..100 leaves 0..35 and 55..100. When the grown
    // obstacle covers the whole run, nothing is kept.
    if (chi < hi) {
      if (lo < clo) piece(lo, clo);
      piece(chi, hi);
    } else if (lo < clo) {
      piece(lo, clo);
    }
  }
  pieces->swap(out);
}

// Lays one stripe: gathers the obstacles around the box, cuts the box by each in turn, and makes
// each remaining piece as a wire or metal terminal. The search is finished before any new shape is
// zoned, so the pieces are not obstacles to one another.
void make_stripe(net_typ* n, link_typ** list, const box_typ& box, int32_t width, int32_t k, int layer, int direction) {
  std::vector<box_typ> pieces{box};
  std::vector<shape_typ*> obstacles;
  ZoneSearch* z =
      zone_search_begin(box.xlo - k, box.ylo - k, box.xhi + k, box.yhi + k, layer, layer, 0, 0, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z)) {
    // The net's own terminals do not cut the stripe; it runs over them, and a metal stripe is then
    // bridged to them.
    if (own_terminal_shape(s, n)) continue;
    if (s->zlo > layer || s->zhi < layer) continue;
    obstacles.push_back(s);
  }
  z->release();
  for (const shape_typ* o : obstacles) cut_stripe(o, k, &pieces, direction);
  const bool wire = (proute.stripe_flags & stripe_flag::kWireStripe) != 0;
  for (const box_typ& p : pieces) {
    shape_typ* s = wire ? make_wire_stripe(n, p, width, layer) : make_metal_stripe(n, p, layer);
    if (s) add_once(list, s);
  }
  proute_count_success();
}

// The history is newest first, so the first match is the net's latest unjoined entry on another
// layer.
net_list_typ* earlier_stripes(const net_typ* n, int layer) {
  for (net_list_typ* e = stripe_history; e; e = e->next)
    if (e->net == n && e->layer != 0 && e->layer != layer) return e;
  return nullptr;
}

}  // namespace

void forget_stripe_history() {
  free_net_list(&stripe_history);
  last_stripe_direction = 0;
}

// Returns 1 on an error and 0 otherwise, including when stopped. An error ends the loop over the
// nets, but stripes already made for earlier nets stay.
int stripe_route() {
  const stripe_settings& st = proute.stripe;
  if (!st.nets) return error_line("# <<ERROR:>> STRIPE: net not specified\n");
  for (net_list_typ* e = st.nets; e; e = e->next) protect_net_wires(e->net, PROTECT_ON, PROTECT_ALL, 0, 0);
  if (st.layer == 0) return error_line("# <<ERROR:>> STRIPE: layer not specified\n");
  const int layer = st.layer;
  int direction = st.direction;
  int refresh = 0;
  for (net_list_typ* e = st.nets; e; e = e->next) {
    net_typ* n = e->net;
    net_list_typ* earlier = earlier_stripes(n, layer);
    if (direction == 0) {
      const int d = layer_record(layer)->direction;
      // The deduced direction is kept for the remaining nets of the command, so all of them run
      // the same way.
      if (d == LAYER_VERTICAL || d == LAYER_HORIZONTAL) direction = d;
      else if (d == LAYER_ORTHOGONAL && last_stripe_direction != 0) direction = last_stripe_direction == 1 ? 2 : 1;
    }
    if (direction < 1 || direction > 3) return error_line("# <<ERROR:>> STRIPE: direction not specified\n");
    int32_t w = 0;
    if (!net_rule(n, &w)) return error_line("# <<ERROR:>> POWER STRIPE INSERTION: Net width not defined\n");
    const int32_t c = layer_clearance(layer);
    if (c == 0) std::fputs("# <<Warning:>> STRIPE: clearance rule not defined\n", stderr);
    if (w <= 0 || w <= c) return error_line("# <<ERROR:>> STRIPE: Net width too small\n");
    // An explicit gap wins, then the first offset, then the layer clearance. That last fallback
    // passes the test below only if it exceeds the design's default clearance.
    int32_t g = st.gap != 0 ? st.gap : st.first_offset != 0 ? st.first_offset : c;
    // st refers to the same settings, so the next net reads this value as its gap.
    proute.stripe.gap = g;
    if (g == 0 || g <= default_clearance()) return error_line("# <<ERROR:>> STRIPE: gap too small\n");
    const design_box sb = signal_boundary_box();
    box_typ r(sb.xlo, sb.ylo, sb.xhi, sb.yhi);
    if (st.has_area)
      r.set(std::max(r.xlo, st.area.xlo), std::max(r.ylo, st.area.ylo), std::min(r.xhi, st.area.xhi),
            std::min(r.yhi, st.area.yhi));
    const int32_t k = lookup_layer_rule_value(n, layer, RULE_WIRE, RULE_AREA);
    link_typ* made = nullptr;
    const bool vertical = direction == 1;
    const int64_t span = vertical ? int64_t{r.xhi} - r.xlo : int64_t{r.yhi} - r.ylo;
    // The number of whole gap-plus-width steps. An area that misses the board gives a negative
    // span and ends in the error below.
    const int64_t m = span / (int64_t{g} + w);
    if (m < 1) return error_line("# <<ERROR:>> STRIPE: Not enough space\n");
    // Without an area the stripes stop one layer clearance short of the signal boundary; with one
    // they run to its edges.
    const int32_t run_lo = vertical ? (st.has_area ? r.ylo : r.ylo + c) : (st.has_area ? r.xlo : r.xlo + c);
    const int32_t run_hi = vertical ? (st.has_area ? r.yhi : r.yhi - c) : (st.has_area ? r.xhi : r.xhi - c);
    int64_t at = vertical ? r.xlo : r.ylo;
    const int64_t end = vertical ? r.xhi : r.yhi;
    for (int64_t i = 0; i <= m; ++i) {
      // The first step is the first offset, or the gap if none is set. Span 100 with gap 10 and
      // width 10 puts stripes at 10, 30, 50 and 70; the one at 90 would reach the edge and is left
      // out.
      at += i == 0 ? (st.first_offset != 0 ? st.first_offset : g) : int64_t{g} + w;
      if (at + w >= end) break;
      const int32_t a = static_cast<int32_t>(at), b = static_cast<int32_t>(at + w);
      const box_typ box = vertical ? box_typ(a, run_lo, b, run_hi) : box_typ(run_lo, a, run_hi, b);
      make_stripe(n, &made, box, w, k, layer, direction);
    }
    const bool insert_via = (proute.stripe_flags & stripe_flag::kInsertVia) != 0;
    if (insert_via && !(proute.stripe_flags & stripe_flag::kWireStripe) && earlier)
      join_stripe_layers(earlier->shapes, made, direction);
    uint8_t entry_layer = static_cast<uint8_t>(layer);
    if (insert_via) {
      // Layer 0 makes earlier_stripes pass over this entry from now on.
      if (earlier) earlier->layer = 0;
      entry_layer = 0;
    }
    net_list_typ* h = nullptr;
    // A fresh entry every command, newest first.
    h = net_list_add(&h, n);
    h->shapes = made;
    h->layer = entry_layer;
    h->next = stripe_history;
    stripe_history = h;
    last_stripe_direction = direction;
    process_pending_events();
    // A stop takes effect between nets, after this net's entry has joined the history. The area
    // setting is then left in place.
    if (proute_stopped()) return 0;
    proute_refresh_status(&refresh);
  }
  // The area holds for one completed command; the next covers the whole signal boundary unless an
  // area is set again.
  proute.stripe.has_area = false;
  return 0;
}
