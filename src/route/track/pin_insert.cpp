// Wire shapes inserted straight between the pins of a group: every path is
// first tried (it must keep to the wire's global path and meet nothing of
// another net) and only then kept, so a refused insertion leaves the
// connection to the maze router exactly as it was.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/routing/net_merge.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/maze/via_services.h"
#include "route/track/pin_order.h"
#include "route/track/troute_state.h"
#include "route/track/wire_partition.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"

namespace {

bool on_left_or_right(const pad_edge* e) { return e && (e->side == pad_side::kLeft || e->side == pad_side::kRight); }

bool single_layer(const shape_typ* s) { return s && s->zlo == s->zhi; }

int32_t centre_x(const shape_typ* s) { return (s->xlo + s->xhi) / 2; }
int32_t centre_y(const shape_typ* s) { return (s->ylo + s->yhi) / 2; }

// The path keeps to the wire's global path: some guide shape on its layer
// holds the line between its two points.  A wire without guide shapes has
// nothing to keep to.
bool follows_guides(const wire_typ* w, int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!w->gpaths) return true;
  const int32_t xlo = std::min(x1, x2) + 1, xhi = std::max(x1, x2) - 1;
  const int32_t ylo = std::min(y1, y2) + 1, yhi = std::max(y1, y2) - 1;
  for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath()) {
    if (layer < g->gzLo() || layer > g->gzHi()) continue;
    if (g->xlo <= xlo && xhi <= g->xhi && g->ylo <= ylo && yhi <= g->yhi) return true;
  }
  return false;
}

// A path that ends on a plain terminal's pad outside the guides may still
// keep to them once its end lies one width inside the pad's far side.
bool extend_into_pad(const shape_typ* a, const shape_typ* b, int32_t width, int32_t* x1, int32_t* y1, int32_t* x2,
                     int32_t* y2) {
  const bool a_pad = a->objKind() == OBJ_TERM && a->term() && is_plain_terminal(a->term());
  const bool b_pad = !a_pad && b->objKind() == OBJ_TERM && b->term() && is_plain_terminal(b->term());
  if (!a_pad && !b_pad) return false;
  const shape_typ* pad = a_pad ? a : b;
  const bool along_y = *x1 == *x2;
  const int32_t extent = along_y ? pad->yhi - pad->ylo : pad->xhi - pad->xlo;
  if (width >= extent) return false;
  if (along_y) {
    const bool up = *y2 > *y1;
    if (a_pad) *y1 = up ? pad->yhi - width : pad->ylo + width;
    else *y2 = up ? pad->ylo + width : pad->yhi - width;
  } else {
    const bool right = *x2 > *x1;
    if (a_pad) *x1 = right ? pad->xhi - width : pad->xlo + width;
    else *x2 = right ? pad->xlo + width : pad->xhi - width;
  }
  return true;
}

// A path of the wire between two points, tried outside the zone index: it
// keeps to the wire's global path (strictly: a guide holds it whole) and
// meets nothing of another net.  None when it fails; the caller zones what
// it keeps.
shape_typ* trial_path(wire_typ* w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer,
                      bool strict) {
  if ((x1 != x2 && y1 != y2) || (x1 == x2 && y1 == y2)) return nullptr;
  const bool checks = !(troute_state.no_conflict_check && (troute_state.flags & troute_flag::kNano));
  if (checks && strict && !follows_guides(w, layer, x1, y1, x2, y2)) return nullptr;
  const int dir = x1 == x2 ? (y1 < y2 ? DIR_N : DIR_S) : (x1 < x2 ? DIR_E : DIR_W);
  shape_typ* s = create_path_shape(w, OBJ_WIRE, x1, y1, x2, y2, width, dir, layer);
  w->shape = s;
  const bool clear = troute_state.no_conflict_check || !object_has_conflict(s);
  w->shape = nullptr;
  if (clear) return s;
  delete_shape(s);
  return nullptr;
}

// The tried path becomes the wire's shape; the wire counts as routed.
void commit_path(wire_typ* w, shape_typ* s) {
  w->shape = s;
  w->width = s->diameter;
  w->layer = static_cast<uint8_t>(s->zlo);
  zone_add_shape(s);
  w->setType(WIRE_ATTEMPTED);
}

bool shape_already_there(const wire_typ* w) {
  if (!w->shape) return false;
  if (!troute_state.shape_message_shown && trace_output_on) {
    troute_state.shape_message_shown = true;
    out_printf("## Inserting wire: wire already has shape\n");
  }
  return true;
}

// Tries the path on the wire and keeps it when it passes; the wire then
// counts as routed.
bool try_and_commit(wire_typ* w, const shape_typ* a, const shape_typ* b, int32_t x1, int32_t y1, int32_t x2,
                    int32_t y2, int32_t width, int layer, bool strict) {
  if (shape_already_there(w)) return false;
  const bool checks = !(troute_state.no_conflict_check && (troute_state.flags & troute_flag::kNano));
  if (checks && strict && !follows_guides(w, layer, x1, y1, x2, y2)) {
    if (!extend_into_pad(a, b, width, &x1, &y1, &x2, &y2) || !follows_guides(w, layer, x1, y1, x2, y2)) return false;
  }
  // The path runs from the wire's from-end.
  const bool forward = !w->from || !a->term() || w->from == a->term();
  shape_typ* s = forward ? trial_path(w, x1, y1, x2, y2, width, layer, false)
                         : trial_path(w, x2, y2, x1, y1, width, layer, false);
  if (!s) return false;
  commit_path(w, s);
  return true;
}

// The middle of the span two shapes share along one axis: a plain
// terminal's shape counts with its whole box, any other with its centre.
bool shared_span_middle(const shape_typ* a, const shape_typ* b, bool in_x, int32_t* middle) {
  const auto span = [&](const shape_typ* s, int32_t* lo, int32_t* hi) {
    const bool whole = s->objKind() == OBJ_TERM && s->term() && is_plain_terminal(s->term());
    if (whole) *lo = in_x ? s->xlo : s->ylo, *hi = in_x ? s->xhi : s->yhi;
    else *lo = *hi = in_x ? centre_x(s) : centre_y(s);
  };
  int32_t alo = 0, ahi = 0, blo = 0, bhi = 0;
  span(a, &alo, &ahi);
  span(b, &blo, &bhi);
  const int32_t lo = std::max(alo, blo), hi = std::min(ahi, bhi);
  if (lo > hi) return false;
  *middle = lo + (hi - lo) / 2;
  return true;
}

// The shape of t on the layer that faces the other terminal best: the
// first on the layer.
const shape_typ* shape_on(const term_typ* t, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && s->zhi >= layer) return s;
  return nullptr;
}

void count(bool ok) {
  ++troute_state.attempts;
  ++troute_state.attempts_2;
  if (ok) ++troute_state.inserted;
  else ++troute_state.failed;
}

bool embed_refuses(const term_typ* t) { return troute_state.embed_net && t->pnet != troute_state.embed_net; }

// The two legs of a join through a corner point (x, y): a to the corner
// on a's layer, the corner to b on b's layer, a via at the corner when the
// layers differ and else a point terminal.  The wire keeps the first leg
// and a new wire of the net takes the second; nothing stays when a leg or
// the via fails.
bool corner_join(wire_typ* w, term_typ* a, term_typ* b, int32_t x, int32_t y, int32_t width_a, int32_t width_b) {
  const int la = a->zlo, lb = b->zlo;
  // The legs are tried before the via stands at their corner: a via of the
  // net that is no end of the wire yet would count against them.
  shape_typ* first = trial_path(w, a->x, a->y, x, y, width_a, la, true);
  shape_typ* second = first ? trial_path(w, x, y, b->x, b->y, width_b, lb, true) : nullptr;
  term_typ* via = second && la != lb ? draw_clear_via(w->net(), x, y, std::min(la, lb), std::max(la, lb),
                                                     !troute_state.no_conflict_check)
                                     : nullptr;
  term_typ* corner = !second || la != lb ? via : create_pseudo_term(x, y, la, w->net(), true);
  wire_typ* rest = corner ? add_wire(corner, b, width_b, lb, w->net(), nullptr, w, true) : nullptr;
  if (!rest) {
    if (first) delete_shape(first);
    if (second) delete_shape(second);
    if (corner) remove_drawn_terminal(corner);
    return false;
  }
  rest->gpaths = w->gpaths;
  w->setTermTo(corner, true);
  second->setWire(rest);
  commit_path(w, first);
  commit_path(rest, second);
  if (via) ++troute_state.vias_added;
  return true;
}

// Two terminals on different single layers that face each other along a
// line: a via on the line joins a straight leg on each layer.  The via
// goes to the middle, else one width at a time toward a's end and then
// toward b's, ten steps each way at most.
bool insert_layer_change(wire_typ* w, term_typ* a, term_typ* b, int32_t width) {
  if (shape_already_there(w) || a->zlo != a->zhi || b->zlo != b->zhi || a->zlo == b->zlo) return false;
  const bool along_y = a->x == b->x;
  if (!along_y && a->y != b->y) return false;
  if (w->from != a) w->setTerms(a, b, true);
  const int32_t from = along_y ? a->y : a->x, to = along_y ? b->y : b->x;
  const int32_t lo = std::min(from, to), hi = std::max(from, to);
  const int32_t middle = lo + (hi - lo) / 2;
  const int32_t step = std::max<int32_t>(width, 1);
  std::vector<int32_t> places{middle};
  const int32_t toward_a = from < to ? -step : step;
  for (int k = 1; k <= 10; ++k) places.push_back(middle + k * toward_a);
  for (int k = 1; k <= 10; ++k) places.push_back(middle - k * toward_a);
  for (const int32_t c : places) {
    if (c <= lo || c >= hi) continue;
    if (corner_join(w, a, b, along_y ? a->x : c, along_y ? c : a->y, width, width)) return true;
  }
  return false;
}

bool horizontal_edge(const pad_edge* e) { return e && (e->side == pad_side::kTop || e->side == pad_side::kBottom); }

// The width of a leg leaving an edge pin: its extent across the edge; a
// plain terminal gives none of its own.
int32_t leg_width(const term_typ* t, bool horizontal) {
  const shape_typ* s = t->shape;
  if (!s || is_plain_terminal(t)) return 0;
  return horizontal ? s->xhi - s->xlo : s->yhi - s->ylo;
}

bool holds_point(const term_typ* t, int32_t x, int32_t y) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->xlo <= x && x <= s->xhi && s->ylo <= y && y <= s->yhi) return true;
  return false;
}

bool on_plain_pad(const term_typ* t, int32_t x, int32_t y) { return is_plain_terminal(t) && holds_point(t, x, y); }

// An edge pin and the plain terminal its wire leads to: a straight wire
// across the pad's span when the two share a layer.  Along x the wire runs
// at the middle of the span the two share in y.
bool insert_to_plain_wire(term_typ* a, term_typ* b, bool along_x, int mode) {
  wire_typ* w = live_wire_between(a, b);
  if (!w || w->shape || embed_refuses(a)) return false;
  const int layer = common_layer(a, b);
  if (!layer) {
    // Stand-in until a via stack can stand at a pad's own position (the
    // corner a layer change to a pin or SMD pad takes): an edge pin and a
    // pad on different layers are left to the maze router.
    return false;
  }
  if (mode != 1) return false;
  const shape_typ* sa = shape_on(a, layer);
  const shape_typ* sb = shape_on(b, layer);
  if (!sa || !sb) return false;
  int32_t middle = 0;
  if (!shared_span_middle(sa, sb, !along_x, &middle)) return false;
  const int32_t width = along_x ? sa->yhi - sa->ylo : sa->xhi - sa->xlo;
  const bool ok = along_x ? try_and_commit(w, sa, sb, centre_x(sa), middle, centre_x(sb), middle, width, layer, true)
                          : try_and_commit(w, sa, sb, middle, centre_y(sa), middle, centre_y(sb), width, layer, true);
  count(ok);
  return ok;
}

// Two terminals in line along x (same y) or along y: the straight wire on
// a layer they share (mode 1) or the layer change (mode 2), as wide as the
// narrower of the two across the run.
bool insert_facing_wire(term_typ* a, term_typ* b, bool along_x, int mode) {
  if ((along_x ? a->y : a->x) != (along_x ? b->y : b->x)) return false;
  if (embed_refuses(a)) return false;
  wire_typ* w = live_wire_between(a, b);
  if (!w || w->shape) return false;
  const int layer = common_layer(a, b);
  // With a layer in common only the straight wire, without one only the
  // layer change.
  if (mode != (layer ? 1 : 2)) return false;
  const shape_typ* sa = layer ? shape_on(a, layer) : a->shape;
  const shape_typ* sb = layer ? shape_on(b, layer) : b->shape;
  if (!sa || !sb || !single_layer(sa) || !single_layer(sb)) return false;
  const int32_t ea = along_x ? sa->yhi - sa->ylo : sa->xhi - sa->xlo;
  const int32_t eb = along_x ? sb->yhi - sb->ylo : sb->xhi - sb->xlo;
  const int32_t width = std::max<int32_t>(std::min(ea, eb), 1);
  const bool ok = layer ? try_and_commit(w, sa, sb, a->x, a->y, b->x, b->y, width, layer, true)
                        : insert_layer_change(w, a, b, width);
  count(ok);
  return ok;
}

}  // namespace

int common_layer(const term_typ* a, const term_typ* b) {
  if (a->zlo == a->zhi && b->zlo == b->zhi) return a->zlo == b->zlo ? a->zlo : 0;
  const int lo = std::max(a->zlo, b->zlo), hi = std::min(a->zhi, b->zhi);
  return lo <= hi ? std::max(lo, 1) : 0;
}

bool insert_pin_pair_wire(pa_pin* a, pa_pin* b, int mode) {
  if (troute_state.pin_optimisation) return false;
  if (a->term->node() == XYZ || b->term->node() == XYZ) return false;
  const bool a_plain = is_plain_terminal(a->term), b_plain = is_plain_terminal(b->term);
  if (a_plain && b_plain) return false;
  // Pins on a left or right side are left along x.
  if (a_plain || b_plain) {
    pa_pin* edge_pin = a_plain ? b : a;
    return insert_to_plain_wire(edge_pin->term, (a_plain ? a : b)->term, on_left_or_right(edge_pin->edge), mode);
  }
  // Two edge pins: they must face each other along the segment.
  return insert_facing_wire(a->term, b->term, on_left_or_right(a->edge), mode);
}

bool insert_term_pair_wire(term_typ* a, term_typ* b, int mode) {
  if (troute_state.pin_optimisation || a->node() == XYZ || b->node() == XYZ) return false;
  const bool along_x = a->y == b->y;
  if (!along_x && a->x != b->x) return false;
  const auto pad = [](const term_typ* t) {
    const int k = t->node();
    return is_plain_terminal(t) && (k == METAL || k == PIN || k == VIA || k == SMD);
  };
  if (pad(a) && pad(b)) return false;
  if (pad(a) || pad(b)) return pad(a) ? insert_to_plain_wire(b, a, along_x, mode) : insert_to_plain_wire(a, b, along_x, mode);
  return insert_facing_wire(a, b, along_x, mode);
}

int lay_pad_exit_wires() {
  if (troute_state.pin_optimisation) return 0;
  int laid = 0;
  for (const auto& [pin, pad, along_x] : pad_exit_links()) {
    wire_typ* w = live_wire_between(pin, pad);
    const shape_typ* ps = pin->shape;
    if (!w || w->shape || !ps || embed_refuses(pin)) continue;
    const int layer = ps->zlo;
    const shape_typ* pad_shape = shape_on(pad, layer);
    if (!pad_shape) continue;
    const int32_t lo = along_x ? ps->ylo : ps->xlo, hi = along_x ? ps->yhi : ps->xhi;
    const int32_t line = std::clamp(along_x ? pad->y : pad->x, lo, hi);
    const int32_t width = std::max<int32_t>(layer_rule_width(layer), 1);
    const int32_t x1 = along_x ? pad->x : line, y1 = along_x ? line : pad->y;
    const int32_t x2 = along_x ? pin->x : line, y2 = along_x ? line : pin->y;
    const bool ok = try_and_commit(w, pad_shape, ps, x1, y1, x2, y2, width, layer, false);
    count(ok);
    if (!ok) continue;
    note_laid_pad_exit(pin);
    ++laid;
  }
  return laid;
}

bool insert_l_join(term_typ* a, term_typ* b, bool horizontal_a, bool horizontal_b) {
  if (troute_state.pin_optimisation || a->node() == XYZ || b->node() == XYZ) return false;
  wire_typ* w = live_wire_between(a, b);
  bool ok = false;
  if (w && !embed_refuses(a) && !shape_already_there(w) && a->zlo == a->zhi && b->zlo == b->zhi) {
    // The leg from a crosses a's edge: along y from a horizontal edge.
    const int32_t x = horizontal_a ? a->x : b->x, y = horizontal_a ? b->y : a->y;
    int32_t wa = leg_width(a, horizontal_a), wb = leg_width(b, horizontal_b);
    if (!wa) wa = wb;
    if (!wb) wb = wa;
    const bool bent = (x != a->x || y != a->y) && (x != b->x || y != b->y);
    if (wa > 0 && bent && !on_plain_pad(a, x, y) && !on_plain_pad(b, x, y)) {
      if (w->from != a) w->setTerms(a, b, true);
      ok = corner_join(w, a, b, x, y, wa, wb);
    }
  }
  count(ok);
  return ok;
}

namespace {

// The straight shape of the connection between two terminals in line
// through (x, y), the connection's straight wire laid first (as wide as the
// layer's rule) when it has none; none when the two stand at one point or
// out of line with the point.
shape_typ* straight_shape_between(term_typ* a, term_typ* b, int32_t x, int32_t y) {
  if (a == b || (a->x == b->x && a->y == b->y)) return nullptr;
  const bool along_y = a->x == b->x && a->x == x;
  if (!along_y && !(a->y == b->y && a->y == y)) return nullptr;
  wire_typ* w = live_wire_between(a, b);
  if (!w) return nullptr;
  if (!w->shape) {
    const int layer = common_layer(a, b);
    const shape_typ* sa = layer ? shape_on(a, layer) : nullptr;
    const shape_typ* sb = layer ? shape_on(b, layer) : nullptr;
    if (!sa || !sb) return nullptr;
    const int32_t width = std::max<int32_t>(layer_rule_width(layer), 1);
    if (!try_and_commit(w, sa, sb, a->x, a->y, b->x, b->y, width, layer, true)) return nullptr;
  }
  const auto within = [](int32_t v, int32_t p, int32_t q) { return std::min(p, q) <= v && v <= std::max(p, q); };
  for (shape_typ* s = w->shape; s; s = s->next) {
    if (!s->isPath()) continue;
    const bool on = along_y ? s->xpt == x && s->xsize == x && within(y, s->ypt, s->ysize)
                            : s->ypt == y && s->ysize == y && within(x, s->xpt, s->xsize);
    if (on) return s;
  }
  return nullptr;
}

// The connection from near to far moves its near end onto a T at (x, y)
// on the straight shape and runs straight from there to far; a via stands
// at the T when far lies on another layer than the shape.  The shape's
// wire is split at the T only once the run has passed its trial.
bool insert_t_in_shape(term_typ* near, term_typ* far, shape_typ* s, wire_typ* w, int32_t x, int32_t y,
                       int32_t width) {
  if (troute_state.pin_optimisation || !w || shape_already_there(w)) return false;
  const wire_typ* owner = s->objKind() == OBJ_WIRE ? s->wire() : nullptr;
  if (!owner || owner->net() != w->net() || far->zlo != far->zhi) return false;
  const int layer = s->zlo, far_layer = far->zlo;
  // The run goes from the wire's from-end, which the T takes over when
  // near is the from-end.
  const bool from_t = w->from == near;
  shape_typ* run = from_t ? trial_path(w, x, y, far->x, far->y, width, far_layer, true)
                          : trial_path(w, far->x, far->y, x, y, width, far_layer, true);
  if (!run) return false;
  term_typ* t = nullptr;
  for (term_typ* end : {owner->from, owner->to})
    if (end && end->x == x && end->y == y && end->zlo <= far_layer && far_layer <= end->zhi) t = end;
  // An end of the split wire whose copper holds the point slides along the
  // shape's line onto it, where it meets nothing there; a pad never moves.
  const bool along_x = s->ypt == s->ysize;
  for (term_typ* end : {owner->from, owner->to}) {
    if (t || !end || is_plain_terminal(end) || end->zlo > far_layer || far_layer > end->zhi) continue;
    if ((along_x ? end->y != y : end->x != x) || !holds_point(end, x, y)) continue;
    if (slide_terminal_to(end, along_x, along_x ? x : y, true, true)) t = end;
  }
  if (t && is_edge_pin(t)) demote_edge_pin(t);
  bool via = false;
  if (!t) {
    via = far_layer != layer;
    t = via ? draw_clear_via(w->net(), x, y, std::min(layer, far_layer), std::max(layer, far_layer),
                             !troute_state.no_conflict_check)
            : create_pseudo_term(x, y, layer, w->net(), true);
    if (!t) {
      delete_shape(run);
      return false;
    }
    make_tjunction(s, t, true, nullptr);
  }
  if (from_t) w->setTermFrom(t, true);
  else w->setTermTo(t, true);
  commit_path(w, run);
  if (via) ++troute_state.vias_added;
  return true;
}

// Every connection still without shapes (only the selected ones of
// selected nets while a selection exists) is forced: pins in line by the
// straight wire or the layer change, other pin pairs by an L, terminals
// without pins in line by the straight wire or the layer change; the rest
// are left.  The number joined.
int force_connections() {
  const bool selection = any_wire_selected();
  std::vector<wire_typ*> open;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (selection && !(n->flags & net_flags::kSelected)) continue;
    for (wire_typ* c = n->first_wire; c; c = c->next_in_net)
      if (!c->shape && c->state() != WIRE_DELETED && !c->fixed() && c->from && c->to &&
          (!selection || c->isSelected()))
        open.push_back(c);
  }
  int joined = 0;
  for (wire_typ* c : open) {
    if (c->shape || c->state() == WIRE_DELETED) continue;
    term_typ* a = c->from;
    term_typ* b = c->to;
    pa_pin* pa = find_pa_pin(a);
    pa_pin* pb = find_pa_pin(b);
    const bool in_line = a->x == b->x || a->y == b->y;
    bool ok = false;
    if (pa && pb) {
      ok = in_line ? insert_pin_pair_wire(pa, pb, 1) || insert_pin_pair_wire(pa, pb, 2) : join_pin_pair(pa, pb);
    } else if (in_line) {
      ok = insert_term_pair_wire(a, b, 1) || insert_term_pair_wire(a, b, 2);
    } else {
      continue;
    }
    if (ok) ++joined;
    else if (trace_output_on)
      out_printf("## Force connection failed for wire 0x%lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(c)));
  }
  return joined;
}

// A side neighbour in the pin's own segment, or across an edge of the same
// row (left and right edges) or column (top and bottom), is not joined.
bool side_neighbour_skipped(const pa_pin* pin, const pa_pin* other) {
  const pad_edge* a = pin->edge;
  const pad_edge* b = other->edge;
  if (!a || !b || a->segment == b->segment) return true;
  if (horizontal_edge(a) != horizontal_edge(b)) return false;
  return horizontal_edge(a) ? a->column == b->column : a->row == b->row;
}

}  // namespace

bool join_pin_pair(pa_pin* pin, pa_pin* other) {
  if (!pin || !other || pin == other || !pin->term || !other->term) return false;
  bool h1 = horizontal_edge(pin->edge), h2 = horizontal_edge(other->edge);
  if (h1 == h2) {
    const int32_t p1 = h1 ? pin->term->x : pin->term->y, p2 = h2 ? other->term->x : other->term->y;
    if (p1 == p2) return false;
    if (is_plain_terminal(pin->term)) h1 = !h2;
    else if (is_plain_terminal(other->term)) h2 = !h1;
  }
  if (pin->term->node() == XYZ || other->term->node() == XYZ) return false;
  wire_typ* c = live_wire_between(pin->term, other->term);
  if (!c) return false;
  // Where the leg across the pin's edge meets the other's line.
  const int32_t x = h1 ? pin->term->x : other->term->x, y = h1 ? other->term->y : pin->term->y;
  // The group's straight run through the pin is split there: the run to
  // the next pin, else from the previous one, each on another edge of the
  // pin's segment.
  const auto same_run = [pin](const pa_pin* p) {
    return p->edge && pin->edge && p->edge != pin->edge && p->edge->segment == pin->edge->segment;
  };
  // A T at the pin's own point splits nothing: the join is then a layer
  // change at the pin, which the maze router lays with more room.
  const bool at_pin = x == pin->term->x && y == pin->term->y;
  shape_typ* split = nullptr;
  if (pa_pin* next = pin->next_in_group; !at_pin && next && !is_plain_terminal(next->term)) {
    if (!same_run(next)) return false;
    split = straight_shape_between(pin->term, next->term, x, y);
  }
  if (pa_pin* prev = pin->prev_in_group; !at_pin && !split && prev && !is_plain_terminal(prev->term)) {
    if (!same_run(prev)) return false;
    split = straight_shape_between(prev->term, pin->term, x, y);
  }
  ++troute_state.attempts;
  if (!split) return insert_l_join(pin->term, other->term, h1, h2);
  int32_t width = leg_width(other->term, h2);
  if (!width) width = leg_width(pin->term, h1);
  const bool ok = width > 0 && insert_t_in_shape(pin->term, other->term, split, c, x, y, width);
  if (ok) ++troute_state.inserted;
  else ++troute_state.failed;
  return ok;
}

void insert_t_junctions(pin_order_run& run, const std::vector<pa_segment*>& segments) {
  if (!(troute_state.flags & troute_flag::kInsert)) return;
  if (!troute_state.pin_optimisation)
    for (pa_segment* s : segments) {
      // The pads at the segment's ends join the groups here, so that the
      // wires from them to the edge pins are inserted too.
      segment_group_pass(run, s, true, false, false);
      for (pa_group* g = s->first_group; g; g = g->next) {
        const std::vector<pa_pin*> pins = group_pins(g);
        for (size_t i = 0; i < pins.size(); ++i)
          for (size_t j = i + 1; j < pins.size(); ++j) insert_pin_pair_wire(pins[i], pins[j], 1);
      }
    }
  // Each edge pin to its end terminals and its side neighbours.
  for (pa_segment* s : segments)
    for (pa_group* g = s->first_group; g; g = g->next)
      for (pa_pin* p : group_pins(g)) {
        if (!is_edge_pin(p->term)) continue;
        for (const term_typ* end : {p->end_lo, p->end_hi})
          if (end) join_pin_pair(p, find_pa_pin(end));
        for (pa_pin* o : {p->prev_pin, p->next_pin})
          if (o && !side_neighbour_skipped(p, o)) join_pin_pair(p, o);
      }
  // Layer changes: each pin with the next one, and with a later pad.
  for (pa_segment* s : segments)
    for (pa_group* g = s->first_group; g; g = g->next) {
      const std::vector<pa_pin*> pins = group_pins(g);
      for (size_t i = 0; i < pins.size(); ++i)
        for (size_t j = i + 1; j < pins.size(); ++j)
          if (j == i + 1 || is_plain_terminal(pins[j]->term)) insert_pin_pair_wire(pins[i], pins[j], 2);
    }
  // The forcing stage of the nano option, conflicts not tested: the same
  // pairs joined however they lie, then every connection still open.
  if (!(troute_state.flags & troute_flag::kNano) || !troute_state.no_conflict_check) return;
  for (pa_segment* s : segments)
    for (pa_group* g = s->first_group; g; g = g->next) {
      const std::vector<pa_pin*> pins = group_pins(g);
      for (size_t i = 0; i < pins.size(); ++i)
        for (size_t j = i + 1; j < pins.size(); ++j) {
          if (j != i + 1 && !is_plain_terminal(pins[j]->term)) continue;
          const wire_typ* c = live_wire_between(pins[i]->term, pins[j]->term);
          if (c && !c->shape) join_pin_pair(pins[i], pins[j]);
        }
    }
  force_connections();
}
