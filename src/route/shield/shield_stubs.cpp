#include "route/shield/shield_stubs.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "database/component.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "route/control/pass_loop.h"
#include "route/shield/shield_geometry.h"
#include "rules/shield_values.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"

namespace {

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

int live_wires_at(const term_typ* t) {
  int n = 0;
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (live(static_cast<const wire_typ*>(l->item))) ++n;
  return n;
}

int64_t box_gap(int32_t alo, int32_t ahi, int32_t blo, int32_t bhi) {
  if (ahi < blo) return static_cast<int64_t>(blo) - ahi;
  if (bhi < alo) return static_cast<int64_t>(alo) - bhi;
  return 0;
}

void report_floating(const net_typ* net) {
  static int reported = 0;
  if (reported++ < 10) emit_message("noPinsOnShieldNet", net ? net->name : "");
}

// The nets of the nearest pins of the pin's component on its low and high
// side, looked for along a strip five pin sizes long each way (clipped to
// the component) across the pin's own extent.
void flanking_nets(const term_typ* pin, const box_typ& component, bool vertical, net_typ** low, net_typ** high) {
  *low = *high = nullptr;
  int32_t xlo, ylo, xhi, yhi;
  pin->bbox(&xlo, &ylo, &xhi, &yhi);
  const int64_t reach = 5 * static_cast<int64_t>(vertical ? yhi - ylo : xhi - xlo);
  const int64_t lo = std::max<int64_t>(vertical ? component.ylo : component.xlo, (vertical ? ylo : xlo) - reach);
  const int64_t hi = std::min<int64_t>(vertical ? component.yhi : component.xhi, (vertical ? yhi : xhi) + reach);
  const int32_t across_lo = vertical ? xlo : ylo, across_hi = vertical ? xhi : yhi;
  int64_t best_low = INT64_MAX, best_high = INT64_MAX;
  for (const term_typ* t = pin->component()->pins; t; t = t->next_in_list) {
    if (t == pin || !t->net()) continue;
    int32_t a, b, c, d;
    t->bbox(&a, &b, &c, &d);
    const int32_t t_lo = vertical ? b : a, t_hi = vertical ? d : c;
    const int32_t t_across_lo = vertical ? a : b, t_across_hi = vertical ? c : d;
    if (t_across_hi < across_lo - 1 || t_across_lo > across_hi + 1 || t_hi < lo - 1 || t_lo > hi + 1) continue;
    if (t_hi < (vertical ? ylo : xlo)) {
      const int64_t gap = static_cast<int64_t>(vertical ? ylo : xlo) - t_hi;
      if (gap < best_low) best_low = gap, *low = t->net();
    } else if (t_lo > (vertical ? yhi : xhi)) {
      const int64_t gap = static_cast<int64_t>(t_lo) - (vertical ? yhi : xhi);
      if (gap < best_high) best_high = gap, *high = t->net();
    }
  }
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
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(box.xlo) + box.xhi) / 2);
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(box.ylo) + box.yhi) / 2);
  const int q = pin_side(pin->x, pin->y, cx, cy);
  int32_t xlo, ylo, xhi, yhi;
  pin->bbox(&xlo, &ylo, &xhi, &yhi);
  // The pin's neighbours run along the component edge it is nearer to.
  const int64_t to_vertical_edge = q == 1 || q == 4 ? static_cast<int64_t>(box.xhi) - xhi : static_cast<int64_t>(xlo) - box.xlo;
  const int64_t to_horizontal_edge = q == 1 || q == 2 ? static_cast<int64_t>(box.yhi) - yhi : static_cast<int64_t>(ylo) - box.ylo;
  bool vertical = to_vertical_edge < to_horizontal_edge ||
                  (to_vertical_edge == to_horizontal_edge && yhi - ylo < xhi - xlo);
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
  // With two shield nets each stub is tied like one of a single net.
  term_typ* target = net->isPower() ? end : nearest_shield_net_pin(loop, net);
  if (!target) {
    report_floating(net);
    return nullptr;
  }
  const bool other_layer = !inner->shape || !loop->shape || loop->shape->zlo != inner->shape->zlo;
  const int layer = loop->shape ? loop->shape->zlo : loop->layer;
  wire_typ* stub = add_wire(end, target, other_layer ? 0 : loop->width, other_layer ? loop->layer : layer, net,
                            nullptr, nullptr, true);
  if (!stub) {
    report_floating(net);
    return nullptr;
  }
  stub->setType(WIRE_FRESH);
  stub->setShieldKind(StubWire);
  stub->setSelectedMark((net->flags & net_flags::kSelected) != 0);
  // Routed next in the running pass, so that no pass ends with the
  // shields it just made left floating.
  if (pass_state.current_connection) push_next_connection(stub);
  return stub;
}

void make_shield_stubs(wire_typ* inner, link_typ*) {
  if (!inner || shield_run.deferred) return;
  std::vector<wire_typ*> loops;
  for (const link_typ* l = inner->shield_list; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); live(w) && w != inner && w->shieldKind() == ShieldLoop)
      loops.push_back(w);
  for (wire_typ* loop : loops) {
    net_typ* net = loop->net();
    make_shield_stub(loop->from, inner, loop, net);
    if (!loop->to || loop->to == loop->from || live_wires_at(loop->to) != 1) continue;
    const int layer = loop->shape ? loop->shape->zlo : loop->layer;
    const int32_t interval = shield_tie_down_interval_of_wire(inner, layer);
    if (interval >= 1 && shield_path_chain_length(loop->shape) >= (interval + 1) / 2)
      make_shield_stub(loop->to, inner, loop, net);
  }
}
