#include "route/track/pin_order.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/bus_links.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/global/channel_records.h"
#include "route/track/channel_router.h"
#include "route/track/troute_pass.h"
#include "route/track/troute_state.h"
#include "route/track/wire_partition.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

std::unordered_map<const term_typ*, pa_pin*>& pin_table() {
  static std::unordered_map<const term_typ*, pa_pin*> table;
  return table;
}

std::unordered_map<std::string, pad_edge*>& edge_table() {
  static std::unordered_map<std::string, pad_edge*> table;
  return table;
}

bool pin_order_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED && w->state() != WIRE_HIDDEN; }

}  // namespace

// The live wires at the terminal, in the net's order.
std::vector<wire_typ*> wires_at(const term_typ* t) {
  std::vector<wire_typ*> out;
  if (!t || !t->pnet) return out;
  for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net)
    if (pin_order_live(w) && (w->from == t || w->to == t) && w->from != w->to) out.push_back(w);
  return out;
}

namespace {

bool taller_than_wide(const shape_typ* s) { return s && s->yhi - s->ylo > s->xhi - s->xlo; }

int sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The candidate's side of the pin: -1 low, 0 level, 1 high; lo and hi are
// filled as the candidates come.
int place_end_candidate(const pa_pin* pin, term_typ* candidate, term_typ** lo, term_typ** hi, bool strict) {
  const int side = sign(position_compare(candidate, pin->term, pin));
  if (side < 0) {
    if (!*lo) {
      *lo = candidate;
    } else {
      term_typ* other = candidate;
      if (manhattan_distance(candidate, pin->term) < manhattan_distance(*lo, pin->term)) std::swap(*lo, other);
      if (!strict && !*hi && other != *lo) *hi = other;
    }
  } else if (side == 0) {
    if (!*lo) *lo = candidate;
    else if (!*hi) *hi = candidate;
  } else {
    if (!*hi) {
      *hi = candidate;
    } else {
      term_typ* other = candidate;
      if (manhattan_distance(candidate, pin->term) < manhattan_distance(*hi, pin->term)) std::swap(*hi, other);
      if (!strict && !*lo) *lo = other;
    }
  }
  return side;
}

// mode 1: ends that are edge pins (strict); mode 0: plain terminals.
bool collect_end_candidates(const pa_pin* pin, int mode, term_typ** lo, term_typ** hi) {
  if (!is_edge_pin(pin->term) && !is_flagged_pad_term(pin->term)) return false;
  int last = 0;
  term_typ* last_candidate = nullptr;
  for (wire_typ* w : wires_at(pin->term)) {
    term_typ* other = w->otherEnd(pin->term);
    if (!other) continue;
    if (mode == 1 && !is_edge_pin(other)) continue;
    if (mode == 0 && !is_plain_terminal(other)) continue;
    last = place_end_candidate(pin, other, lo, hi, mode != 0);
    last_candidate = other;
  }
  if (last == 0 && last_candidate && *lo && *hi && position_compare(last_candidate, pin->term, pin) < 0 &&
      position_compare(*lo, pin->term, pin) == 0)
    std::swap(*lo, *hi);
  return *lo && *hi;
}

// From an edge pin or XYZ point, the plain terminal at the end of the chain
// of wires that does not come back by the arriving wire.
term_typ* walk_to_terminal(const wire_typ* arriving, term_typ* t, int* counter) {
  while (t && (is_edge_pin(t) || t->node() == XYZ)) {
    if (++*counter > 200) return nullptr;
    const wire_typ* next = nullptr;
    for (wire_typ* w : wires_at(t))
      if (w != arriving) {
        next = w;
        break;
      }
    if (!next) return nullptr;
    arriving = next;
    t = next->otherEnd(t);
  }
  return is_plain_terminal(t) ? t : nullptr;
}

void find_pin_ends(pa_pin* pin) {
  if (pin->kind != 1) return;
  term_typ* lo = nullptr;
  term_typ* hi = nullptr;
  if (collect_end_candidates(pin, 0, &lo, &hi)) {
    pin->end_lo = lo, pin->end_hi = hi;
    return;
  }
  // The plain terminals behind the neighbouring edge pins.
  term_typ* a = nullptr;
  term_typ* b = nullptr;
  collect_end_candidates(pin, 1, &a, &b);
  for (wire_typ* w : wires_at(pin->term)) {
    term_typ* other = w->otherEnd(pin->term);
    if (!other || (other != a && other != b)) continue;
    int counter = 0;
    term_typ* behind = walk_to_terminal(w, other, &counter);
    if (!behind) continue;
    term_typ** first = other == a ? &lo : &hi;
    term_typ** second = other == a ? &hi : &lo;
    if (!*first) *first = behind;
    else if (!*second) *second = behind;
  }
  if (!lo && !hi && pin->term->pnet) {
    for (term_typ* t = pin->term->pnet->first_term; t; t = t->pterm)
      if (is_plain_terminal(t)) {
        lo = hi = t;
        break;
      }
  }
  if (!lo) lo = hi;
  if (!hi) hi = lo;
  pin->end_lo = lo, pin->end_hi = hi;
}

bool link_neighbour_pins(pa_pin* pin) {
  term_typ* a = nullptr;
  term_typ* b = nullptr;
  collect_end_candidates(pin, 1, &a, &b);
  if (a) {
    pin->end_lo_source = 1;
    pin->prev_pin = find_pa_pin(a);
  }
  if (b) {
    pin->end_hi_source = 1;
    pin->next_pin = find_pa_pin(b);
  }
  return pin->prev_pin && pin->next_pin;
}

pa_pin* make_pin(pin_order_run& run, pad_edge* edge, term_typ* t) {
  run.pins.push_back(std::make_unique<pa_pin>());
  pa_pin* p = run.pins.back().get();
  p->edge = edge;
  p->term = t;
  p->kind = is_edge_pin(t) || is_flagged_pad_term(t) ? 1 : 2;
  find_pin_ends(p);
  pin_table()[t] = p;
  return p;
}

void add_pin(pin_order_run& run, pad_edge* e, term_typ* t, bool ordered) {
  pa_pin* p = make_pin(run, e, t);
  ++e->pin_count;
  if (t->zlo && (e->min_layer == 0 || t->zlo < e->min_layer)) e->min_layer = t->zlo;
  if (t->zhi > e->max_layer && t->zhi <= design_layer_count) e->max_layer = t->zhi;
  (ordered ? e->ordered : e->unordered).push_back(p);
}

bool contains(const std::vector<pa_pin*>& list, const pa_pin* p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

void remove_pin(std::vector<pa_pin*>& list, const pa_pin* p) { list.erase(std::remove(list.begin(), list.end(), p), list.end()); }

// The tile's box collapsed to the edge's side.
box_typ edge_grid_box(const pad_edge* e) {
  const partition_grid g = current_partition_grid();
  box_typ b(g.x0 + (e->column - 1) * g.tile, g.y0 + (e->row - 1) * g.tile, g.x0 + e->column * g.tile,
            g.y0 + e->row * g.tile);
  switch (e->side) {
    case pad_side::kLeft: b.xhi = b.xlo; break;
    case pad_side::kRight: b.xlo = b.xhi; break;
    case pad_side::kTop: b.ylo = b.yhi; break;
    case pad_side::kBottom: b.yhi = b.ylo; break;
    default: break;
  }
  return b;
}

pad_edge* new_edge(pin_order_run& run, int min_layer, int max_layer, int column, int row, int side) {
  run.edges.push_back(std::make_unique<pad_edge>());
  pad_edge* e = run.edges.back().get();
  e->min_layer = min_layer, e->max_layer = max_layer;
  e->column = column, e->row = row, e->side = side;
  e->box = edge_grid_box(e);
  return e;
}

std::string shape_key(const shape_typ* s) {
  char key[64];
  const int32_t cx = (s->xlo + s->xhi) >> 1, cy = (s->ylo + s->yhi) >> 1;
  if (troute_state.flags & troute_flag::kLayerKeyedEdges) std::snprintf(key, sizeof key, "%d_%d_%d", cx, cy, s->zlo);
  else std::snprintf(key, sizeof key, "%d_%d", cx, cy);
  return key;
}

// Finds or makes the pad edge of one edge-pin shape and adds the pin to it;
// the new edge when one was made.
pad_edge* edge_for_pin_shape(pin_order_run& run, term_typ* t, const shape_typ* s) {
  const std::string key = shape_key(s);
  const bool tall = taller_than_wide(s);
  auto found = edge_table().find(key);
  if (found != edge_table().end()) {
    pad_edge* e = found->second;
    const bool lr = e->side == pad_side::kLeft || e->side == pad_side::kRight;
    if (lr == tall) {
      add_pin(run, e, t, false);
      return nullptr;
    }
  }
  const partition_grid g = current_partition_grid();
  const int column = ((s->xlo + s->xhi) / 2 - g.x0) / g.tile + 1;
  const int row = ((s->ylo + s->yhi) / 2 - g.y0) / g.tile + 1;
  pad_edge* e = new_edge(run, s->zlo, s->zhi, column, row, edge_pin_side(s, column, row));
  e->box = box_typ(s->xlo, s->ylo, s->xhi, s->yhi);
  e->key = key;
  edge_table()[key] = e;
  add_pin(run, e, t, false);
  return e;
}

// The pin of the neighbour edge most of the edge's unordered pins point to.
pa_pin* dominant_neighbour_pin(const pad_edge* e, bool previous) {
  std::vector<std::pair<pad_edge*, std::pair<int, pa_pin*>>> counts;
  for (const pa_pin* p : e->unordered) {
    pa_pin* n = previous ? p->prev_pin : p->next_pin;
    if (!n || !n->edge) continue;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == n->edge; });
    if (it == counts.end()) counts.push_back({n->edge, {1, n}});
    else ++it->second.first;
  }
  const std::pair<pad_edge*, std::pair<int, pa_pin*>>* pick = nullptr;
  bool in_line_met = false;
  for (const auto& c : counts) {
    const bool in_line = edges_in_line(c.first, e);
    if (!pick || (c.second.first > pick->second.first && (!in_line_met || in_line))) pick = &c;
    if (in_line && !in_line_met) {
      in_line_met = true;
      if (!edges_in_line(pick->first, e)) pick = &c;
    }
  }
  return pick ? pick->second.second : nullptr;
}

void link_edges(const std::vector<pad_edge*>& edges) {
  for (pad_edge* e : edges) {
    if (e->unordered.empty()) continue;
    const pa_pin* first = e->unordered.front();
    if (pa_pin* p = dominant_neighbour_pin(e, true); p && position_compare(p->term, first->term, first) < 0)
      e->prev_edge = p->edge;
    if (pa_pin* n = dominant_neighbour_pin(e, false); n && position_compare(n->term, first->term, first) > 0)
      e->next_edge = n->edge;
  }
}

// The head and tail edges, passing over end edges of plain terminals.
bool segment_end_edges(const pa_segment* s, pad_edge** head, pad_edge** tail) {
  if (s->edges.empty()) {
    if (trace_output_on) out_printf("### phead == NULL || ptail == NULL\n");
    return false;
  }
  size_t h = 0, t = s->edges.size() - 1;
  if (edge_has_only_plain_terminals(s->edges[h]) && h + 1 < s->edges.size()) ++h;
  if (edge_has_only_plain_terminals(s->edges[t]) && t > 0) --t;
  *head = edge_has_only_plain_terminals(s->edges[h]) ? nullptr : s->edges[h];
  *tail = edge_has_only_plain_terminals(s->edges[t]) ? nullptr : s->edges[t];
  return *head && *tail;
}

void segment_set_box(pa_segment* s, const pa_pin* pin) {
  if (is_plain_terminal(pin->term) && !is_flagged_pad_term(pin->term)) return;
  pad_edge* head = nullptr;
  pad_edge* tail = nullptr;
  if (!segment_end_edges(s, &head, &tail)) return;
  const partition_grid g = current_partition_grid();
  const auto tile = [&](const pad_edge* e) {
    return box_typ(g.x0 + (e->column - 1) * g.tile, g.y0 + (e->row - 1) * g.tile, g.x0 + e->column * g.tile,
                   g.y0 + e->row * g.tile);
  };
  const box_typ a = tile(head), b = tile(tail);
  s->box = box_typ(std::min(a.xlo, b.xlo), std::min(a.ylo, b.ylo), std::max(a.xhi, b.xhi), std::max(a.yhi, b.yhi));
}

}  // namespace

// A shape of the terminal that lies across the segment's channel (its
// position across falls within the channel box).
bool term_in_segment(const pa_segment* s, const term_typ* t) {
  for (const shape_typ* sh = t->shape; sh; sh = sh->next) {
    if (s->orientation == 1 ? (sh->yhi >= s->box.ylo && sh->ylo <= s->box.yhi)
                            : (sh->xhi >= s->box.xlo && sh->xlo <= s->box.xhi))
      return true;
  }
  return false;
}

namespace {

// The extra edges beyond the segment's ends hold the plain terminals its
// wires start and end at, in their order along the side.
void make_end_edges(pin_order_run& run, pa_segment* s, const pa_pin* start) {
  if (s->edges.empty()) return;
  for (int end = 0; end < 2; ++end) {
    pad_edge* edge = end == 0 ? s->edges.front() : s->edges.back();
    const std::vector<pa_pin*>& list = edge->pin_count > 1 || edge->ordered.empty() ? edge->unordered : edge->ordered;
    const std::vector<pa_pin*>& pins = list.empty() ? edge->ordered : list;
    pad_edge* extra = nullptr;
    for (const pa_pin* p : pins) {
      term_typ* t = end == 0 ? p->end_lo : p->end_hi;
      if (!t || !is_plain_terminal(t) || !term_in_segment(s, t)) continue;
      // The end must lie beyond the edge along the segment.
      if ((end == 0) != (position_compare(t, p->term, p) < 0)) continue;
      if (!extra) extra = new_edge(run, edge->min_layer, edge->max_layer, edge->column, edge->row, edge->side);
      const bool taken = std::any_of(extra->ordered.begin(), extra->ordered.end(), [&](const pa_pin* q) { return q->term == t; });
      if (!taken) add_pin(run, extra, t, true);
    }
    if (!extra) continue;
    std::stable_sort(extra->ordered.begin(), extra->ordered.end(), [&](const pa_pin* a, const pa_pin* b) {
      // Along the side: y for a left/right side, x for a top/bottom one.
      const bool lr = start->edge->side == pad_side::kLeft || start->edge->side == pad_side::kRight;
      return lr ? (a->term->y != b->term->y ? a->term->y < b->term->y : a->term->x < b->term->x)
                : (a->term->x != b->term->x ? a->term->x < b->term->x : a->term->y < b->term->y);
    });
    extra->segment = s;
    extra->flags |= 1u;
    if (end == 0) {
      s->edges.insert(s->edges.begin(), extra);
      s->flags |= 1u;
    } else {
      s->edges.push_back(extra);
      s->flags |= 2u;
    }
  }
}

// Edges in line along the segment's centre line that no walk reached (no
// neighbour pin leads to them) join the segment in their place along it.
// Every edge of the segment is then open to spreading again.
void collect_line_edges(pin_order_run& run, pa_segment* s) {
  if (s->edges.empty() || !s->orientation) return;
  const partition_grid g = current_partition_grid();
  const bool rows = s->orientation == 1;
  const int32_t mid = rows ? s->box.ylo + (s->box.yhi - s->box.ylo) / 2 : s->box.xlo + (s->box.xhi - s->box.xlo) / 2;
  const pad_edge* first = s->edges.front();
  const pa_pin* last_found = nullptr;
  for (const auto& owned : run.edges) {
    pad_edge* e = owned.get();
    if (e->segment || e->spread || !edges_in_line(e, first)) continue;
    if (e->ordered.empty() && e->unordered.empty()) continue;
    const bool on_line = rows ? e->box.ylo <= mid + 1 && e->box.yhi >= mid - 1 && e->box.xlo >= g.x0 && e->box.xhi <= g.x1
                              : e->box.xlo <= mid + 1 && e->box.xhi >= mid - 1 && e->box.ylo >= g.y0 && e->box.yhi <= g.y1;
    if (!on_line) continue;
    const auto at = std::find_if(s->edges.begin(), s->edges.end(), [&](const pad_edge* o) {
      return rows ? o->box.xlo > e->box.xlo : o->box.ylo > e->box.ylo;
    });
    s->edges.insert(at, e);
    e->segment = s;
    ++e->spread;
    e->flags |= 1u;
    last_found = !e->unordered.empty() ? e->unordered.front() : e->ordered.front();
  }
  for (pad_edge* e : s->edges) e->spread = 0;
  if (last_found) segment_set_box(s, last_found);
}

pa_segment* build_segment(pin_order_run& run, pa_pin* start) {
  pad_edge* first = start->edge;
  if (first->segment || first->spread) return nullptr;
  std::vector<pad_edge*> list;
  const auto take = [&](pad_edge* e) {
    ++e->spread;
    e->flags |= 1u;
  };
  take(first);
  list.push_back(first);
  for (pad_edge* e = first->prev_edge, *last = first; e; last = e, e = e->prev_edge) {
    if (!edges_in_line(e, last) || e->spread || e->segment || edge_is_ordered(e)) break;
    take(e);
    list.insert(list.begin(), e);
  }
  for (pad_edge* e = first->next_edge, *last = first; e; last = e, e = e->next_edge) {
    if (!edges_in_line(e, last) || e->spread || e->segment || edge_is_ordered(e)) break;
    take(e);
    list.push_back(e);
  }
  run.segments.push_back(std::make_unique<pa_segment>());
  pa_segment* s = run.segments.back().get();
  s->edges = list;
  for (pad_edge* e : list) {
    if (!s->orientation) {
      if (e->side == pad_side::kLeft || e->side == pad_side::kRight) s->orientation = 1;
      else if (e->side == pad_side::kTop || e->side == pad_side::kBottom) s->orientation = 2;
    }
    e->segment = s;
  }
  segment_set_box(s, start);
  if (troute_state.flags & troute_flag::kPartitionNew) collect_line_edges(run, s);
  make_end_edges(run, s, start);
  return s;
}

// -- ordering helpers --------------------------------------------------------------------

bool pins_connected(const pa_pin* source, const pa_pin* target) {
  if (is_plain_terminal(target->term)) return false;
  if (is_plain_terminal(source->term)) return source->term == target->end_lo || source->term == target->end_hi;
  return target == source->prev_pin || target == source->next_pin;
}

bool single_layer_same(const term_typ* a, const term_typ* b) {
  return a->zlo == a->zhi && b->zlo == b->zhi && a->zlo == b->zlo;
}

void carry_order(pad_edge* source, pad_edge* target, bool same_layer) {
  const bool reverse = reverse_needed(source, target);
  if (reverse) std::reverse(source->ordered.begin(), source->ordered.end());
  propagate_order(target, source, true, same_layer);
  if (reverse) std::reverse(source->ordered.begin(), source->ordered.end());
}

bool propagate_through(pa_segment* s, pad_edge* source, bool chain, bool same_layer) {
  for (pad_edge* e : s->edges) {
    if (edge_is_ordered(e)) continue;
    carry_order(source, e, same_layer);
    if (chain) source = e;
  }
  return segment_is_ordered(s);
}

void append_unordered(pad_edge* e) {
  for (pa_pin* p : e->unordered) {
    if (contains(e->ordered, p) && trace_output_on) out_printf("## duplicate pins in list\n");
    e->ordered.push_back(p);
  }
  e->unordered.clear();
}

// The pins' ends decide the order: the pins are taken in the order of
// their low ends along the side.
void order_edge_by_ends(pad_edge* e) {
  if (edge_is_ordered(e)) return;
  if (std::none_of(e->unordered.begin(), e->unordered.end(), [](const pa_pin* p) { return !is_plain_terminal(p->term); }))
    return;
  std::vector<term_typ*> lows;
  for (const pa_pin* p : e->unordered)
    if (p->end_lo) lows.push_back(p->end_lo);
  if (lows.empty()) return;
  const pa_pin* reference = e->unordered.front();
  std::stable_sort(lows.begin(), lows.end(),
                   [&](const term_typ* a, const term_typ* b) { return position_compare(a, b, reference) < 0; });
  for (const term_typ* end : lows)
    for (pa_pin* p : e->unordered)
      if (p->term->pnet == end->pnet && !contains(e->ordered, p)) {
        e->ordered.push_back(p);
        break;
      }
  for (pa_pin* p : e->ordered) remove_pin(e->unordered, p);
}

}  // namespace

int32_t pin_width_with_wires(const term_typ* t) {
  int32_t w = 0;
  for (const wire_typ* wire : wires_at(t)) w = std::max(w, wire->width);
  const int z = std::max<int>(t->zlo, 1);
  if (w <= 0) w = layer_rule_width(z);
  return std::max(w, layer_route(z).min_width);
}

// The clearance two neighbouring pins keep: the largest wire clearance of
// the layers either one spans.
int32_t pin_spacing(const term_typ* a, const term_typ* b) {
  int32_t s = 0;
  const int lo = std::max(1, static_cast<int>(std::min(a->zlo, b->zlo)));
  const int hi = std::max(a->zhi, b->zhi);
  for (int z = lo; z <= hi && z <= design_layer_count; ++z) s = std::max(s, layer_rule_clearance(z));
  return s;
}

namespace {

// -- the channels ------------------------------------------------------------------------

// What one channel run was made from: the node and the pin it stands for.
std::unordered_map<const cr_node*, pa_pin*>& node_pins() {
  static std::unordered_map<const cr_node*, pa_pin*> map;
  return map;
}

// Slides the pin's terminal across the channel; a move that would put it
// in conflict is taken back.
bool slide_channel_pin(channel_typ* c, cr_node* node, int32_t across) {
  auto it = node_pins().find(node);
  if (it == node_pins().end()) return false;
  term_typ* t = it->second->term;
  const bool vertical = c->vertical();
  const int32_t width = vertical ? node->own.xhi - node->own.xlo : node->own.yhi - node->own.ylo;
  const int32_t was = vertical ? t->x : t->y;
  slide_terminal(t, vertical, across, width);
  for (shape_typ* s = t->shape; s; s = s->next)
    if (object_has_conflict(s)) {
      slide_terminal(t, vertical, was, width);
      return false;
    }
  const int32_t d = across - (vertical ? node->x : node->y);
  if (vertical) node->x += d, node->own.xlo += d, node->own.xhi += d;
  else node->y += d, node->own.ylo += d, node->own.yhi += d;
  return true;
}

void zone_channel_pins(channel_typ* c, bool back) {
  for (cr_path* p : c->paths)
    for (cr_node* n = p->first; n; n = n->next) {
      auto it = node_pins().find(n);
      if (it == node_pins().end()) continue;
      for (shape_typ* s = it->second->term->shape; s; s = s->next) {
        if (back && !s->zoned()) zone_add_shape(s);
        else if (!back && s->zoned()) unzone_shape(s);
      }
    }
}

// The runs of one segment: per net, its edge pins in the order of the
// segment's edges.
void fill_channel(channel_typ* c, pa_segment* s, std::vector<std::unique_ptr<cr_node>>& nodes,
                  std::vector<std::unique_ptr<cr_path>>& paths, std::vector<std::unique_ptr<cr_end_object>>& exits) {
  std::map<const net_typ*, std::vector<pa_pin*>> by_net;
  std::vector<const net_typ*> order;
  for (pad_edge* e : s->edges)
    for (pa_pin* p : e->ordered) {
      if (!is_edge_pin(p->term)) continue;
      if (!by_net.count(p->term->pnet)) order.push_back(p->term->pnet);
      by_net[p->term->pnet].push_back(p);
    }
  for (const net_typ* net : order) {
    const std::vector<pa_pin*>& pins = by_net[net];
    if (pins.size() < 2) continue;
    paths.push_back(std::make_unique<cr_path>());
    cr_path* path = paths.back().get();
    path->net = net;
    path->net_name = net->name ? net->name : "";
    cr_node** link = &path->first;
    for (pa_pin* p : pins) {
      nodes.push_back(std::make_unique<cr_node>());
      cr_node* n = nodes.back().get();
      const term_typ* t = p->term;
      const shape_typ* sh = t->shape;
      n->x = t->x, n->y = t->y;
      n->zlo = t->zlo, n->zhi = t->zhi;
      n->wire_width = pin_width_with_wires(t);
      n->clearance = pin_spacing(t, t);
      n->partition = true;
      // A pin pulled into line with its end terminal fixes its run there.
      n->inserted = (p->flags & pa_pin_flag::kInserted) != 0;
      if (p->kind == 3) n->moved = 2;
      if (sh) n->own = cr_end_object{sh->xlo, sh->ylo, sh->xhi, sh->yhi, t->zlo, t->zhi, sh, true};
      n->pin_width = c->vertical() ? n->own.xhi - n->own.xlo : n->own.yhi - n->own.ylo;
      node_pins()[n] = p;
      *link = n;
      link = &n->next;
    }
    // The runs leave the channel at the terminals beyond their end pins:
    // those decide which run must lie above which.
    const auto exit_at = [&](cr_node* n, const term_typ* end) {
      if (!end || !end->shape || end == node_pins()[n]->term) return;
      const shape_typ* sh = end->shape;
      exits.push_back(std::make_unique<cr_end_object>(
          cr_end_object{sh->xlo, sh->ylo, sh->xhi, sh->yhi, end->zlo, end->zhi, sh, false}));
      n->exit = exits.back().get();
    };
    cr_node* last = path->first;
    while (last->next) last = last->next;
    exit_at(path->first, pins.front()->end_lo);
    exit_at(last, pins.back()->end_hi);
    c->paths.push_back(path);
  }
}

}  // namespace

wire_typ* live_wire_between(const term_typ* a, const term_typ* b) {
  for (wire_typ* w : wires_at(a))
    if (w->otherEnd(a) == b && !w->fixed()) return w;
  return nullptr;
}

pa_pin* find_pa_pin(const term_typ* t) {
  auto it = pin_table().find(t);
  return it == pin_table().end() ? nullptr : it->second;
}

void clear_pa_pins() { pin_table().clear(); }

void clear_pad_edges() { edge_table().clear(); }

int edge_pin_side(const shape_typ* s, int column, int row) {
  const partition_grid g = current_partition_grid();
  const int32_t cx = (s->xlo + s->xhi) >> 1, cy = (s->ylo + s->yhi) >> 1;
  if (s->xhi - s->xlo >= s->yhi - s->ylo) {
    if (cy == g.y0 + (row - 1) * g.tile) return pad_side::kBottom;
    if (cy == g.y0 + row * g.tile) return pad_side::kTop;
    return pad_side::kBottom;
  }
  if (cx == g.x0 + (column - 1) * g.tile) return pad_side::kLeft;
  if (cx == g.x0 + column * g.tile) return pad_side::kRight;
  return pad_side::kLeft;
}

bool edge_is_ordered(const pad_edge* e) { return static_cast<int>(e->ordered.size()) >= e->pin_count; }

bool segment_is_ordered(const pa_segment* s) {
  return std::all_of(s->edges.begin(), s->edges.end(), [](const pad_edge* e) { return edge_is_ordered(e); });
}

bool edge_has_only_plain_terminals(const pad_edge* e) {
  return !e->ordered.empty() &&
         std::all_of(e->ordered.begin(), e->ordered.end(), [](const pa_pin* p) { return is_plain_terminal(p->term); });
}

bool edges_in_line(const pad_edge* a, const pad_edge* b) {
  if (!a->side || !b->side) return false;
  const bool lr_a = a->side == pad_side::kLeft || a->side == pad_side::kRight;
  const bool lr_b = b->side == pad_side::kLeft || b->side == pad_side::kRight;
  if (lr_a != lr_b) return false;
  return lr_a ? a->row == b->row : a->column == b->column;
}

int opposite_side(int side, bool keep_vertical) {
  switch (side) {
    case pad_side::kLeft: return keep_vertical ? pad_side::kLeft : pad_side::kRight;
    case pad_side::kRight: return keep_vertical ? pad_side::kRight : pad_side::kLeft;
    case pad_side::kTop: return keep_vertical ? pad_side::kBottom : pad_side::kTop;
    case pad_side::kBottom: return keep_vertical ? pad_side::kTop : pad_side::kBottom;
    default: return 0;
  }
}

bool reverse_needed(const pad_edge* a, const pad_edge* b) {
  const auto lr = [](int s) { return s == pad_side::kLeft || s == pad_side::kRight; };
  if (a->side && b->side && lr(a->side) == lr(b->side)) return false;
  const int dc = b->column - a->column, dr = b->row - a->row;
  int sa = a->side, sb = b->side;
  bool step6 = false;
  if (dc != 0 || dr != 0) {
    bool to_4b = false;
    if (sb == pad_side::kLeft && dc > 0) sb = pad_side::kRight, to_4b = true;
    else if (sb == pad_side::kRight && dc < 0) sb = pad_side::kLeft, to_4b = true;
    if (!to_4b) {
      if (sa == pad_side::kLeft && dc < 0) sa = pad_side::kRight;
      else if (sa == pad_side::kRight && dc > 0) sa = pad_side::kLeft;
      if (sb == pad_side::kBottom && dr > 0) sb = pad_side::kTop;
      else if (sb == pad_side::kTop && dr < 0) sb = pad_side::kBottom;
    } else if (sa == pad_side::kBottom) {
      sa = dr < 0 ? pad_side::kBottom : pad_side::kTop;
      step6 = true;
    } else if (sa == pad_side::kTop) {
      sa = dr <= 0 ? pad_side::kBottom : pad_side::kTop;
      step6 = true;
    }
  }
  if (!step6) sa = opposite_side(sa, true);
  const int c = sa | opposite_side(sb, false);
  return c == 5 || c == 10;
}

int64_t position_compare(const term_typ* a, const term_typ* b, const pa_pin* reference) {
  const bool tall = reference && taller_than_wide(reference->term->shape);
  if (tall) {
    if (a->x != b->x || is_edge_pin(a)) return static_cast<int64_t>(a->x) - b->x;
    return static_cast<int64_t>(a->y) - b->y;
  }
  if (a->y != b->y || is_edge_pin(a)) return static_cast<int64_t>(a->y) - b->y;
  return static_cast<int64_t>(a->x) - b->x;
}

std::vector<pad_edge*> build_pad_edges(pin_order_run& run) {
  std::vector<pad_edge*> edges;
  if (current_partition_grid().tile <= 0) return edges;
  if (!troute_state.pin_optimisation) {
    demote_stray_edge_pins();
    join_wires_through_corners();
  }
  std::vector<term_typ*> terms;
  for (int layer = 1; layer <= design_layer_count; ++layer)
    for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
      if (net->isPower() || !net->first_wire) continue;
      for (term_typ* t = net->first_term; t; t = t->pterm)
        if (t->zlo <= layer && t->zhi >= layer && is_edge_pin(t)) terms.push_back(t);
    }
  for (term_typ* t : terms)
    for (shape_typ* s = t->shape; s; s = s->next)
      if (pad_edge* e = edge_for_pin_shape(run, t, s)) edges.insert(edges.begin(), e);
  for (pad_edge* e : edges)
    if (e->pin_count < 2 && e->ordered.empty()) std::swap(e->ordered, e->unordered);
  std::stable_sort(edges.begin(), edges.end(), [](const pad_edge* a, const pad_edge* b) { return a->pin_count > b->pin_count; });
  return edges;
}

std::vector<pa_segment*> build_segments(pin_order_run& run, std::vector<pad_edge*>& edges) {
  for (pad_edge* e : edges) {
    for (pa_pin* p : e->unordered) link_neighbour_pins(p);
    for (pa_pin* p : e->ordered) link_neighbour_pins(p);
  }
  link_edges(edges);
  for (pad_edge* e : edges) e->spread = 0, e->flags &= ~1u;
  std::vector<pa_segment*> head, tail;
  for (pad_edge* e : std::vector<pad_edge*>(edges)) {
    if (e->segment) continue;
    pa_pin* start = edge_is_ordered(e) ? (e->ordered.empty() ? nullptr : e->ordered.front())
                                       : (e->unordered.empty() ? nullptr : e->unordered.front());
    if (!start) continue;
    pa_segment* s = build_segment(run, start);
    if (!s) continue;
    (s->flags & 3u ? head : tail).push_back(s);
  }
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

int propagate_order(pad_edge* target, pad_edge* source, bool strict, bool same_layer) {
  if (edge_is_ordered(target)) return 0;
  if (same_layer && !edge_has_only_plain_terminals(source) && !edges_in_line(source, target)) {
    std::vector<pa_pin*> back;
    for (pa_pin* q : target->ordered)
      for (const pa_pin* p : source->ordered)
        if (pins_connected(p, q) && is_edge_pin(p->term) && is_edge_pin(q->term) && single_layer_same(p->term, q->term)) {
          back.push_back(q);
          break;
        }
    for (pa_pin* q : back) {
      remove_pin(target->ordered, q);
      target->unordered.push_back(q);
    }
  }
  int added = 0;
  for (const pa_pin* p : source->ordered)
    for (pa_pin* q : target->unordered) {
      const bool joined = pins_connected(p, q) || (!strict && p->term->pnet == q->term->pnet);
      if (!joined || (same_layer && !single_layer_same(p->term, q->term)) || contains(target->ordered, q)) continue;
      target->ordered.push_back(q);
      ++added;
    }
  if (added)
    for (pa_pin* q : target->ordered) remove_pin(target->unordered, q);
  return added;
}

bool borrow_order(pa_segment* s) {
  if (segment_is_ordered(s)) return true;
  for (auto* list : {&s->head_neighbours, &s->tail_neighbours})
    for (pad_edge* e : *list)
      if (edge_is_ordered(e) && propagate_through(s, e, false, false)) return true;
  return false;
}

void order_branches(pa_segment* s) {
  if (s->edges.empty()) return;
  for (pad_edge* e : s->head_neighbours)
    if (!edge_is_ordered(e)) carry_order(s->edges.front(), e, true);
  for (pad_edge* e : s->tail_neighbours)
    if (!edge_is_ordered(e)) carry_order(s->edges.back(), e, true);
}

bool force_order(pa_segment* s) {
  pad_edge* largest = nullptr;
  for (pad_edge* e : s->edges)
    if (!largest || e->pin_count > largest->pin_count) largest = e;
  if (!largest) return true;
  if (!edge_is_ordered(largest)) append_unordered(largest);
  for (pad_edge* e : s->edges)
    if (e != largest && !edge_is_ordered(e)) propagate_order(e, largest, false, false);
  if (!segment_is_ordered(s))
    for (pad_edge* e : s->edges)
      if (!edge_is_ordered(e)) append_unordered(e);
  return true;
}

bool try_order_segment(pa_segment* s) {
  if (s->edges.empty()) return true;
  pad_edge* first = s->edges.front();
  pad_edge* last = s->edges.back();
  const bool keep = first->pin_count < 2 ? last->pin_count <= 1 : last->ordered.size() <= first->ordered.size();
  if (!keep) std::reverse(s->edges.begin(), s->edges.end());
  if (edge_is_ordered(s->edges.front())) {
    for (size_t i = 1; i < s->edges.size(); ++i) {
      pad_edge* e = s->edges[i];
      if (edge_is_ordered(e)) continue;
      carry_order(s->edges[i - 1], e, false);
      if (!edge_is_ordered(e)) propagate_order(e, s->edges.back(), true, false);
    }
  }
  if (!segment_is_ordered(s) && !borrow_order(s)) force_order(s);
  if (!keep) std::reverse(s->edges.begin(), s->edges.end());
  if (s->edges.front()->pin_count > 1 && !edge_is_ordered(s->edges.front())) order_edge_by_ends(s->edges.front());
  return segment_is_ordered(s);
}

int slide_terminal(term_typ* t, bool horizontal, int32_t position, int32_t width) {
  if (horizontal) t->x = position;
  else t->y = position;
  int moved = 0;
  for (shape_typ* s = t->shape; s; s = s->next) {
    const bool zoned = s->zoned();
    if (zoned) unzone_shape(s);
    if (horizontal) s->xlo = position - width / 2, s->xhi = position + width / 2;
    else s->ylo = position - width / 2, s->yhi = position + width / 2;
    s->setCentreFromBox();
    s->clearFlag14();
    if (zoned) zone_add_shape(s);
    ++moved;
  }
  t->flags2 |= term_flags2::kDirty;
  return moved;
}

void spread_edge(pad_edge* e) {
  if (e->ordered.empty()) return;
  const shape_typ* slot = e->ordered.front()->term->shape;
  if (!slot) return;
  const bool horizontal = slot->xhi - slot->xlo >= slot->yhi - slot->ylo;
  const int32_t low = horizontal ? slot->xlo : slot->ylo;
  const int32_t length = horizontal ? slot->xhi - slot->xlo : slot->yhi - slot->ylo;
  std::vector<int32_t> width, gap;
  int64_t total = 0;
  for (size_t i = 0; i < e->ordered.size(); ++i) {
    const term_typ* t = e->ordered[i]->term;
    width.push_back(pin_width_with_wires(t));
    gap.push_back(i ? pin_spacing(t, e->ordered[i - 1]->term) : 0);
    total += width.back() + gap.back();
  }
  int32_t at = total < length ? low + static_cast<int32_t>((length - total) / 2) : low;
  for (size_t i = 0; i < e->ordered.size(); ++i) {
    at += (i ? width[i - 1] : 0) / 2 + width[i] / 2 + gap[i];
    slide_terminal(e->ordered[i]->term, horizontal, at, width[i]);
  }
}

void assign_segment_channels(const std::vector<pa_segment*>& segments) {
  const partition_grid g = current_partition_grid();
  if (g.tile <= 0) return;
  std::vector<std::unique_ptr<cr_node>> nodes;
  std::vector<std::unique_ptr<cr_path>> paths;
  std::vector<std::unique_ptr<cr_end_object>> exits;
  const troute_area* area = troute_state.area ? &*troute_state.area : nullptr;
  const int32_t ax0 = area ? area->xlo : g.x0, ay0 = area ? area->ylo : g.y0;
  const int32_t ax1 = area ? area->xhi : g.x1, ay1 = area ? area->yhi : g.y1;
  channel_arrays arrays;
  arrays.rows.assign(static_cast<size_t>((ay1 - ay0) / g.tile + 2), nullptr);
  arrays.columns.assign(static_cast<size_t>((ax1 - ax0) / g.tile + 2), nullptr);
  for (pa_segment* s : segments) {
    if (s->edges.empty() || !s->orientation) continue;
    auto* c = new channel_typ;
    c->direction = s->orientation == 1 ? 1 : 2;
    channel_init(c, design_layer_count, s->box.xlo, s->box.ylo, s->box.xhi, s->box.yhi);
    const int32_t upper = c->direction == 1 ? s->box.yhi - ay0 : s->box.xhi - ax0;
    const size_t index = static_cast<size_t>(std::max(0, upper / g.tile));
    std::vector<channel_typ*>& list = c->direction == 1 ? arrays.rows : arrays.columns;
    if (index >= list.size()) list.resize(index + 1, nullptr);
    s->channel = c;
    s->spare = static_cast<int>(index);
    fill_channel(c, s, nodes, paths, exits);
    // Two segments of one row share its channel: the later one's runs join
    // the earlier one's.
    if (channel_typ* before = list[index]) {
      for (cr_path* p : c->paths) before->paths.push_back(p);
      channel_destroy(c);
      delete c;
      s->channel = before;
    } else {
      list[index] = c;
    }
  }
  const channel_pin_services saved = channel_pins;
  channel_pins.slide_pin = slide_channel_pin;
  channel_pins.zone_channel_pins = zone_channel_pins;
  assign_channel_tracks(arrays);
  channel_pins = saved;
  for (pa_segment* s : segments) s->channel = nullptr;
  node_pins().clear();
}

void demote_edge_pin(term_typ* t) {
  for (shape_typ* sh = t->shape; sh;) {
    shape_typ* next = sh->next;
    if (sh->zoned()) unzone_shape(sh);
    delete_shape(sh);
    sh = next;
  }
  t->shape = nullptr;
  t->setNode(XYZ);
  shape_typ* x = create_xyz_term_shape(t);
  x->next = nullptr;
  move_xyz_term_shape(t, layer_rule_width(std::max<int>(t->zlo, 1)), t->x, t->y);
  if (!x->zoned()) zone_add_shape(x);
  clear_edge_pin_mark(t);
}

bool edge_pin_is_stray(const term_typ* t) {
  const partition_grid g = current_partition_grid();
  if (!(t->x > g.x0 && t->x < g.x1 && t->y > g.y0 && t->y < g.y1)) return true;
  // Inside: stray when it lies on a plain terminal of its net that it is
  // wired to, and nothing through it changes layer.
  const std::vector<wire_typ*> wires = wires_at(t);
  for (const wire_typ* w : wires) {
    const term_typ* o = w->otherEnd(t);
    if (!o) return false;
    if (!o->isVia() && (o->zlo != t->zlo || o->zhi != t->zhi)) return false;
  }
  for (const wire_typ* w : wires) {
    if (w->fixed()) continue;
    const term_typ* o = w->otherEnd(t);
    if (!is_plain_terminal(o)) continue;
    for (const shape_typ* a = o->shape; a; a = a->next)
      for (const shape_typ* b = t->shape; b; b = b->next)
        if (a->zlo <= b->zhi && a->zhi >= b->zlo && a->xlo <= b->xhi && a->xhi >= b->xlo && a->ylo <= b->yhi &&
            a->yhi >= b->ylo)
          return true;
  }
  return false;
}

int demote_stray_edge_pins() {
  std::vector<term_typ*> stray;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (net->isPower() || !net->first_wire) continue;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (is_edge_pin(t) && edge_pin_is_stray(t)) stray.push_back(t);
  }
  for (term_typ* t : stray) demote_edge_pin(t);
  return static_cast<int>(stray.size());
}

void terminals_to_xyz(const std::vector<pa_segment*>& segments) {
  std::unordered_set<term_typ*> done;
  for (const pa_segment* s : segments)
    for (const pad_edge* e : s->edges)
      for (const pa_pin* p : e->ordered) {
        term_typ* t = p->term;
        if (is_edge_pin(t) && done.insert(t).second) demote_edge_pin(t);
      }
}
