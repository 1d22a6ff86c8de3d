// Tie-down vias: where shield loops of one net cross on neighbouring layers,
// and where a loop of a power net runs over a pin of that net on another
// layer, a via joins the two.  Each via is tried at the point and then at
// the via-grid sites around it, and is kept only where nothing conflicts.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power.h"
#include "database/power_terms.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "route/fanout/via_table.h"
#include "route/maze/via_services.h"
#include "route/optimize/other_net_conflicts.h"
#include "route/optimize/via_array_fit.h"
#include "database/routing/via_arrays.h"
#include "route/shield/shield_finish.h"
#include "rules/layer_set_rules.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

bool live_wire(const wire_typ* w) { return w && w->state() != WIRE_DELETED && w->shape; }

bool cut_layer(int n) {
  const layer_typ* l = layer_record(n);
  return !l || l->cut;
}

// 1 runs east-west, 2 north-south, 0 anything else.
int orientation(const shape_typ* s) {
  if (!s->isPath()) return 0;
  if (s->dir() == DIR_E || s->dir() == DIR_W || (s->ypt == s->ysize && s->xpt != s->xsize)) return 1;
  if (s->dir() == DIR_N || s->dir() == DIR_S || (s->xpt == s->xsize && s->ypt != s->ysize)) return 2;
  return 0;
}

// A point exactly on a slanted segment's centre line between its ends.
bool on_slanted_centre_line(const shape_typ* s, int32_t x, int32_t y) {
  if (s->xpt == s->xsize || s->ypt == s->ysize) return false;
  const int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
  const int64_t px = static_cast<int64_t>(x) - s->xpt, py = static_cast<int64_t>(y) - s->ypt;
  if (px * dy != py * dx) return false;
  return x >= std::min(s->xpt, s->xsize) && x <= std::max(s->xpt, s->xsize) && y >= std::min(s->ypt, s->ysize) &&
         y <= std::max(s->ypt, s->ysize);
}

bool on_centre_line(const shape_typ* s, int32_t x, int32_t y) {
  switch (orientation(s)) {
    case 1: return y == s->ypt && x >= s->xmin() && x <= std::max(s->xpt, s->xsize);
    case 2: return x == s->xpt && y >= std::min(s->ypt, s->ysize) && y <= std::max(s->ypt, s->ysize);
    default: return false;
  }
}

struct candidate {
  int32_t x, y;
  int orient1, orient2;  // orient2 0: a pin
  int layer1, layer2;
};

// The pin shapes of the net on the layer that a power tie-down may reach.
std::vector<shape_typ*> power_pin_shapes(net_typ* net, int layer) {
  std::vector<shape_typ*> out;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!t->isMetalPinOrSmd() || !term_on_flagged_layer(t)) continue;
    for (shape_typ* s = t->shape; s; s = s->next)
      if (s->zlo <= layer && layer <= std::max<int>(s->zlo, s->zhi) && !s->isPath()) out.push_back(s);
  }
  return out;
}

// A wire of the net from a to b on the layer: straight, or an L through the
// corner that leaves a along its own axis.
wire_typ* connection_wire(term_typ* a, term_typ* b, int layer, int32_t width, wire_typ* like) {
  std::vector<std::pair<int32_t, int32_t>> pts{{a->x, a->y}};
  if (a->x != b->x && a->y != b->y) pts.push_back({b->x, a->y});
  pts.push_back({b->x, b->y});
  return wire_along_points(a, b, pts, layer, width, like, NoShield);
}

// No via of the net may stand within the new via's own clearance.
bool crowds_own_via(term_typ* via, net_typ* net, int layer) {
  shape_typ* pad = nullptr;
  for (shape_typ* s = via->shape; s && !pad; s = s->next)
    if (s->zlo <= layer && layer <= std::max<int>(s->zlo, s->zhi)) pad = s;
  if (!pad) return false;
  const int32_t c = std::max<int32_t>(objects_conflict(pad, pad, layer), 0);
  int32_t xlo, ylo, xhi, yhi;
  via->bbox(&xlo, &ylo, &xhi, &yhi);
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t == via || !t->isVia()) continue;
    int32_t a, b, c2, d;
    t->bbox(&a, &b, &c2, &d);
    if (a <= xhi + c && c2 >= xlo - c && b <= yhi + c && d >= ylo - c) return true;
  }
  return false;
}

// The copper box of a shape: a pin's whole pad, a wire segment's own box.
void copper_box(const shape_typ* s, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  *xlo = s->xlo, *ylo = s->ylo, *xhi = s->xhi, *yhi = s->yhi;
  if (s->objKind() != OBJ_WIRE && s->term()) s->term()->bbox(xlo, ylo, xhi, yhi);
}

// Without a via grid the sites are spaced by the farthest the via's centre
// may move from the point and still stand on both shapes' copper, so that
// the nearest sites keep the via on what it ties; along a run over a pin
// that is the whole run, and the step there is held to the loop's width,
// or the sites beside the point would stand at the run's far ends.
std::pair<int32_t, int32_t> fallback_steps(int32_t x, int32_t y, const shape_typ* s, const shape_typ* o) {
  int32_t axlo, aylo, axhi, ayhi, bxlo, bylo, bxhi, byhi;
  copper_box(s, &axlo, &aylo, &axhi, &ayhi);
  copper_box(o, &bxlo, &bylo, &bxhi, &byhi);
  const int32_t xlo = std::max(axlo, bxlo), xhi = std::min(axhi, bxhi);
  const int32_t ylo = std::max(aylo, bylo), yhi = std::min(ayhi, byhi);
  const int32_t sx = xlo <= xhi ? std::min(x - xlo, xhi - x) : 0;
  const int32_t sy = ylo <= yhi ? std::min(y - ylo, yhi - y) : 0;
  const int32_t most = std::max<int32_t>(s->diameter, 1);
  return {std::clamp<int32_t>(sx, 1, most), std::clamp<int32_t>(sy, 1, most)};
}

// The point itself where it lies on the via grid, then the 24 grid sites
// around it nearest first.  Without a via grid every point lies on it.
std::vector<std::pair<int32_t, int32_t>> via_positions(int32_t x, int32_t y, const shape_typ* s, const shape_typ* o) {
  auto [sx, sy] = fallback_steps(x, y, s, o);
  int32_t ox = x, oy = y;
  if (const grid_info_typ* g = global_via_grid()) {
    if (g->x_step > 0) sx = g->x_step, ox = g->x_offset;
    if (g->y_step > 0) sy = g->y_step, oy = g->y_offset;
  }
  auto snap = [](int32_t v, int32_t step, int32_t off) {
    int64_t k = (static_cast<int64_t>(v) - off) / step;
    if (static_cast<int64_t>(v) - off < k * step) --k;
    return static_cast<int32_t>(k * step + off);
  };
  const int32_t gx = snap(x, sx, ox), gy = snap(y, sy, oy);
  std::vector<std::pair<int32_t, int32_t>> sites;
  for (int i = -2; i <= 3; ++i)
    for (int j = -2; j <= 3; ++j) {
      const int32_t px = gx + i * sx, py = gy + j * sy;
      if (px != x || py != y) sites.push_back({px, py});
    }
  auto dist = [&](const std::pair<int32_t, int32_t>& p) {
    return std::abs(static_cast<int64_t>(p.first) - x) + std::abs(static_cast<int64_t>(p.second) - y);
  };
  std::stable_sort(sites.begin(), sites.end(), [&](const auto& a, const auto& b) { return dist(a) < dist(b); });
  if (sites.size() > 24) sites.resize(24);
  if (gx == x && gy == y) sites.insert(sites.begin(), {x, y});
  return sites;
}

// One via of the stack: between two neighbouring non-cut layers (or across
// the cut layers between them).
struct stack_via {
  term_typ* tmpl;
  padstack_typ* pad;
  int low, high;
};

// The vias of a stack from layer `from` to layer `to`, one per pair of
// neighbouring non-cut layers, the first on `from`; empty when some pair has
// no via.  A via array template is sized to the wire it ties.
std::vector<stack_via> stack_vias(int from, int to, const wire_typ* loop, int32_t width) {
  std::vector<int> stops;
  const int step = from <= to ? 1 : -1;
  for (int k = from;; k += step) {
    if (!cut_layer(k)) stops.push_back(k);
    if (k == to) break;
  }
  std::vector<stack_via> out;
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    const int lo = std::min(stops[i], stops[i + 1]), hi = std::max(stops[i], stops[i + 1]);
    term_typ* tmpl = select_via_for_layers(lo, hi);
    padstack_typ* pad = via_padstack(tmpl);
    if (pad && via_array_template_of(pad)) {
      via_array_request ask;
      ask.layer1 = lo, ask.layer2 = hi, ask.width1 = ask.width2 = width;
      if (term_typ* array = get_via_array(pad, loop, ask)) tmpl = array, pad = via_padstack(array);
    }
    if (!pad) return {};
    out.push_back({tmpl, pad, lo, hi});
  }
  return out;
}

// The wire of no length that joins two vias of a stack on the layer they
// share, so that the stack is one piece of the net.
wire_typ* stack_joint(term_typ* a, term_typ* b, int layer, int32_t width, wire_typ* like) {
  wire_typ* w = irtu_full_create_wire(a, b, like, NoShield, true, true, 0);
  if (!w) return nullptr;
  w->width = width;
  w->layer = static_cast<uint8_t>(layer);
  shape_typ* seg = irtu_CreateShape(a->x, a->y, a->x, a->y, width, false, layer, DIR_N, 0);
  if (!seg) return nullptr;
  irtu_set_wire_first_shape(w, seg);
  seg->refresh();
  irtu_ZoneAddShape(seg);
  return w;
}

// Whether what a trial made meets copper of another net.
bool trial_meets_other_net(const std::vector<term_typ*>& vias, const std::vector<wire_typ*>& wires) {
  for (term_typ* v : vias)
    if (term_meets_other_net(v)) return true;
  for (wire_typ* w : wires)
    if (wire_meets_other_net(w)) return true;
  return false;
}

// The terminal of the loop shape at the point: the loop split there at the
// via standing on the point (else at a new junction), the piece beyond
// joining the pieces made.  A loop that already ends at the point, where an
// earlier via was taken away with the loop it tied, keeps its end, which a
// via on the point takes over.  None when the loop cannot be split.
term_typ* loop_terminal_at(shield_finish_sets& sets, shape_typ* s, int32_t x, int32_t y, term_typ* via, net_typ* net,
                           std::vector<wire_typ*>* pieces) {
  wire_typ* loop = s->wire();
  for (term_typ* end : {loop->from, loop->to}) {
    if (!sets.rebuilt || !end || end->x != x || end->y != y || end == via) continue;
    if (!via) return end;
    if (end->node() != XYZ || end->isVia()) return nullptr;
    // Only the live wires move: a deleted one re-ended onto the via would
    // stay in its list after the clean-up frees it.
    move_wire_ends(end, via);
    sets.ends.erase(end);
    irtu_delete_terminal(end, 0);
    return via;
  }
  term_typ* t = via ? via : create_pseudo_term(x, y, s->zlo, net, false);
  if (!t) return nullptr;
  wire_typ* piece = split_wire_at(s, t, x, y);
  if (!piece) return nullptr;
  pieces->push_back(piece);
  return t;
}

shape_typ* pin_shape_at(net_typ* net, int layer, int32_t x, int32_t y) {
  for (shape_typ* s : power_pin_shapes(net, layer)) {
    int32_t xlo, ylo, xhi, yhi;
    s->term()->bbox(&xlo, &ylo, &xhi, &yhi);
    if (x >= xlo && x <= xhi && y >= ylo && y <= yhi) return s;
  }
  return nullptr;
}

// One position of the stack: its vias there, joined by wires of no length,
// the loop (and a loop on the other layer) split at the point and joined to
// the first and the last via unless they stand on the point; false when
// anything meets another net.
bool try_position(shield_finish_sets& sets, const std::vector<stack_via>& stack, int32_t px, int32_t py, int32_t x,
                  int32_t y, shape_typ* s, shape_typ* o, int32_t m) {
  wire_typ* loop = s->wire();
  net_typ* net = loop->net();
  std::vector<term_typ*> vias;
  std::vector<wire_typ*> made;
  net_typ* kept_net = router_current_net;
  router_current_net = net;
  for (size_t i = 0; i < stack.size(); ++i) {
    const stack_via& v = stack[i];
    term_typ* via = draw_via(nullptr, v.pad, px, py, v.low, v.high);
    if (!via) break;
    if (!vias.empty()) {
      const int shared = stack[i - 1].high == v.low ? v.low : v.high;
      wire_typ* joint = stack_joint(vias.back(), via, shared, m, loop);
      if (!joint) {
        vias.clear();
        break;
      }
      made.push_back(joint);
    }
    vias.push_back(via);
  }
  router_current_net = kept_net;
  if (vias.size() != stack.size()) return false;
  term_typ* first = vias.front();
  term_typ* last = vias.back();
  const bool on_point = px == x && py == y;
  std::vector<wire_typ*> pieces;
  term_typ* ts = loop_terminal_at(sets, s, x, y, on_point ? first : nullptr, net, &pieces);
  if (!ts) return false;
  if (ts != first && !(made.emplace_back(connection_wire(ts, first, s->zlo, s->diameter, loop)))) return false;
  const bool pin = o->objKind() != OBJ_WIRE;
  // A via standing on plane copper joins it there: no wire across the plane
  // from its terminal's centre.
  const bool plane = pin && o->term() && (o->term()->contact & power_contact::kPlaneCopper);
  if (plane && pin_shape_at(net, o->zlo, px, py) != o) return false;
  term_typ* to = plane ? last : pin ? o->term() : loop_terminal_at(sets, o, x, y, on_point ? last : nullptr, net, &pieces);
  if (!to) return false;
  if (to != last && !(made.emplace_back(connection_wire(to, last, o->zlo, m, loop)))) return false;
  if (trial_meets_other_net(vias, made)) return false;
  for (wire_typ* w : pieces) enter_loop(sets, w);
  return true;
}

// The loop shape of the layer's set at the point with that orientation.
shape_typ* loop_shape_at(shield_finish_sets& sets, int layer, int32_t x, int32_t y, int orient, net_typ* net) {
  if (layer < 0 || layer >= static_cast<int>(sets.loops.size())) return nullptr;
  for (wire_typ* w : sets.loops[layer].items) {
    if (!live_wire(w) || (net && w->net() != net)) continue;
    for (shape_typ* s = w->shape; s; s = s->next)
      if (s->zlo == layer && orientation(s) == orient && on_centre_line(s, x, y)) return s;
  }
  return nullptr;
}


// Candidates along a run over a pin: one at the middle without a spacing,
// else one every spacing from the low end.
void overlap_candidates(int32_t lo, int32_t hi, int32_t width, int32_t spacing, std::vector<int32_t>* out) {
  if (hi - lo >= 4LL * width) lo += 2 * width, hi -= 2 * width;
  if (spacing <= 0 || hi - lo < spacing) {
    out->push_back(lo + (hi - lo) / 2);
    return;
  }
  for (int64_t v = lo; v <= hi; v += spacing) out->push_back(static_cast<int32_t>(v));
}

// A via of the net that already joins the two layers at the point (a run
// before this one tied it), or none.
term_typ* tying_via(net_typ* net, int32_t x, int32_t y, int a, int b) {
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia() && t->x == x && t->y == y && t->zlo <= std::min(a, b) && t->zhi >= std::max(a, b)) return t;
  return nullptr;
}

// A loop built afresh over a via that tied its forerunner runs across the
// via without a junction there: it is split at the via, or the via, left
// joining one layer, would be taken away as useless and the loop float.
void join_loop_to_via(shield_finish_sets& sets, shape_typ* s, term_typ* via) {
  wire_typ* loop = s && s->objKind() == OBJ_WIRE ? s->wire() : nullptr;
  if (!loop || loop->from == via || loop->to == via) return;
  if (wire_typ* piece = split_wire_at(s, via, via->x, via->y)) enter_loop(sets, piece);
}

}  // namespace

wire_typ* wire_along_points(term_typ* a, term_typ* b, const std::vector<std::pair<int32_t, int32_t>>& points,
                            int layer, int32_t width, wire_typ* like, int shield_kind) {
  wire_typ* w = irtu_full_create_wire(a, b, like, shield_kind, true, true, 0);
  if (!w) return nullptr;
  w->width = width;
  w->layer = static_cast<uint8_t>(layer);
  shape_typ* first = nullptr;
  shape_typ* last = nullptr;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const auto [x1, y1] = points[i];
    const auto [x2, y2] = points[i + 1];
    if (x1 == x2 && y1 == y2) continue;
    shape_typ* seg = irtu_CreateShape(x1, y1, x2, y2, width, false, layer,
                                      vector_direction(static_cast<int64_t>(x2) - x1, static_cast<int64_t>(y2) - y1), 0);
    if (!seg) return nullptr;
    if (last) irtu_link_shapes(last, seg);
    else first = seg;
    last = seg;
  }
  if (!first) return nullptr;
  irtu_set_wire_first_shape(w, first);
  shape_typ* before = nullptr;
  for (shape_typ* s = first; s; before = s, s = s->next) {
    s->extendTowards(before, false, false);
    s->refresh();
    irtu_ZoneAddShape(s);
  }
  return w;
}

wire_typ* split_wire_at(shape_typ* s, term_typ* t, int32_t x, int32_t y) {
  wire_typ* wire = s->wire();
  // A slanted segment is cut as well: a pick or a tie in the middle of a
  // 45-degree run gets its junction there, as on a level one.
  if (!wire || !(on_centre_line(s, x, y) || on_slanted_centre_line(s, x, y))) return nullptr;
  shape_typ* previous = nullptr;
  for (shape_typ* p = wire->shape; p && p != s; p = p->next) previous = p;
  if (x == s->xpt && y == s->ypt) {
    if (!previous) return nullptr;
    s = previous;
  }
  const bool at_joint = x == s->xsize && y == s->ysize;
  if (at_joint && !s->next) return nullptr;
  shape_typ* tail = irtu_SplitShapeListAfter(s);
  shape_typ* rest_first = tail;
  if (!at_joint) {
    const int32_t end_x = s->xsize, end_y = s->ysize;
    const int dir = s->dir();
    irtu_UnzoneShape(s);
    irtu_ModifyWireShape(s, s->xpt, s->ypt, x, y, dir);
    s->refresh();
    irtu_ZoneAddShape(s);
    rest_first = irtu_CreateShape(x, y, end_x, end_y, s->diameter, false, s->zlo, dir, 0);
    if (!rest_first) return nullptr;
    irtu_link_shapes(rest_first, tail);
  }
  wire_typ* rest = irt_split_wire_at_shape(s, rest_first, wire, t);
  if (!rest) return nullptr;
  if (!at_joint) {
    rest_first->extendTowards(nullptr, false, false);
    rest_first->refresh();
    irtu_ZoneAddShape(rest_first);
    if (tail) tail->extendTowards(rest_first, false, tail->zoned());
  }
  return rest;
}

bool layer_path_allowed(int a, int b) {
  if (cut_layer(a) || cut_layer(b)) return false;
  const int lo = std::min(a, b), hi = std::max(a, b);
  int crossed = 0;
  for (int k = lo + 1; k < hi; ++k) {
    if (cut_layer(k)) continue;
    // A via stack may pass a layer only where vias may stack on it.
    if (layer_stack_via_mode(k) < 2) return false;
    ++crossed;
  }
  const int limit = pcb_stack_via_depth();
  return limit <= 0 || crossed + 1 <= limit;
}

bool place_via_stack(shield_finish_sets& sets, int32_t x, int32_t y, shape_typ* s, shape_typ* o) {
  wire_typ* loop = s ? s->wire() : nullptr;
  if (!loop || !o || !loop->net()) return false;
  const int li = s->zlo, lj = o->zlo;
  int32_t oxlo, oylo, oxhi, oyhi;
  copper_box(o, &oxlo, &oylo, &oxhi, &oyhi);
  const int32_t m = o->objKind() == OBJ_WIRE ? std::min(s->diameter, o->diameter)
                                              : std::min({s->diameter, oxhi - oxlo, oyhi - oylo});
  if (m <= 0 || li == lj) return false;
  const std::vector<stack_via> stack = stack_vias(li, lj, loop, m);
  if (stack.empty()) return false;
  // A via of the net already standing within the first via's own clearance
  // ties this place: a second beside it would only crowd it.
  if (term_typ* probe = via_standing_at(stack.front().tmpl, x, y); probe && crowds_own_via(probe, loop->net(), li))
    return false;
  ZORUndoCheckpointRecord* outer = create_checkpoint();
  for (const auto& [px, py] : via_positions(x, y, s, o)) {
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    if (try_position(sets, stack, px, py, x, y, s, o, m)) {
      release_checkpoint(checkpoint);
      release_checkpoint(outer);
      return true;
    }
    // Taking the trial back frees the wires it made: no terminal may
    // still list one of them.
    restore_checkpoint(checkpoint);
    loop->net()->rebuildTermLinks();
  }
  restore_checkpoint(outer);
  loop->net()->rebuildTermLinks();
  return false;
}

int place_tie_down_vias(shield_finish_sets& sets, const std::vector<bool>& layers, int32_t spacing) {
  const int n = design_layer_count;
  std::vector<candidate> crossings, pins;
  // Crossings of loops of one net on neighbouring layers.
  for (int i = 1; i <= n && i < static_cast<int>(sets.loops.size()); ++i) {
    if (cut_layer(i)) continue;
    int j = i + 1;
    while (j <= n && cut_layer(j)) ++j;
    if (j > n || j >= static_cast<int>(sets.loops.size())) continue;
    for (wire_typ* a : sets.loops[i].items) {
      if (!live_wire(a)) continue;
      for (shape_typ* b = a->shape; b; b = b->next) {
        const int ob = orientation(b);
        if (!ob || b->zlo != i) continue;
        for (wire_typ* c : sets.loops[j].items) {
          if (!live_wire(c) || c->net() != a->net()) continue;
          for (shape_typ* d = c->shape; d; d = d->next) {
            const int od = orientation(d);
            if (!od || od == ob || d->zlo != j) continue;
            const int32_t x = ob == 1 ? d->xpt : b->xpt, y = ob == 1 ? b->ypt : d->ypt;
            if (on_centre_line(b, x, y) && on_centre_line(d, x, y)) crossings.push_back({x, y, ob, od, i, j});
          }
        }
      }
    }
  }
  // Power-net loops over pins of their net on other layers.
  bool power = false;
  for (net_typ* net : sets.nets.items) power |= net->isPower();
  for (int i = 1; power && i <= n && i < static_cast<int>(sets.loops.size()); ++i) {
    for (wire_typ* a : sets.loops[i].items) {
      if (!live_wire(a) || !a->net() || !a->net()->isPower()) continue;
      for (shape_typ* b = a->shape; b; b = b->next) {
        const int ob = orientation(b);
        if (!ob || b->zlo != i) continue;
        for (int k = 1; k <= std::max(i - 1, n - i); ++k) {
          for (const int t : {i + k, i - k}) {
            if (t < 1 || t > n || cut_layer(t)) continue;
            bool allowed;
            if (layers.empty()) {
              const int lo = std::min(i, t), hi = std::max(i, t);
              allowed = hi - lo == 1 || (hi - lo == 2 && cut_layer(lo + 1));
            } else {
              allowed = t < static_cast<int>(layers.size()) && layers[t] && layer_path_allowed(i, t);
            }
            if (!allowed) continue;
            for (shape_typ* p : power_pin_shapes(a->net(), t)) {
              int32_t xlo, ylo, xhi, yhi;
              p->term()->bbox(&xlo, &ylo, &xhi, &yhi);
              std::vector<int32_t> at;
              if (ob == 1 && b->ypt >= ylo && b->ypt <= yhi) {
                const int32_t lo = std::max(b->xmin(), xlo), hi = std::min(std::max(b->xpt, b->xsize), xhi);
                if (lo <= hi) overlap_candidates(lo, hi, b->diameter, spacing, &at);
                for (int32_t v : at) pins.push_back({v, b->ypt, ob, 0, i, t});
              } else if (ob == 2 && b->xpt >= xlo && b->xpt <= xhi) {
                const int32_t lo = std::max(std::min(b->ypt, b->ysize), ylo);
                const int32_t hi = std::min(std::max(b->ypt, b->ysize), yhi);
                if (lo <= hi) overlap_candidates(lo, hi, b->diameter, spacing, &at);
                for (int32_t v : at) pins.push_back({b->xpt, v, ob, 0, i, t});
              }
            }
          }
        }
      }
    }
  }
  // Nearer layers first, the layer below first at equal distance.
  std::stable_sort(pins.begin(), pins.end(), [](const candidate& a, const candidate& b) {
    const int da = std::abs(a.layer2 - a.layer1), db = std::abs(b.layer2 - b.layer1);
    if (da != db) return da < db;
    return a.layer2 < b.layer2;
  });
  std::vector<std::tuple<int32_t, int32_t, int, int>> done;
  int placed = 0;
  for (const std::vector<candidate>* list : {&crossings, &pins})
    for (const candidate& c : *list) {
      const auto key = std::make_tuple(c.x, c.y, std::min(c.layer1, c.layer2), std::max(c.layer1, c.layer2));
      if (std::find(done.begin(), done.end(), key) != done.end()) continue;
      shape_typ* s = loop_shape_at(sets, c.layer1, c.x, c.y, c.orient1, nullptr);
      if (!s) continue;
      shape_typ* o = c.orient2 ? loop_shape_at(sets, c.layer2, c.x, c.y, c.orient2, s->wire()->net())
                               : pin_shape_at(s->wire()->net(), c.layer2, c.x, c.y);
      if (term_typ* via = tying_via(s->wire()->net(), c.x, c.y, c.layer1, c.layer2)) {
        join_loop_to_via(sets, s, via);
        if (o) join_loop_to_via(sets, o, via);
        continue;
      }
      if (!o) continue;
      if (place_via_stack(sets, c.x, c.y, s, o)) {
        ++placed;
        done.push_back(key);
      }
    }
  return placed;
}
