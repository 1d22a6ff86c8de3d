#include "route/shield/shield_stubs.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "database/component.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/routing/net_merge.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "route/control/pass_loop.h"
#include "route/shield/shield_geometry.h"
#include "rules/shield_values.h"
#include "runtime/assertions.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "undo/undo.h"

namespace {

bool stubs_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

int stubs_live_wires_at(const term_typ* t) {
  int n = 0;
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (stubs_live(static_cast<const wire_typ*>(l->item))) ++n;
  return n;
}

int64_t box_gap(int32_t alo, int32_t ahi, int32_t blo, int32_t bhi) {
  if (ahi < blo) return static_cast<int64_t>(blo) - ahi;
  if (bhi < alo) return static_cast<int64_t>(alo) - bhi;
  return 0;
}

// A stub kept from the loops a wire had before takes the new loop that
// runs over its start: it is joined there (the loop split at a T-junction,
// or the stub moved onto the loop's end where the two ends meet) and taken
// out of the list.  False when no kept stub starts on the loop.
bool reuse_stub_on_loop(wire_typ* loop, link_typ* reuse) {
  for (link_typ* l = reuse; l; l = l->next) {
    auto* stub = static_cast<wire_typ*>(l->item);
    if (!stubs_live(stub) || !stub->from) continue;
    term_typ* start = stub->from;
    const int32_t x = start->x, y = start->y;
    shape_typ* on = nullptr;
    for (shape_typ* s = loop->shape; s && !on; s = s->next)
      if (s->isPath() && s->zlo == loop->shape->zlo && s->xlo <= x && x <= s->xhi && s->ylo <= y && y <= s->yhi)
        on = s;
    if (!on) continue;
    term_typ* end = nullptr;
    for (term_typ* e : {loop->from, loop->to})
      if (e && e != start && e->x == x && e->y == y) end = e;
    if (end) {
      move_wire_ends(start, end);
      irtu_delete_terminal(start, 0);
    } else if (start != loop->from && start != loop->to && make_tjunction(on, start, true, nullptr) != 1) {
      continue;
    }
    l->item = nullptr;
    return true;
  }
  return false;
}

void report_floating(const net_typ* net) {
  static int reported = 0;
  if (reported++ < 10) emit_message("noPinsOnShieldNet", net ? net->name : "");
}

// The nearest pins of the pin's component on its low and high side, looked
// for along a strip five pin sizes long each way (clipped to the
// component) across the pin's own extent.
void flanking_pins(const term_typ* pin, const box_typ& component, bool vertical, term_typ** low, term_typ** high) {
  *low = *high = nullptr;
  int32_t xlo, ylo, xhi, yhi;
  pin->bbox(&xlo, &ylo, &xhi, &yhi);
  const int64_t reach = 5 * static_cast<int64_t>(vertical ? yhi - ylo : xhi - xlo);
  const int64_t lo = std::max<int64_t>(vertical ? component.ylo : component.xlo, (vertical ? ylo : xlo) - reach);
  const int64_t hi = std::min<int64_t>(vertical ? component.yhi : component.xhi, (vertical ? yhi : xhi) + reach);
  const int32_t across_lo = vertical ? xlo : ylo, across_hi = vertical ? xhi : yhi;
  int64_t best_low = INT64_MAX, best_high = INT64_MAX;
  for (term_typ* t = pin->component()->pins; t; t = t->next_in_list) {
    if (t == pin || !t->net()) continue;
    int32_t a, b, c, d;
    t->bbox(&a, &b, &c, &d);
    const int32_t t_lo = vertical ? b : a, t_hi = vertical ? d : c;
    const int32_t t_across_lo = vertical ? a : b, t_across_hi = vertical ? c : d;
    if (t_across_hi < across_lo - 1 || t_across_lo > across_hi + 1 || t_hi < lo - 1 || t_lo > hi + 1) continue;
    if (t_hi < (vertical ? ylo : xlo)) {
      const int64_t gap = static_cast<int64_t>(vertical ? ylo : xlo) - t_hi;
      if (gap < best_low) best_low = gap, *low = t;
    } else if (t_lo > (vertical ? yhi : xhi)) {
      const int64_t gap = static_cast<int64_t>(t_lo) - (vertical ? yhi : xhi);
      if (gap < best_high) best_high = gap, *high = t;
    }
  }
}

void flanking_nets(const term_typ* pin, const box_typ& component, bool vertical, net_typ** low, net_typ** high) {
  term_typ* l = nullptr;
  term_typ* h = nullptr;
  flanking_pins(pin, component, vertical, &l, &h);
  *low = l ? l->net() : nullptr;
  *high = h ? h->net() : nullptr;
}

// Whether a pin's neighbours run along the component's vertical edge it is
// nearer to (searched above and below it), else along the horizontal one.
bool neighbours_above_and_below(const term_typ* pin, const box_typ& box) {
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(box.xlo) + box.xhi) / 2);
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(box.ylo) + box.yhi) / 2);
  const int q = pin_side(pin->x, pin->y, cx, cy);
  int32_t xlo, ylo, xhi, yhi;
  pin->bbox(&xlo, &ylo, &xhi, &yhi);
  const int64_t to_vertical_edge = q == 1 || q == 4 ? static_cast<int64_t>(box.xhi) - xhi : static_cast<int64_t>(xlo) - box.xlo;
  const int64_t to_horizontal_edge = q == 1 || q == 2 ? static_cast<int64_t>(box.yhi) - yhi : static_cast<int64_t>(ylo) - box.ylo;
  return to_vertical_edge < to_horizontal_edge || (to_vertical_edge == to_horizontal_edge && yhi - ylo < xhi - xlo);
}

int64_t stubs_manhattan(const term_typ* a, const term_typ* b) {
  return std::llabs(static_cast<int64_t>(a->x) - b->x) + std::llabs(static_cast<int64_t>(a->y) - b->y);
}

// Which of the four pairings of reference ends and loop ends lies nearest:
// 1 from-from, 2 from-to, 3 to-from, 4 to-to (ties to the lower).
int nearest_end_case(const term_typ* ref_from, const term_typ* ref_to, const term_typ* loop_from,
                     const term_typ* loop_to) {
  const int64_t d[4] = {stubs_manhattan(ref_from, loop_from), stubs_manhattan(ref_from, loop_to), stubs_manhattan(ref_to, loop_from),
                        stubs_manhattan(ref_to, loop_to)};
  return static_cast<int>(std::min_element(d, d + 4) - d) + 1;
}

// The stub settings every stub made by shielding takes: left unrouted for
// the router, which routes it next in the running pass.
void settle_stub(wire_typ* stub, const net_typ* net) {
  stub->setType(WIRE_FRESH);
  stub->setShieldKind(StubWire);
  stub->setSelectedMark((net->flags & net_flags::kSelected) != 0);
  // Routed next in the running pass, so that no pass ends with the
  // shields it just made left floating.
  if (pass_state.current_connection) push_next_connection(stub);
}

// A stub at the loop's width on its layer; a tandem loop, on another
// layer than the inner wire, and every loop of an IC get a stub of no
// width the router sizes.
wire_typ* add_stub(term_typ* a, term_typ* b, const wire_typ* inner, const wire_typ* loop, net_typ* net) {
  const bool other_layer =
      is_ic_mode() || !inner->shape || !loop->shape || loop->shape->zlo != inner->shape->zlo;
  const int layer = loop->shape ? loop->shape->zlo : loop->layer;
  wire_typ* stub = add_wire(a, b, other_layer ? 0 : loop->width, other_layer ? loop->layer : layer, net, nullptr,
                            nullptr, true);
  if (stub) settle_stub(stub, net);
  return stub;
}

bool stub_joins(const term_typ* a, const term_typ* b) {
  for (const link_typ* l = a->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (stubs_live(w) && w->shieldKind() == StubWire && ((w->from == a && w->to == b) || (w->from == b && w->to == a)))
      return true;
  }
  return false;
}

wire_typ* loop_in_net(const wire_typ* inner, const net_typ* net) {
  if (!inner) return nullptr;
  for (const link_typ* l = inner->shield_list; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); stubs_live(w) && w->shieldKind() == ShieldLoop && w->net() == net)
      return w;
  return nullptr;
}

// Whether a signal layer lies strictly between the two layers: loops
// apart by one cannot be joined by a stub on their own layers.
bool signal_layer_between(int a, int b) {
  for (int z = std::min(a, b) + 1; z < std::max(a, b); ++z)
    if (const layer_typ* l = layer_record(z); l && !l->cut) return true;
  return false;
}

void mark_stub_ends(term_typ* a, term_typ* b) {
  a->setMarkValue(1);
  b->setMarkValue(2);
}

}  // namespace

int pin_side(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  if ((x == cx && y >= cy) || (y == cy && x >= cx) || (x > cx && y > cy)) return 1;
  if (x < cx && y >= cy) return 2;
  if (x < cx && y < cy) return 3;
  return 4;
}

bool coax_end_nets(const wire_typ* first) {
  shield_run.net_a = shield_run.net_b = nullptr;
  shield_run.coax_pin = nullptr;
  const guide_typ* g = first ? first->guide : nullptr;
  if (!g) return false;
  const wire_typ* last = first;
  while (last->run_link) last = last->run_link;
  const term_typ* pin = nullptr;
  for (const term_typ* t : {g->from, g->to})
    if (t && (t == last->from || t == last->to)) {
      pin = t;
      break;
    }
  box_typ box;
  if (!pin || !pin->component() || !component_box(pin->component(), box)) return false;
  bool vertical = neighbours_above_and_below(pin, box);
  const net_typ* n1 = wire_shield_net(first);
  const net_typ* n2 = wire_shield_net2(first);
  auto shield_net = [&](const net_typ* n) { return n && (n == n1 || n == n2); };
  net_typ* low = nullptr;
  net_typ* high = nullptr;
  flanking_nets(pin, box, vertical, &low, &high);
  if (!shield_net(low) || !shield_net(high)) {
    vertical = !vertical;
    flanking_nets(pin, box, vertical, &low, &high);
  }
  if (!shield_net(low) || !shield_net(high)) return false;
  shield_run.net_a = low;
  shield_run.net_b = high;
  shield_run.coax_pin = pin;
  shield_run.coax_vertical = vertical;
  return true;
}

bool coax_pin_stub_ends(wire_typ* loop, const wire_typ* inner, bool near, term_typ** a, term_typ** b) {
  *a = *b = nullptr;
  const guide_typ* g = inner ? inner->guide : nullptr;
  if (!loop || !g || !g->from || !g->to || !loop->from || !loop->to || !loop_in_net(inner, loop->net()))
    return false;
  const int k = nearest_end_case(g->from, g->to, loop->from, loop->to);
  const bool ref_from = (k == 1 || k == 2) == near;
  const bool loop_from = (k == 1 || k == 3) == near;
  const term_typ* ref = ref_from ? g->from : g->to;
  box_typ box;
  if (!ref->component() || !component_box(ref->component(), box)) return false;
  term_typ* low = nullptr;
  term_typ* high = nullptr;
  flanking_pins(ref, box, neighbours_above_and_below(ref, box), &low, &high);
  term_typ* pin = low && (low->net() == loop->net() || !high || high->net() != loop->net()) ? low : high;
  if (!pin || pin->net() != loop->net()) return false;
  *a = pin;
  *b = loop_from ? loop->from : loop->to;
  return true;
}

bool coax_loop_stub_ends(wire_typ* loop, wire_typ* previous, term_typ** a, term_typ** b) {
  *a = *b = nullptr;
  if (!loop || !previous || !loop->from || !loop->to || !previous->from || !previous->to) return false;
  const int k = nearest_end_case(loop->from, loop->to, previous->from, previous->to);
  *a = k == 1 || k == 3 ? previous->from : previous->to;
  *b = k == 1 || k == 2 ? loop->from : loop->to;
  return true;
}

bool loop_end_tied(const term_typ* t) {
  if (!t) return false;
  if (is_plane_terminal(const_cast<term_typ*>(t))) return true;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (stubs_live(w) && w->shieldKind() == StubWire) return true;
  }
  return false;
}

wire_typ* tie_coax_ends(term_typ* a, term_typ* b, const wire_typ* inner, wire_typ* loop) {
  if (stub_joins(a, b)) return nullptr;
  mark_stub_ends(a, b);
  wire_typ* stub = add_stub(a, b, inner, loop, loop->net());
  if (!stub) report_floating(loop->net());
  return stub;
}

term_typ* nearest_shield_net_pin(const wire_typ* loop, net_typ* net) {
  if (!loop || !net) return nullptr;
  term_typ* best = nullptr;
  int64_t best_gap = INT64_MAX;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->node() == AREA || !(t->isMetalPinOrSmd() || t->isVirtualMember())) continue;
    int32_t xlo, ylo, xhi, yhi;
    t->bbox(&xlo, &ylo, &xhi, &yhi);
    for (const shape_typ* s = loop->shape; s; s = s->next) {
      const int64_t gap = box_gap(s->xlo, s->xhi, xlo, xhi) + box_gap(s->ylo, s->yhi, ylo, yhi);
      if (gap < best_gap) best_gap = gap, best = t;
      if (best_gap == 0) return best;
    }
  }
  return best;
}

wire_typ* make_shield_stub(term_typ* end, wire_typ* inner, wire_typ* loop, net_typ* net) {
  if (!(end && inner && loop && net)) {
    report_unexpected_condition(__FILE__, __LINE__, "pterm && innerWire && loopWire && shieldNet");
    return nullptr;
  }
  wire_typ* stub = nullptr;
  bool skipped = false;
  term_typ* from = end;
  term_typ* target = nullptr;
  if (!net->isPower()) {
    target = nearest_shield_net_pin(loop, net);
  } else if (!shield_run.two_net) {
    // The router completes a stub from the loop end alone to power.
    target = end;
  } else {
    // Coax over two nets: a loop is joined to the loop of its net on the
    // wire shielded before it, or, on the first shielded wire, to the pin
    // of its net beside the signal pin.
    term_typ* a = nullptr;
    term_typ* b = nullptr;
    bool found = false;
    if (inner != shield_run.first_shielded) {
      const wire_typ* before = shield_run.last_with_shields;
      const int here = inner->shape ? inner->shape->zlo : inner->layer;
      const int there = before && before->shape ? before->shape->zlo : here;
      if (before && signal_layer_between(here, there)) skipped = true;
      else found = coax_loop_stub_ends(loop, loop_in_net(before, net), &a, &b);
    } else {
      found = coax_pin_stub_ends(loop, inner, true, &a, &b);
    }
    if (found) {
      mark_stub_ends(a, b);
      from = a;
      target = b;
    } else {
      target = end;
    }
  }
  if (!skipped) {
    if (!target) {
      report_floating(net);
      return nullptr;
    }
    if (!stub_joins(from, target) || from == target) {
      stub = add_stub(from, target, inner, loop, net);
      if (!stub) {
        report_floating(net);
        return nullptr;
      }
    }
  }
  // The far end of the chain's shields is tied beside the signal pin
  // there too.
  if (shield_run.two_net && inner == shield_run.last_shielded) {
    term_typ* a = nullptr;
    term_typ* b = nullptr;
    if (coax_pin_stub_ends(loop, inner, inner != shield_run.first_shielded, &a, &b)) tie_coax_ends(a, b, inner, loop);
  }
  return stub;
}

void make_shield_stubs(wire_typ* inner, link_typ* reuse) {
  if (!inner) return;
  std::vector<wire_typ*> loops;
  for (const link_typ* l = inner->shield_list; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); stubs_live(w) && w != inner && w->shieldKind() == ShieldLoop)
      loops.push_back(w);
  for (wire_typ* loop : loops) {
    if (reuse_stub_on_loop(loop, reuse) || shield_run.deferred) continue;
    net_typ* net = loop->net();
    make_shield_stub(loop->from, inner, loop, net);
    if (!loop->to || loop->to == loop->from || stubs_live_wires_at(loop->to) != 1) continue;
    const int layer = loop->shape ? loop->shape->zlo : loop->layer;
    const int32_t interval = shield_tie_down_interval_of_wire(inner, layer);
    if (interval >= 1 && shield_path_chain_length(loop->shape) >= (interval + 1) / 2)
      make_shield_stub(loop->to, inner, loop, net);
  }
}

void tie_short_coax_wire(wire_typ* w) {
  if (!shield_run.two_net || shield_run.last_shielded || !shield_run.chain) return;
  wire_typ* first = shield_run.chain;
  while (first && !first->shield_list) first = first->run_link;
  if (!first || first == w) return;
  wire_typ* last = first;
  while (last->run_link && last->run_link->shield_list) last = last->run_link;
  shield_run.last_shielded = last;
  std::vector<wire_typ*> loops;
  for (const link_typ* l = last->shield_list; l; l = l->next)
    if (auto* loop = static_cast<wire_typ*>(l->item); stubs_live(loop) && loop->shieldKind() == ShieldLoop)
      loops.push_back(loop);
  for (wire_typ* loop : loops) {
    term_typ* a = nullptr;
    term_typ* b = nullptr;
    if (!coax_pin_stub_ends(loop, last, true, &a, &b) || (loop_end_tied(a) && loop_end_tied(b))) continue;
    tie_coax_ends(a, b, last, loop);
  }
}
