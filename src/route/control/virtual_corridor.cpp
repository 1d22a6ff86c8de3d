#include "route/control/virtual_corridor.h"

#include <algorithm>
#include <cstdlib>

#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "reader/global_wiring.h"
#include "route/cleanup/refresh.h"
#include "route/control/route_costs.h"
#include "route/fanout/escape_window.h"
#include "route/global/gpath_ops.h"
#include "rules/routing_controls.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"

namespace {

const term_typ* chain_member(const term_typ* from, const term_typ* to) {
  for (const term_typ* t : {from, to})
    if (t && t->isVirtualMember() && virtual_pin_order(t) > 0 && virtual_pin_group_link(t)) return t;
  return nullptr;
}

// The widest a wire and its clearance reach on any layer.
int32_t widest_reach() {
  int32_t reach = 0;
  for (int z = 1; z <= design_layer_count; ++z) reach = std::max(reach, keep_out_reach(z));
  return reach;
}

int32_t widest_half_width() {
  int32_t half = 0;
  for (int z = 1; z <= design_layer_count; ++z) half = std::max(half, layer_route(z).half_width);
  return half;
}

box_typ square_at(const term_typ* t, int64_t half) {
  const int32_t h = static_cast<int32_t>(half);
  return box_typ{t->x - h, t->y - h, t->x + h, t->y + h};
}

int via_limit_notes = 0;

// Each point the route passes becomes a via: a total via limit the net's
// points and vias already exceed keeps some of them from becoming one.
void note_via_limit(const net_typ* net) {
  const int32_t limit = design_default_rule().max_total_vias;
  if (!trace_output_on || limit < 0 || via_limit_notes >= 10) return;
  int32_t count = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    count += (t->isVirtualMember() && t->node() == XYZ) || t->isVia();
  if (count <= limit) return;
  ++via_limit_notes;
  out_printf("## %s Max Total Vias prevents Virtual XYZ to VIA conversion\n", net_name(net));
}

}  // namespace

std::vector<term_typ*> virtual_corridor_points(const term_typ* from, const term_typ* to) {
  const term_typ* member = chain_member(from, to);
  if (!member) return {};
  const std::vector<term_typ*> points = virtual_chain_points(member);
  const guide_typ* chain = virtual_pin_group_link(member);
  auto place = [&](const term_typ* t) -> size_t {
    for (size_t i = 0; i < points.size(); ++i)
      if (points[i] == t) return i + 1;
    return chain && (chain->from == t || chain->to == t) ? points.size() + 1 : 0;
  };
  const size_t a = place(from), b = place(to);
  std::vector<term_typ*> between;
  if (a < b)
    for (size_t i = a + 1; i < b; ++i) between.push_back(points[i - 1]);
  else
    for (size_t i = a - 1; i > b; --i) between.push_back(points[i - 1]);
  return between;
}

virtual_corridor_scope::virtual_corridor_scope(wire_typ* connection, const term_typ* from, const term_typ* to) {
  if (!connection || connection->gpaths || !(connection->attempt_history & wire_attempt_bits::kVirtualLink)) return;
  if (!from || !to || from == to || !from->isVirtualMember() || !to->isVirtualMember()) return;
  if (!chain_member(from, to) || design_layer_count <= 0) return;
  net_typ* net = connection->net();
  if (!net) return;
  const std::vector<term_typ*> between = virtual_corridor_points(from, to);
  note_via_limit(net);
  // The half width of the passage: the maze margin, narrowed between ends
  // too close for it.
  const int64_t margin = route_attempt.default_margin >= 0 ? route_attempt.default_margin : pseudo_inch / 10;
  const int64_t dx = std::llabs(int64_t{from->x} - to->x), dy = std::llabs(int64_t{from->y} - to->y);
  int64_t w = margin;
  if (!(2 * margin + 1 < std::min(dx, dy) || std::max(dx, dy) / 2 - 2 >= margin)) w = std::max(dx, dy) / 2 - 2;
  w = std::max<int64_t>(w, widest_reach());
  const int32_t half_wire = widest_half_width();
  const design_box bound = signal_boundary_box();
  auto add_box = [&](box_typ b) {
    b.xlo = std::max(b.xlo, bound.xlo), b.ylo = std::max(b.ylo, bound.ylo);
    b.xhi = std::min(b.xhi, bound.xhi), b.yhi = std::min(b.yhi, bound.yhi);
    if (b.xlo > b.xhi || b.ylo > b.yhi) return;
    gpath_typ* g = alloc_gpath();
    g->setShapeKind(RECTANGLE);
    g->set(b.xlo, b.ylo, b.xhi, b.yhi);
    g->setXYpt(static_cast<int32_t>((int64_t{b.xlo} + b.xhi) / 2), static_cast<int32_t>((int64_t{b.ylo} + b.yhi) / 2));
    g->setLayers(1, design_layer_count);
    set_gpath_layers(g, 1, design_layer_count);
    g->setOwner(connection, kGpathOwnerKind);
    if (!boxes_.empty()) boxes_.back()->setNext(g);
    boxes_.push_back(g);
  };
  auto gap = [&](const term_typ* a, const term_typ* b) {
    const int32_t h = static_cast<int32_t>(w);
    add_box(box_typ{std::min(a->x, b->x) - h, std::min(a->y, b->y) - h, std::max(a->x, b->x) + h,
                    std::max(a->y, b->y) + h});
  };
  add_box(square_at(from, w + 2));
  const term_typ* last = from;
  for (const term_typ* p : between) {
    // Room for a via at the point: its pad, and at least the wire.
    int64_t half = half_wire;
    if (const shape_typ* s = p->shape)
      half = std::max<int64_t>(half, std::max(s->xhi - s->xlo, s->yhi - s->ylo) / 2);
    gap(last, p);
    add_box(square_at(p, half));
    last = p;
  }
  gap(last, to);
  add_box(square_at(to, w + 2));
  if (boxes_.empty()) return;
  connection_ = connection;
  connection->gpaths = boxes_.front();
  // The corridor must not lead the search over another point of the net:
  // reached there, the chain would run out of its order.  Keep-outs of an
  // escape search under way are not disturbed.
  if (keep_out_count() == 0) {
    const int64_t half = std::max<int32_t>(2, widest_reach());
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (!t->isVirtualMember() || t == from || t == to) continue;
      if (std::find(between.begin(), between.end(), t) != between.end()) continue;
      add_keep_out(square_at(t, half), 1, design_layer_count);
      keep_outs_ = true;
    }
  }
  // A pass that forbids vias keeps them forbidden.
  via_cost_ = route_costs.via;
  if (route_costs.via < kForbidCost) route_costs.via = (route_costs.via + 4) / 5;
}

void virtual_corridor_scope::lift_keep_outs() {
  if (keep_outs_) clear_keep_outs();
  keep_outs_ = false;
}

virtual_corridor_scope::~virtual_corridor_scope() {
  if (!connection_) return;
  lift_keep_outs();
  route_costs.via = via_cost_;
  // The drawn pieces were handed the corridor as their global path: it was
  // the attempt's only.
  auto ours = [&](const gpath_typ* g) { return std::find(boxes_.begin(), boxes_.end(), g) != boxes_.end(); };
  if (net_typ* net = connection_->net())
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->gpaths && ours(w->gpaths)) w->gpaths = nullptr;
  if (ours(connection_->gpaths)) connection_->gpaths = nullptr;
  for (gpath_typ* g : boxes_) delete_gpath(g);
}
