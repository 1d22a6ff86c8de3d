#include "route/control/shut_in_pins.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "checks/report_output.h"
#include "database/layers.h"
#include "database/library.h"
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
#include "route/maze/via_models.h"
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

// The room round a pad where the centre line of a wire of its net may run,
// on a grid fine beside the wire's reach: a cell is closed when another
// net's copper or a keepout lies within half the wire width and the
// clearance of its centre. The pad's own cells are open (the wire starts
// there), and the fill from them tells whether a wire can get away.
class pad_room {
 public:
  pad_room(const term_typ* pin, const box_typ& pad, int layer, const net_typ* net, int32_t via_reach)
      : pin_(pin), layer_(layer), net_(net) {
    // Rules may let a wire narrow to the pad's width where it leaves the
    // pin; the narrower of the two is the room measured, so that no pin a
    // narrowed wire could leave is called walled in.
    half_ = net_width_on_layer(net, layer) / 2;
    const int32_t pad_half = std::min(pad.xhi - pad.xlo, pad.yhi - pad.ylo) / 2;
    if (pad_half > 0) half_ = std::min(half_, pad_half);
    const int32_t clearance = std::max<int32_t>(0, net_clearance_for_kind(net, layer, RULE_WIRE));
    step_ = std::max<int32_t>(1, (half_ + clearance) / 16);
    // Far enough that a wire which gets this far has left the pad's
    // neighbours behind: six times the room a wire needs beside copper.
    const int32_t margin = 6 * (half_ + clearance) + std::max(via_reach, 0);
    lo_x_ = pad.xlo - margin, lo_y_ = pad.ylo - margin;
    nx_ = static_cast<int>((static_cast<int64_t>(pad.xhi) + margin - lo_x_) / step_) + 1;
    ny_ = static_cast<int>((static_cast<int64_t>(pad.yhi) + margin - lo_y_) / step_) + 1;
    via_reach_ = via_reach;
    // A pad so large beside its wire that its room would cost millions of
    // cells is not walled in by copper near it; it is left unmeasured.
    if (static_cast<int64_t>(nx_) * ny_ > kMostCells) {
      nx_ = ny_ = 0;
      return;
    }
    cell_.assign(static_cast<size_t>(nx_) * ny_, 0);
  }

  // Closes the cells other copper and keepouts take; fixed copper (pads,
  // the design's own wiring) and routed wiring are told apart, so that a
  // pad walled in by pads alone is known from one the wiring walls in.
  void mark_obstacles() {
    if (cell_.empty()) return;
    for (const shape_typ* s = pin_->shape; s; s = s->next)
      if (s->zlo <= layer_ && layer_ <= s->zhi) {
        close_near(s, 0, kPad, nullptr);
        if (via_reach_ > 0) close_near(s, via_reach_, kNearPad, nullptr);
      }
    ZoneSearch* z = zone_search_box(lo_x_, lo_y_, lo_x_ + nx_ * step_, lo_y_ + ny_ * step_, layer_, 0, 0);
    while (shape_typ* k = zone_search_next(z)) {
      if (k->isDeleted()) continue;
      uint8_t bit = 0;
      const net_typ* other = nullptr;
      int kind = RULE_AREA;
      if (blocks_wires(k)) {
        bit = kFixed;
      } else if (k->objKind() == OBJ_WIRE && k->p_object) {
        if (k->shapeKind() == PATH && k->polygonBit(shape_polygon::kPathOutline)) continue;
        const wire_typ* w = k->wire();
        other = w->net();
        if (other == net_) {
          mark_own(k);
          continue;
        }
        bit = w->fixed() ? kFixed : kWiring;
        kind = RULE_WIRE;
      } else if (k->objKind() == OBJ_TERM && k->p_object) {
        const term_typ* t = k->term();
        if (t == pin_) continue;
        const int node = t->node();
        if (node != PIN && node != SMD && node != VIA) continue;
        other = t->net();
        if (other && other == net_) {
          mark_own(k);
          continue;
        }
        bit = node == VIA && !t->fixed() ? kWiring : kFixed;
        kind = node;
      } else {
        continue;
      }
      int32_t clearance = std::max<int32_t>(0, net_clearance_for_kind(net_, layer_, kind));
      if (other) clearance = std::max(clearance, net_clearance_for_kind(other, layer_, RULE_WIRE));
      close_near(k, half_ + clearance, bit, other);
      if (via_reach_ > 0) close_near(k, via_reach_ + clearance, bit == kFixed ? kViaFixed : kViaWiring, nullptr);
    }
    z->release();
  }

  // Fills from the pad over the cells closed by none of `closing`; true when
  // the fill reaches the window's edge, copper of the net, or a cell where a
  // via fits (when `vias` asks for them). The net of routed wiring met on
  // the way is kept.
  bool gets_away(uint8_t closing, bool vias) {
    if (cell_.empty()) return true;
    std::vector<uint8_t> seen(cell_.size(), 0);
    std::vector<int> queue;
    for (int at = 0; at < static_cast<int>(cell_.size()); ++at)
      if (cell_[at] & kPad) seen[at] = 1, queue.push_back(at);
    for (size_t q = 0; q < queue.size(); ++q) {
      const int at = queue[q];
      const int i = at % nx_, j = at / nx_;
      if (cell_[at] & kOwn) return true;
      // A via beside the pad takes the wire to another layer; one that
      // would cover part of the pad is not counted, as the route does not
      // set vias on pads.
      if (vias && !(cell_[at] & ((closing << 3) | kNearPad))) return true;
      if (i == 0 || j == 0 || i == nx_ - 1 || j == ny_ - 1) return true;
      const int next[4] = {at - 1, at + 1, at - nx_, at + nx_};
      for (int n : next) {
        if (seen[n]) continue;
        if (cell_[n] & closing) {
          if ((cell_[n] & kWiring) && !wiring_net_) wiring_net_ = near_net(n);
          continue;
        }
        seen[n] = 1;
        queue.push_back(n);
      }
    }
    return false;
  }

  const net_typ* wiring_net() const { return wiring_net_; }
  // A via's reach is closed by the same two kinds of copper, three bits up.
  static constexpr uint8_t kFixed = 1, kWiring = 2, kOwn = 4, kViaFixed = 8, kViaWiring = 16, kPad = 32,
                           kNearPad = 64;

 private:
  static constexpr int64_t kMostCells = 4000000;
  int index(int i, int j) const { return j * nx_ + i; }
  int32_t x_of(int i) const { return static_cast<int32_t>(lo_x_ + static_cast<int64_t>(i) * step_ + step_ / 2); }
  int32_t y_of(int j) const { return static_cast<int32_t>(lo_y_ + static_cast<int64_t>(j) * step_ + step_ / 2); }

  void close_near(const shape_typ* k, int32_t reach, uint8_t bit, const net_typ* other) {
    const int i0 = std::max(0, static_cast<int>((static_cast<int64_t>(k->xlo) - reach - lo_x_) / step_) - 1);
    const int j0 = std::max(0, static_cast<int>((static_cast<int64_t>(k->ylo) - reach - lo_y_) / step_) - 1);
    const int i1 = std::min(nx_ - 1, static_cast<int>((static_cast<int64_t>(k->xhi) + reach - lo_x_) / step_) + 1);
    const int j1 = std::min(ny_ - 1, static_cast<int>((static_cast<int64_t>(k->yhi) + reach - lo_y_) / step_) + 1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        uint8_t& c = cell_[index(i, j)];
        if ((c & bit) == bit && !(bit & kWiring)) continue;
        if (!disc_shape_test(x_of(i), y_of(j), reach, k)) continue;
        c |= bit;
        if (bit & kWiring) nets_.emplace_back(index(i, j), other);
      }
  }

  // Copper of the net itself: a wire that reaches it is joined.
  void mark_own(const shape_typ* k) {
    close_near(k, half_, kOwn, nullptr);
  }

  const net_typ* near_net(int cell) const {
    for (const auto& [at, net] : nets_)
      if (at == cell) return net;
    return nullptr;
  }

  const term_typ* pin_;
  int layer_;
  const net_typ* net_;
  int32_t half_ = 0, step_ = 1, lo_x_ = 0, lo_y_ = 0, via_reach_ = 0;
  int nx_ = 0, ny_ = 0;
  std::vector<uint8_t> cell_;
  std::vector<std::pair<int, const net_typ*>> nets_;
  const net_typ* wiring_net_ = nullptr;
};

// The smallest reach a via of the design needs from other copper beyond
// its centre (its pad radius), or -1 when the design has no via.
int32_t smallest_via_radius() {
  int32_t best = -1;
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    const via_model* m = via_model_of(v);
    if (m && m->radius > 0 && (best < 0 || m->radius < best)) best = m->radius;
  }
  return best;
}

}  // namespace

walled_in pin_walled_in(const term_typ* t, const net_typ* net, const net_typ** wiring_net) {
  if (!t || (t->node() != PIN && t->node() != SMD) || !t->shape) return walled_in::kNo;
  const int32_t via_reach = design_layer_count > 1 ? smallest_via_radius() : -1;
  bool by_wiring = false;
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    box_typ pad{0, 0, 0, 0};
    bool any = false;
    for (const shape_typ* s = t->shape; s; s = s->next)
      if (s->zlo <= layer && layer <= s->zhi) {
        pad = any ? box_typ{std::min(pad.xlo, s->xlo), std::min(pad.ylo, s->ylo), std::max(pad.xhi, s->xhi),
                            std::max(pad.yhi, s->yhi)}
                  : box_typ{s->xlo, s->ylo, s->xhi, s->yhi};
        any = true;
      }
    if (!any) continue;
    pad_room room(t, pad, layer, net, via_reach);
    room.mark_obstacles();
    if (room.gets_away(pad_room::kFixed | pad_room::kWiring, via_reach > 0)) return walled_in::kNo;
    if (room.gets_away(pad_room::kFixed, via_reach > 0)) {
      by_wiring = true;
      if (wiring_net && !*wiring_net) *wiring_net = room.wiring_net();
    }
  }
  return by_wiring ? walled_in::kByWiring : walled_in::kByPads;
}

bool pin_shut_in_by_keepouts(const term_typ* t, const net_typ* net) {
  if (!t || (t->node() != PIN && t->node() != SMD) || !t->shape) return false;
  return copper_shut_in(t, net);
}

bool fixed_end_shut_in_by_keepouts(const term_typ* t, const net_typ* net) {
  if (!t || !t->fixed() || (t->node() != VIA && t->node() != XYZ)) return false;
  return copper_shut_in(t, net);
}

int report_shut_in_connections() {
  int pins = 0, ends = 0, walled = 0, wired = 0;
  const term_typ* first_walled = nullptr;
  const term_typ* first_wired = nullptr;
  const net_typ* wiring_net = nullptr;
  struct measured_pin {
    const term_typ* pin;
    walled_in how;
    const net_typ* blocking;
  };
  std::vector<measured_pin> measured;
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
      if (shut) {
        ++ends;
        if (!first_end) first_end = shut, end_net = n;
        continue;
      }
      // Neither end under keepouts: other nets' copper may still wall a
      // pin in so closely that no wire of the net can leave it.
      for (const term_typ* end : {w->from, w->to}) {
        const net_typ* blocking = nullptr;
        walled_in how = walled_in::kNo;
        // A pin that ends several connections is measured once.
        const auto seen = std::find_if(measured.begin(), measured.end(), [&](const auto& m) { return m.pin == end; });
        if (seen != measured.end()) {
          how = seen->how, blocking = seen->blocking;
        } else {
          how = pin_walled_in(end, n, &blocking);
          measured.push_back({end, how, blocking});
        }
        if (how == walled_in::kByPads) {
          ++walled;
          if (!first_walled) first_walled = end;
          break;
        }
        if (how == walled_in::kByWiring) {
          ++wired;
          if (!first_wired) first_wired = end, wiring_net = blocking;
          break;
        }
      }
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
  if (walled > 0) {
    char kind[64] = "";
    std::unique_ptr<char[]> name(describe_object(first_walled, kind));
    emit_message("walledInPins", std::to_string(walled).c_str(), name ? name.get() : "");
  }
  if (wired > 0) {
    char kind[64] = "";
    std::unique_ptr<char[]> name(describe_object(first_wired, kind));
    emit_message("walledInByWiring", std::to_string(wired).c_str(), name ? name.get() : "",
                 wiring_net && wiring_net->name ? wiring_net->name : "");
  }
  return pins + ends + walled + wired;
}
