// Reform: a segment crossed by many other nets' segments on its layer moves
// to the other layer of a two-layer board, between two new vias.
#include "route/push/reform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/connection_order.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/control/router_debug.h"
#include "route/maze/drawing_state.h"
#include "route/maze/via_services.h"
#include "database/rule_record.h"
#include "runtime/controls.h"
#include "runtime/event_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "selection/selection.h"
#include "undo/undo_commands.h"

namespace {

bool horizontal(const shape_typ* s) { return s->dir() == DIR_E || s->dir() == DIR_W; }
bool vertical(const shape_typ* s) { return s->dir() == DIR_N || s->dir() == DIR_S; }
bool orthogonal(const shape_typ* s) { return s->isPath() && (horizontal(s) || vertical(s)); }

// The routing layers of the design, lowest first.
std::vector<int> routing_layers() {
  std::vector<int> out;
  for (int z = 1; z <= design_layer_count; ++z)
    if (layer_route(z).routing) out.push_back(z);
  return out;
}

// The layer a segment moves to: the last routing layer from the first, the
// first from any other.
int other_layer(int layer) {
  const std::vector<int> layers = routing_layers();
  if (layers.size() != 2) return 0;
  return layer == layers.front() ? layers.back() : layers.front();
}

// The wire-to-wire clearance a layer's wires keep by default: its own
// rule's, else the design's.
int32_t layer_default_clearance(int layer) {
  const layer_typ* l = layer_record(layer);
  if (l && l->layer_rule) {
    const int32_t c = rule_clearance(l->layer_rule, RULE_WIRE, RULE_WIRE);
    if (c > 0) return c;
  }
  const int32_t c = pcb_design_rule ? rule_clearance(pcb_design_rule, RULE_WIRE, RULE_WIRE) : 0;
  return c > 0 ? c : 0;
}

int64_t length_of(const shape_typ* s) {
  return std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) + std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
}

// A copy of the segment with other ends on another layer, outside the chain
// and the zone index; its owner stays the segment's wire, so that the tests
// know its net.
void moved_copy(const shape_typ* s, shape_typ* copy, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer) {
  *copy = *s;
  copy->next = nullptr;
  copy->setZoned(false);
  copy->setLayer(layer);
  copy->setPoints(x1, y1, x2, y2);
  copy->clearFlag14();
}

shape_typ* shape_before(const wire_typ* w, const shape_typ* s) {
  shape_typ* prev = nullptr;
  for (shape_typ* p = w->shape; p && p != s; p = p->next) prev = p;
  return prev;
}

// The two vias of a move and where the segment sat in its wire's chain.
struct moved_segment {
  term_typ* first_via = nullptr;
  term_typ* second_via = nullptr;
  shape_typ* before = nullptr;  // the segment that led to it, none when it was first
  shape_typ* after = nullptr;   // the segment that followed it
};

// A via of the wire's net at the point between the two layers, made from the
// XYZ point when one is given; none when there is no via for the layers or
// the via meets anything.
term_typ* place_via(net_typ* net, term_typ* xyz, int32_t x, int32_t y, int a, int b) {
  // The drawing of a route may be under way (a reform after an attempt):
  // its net and its via template are its own again afterwards.
  net_typ* saved_net = router_current_net;
  net_typ* saved_walk = draw_walk.net;
  padstack_typ* saved_template = draw_walk.via_template;
  router_current_net = net;
  draw_walk.net = net;
  term_typ* v = draw_via(xyz, nullptr, x, y, std::min(a, b), std::max(a, b), true);
  router_current_net = saved_net;
  draw_walk.net = saved_walk;
  draw_walk.via_template = saved_template;
  if (!v) return nullptr;
  bool fixed_hit = false;
  return owner_collect_conflicts(v, &fixed_hit) > 0 ? nullptr : v;
}

// Moves the segment to run from (x1, y1) to (x2, y2) on the layer, between
// two new vias, as the only segment of a wire of its own; the segment leaves
// its wire's chain, whose two parts the caller joins to the vias.  False,
// with nothing changed, when the moved segment would be crossed n times
// there or meet anything, or when either via cannot stand.
bool reform_path_layer(shape_typ* s, int n, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer,
                       moved_segment* out) {
  wire_typ* w = s->wire();
  net_typ* net = w->net();
  if (!net || layer <= 0) return false;
  shape_typ copy;
  moved_copy(s, &copy, x1, y1, x2, y2, layer);
  if (count_segment_crossings(&copy, n) > 0) return false;
  if (segment_has_conflict(x1, y1, x2, y2, s->diameter, layer, w)) return false;
  const bool first = w->shape == s, last = s->next == nullptr;
  term_typ* t1 = w->termFrom();
  term_typ* t2 = w->termTo();
  term_typ* xyz1 = first && t1 && t1->node() == XYZ && t1->x == x1 && t1->y == y1 ? t1 : nullptr;
  term_typ* xyz2 = last && t2 && t2->node() == XYZ && t2->x == x2 && t2->y == y2 ? t2 : nullptr;
  // The vias are taken back whole on failure, an XYZ point made a via
  // turned back into the point it was.
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  term_typ* v1 = place_via(net, xyz1, x1, y1, s->zlo, layer);
  term_typ* v2 = v1 ? place_via(net, xyz2, x2, y2, s->zlo, layer) : nullptr;
  if (!v2) {
    restore_checkpoint(checkpoint);
    return false;
  }
  release_checkpoint(checkpoint);
  out->first_via = v1;
  out->second_via = v2;
  out->before = shape_before(w, s);
  out->after = s->next;
  if (out->before) out->before->next = s->next;
  else w->shape = s->next;
  s->next = nullptr;
  if (s->zoned()) unzone_shape(s);
  s->setLayer(layer);
  s->setPoints(x1, y1, x2, y2);
  s->clearFlag14();
  zone_add_shape(s);
  wire_typ* moved = add_wire(v1, v2, w->width, layer, net, s, nullptr, true);
  if (moved) moved->setType(w->state());
  return true;
}

// The segment leaves the SMD pad its wire starts at.  The via stands one pad
// size beyond the side of the pad away from the segment, and the moved
// segment runs back under the pad to where the segment ended; a stub on the
// pad's layer joins the pad to that via.
int reform_path(shape_typ* s, int n) {
  wire_typ* w = s->wire();
  term_typ* t1 = w->termFrom();
  if (!t1 || s->xpt != t1->x || s->ypt != t1->y || t1->zlo != t1->zhi || !orthogonal(s)) return 0;
  int32_t xlo, ylo, xhi, yhi;
  t1->bbox(&xlo, &ylo, &xhi, &yhi);
  if (s->xsize >= xlo && s->xsize <= xhi && s->ysize >= ylo && s->ysize <= yhi) return 0;
  int32_t vx = s->xpt, vy = s->ypt;
  switch (s->dir()) {
    case DIR_E: vx = xlo - (xhi - xlo); break;
    case DIR_W: vx = xhi + (xhi - xlo); break;
    case DIR_N: vy = ylo - (yhi - ylo); break;
    default: vy = yhi + (yhi - ylo); break;  // south: the mirror image of north
  }
  const int pad_layer = s->zlo;
  // The stub lies on the pad's layer beside the pad: it must keep its
  // clearance there too, or the move would trade the crossings for a
  // conflict of its own.
  if (segment_has_conflict(t1->x, t1->y, vx, vy, s->diameter, pad_layer, w)) return 0;
  moved_segment m;
  if (!reform_path_layer(s, n, vx, vy, s->xsize, s->ysize, other_layer(pad_layer), &m)) return 0;
  shape_typ* stub = new_shape(s);
  stub->next = nullptr;
  stub->setZoned(false);
  stub->setLayer(pad_layer);
  stub->setPoints(t1->x, t1->y, vx, vy);
  stub->clearFlag14();
  wire_typ* lead = add_wire(t1, m.first_via, w->width, pad_layer, w->net(), stub, nullptr, true);
  if (lead) lead->setType(w->state());
  zone_add_shape(stub);
  w->setTermFrom(m.second_via, true);
  return 1;
}

// The segment leaves the XYZ point its wire starts at: the point becomes the
// first via, and the wire starts again at the second.
int reform_path_head(shape_typ* s, int n) {
  if (!orthogonal(s)) return 0;
  wire_typ* w = s->wire();
  moved_segment m;
  if (!reform_path_layer(s, n, s->xpt, s->ypt, s->xsize, s->ysize, other_layer(s->zlo), &m)) return 0;
  w->setTermFrom(m.second_via, true);
  return 1;
}

// The segment lies inside its wire: the wire ends at the first via, and
// what followed the segment becomes a wire from the second via on.
int reform_path_tail(shape_typ* s, int n) {
  if (!orthogonal(s)) return 0;
  wire_typ* w = s->wire();
  const int layer = s->zlo;
  moved_segment m;
  if (!reform_path_layer(s, n, s->xpt, s->ypt, s->xsize, s->ysize, other_layer(layer), &m)) return 0;
  m.before->next = nullptr;
  term_typ* t2 = w->termTo();
  wire_typ* rest = add_wire(m.second_via, t2, w->width, layer, w->net(), m.after, nullptr, true);
  if (rest) rest->setType(w->state());
  w->setTermTo(m.first_via, true);
  return 1;
}

bool is_smd(const term_typ* t) { return t && t->node() == SMD; }
bool is_xyz(const term_typ* t) { return t && t->node() == XYZ; }

// Whether the pass may take the wire's segments: a live, unfixed wire of a
// net the routing does not skip, inside the selection while there is one.
struct pass_filter {
  bool nets_selected = any_net_selected();
  bool anything_selected = nets_selected || any_wire_selected();

  bool net(const net_typ* n) const {
    if (n->flags & net_flags::kSkip) return false;
    return !nets_selected || (n->flags & net_flags::kSelected);
  }
  bool wire(const net_typ* n, const wire_typ* w) const {
    if (w->state() == WIRE_DELETED || w->fixed() || !w->shape) return false;
    return !anything_selected || w->isSelected() || (n->flags & net_flags::kSelected);
  }
};

}  // namespace

int reform_minimum_crossings(int n) {
  if (n > 0) return n;
  const int v = get_ctrl_value("reform_conflicts");
  return v > 0 ? v : 4;
}

int count_segment_crossings(const shape_typ* s, int n) {
  if (!orthogonal(s)) return 0;
  const int64_t length = length_of(s);
  if (length > pseudo_inch || length < static_cast<int64_t>(n) * layer_default_clearance(s->zlo)) return 0;
  const net_typ* net = s->canHaveNet() ? s->getNet() : nullptr;
  const bool across_y = horizontal(s);
  const int32_t lo = across_y ? s->xmin() : s->ymin(), hi = across_y ? s->xmax() : s->ymax();
  const int32_t at = across_y ? s->ypt : s->xpt;
  int count = 0;
  ZoneSearch* z = zone_search_box(s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, 0, 0);
  while (shape_typ* c = zone_search_next(z)) {
    if (c == s || c->objKind() != OBJ_WIRE || !c->isPath() || c->zlo != s->zlo) continue;
    if (c->getNet() == net) continue;
    if (across_y ? !vertical(c) : !horizontal(c)) continue;
    const int32_t pos = across_y ? c->xpt : c->ypt;
    const int32_t reach_lo = across_y ? c->ylo : c->xlo, reach_hi = across_y ? c->yhi : c->xhi;
    if (pos > lo && pos < hi && reach_lo < at && reach_hi > at) ++count;
  }
  z->release();
  return count < n ? 0 : count;
}

int reform_segment(shape_typ* s, int crossings, int n) {
  if (crossings < n || !s || s->objKind() != OBJ_WIRE || !s->wire()) return -1;
  wire_typ* w = s->wire();
  const bool several = w->shape && w->shape->next;
  const bool first = w->shape == s, last = s->next == nullptr;
  term_typ* t1 = w->termFrom();
  term_typ* t2 = w->termTo();
  if (first && several && is_smd(t1)) return reform_path(s, n);
  if (last && several && is_smd(t2)) {
    w->invert();
    const int r = reform_path(s, n);
    if (r <= 0) w->invert();
    return r;
  }
  if (first && several && is_xyz(t1)) return reform_path_head(s, n);
  if (is_xyz(t2) && (first || last)) {
    if (first) return -1;
    w->invert();
    const int r = reform_path_head(s, n);
    if (r <= 0) w->invert();
    return r;
  }
  if (!first && !last) return reform_path_tail(s, n);
  return -1;
}

int reform_connection(wire_typ* connections, int n) {
  n = reform_minimum_crossings(n);
  if (routing_layers().size() != 2) return 0;
  for (wire_typ* w = connections; w; w = w->run_link) {
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (s->isFixedTermShape()) continue;
      const int crossings = count_segment_crossings(s, n);
      if (crossings < n || crossings == 0) continue;
      term_typ* from = w->termFrom();
      term_typ* to = w->termTo();
      if (reform_segment(s, crossings, n) > 0) {
        out_printf("reform %d\n", crossings);
        if (log_level >= 3) rtr_debug_connection(from, to, "after reform");
        return 1;
      }
    }
  }
  return 0;
}

int reform_conflicts(int n, reform_tally* tally) {
  reform_tally local;
  reform_tally& t = tally ? *tally : local;
  t = reform_tally();
  n = reform_minimum_crossings(n);
  t.minimum = n;
  t.routing_layers = static_cast<int>(routing_layers().size());
  if (t.routing_layers != 2) return 0;
  const pass_filter filter;
  // The sort takes its entries from index 1.
  std::vector<double> counts{0.0};
  std::vector<void*> segments{nullptr};
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (!filter.net(net)) continue;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!filter.wire(net, w)) continue;
      for (shape_typ* s = w->shape; s; s = s->next) {
        if (s->isFixedTermShape()) continue;
        const int c = count_segment_crossings(s, n);
        if (c < n || c == 0) continue;
        counts.push_back(c);
        segments.push_back(s);
      }
    }
  }
  t.candidates = static_cast<int>(segments.size()) - 1;
  if (segments.size() == 1) {
    if (trace_output_on) out_printf("## Reform attempts = 0\n");
    return 0;
  }
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (net->flags & net_flags::kSkip) continue;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) w->setType(WIRE_FRESH);
  }
  shell_sort_values(false, static_cast<int>(segments.size()) - 1, counts.data(), segments.data());
  int attempts = 0, successes = 0;
  for (size_t i = 1; i < segments.size(); ++i) {
    auto* s = static_cast<shape_typ*>(segments[i]);
    wire_typ* w = s->wire();
    if (!w || w->state() != WIRE_FRESH) continue;
    w->setType(WIRE_ATTEMPTED);
    const int r = reform_segment(s, static_cast<int>(counts[i]), n);
    if (r >= 0) ++attempts;
    if (r > 0) ++successes;
    if (i % 1000 == 0) process_pending_events();
  }
  if (trace_output_on) out_printf("## Reform Attempts=%d Successes=%d\n", attempts, successes);
  t.attempts = attempts;
  t.successes = successes;
  return successes;
}
