#include "rules/pair_rule_services.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "database/net.h"
#include "database/pair_access.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/rules.h"

namespace {
double design_time_length_factor = 0.0;

int64_t point_distance(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return std::llabs(x1 - x0) + std::llabs(y1 - y0);
}

// The least distance between the path points of two wires.
int64_t wire_gap(const wire_typ* a, const wire_typ* b) {
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const shape_typ* s = a->shape; s; s = s->next)
    for (const shape_typ* t = b->shape; t; t = t->next) {
      const int32_t pa[2][2] = {{s->xpt, s->ypt}, {s->xsize, s->ysize}};
      const int32_t pb[2][2] = {{t->xpt, t->ypt}, {t->xsize, t->ysize}};
      for (auto& p : pa)
        for (auto& q : pb) best = std::min(best, point_distance(p[0], p[1], q[0], q[1]));
    }
  return best;
}
}  // namespace

// Stand-in until the rules find pair partners by trace hugging: the routed
// wire of the partner net on the wire's layer whose points come nearest.
wire_typ* find_hug_pair_wire(const wire_typ* wire) {
  if (!wire || !wire->shape || !wire->net()) return nullptr;
  net_typ* partner_net = dp_differential_net_partner(wire->net());
  if (!partner_net) return nullptr;
  wire_typ* best = nullptr;
  int64_t best_gap = std::numeric_limits<int64_t>::max();
  for (wire_typ* w = partner_net->first_wire; w; w = w->next_in_net) {
    if (!w->shape || w->state() == WIRE_DELETED || w->layer != wire->layer) continue;
    int64_t gap = wire_gap(wire, w);
    if (gap < best_gap) best = w, best_gap = gap;
  }
  return best;
}

// Stand-in until the rule compiler keeps "time_length_factor" per rule: one
// design-wide factor.
double wire_time_length_factor(const wire_typ* wire) {
  if (wire) set_rules_for_wire(wire);
  return design_time_length_factor > 0 ? design_time_length_factor : 0.0;
}

void set_time_length_factor(double factor) { design_time_length_factor = factor; }
