#include "route/shield/shield_stubs.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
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

}  // namespace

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
