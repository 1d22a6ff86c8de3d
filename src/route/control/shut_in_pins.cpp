#include "route/control/shut_in_pins.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "checks/report_output.h"
#include "database/net.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "rules/pin_electrical.h"
#include "database/rule_record.h"
#include "rules/shield_rules.h"
#include "runtime/messages.h"
#include "runtime/units.h"

namespace {

bool blocks_wires(const shape_typ* k) {
  const int kind = k->objKind();
  return (kind == OBJ_KEEPOUT || kind == OBJ_WIRE_KEEPOUT) && !k->isFixedTermShape() && !k->isDeleted();
}

// Every point of the pad shape a wire could end on lies within the reach
// of a keepout over it. A polygon keepout is held as pieces, and a pad may
// sit across two of them, so each point asks all of them.
bool shape_shut_in(const shape_typ* s, int layer, int32_t reach) {
  std::vector<const shape_typ*> keepouts;
  ZoneSearch* z = zone_search_box(s->xlo - reach, s->ylo - reach, s->xhi + reach, s->yhi + reach, layer, 0, 0);
  while (shape_typ* k = zone_search_next(z))
    if (blocks_wires(k)) keepouts.push_back(k);
  z->release();
  if (keepouts.empty()) return false;
  const int32_t dx = s->xhi > s->xlo + 2 ? 1 : 0, dy = s->yhi > s->ylo + 2 ? 1 : 0;
  const int32_t xs[3] = {s->xlo + dx, static_cast<int32_t>((static_cast<int64_t>(s->xlo) + s->xhi) / 2), s->xhi - dx};
  const int32_t ys[3] = {s->ylo + dy, static_cast<int32_t>((static_cast<int64_t>(s->ylo) + s->yhi) / 2), s->yhi - dy};
  for (int32_t x : xs)
    for (int32_t y : ys) {
      const bool blocked = std::any_of(keepouts.begin(), keepouts.end(),
                                       [&](const shape_typ* k) { return disc_shape_test(x, y, reach, k); });
      if (!blocked) return false;
    }
  return true;
}

// A terminal's copper on every layer it has, or its point on its layers
// when it has no shape of its own (a wire's end), under keepouts.
bool copper_shut_in(const term_typ* t, const net_typ* net) {
  const int32_t clearance = std::max<int32_t>(0, net_clearance_for_kind(net, 0, RULE_AREA));
  if (!t->shape) {
    if (t->zlo < 1 || t->zhi < t->zlo) return false;
    shape_typ point;
    point.setShapeKind(CIRCLE);
    point.setXYpt(t->x, t->y);
    point.setLayer(t->zlo);
    point.updateBox();
    for (int layer = t->zlo; layer <= t->zhi; ++layer)
      if (!shape_shut_in(&point, layer, net_width_on_layer(net, layer) / 2 + clearance)) return false;
    return true;
  }
  for (const shape_typ* s = t->shape; s; s = s->next)
    for (int layer = s->zlo; layer <= s->zhi; ++layer)
      if (!shape_shut_in(s, layer, net_width_on_layer(net, layer) / 2 + clearance)) return false;
  return true;
}

}  // namespace

bool pin_shut_in_by_keepouts(const term_typ* t, const net_typ* net) {
  if (!t || (t->node() != PIN && t->node() != SMD) || !t->shape) return false;
  return copper_shut_in(t, net);
}

bool fixed_end_shut_in_by_keepouts(const term_typ* t, const net_typ* net) {
  if (!t || !t->fixed() || (t->node() != VIA && t->node() != XYZ)) return false;
  return copper_shut_in(t, net);
}

int report_shut_in_connections() {
  int pins = 0, ends = 0;
  const term_typ* first_pin = nullptr;
  const term_typ* first_end = nullptr;
  const net_typ* end_net = nullptr;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if ((w->attributes & wire_attr::kFanout) || !is_unrouted_connection(w)) continue;
      const term_typ* shut = pin_shut_in_by_keepouts(w->from, n) ? w->from
                             : pin_shut_in_by_keepouts(w->to, n) ? w->to
                                                                 : nullptr;
      if (shut) {
        ++pins;
        if (!first_pin) first_pin = shut;
        continue;
      }
      // A designer's fixed via or wire end the route may not move, with a
      // keepout over it, stands where no wire of the route can reach either.
      shut = fixed_end_shut_in_by_keepouts(w->from, n) ? w->from
             : fixed_end_shut_in_by_keepouts(w->to, n) ? w->to
                                                       : nullptr;
      if (!shut) continue;
      ++ends;
      if (!first_end) first_end = shut, end_net = n;
    }
  if (pins > 0) {
    char kind[64] = "";
    std::unique_ptr<char[]> name(describe_object(first_pin, kind));
    emit_message("shutInPins", std::to_string(pins).c_str(), name ? name.get() : "");
  }
  if (ends > 0) {
    char x[64], y[64];
    double ux = 0, uy = 0;
    to_user_units_d(first_end->x, &ux);
    to_user_units_d(first_end->y, &uy);
    std::snprintf(x, sizeof x, "%.4f", ux);
    std::snprintf(y, sizeof y, "%.4f", uy);
    emit_message("shutInEnds", std::to_string(ends).c_str(), first_end->isVia() ? "via" : "wire end",
                 end_net->name ? end_net->name : "", x, y);
  }
  return pins + ends;
}
