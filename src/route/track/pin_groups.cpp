// The pins of each net inside a segment form a group along it: the group
// is tidied so that its wires become one clean chain from one end of the
// segment to the other, and pins that lead to a terminal at or inside the
// segment are pulled into line with that terminal, so that the wire
// between them runs straight.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/track/pin_order.h"
#include "route/track/troute_state.h"
#include "route/track/wire_partition.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

bool on_left_or_right(const pa_pin* p) {
  return p->edge && (p->edge->side == pad_side::kLeft || p->edge->side == pad_side::kRight);
}

// The coordinate along the segment: x where its pins sit on left/right
// sides (the wires run along x), y otherwise.
int32_t along(const pa_segment* s, const term_typ* t) { return s->orientation == 2 ? t->y : t->x; }

void relink(pa_group* g, const std::vector<pa_pin*>& pins) {
  g->first = pins.empty() ? nullptr : pins.front();
  g->last = pins.empty() ? nullptr : pins.back();
  for (size_t i = 0; i < pins.size(); ++i) {
    pins[i]->group = g;
    pins[i]->prev_in_group = i ? pins[i - 1] : nullptr;
    pins[i]->next_in_group = i + 1 < pins.size() ? pins[i + 1] : nullptr;
  }
}

pa_group* new_group(pin_order_run& run) {
  run.groups.push_back(std::make_unique<pa_group>());
  return run.groups.back().get();
}

// Puts g into the segment's list right after `after` (at the end when
// after is none).
void link_group_after(pa_segment* s, pa_group* after, pa_group* g) {
  if (!after) {
    g->next = nullptr;
    if (s->last_group) s->last_group->next = g;
    else s->first_group = g;
    s->last_group = g;
    return;
  }
  g->next = after->next;
  after->next = g;
  if (s->last_group == after) s->last_group = g;
}

void sort_along(const pa_segment* s, std::vector<pa_pin*>& pins) {
  std::stable_sort(pins.begin(), pins.end(),
                   [&](const pa_pin* a, const pa_pin* b) { return along(s, a->term) < along(s, b->term); });
}

bool joined(const term_typ* a, const term_typ* b) { return a && b && live_wire_between(a, b) != nullptr; }

// Joined directly, or both wired to one terminal by unfixed wires.
bool linked(const term_typ* a, const term_typ* b) {
  if (joined(a, b)) return true;
  wire_typ* wa = nullptr;
  wire_typ* wb = nullptr;
  return find_common_neighbour(a, b, &wa, &wb) && !wa->fixed() && !wb->fixed();
}

int lowest_layer(const term_typ* t) { return t->zlo; }


// The shape of the end terminal the pin's wire meets: the one nearest the
// pin on a layer they share, else the nearest at all.
shape_typ* reached_shape(const term_typ* end, const term_typ* pin) {
  shape_typ* best = nullptr;
  int64_t best_d = std::numeric_limits<int64_t>::max();
  bool best_shares = false;
  for (shape_typ* s = end->shape; s; s = s->next) {
    const bool shares = s->zlo <= pin->zhi && s->zhi >= pin->zlo;
    const int64_t dx = std::max<int64_t>({0, s->xlo - static_cast<int64_t>(pin->x), pin->x - static_cast<int64_t>(s->xhi)});
    const int64_t dy = std::max<int64_t>({0, s->ylo - static_cast<int64_t>(pin->y), pin->y - static_cast<int64_t>(s->yhi)});
    const int64_t d = dx + dy;
    if (!best || (shares && !best_shares) || (shares == best_shares && d < best_d)) {
      best = s, best_d = d, best_shares = shares;
    }
  }
  return best;
}

// A pad is left by the side facing the pin: the pin must lie beyond the
// pad along the segment rather than above or below it across the segment
// (a pin on the pad faces every side).
bool pad_faces_pin(const shape_typ* s, const pa_pin* pin) {
  const int64_t x = pin->term->x, y = pin->term->y;
  const int64_t dx = std::max<int64_t>({0, s->xlo - x, x - s->xhi});
  const int64_t dy = std::max<int64_t>({0, s->ylo - y, y - s->yhi});
  return on_left_or_right(pin) ? dx >= dy : dy >= dx;
}

bool pin_may_move(const pa_pin* p) { return troute_state.may_move_pins > 0 || (p->kind != 2 && p->kind != 3); }

}  // namespace

std::vector<pa_pin*> group_pins(const pa_group* g) {
  std::vector<pa_pin*> out;
  for (pa_pin* p = g ? g->first : nullptr; p; p = p->next_in_group) out.push_back(p);
  return out;
}

void build_groups(pin_order_run& run, pa_segment* s, bool all_pins) {
  s->first_group = s->last_group = nullptr;
  std::vector<std::pair<pa_group*, std::vector<pa_pin*>>> groups;
  for (pad_edge* e : s->edges)
    for (pa_pin* p : e->ordered) {
      const term_typ* t = p->term;
      if (troute_state.pin_optimisation) {
        if (!all_pins && is_plain_terminal(t) && !is_flagged_pad_term(t)) continue;
        if (!is_flagged_pad_term(t) && (is_edge_pin(t) || !is_plain_terminal(t))) continue;
        if (!term_in_segment(s, t, s->orientation != 1)) continue;
      } else if (!all_pins && is_plain_terminal(t)) {
        continue;
      }
      auto it = std::find_if(groups.begin(), groups.end(),
                             [&](const auto& g) { return g.second.front()->term->pnet == t->pnet; });
      if (it == groups.end()) {
        groups.push_back({new_group(run), {p}});
        continue;
      }
      std::vector<pa_pin*>& pins = it->second;
      // A terminal on two tile sides is one member of its group.
      if (std::any_of(pins.begin(), pins.end(), [&](const pa_pin* q) { return q->term == t; })) continue;
      const auto at = std::upper_bound(pins.begin(), pins.end(), p, [&](const pa_pin* a, const pa_pin* b) {
        return along(s, a->term) < along(s, b->term);
      });
      pins.insert(at, p);
    }
  for (auto& [g, pins] : groups) {
    relink(g, pins);
    link_group_after(s, nullptr, g);
  }
}

void reorder_same_edge_pins(pa_group* g) {
  std::vector<pa_pin*> pins = group_pins(g);
  if (!pins.empty()) {
    const term_typ* t = pins.front()->term;
    if ((on_left_or_right(pins.front()) ? t->x : t->y) == std::numeric_limits<int32_t>::max()) {
      if (trace_output_on) out_printf("### prev == NULL (rtr_pin_order)\n");
      return;
    }
  }
  bool swapped = false;
  for (size_t i = 0; i + 1 < pins.size(); ++i) {
    pa_pin* r = pins[i];
    pa_pin* q = pins[i + 1];
    const bool same_side = on_left_or_right(r) ? r->term->x == q->term->x : r->term->y == q->term->y;
    if (!same_side) continue;
    const term_typ* e = i ? pins[i - 1]->term : nullptr;
    const term_typ* n = i + 2 < pins.size() ? pins[i + 2]->term : nullptr;
    bool swap = false;
    if (e && joined(q->term, e) &&
        (!joined(r->term, e) ||
         (lowest_layer(q->term) == lowest_layer(e) && lowest_layer(e) != lowest_layer(r->term)))) {
      swap = true;
    } else if (n && joined(r->term, n) &&
               (!joined(q->term, n) ||
                (lowest_layer(r->term) != lowest_layer(q->term) && lowest_layer(r->term) == lowest_layer(n)))) {
      swap = true;
    }
    if (swap) {
      std::swap(pins[i], pins[i + 1]);
      swapped = true;
    }
  }
  if (swapped) relink(g, pins);
}

pa_group* extract_sub_group(pin_order_run& run, pa_segment* s, pa_group* g, pa_pin* from, pa_pin* to) {
  std::vector<pa_pin*> pins = group_pins(g);
  const auto a = std::find(pins.begin(), pins.end(), from);
  const auto b = std::find(pins.begin(), pins.end(), to);
  if (a == pins.end() || b == pins.end() || b < a) return nullptr;
  if (!troute_state.pin_optimisation && a == pins.begin() && b + 1 == pins.end()) return nullptr;
  std::vector<pa_pin*> moved(a, b + 1);
  pins.erase(a, b + 1);
  relink(g, pins);
  pa_group* sub = new_group(run);
  relink(sub, moved);
  link_group_after(s, g, sub);
  return sub;
}

void split_group(pin_order_run& run, pa_segment* s, pa_group* g) {
  std::vector<pa_pin*> pins = group_pins(g);
  if (pins.size() < 2) return;
  std::vector<int> label(pins.size(), 0);
  std::vector<bool> marked(pins.size(), false);
  for (pa_pin* p : pins) p->flags &= ~pa_pin_flag::kVisited;
  label[0] = 1;
  marked[0] = true;
  pins[0]->flags |= pa_pin_flag::kVisited;
  int highest = 1;
  for (size_t i = 1; i < pins.size(); ++i) {
    const term_typ* q = pins[i - 1]->term;
    if (!label[i])
      for (size_t j = i; j < pins.size(); ++j)
        if (!label[j] && linked(pins[j]->term, q)) {
          label[j] = label[i - 1];
          marked[j] = true;
          pins[j]->flags |= pa_pin_flag::kVisited;
        }
    if (label[i]) continue;
    for (size_t k = 0; k < i; ++k)
      if (marked[k] && linked(pins[k]->term, pins[i]->term)) {
        label[i] = label[k];
        break;
      }
    // A pin wired to none before it starts a label of its own: reusing
    // the label after its neighbour's would put it with pins it is not
    // wired to.
    if (!label[i]) label[i] = ++highest;
    marked[i] = true;
  }
  if (highest == 1) return;
  std::vector<pa_pin*> first;
  for (size_t i = 0; i < pins.size(); ++i)
    if (label[i] == 1) first.push_back(pins[i]);
  relink(g, first);
  for (int l = 2; l <= highest; ++l) {
    std::vector<pa_pin*> part;
    for (size_t i = 0; i < pins.size(); ++i)
      if (label[i] == l) part.push_back(pins[i]);
    if (part.empty()) continue;
    sort_along(s, part);
    pa_group* sub = new_group(run);
    relink(sub, part);
    link_group_after(s, g, sub);
  }
}

bool align_pin_to_end(pa_segment* s, term_typ* end, pa_pin* pin) {
  if (!end || !pin || is_edge_pin(end) || !end->shape) return false;
  term_typ* t = pin->term;
  const shape_typ* sh = nullptr;
  if (joined(t, end)) sh = reached_shape(end, t);
  else if (pin->end_lo == end || pin->end_hi == end) sh = reached_shape(end, t);
  if (!sh) return false;
  const int node = end->node();
  if (node != METAL && node != XYZ && node != VIA && !pad_faces_pin(sh, pin)) return false;
  const bool lr = on_left_or_right(pin);
  // Into line: along the edge to the shape's centre, kept inside the
  // segment's box.
  const int32_t centre = lr ? (sh->ylo + sh->yhi) / 2 : (sh->xlo + sh->xhi) / 2;
  const int32_t lo = lr ? s->box.ylo : s->box.xlo, hi = lr ? s->box.yhi : s->box.xhi;
  const int32_t target = hi > lo ? std::clamp(centre, lo, hi) : centre;
  if (!slide_pin_within_edge(target, pin)) return false;
  // Off the shape: a pin lying on the terminal or closer to it than its
  // width and spacing leaves it on its own side.
  const bool same_layers = end->zlo == t->zlo && end->zhi == t->zhi;
  if (!same_layers || !pin_may_move(pin)) return true;
  int32_t width = pin_width_with_wires(t, false, !lr);
  width += width & 1;
  const int32_t reach = width + pin_spacing(pin, pin, width, false);
  const int32_t at = lr ? t->x : t->y;
  const int32_t shape_lo = lr ? sh->xlo : sh->ylo, shape_hi = lr ? sh->xhi : sh->yhi;
  bool on_shape = false;
  for (const shape_typ* o = end->shape; o; o = o->next)
    if (t->x >= o->xlo && t->x <= o->xhi && t->y >= o->ylo && t->y <= o->yhi) on_shape = true;
  if (!on_shape && !(at >= shape_lo - reach && at <= shape_hi + reach)) return true;
  const int64_t middle = (static_cast<int64_t>(shape_lo) + shape_hi) / 2;
  const int32_t out = at < middle ? shape_lo - reach : shape_hi + reach;
  slide_terminal_to(t, lr, out, true, true);
  return true;
}

int align_group_ends(pin_order_run& run, pa_segment* s, pa_group* g) {
  std::vector<pa_pin*> walk;
  for (pa_pin* p : group_pins(g))
    if (!is_plain_terminal(p->term)) walk.push_back(p);
  if (walk.size() < 2) return 0;
  const auto inside = [&](const term_typ* t) {
    return t && is_plain_terminal(t) && !is_edge_pin(t) && t->x >= s->box.xlo && t->x <= s->box.xhi &&
           t->y >= s->box.ylo && t->y <= s->box.yhi;
  };
  int runs = 0;
  size_t start = 0;
  for (size_t i = 0; i < walk.size(); ++i) {
    pa_pin* p = walk[i];
    term_typ* end = nullptr;
    if (inside(p->end_lo) && joined(p->end_lo, p->term)) end = p->end_lo;
    else if (inside(p->end_hi) && joined(p->end_hi, p->term)) end = p->end_hi;
    if (!end) continue;
    const bool whole = start == 0 && i + 1 == walk.size();
    const bool carries_on = i + 1 < walk.size() && linked(p->term, walk[i + 1]->term);
    if (!whole && !carries_on) {
      std::vector<pa_pin*> part(walk.begin() + static_cast<long>(start), walk.begin() + static_cast<long>(i) + 1);
      if (extract_sub_group(run, s, g, part.front(), part.back())) {
        ++runs;
        for (pa_pin* q : part)
          if (align_pin_to_end(s, end, q)) {
            q->kind = 3;
            q->flags |= pa_pin_flag::kInserted;
          }
      }
    }
    start = i + 1;
  }
  return runs;
}

namespace {

// The wires met while a group's wires are linked, in the order met.
struct wire_chain {
  std::vector<wire_typ*> wires;
  bool holds(const wire_typ* w) const { return std::find(wires.begin(), wires.end(), w) != wires.end(); }
  void drop(const wire_typ* w) { wires.erase(std::remove(wires.begin(), wires.end(), w), wires.end()); }
};

void append_chain_wire(wire_typ* w, wire_chain& chain) {
  if (!chain.holds(w)) chain.wires.push_back(w);
}

bool layers_overlap(const term_typ* a, const term_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

// From the pin along the wires to edge pins of the group not yet visited;
// at most 50 steps over the whole linking of a group.
void collect_wire_chain(wire_typ* arriving, pa_pin* pin, const pa_group* g, std::vector<pa_pin*>& visited,
                        wire_chain& chain, int* counter) {
  const auto seen = [&](const pa_pin* p) { return std::find(visited.begin(), visited.end(), p) != visited.end(); };
  while (pin) {
    if (++*counter > 50) return;
    pa_pin* next = nullptr;
    wire_typ* via = nullptr;
    for (wire_typ* w : wires_at(pin->term)) {
      if (w == arriving) continue;
      term_typ* far = w->otherEnd(pin->term);
      if (!far || !is_edge_pin(far) || !layers_overlap(far, pin->term)) continue;
      pa_pin* q = find_pa_pin(far);
      if (!q || q->group != g || seen(q)) continue;
      next = q;
      via = w;
      break;
    }
    if (!next) return;
    append_chain_wire(via, chain);
    visited.push_back(next);
    arriving = via;
    pin = next;
  }
}

// A wire at a, else at b, whose guides reach from a to b; with exact only
// one whose two ends are a and b.
wire_typ* find_connecting_wire(const term_typ* a, const term_typ* b, bool exact) {
  for (const term_typ* t : {a, b})
    for (wire_typ* w : wires_at(t)) {
      if (exact && !((w->from == a && w->to == b) || (w->from == b && w->to == a))) continue;
      if (wire_reaches(w, a, b, nullptr)) return w;
    }
  return nullptr;
}

// 1 when the first of the terminal's other wires on either guide path is
// on p's, -1 when on q's, 0 when none is.
int wire_order_hint(const wire_typ* p, const wire_typ* q, const term_typ* t) {
  for (const wire_typ* w : wires_at(t)) {
    if (w == p || w == q) continue;
    if (w->gpaths && w->gpaths == p->gpaths) return 1;
    if (w->gpaths && w->gpaths == q->gpaths) return -1;
  }
  return 0;
}

void pick_chain_wire(pa_pin* a, pa_pin* b, int orientation, bool exact, wire_chain& chain) {
  const bool by_y = orientation == 2;
  const auto lo_of = [&](const wire_typ* w) { return by_y ? std::min(w->from->y, w->to->y) : std::min(w->from->x, w->to->x); };
  const auto hi_of = [&](const wire_typ* w) { return by_y ? std::max(w->from->y, w->to->y) : std::max(w->from->x, w->to->x); };
  const int32_t pa = by_y ? a->term->y : a->term->x, pb = by_y ? b->term->y : b->term->x;
  const int32_t span_lo = std::min(pa, pb), span_hi = std::max(pa, pb);
  const int la = a->term->zlo, lb = b->term->zlo;
  wire_typ* pick = nullptr;
  for (wire_typ* w : chain.wires) {
    const int wa = w->from->zlo, wb = w->to->zlo;
    if (!((wa == la && wb == lb) || (wa == lb && wb == la))) continue;
    if (lo_of(w) > span_lo || hi_of(w) < span_hi) continue;
    if (exact) {
      const int32_t across_a = by_y ? a->term->x : a->term->y;
      const int32_t wf = by_y ? w->from->x : w->from->y, wt = by_y ? w->to->x : w->to->y;
      if (wf != across_a || wt != across_a) continue;
    }
    if (!pick) {
      pick = w;
      continue;
    }
    const bool shorter = hi_of(w) - lo_of(w) < hi_of(pick) - lo_of(pick);
    const bool pick_overhangs = lo_of(pick) < span_lo || hi_of(pick) > span_hi;
    const bool matches_neither = lo_of(w) != span_lo && hi_of(w) != span_hi;
    if (shorter && (pick_overhangs || matches_neither)) pick = w;
  }
  if (!pick) return;
  term_typ* corner = (pick->from->x < pick->to->x || (pick->from->x == pick->to->x && pick->from->y <= pick->to->y))
                         ? pick->from
                         : pick->to;
  wire_typ* joining = live_wire_between(corner, a->term);
  if (a->prev_in_group && corner == a->prev_in_group->term && joining) {
    if (joining->gpaths != pick->gpaths && wire_order_hint(pick, joining, corner) > 0) {
      joining->invert();
      joining->gpaths = pick->gpaths;
    }
  } else if (!joining && corner != a->term) {
    add_wire(corner, a->term, pick->width, a->term->zlo, a->term->pnet, nullptr, pick, true);
  }
  const int32_t wire_from = by_y ? pick->from->y : pick->from->x, wire_to = by_y ? pick->to->y : pick->to->x;
  const bool agrees = (wire_to - wire_from >= 0) == (pb - pa >= 0);
  term_typ* first = agrees ? a->term : b->term;
  term_typ* second = agrees ? b->term : a->term;
  if (pick->to == first || pick->from == second) pick->invert();
  set_wire_end(pick, first, true);
  set_wire_end(pick, second, false);
  chain.drop(pick);
}

}  // namespace

void link_group_wires(pa_group* g, int orientation) {
  std::vector<pa_pin*> pins = group_pins(g);
  // 1. The chain of wires from each edge pin along the group.
  std::vector<pa_pin*> visited;
  for (pa_pin* p : pins)
    if (!is_edge_pin(p->term)) visited.push_back(p);
  wire_chain chain;
  int counter = 0;
  for (pa_pin* p : pins) {
    if (std::find(visited.begin(), visited.end(), p) != visited.end() || is_plain_terminal(p->term)) continue;
    visited.push_back(p);
    collect_wire_chain(nullptr, p, g, visited, chain, &counter);
  }
  if (chain.wires.empty()) return;
  // 2. Each wire between consecutive pins runs from the earlier to the
  // later, so that the group reads as one chain along the segment.
  for (size_t i = 0; i + 1 < pins.size(); ++i) {
    wire_typ* w = live_wire_between(pins[i]->term, pins[i + 1]->term);
    if (!w) continue;
    if (w->from == pins[i + 1]->term && w->to == pins[i]->term) w->invert();
    chain.drop(w);
  }
  // 3. Consecutive pins joined only through a plain terminal outside the
  // group take a chain wire of their own.
  for (size_t i = 0; i + 1 < pins.size() && !chain.wires.empty(); ++i) {
    pa_pin* a = pins[i];
    pa_pin* b = pins[i + 1];
    if (is_plain_terminal(a->term) || is_plain_terminal(b->term) || live_wire_between(a->term, b->term)) continue;
    term_typ* middle = find_common_neighbour(a->term, b->term, nullptr, nullptr);
    if (!middle || !is_plain_terminal(middle)) continue;
    const pa_pin* mp = find_pa_pin(middle);
    if (mp && mp->group == g) continue;
    if (!find_connecting_wire(a->term, b->term, false)) continue;
    pick_chain_wire(a, b, orientation, false, chain);
  }
}

void segment_group_pass(pin_order_run& run, pa_segment* s, bool all_pins, bool tidy, bool link) {
  for (pa_group* g = s->first_group; g; g = g->next)
    for (pa_pin* p = g->first; p; p = p->next_in_group) p->group = nullptr;
  s->first_group = s->last_group = nullptr;
  build_groups(run, s, all_pins);
  for (pa_group* g = s->first_group; g;) {
    pa_group* next = g->next;
    reorder_same_edge_pins(g);
    if (tidy && !troute_state.pin_optimisation) {
      // The groups split off follow g and are tidied as they come.
      split_group(run, s, g);
      align_group_ends(run, s, g);
      next = g->next;
    }
    g = next;
  }
  if (link)
    for (pa_group* g = s->first_group; g; g = g->next) link_group_wires(g, s->orientation);
}

void link_segment_wires(pa_segment* s) {
  for (pa_group* g = s->first_group; g; g = g->next) link_group_wires(g, s->orientation);
}

int align_edge_to_source(pa_segment* s, pad_edge* source, pad_edge* edge) {
  if (troute_state.pin_optimisation) return 0;
  const bool on_axis = s->orientation == 1 ? (edge->side == pad_side::kLeft || edge->side == pad_side::kRight)
                                           : (edge->side == pad_side::kTop || edge->side == pad_side::kBottom);
  if (!on_axis) return 0;
  int aligned = 0;
  for (const pa_pin* p : source->ordered) {
    if (!is_plain_terminal(p->term) || is_edge_pin(p->term) || (p->kind != 2 && p->kind != 3)) continue;
    for (pa_pin* q : edge->ordered) {
      if (q->term->pnet != p->term->pnet || q->kind != 1) continue;
      if (!align_pin_to_end(s, p->term, q)) continue;
      q->kind = 3;
      q->flags |= pa_pin_flag::kInserted;
      ++aligned;
    }
  }
  return aligned;
}

void align_segment_pins(pa_segment* s) {
  if (s->edges.size() < 2) return;
  const auto pin_end = [](const pad_edge* e) { return !e->ordered.empty() && edge_has_only_plain_terminals(e); };
  const bool first_end = pin_end(s->edges.front()), last_end = pin_end(s->edges.back());
  if (!first_end && !last_end) return;
  const bool reverse =
      (!first_end && last_end) || (first_end && last_end && s->edges.back()->ordered.size() > s->edges.front()->ordered.size());
  if (reverse) std::reverse(s->edges.begin(), s->edges.end());
  const int sweeps = first_end && last_end ? 2 : 1;
  for (int sweep = 0; sweep < sweeps; ++sweep) {
    std::vector<pad_edge*> order = s->edges;
    if (sweep == 1) std::reverse(order.begin(), order.end());
    pad_edge* source = order.front();
    const auto lr = [](int side) { return side == pad_side::kLeft || side == pad_side::kRight; };
    for (size_t i = 1; i < order.size(); ++i) {
      pad_edge* e = order[i];
      const bool pin_opt = troute_state.pin_optimisation;
      if (pin_opt) {
        // Only edges of movable pads take part, out of the zone index
        // while they are aligned.
        const bool all_pads = !e->ordered.empty() && std::all_of(e->ordered.begin(), e->ordered.end(), [](const pa_pin* p) {
          return is_flagged_pad_term(p->term);
        });
        if (!all_pads) continue;
      } else if (pin_end(e)) {
        continue;
      }
      if (!e->side || !source->side || lr(e->side) != lr(source->side)) break;
      if (pin_opt) zone_edge_pins(e, false);
      align_edge_to_source(s, source, e);
      if (pin_opt) zone_edge_pins(e, true);
    }
  }
  if (reverse) std::reverse(s->edges.begin(), s->edges.end());
}

bool slide_group_pins(pa_group* g, int32_t position) {
  bool all = true;
  for (pa_pin* p : group_pins(g)) {
    if (!pin_may_move(p)) {
      all = false;
      continue;
    }
    term_typ* t = p->term;
    const bool lr = on_left_or_right(p);
    if (troute_state.pin_optimisation && is_flagged_pad_term(t) && t->shape && !t->shape->next) {
      const shape_typ* sh = t->shape;
      const bool runs_along = lr ? sh->yhi - sh->ylo > sh->xhi - sh->xlo : sh->xhi - sh->xlo > sh->yhi - sh->ylo;
      if (runs_along) continue;
    }
    if (!slide_terminal_to(t, !lr, position, true, true)) all = false;
  }
  return all;
}

pad_edge* largest_edge(const pa_segment* s) {
  pad_edge* best = nullptr;
  for (size_t i = 0; i < s->edges.size(); ++i) {
    pad_edge* e = s->edges[i];
    const bool end = i == 0 || i + 1 == s->edges.size();
    if (end && edge_has_only_plain_terminals(e)) continue;
    if (!best || e->pin_count > best->pin_count) best = e;
  }
  return best;
}
