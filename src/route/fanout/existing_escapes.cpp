#include "route/fanout/existing_escapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/routing/probe.h"
#include "database/figures/fences.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/properties.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/term_route_marks.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/wire_removal.h"
#include "geometry/shape.h"
#include "reader/wiring_section.h"
#include "database/wiring_marks.h"
#include "route/cleanup/via_usage.h"
#include "route/fanout/area_queries.h"
#include "route/fanout/escape_window.h"
#include "route/fanout/fanout_rule.h"
#include "route/fanout/pin_arrays.h"
#include "route/maze/drawing_state.h"
#include "database/rule_record.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "undo/undo.h"

namespace {

wire_typ* wire_of(const link_typ* l) { return static_cast<wire_typ*>(l->item); }
bool ends_at(const wire_typ* w, const term_typ* t) { return w->from == t || w->to == t; }
const term_typ* far_end(const wire_typ* w, const term_typ* t) { return w->from == t ? w->to : w->from; }

bool verbose() { return log_level > 2; }

int64_t manhattan(const term_typ* a, const term_typ* b) {
  return std::llabs(static_cast<int64_t>(a->x) - b->x) + std::llabs(static_cast<int64_t>(a->y) - b->y);
}

struct bounds {
  int64_t xlo, ylo, xhi, yhi;
};
bounds term_bounds(const term_typ* t) {
  bounds b{t->x, t->y, t->x, t->y};
  for (const shape_typ* s = t->shape; s; s = s->next) {
    b.xlo = std::min<int64_t>(b.xlo, s->xlo), b.ylo = std::min<int64_t>(b.ylo, s->ylo);
    b.xhi = std::max<int64_t>(b.xhi, s->xhi), b.yhi = std::max<int64_t>(b.yhi, s->yhi);
  }
  return b;
}

bool routed(const wire_typ* w) { return w->shape != nullptr; }
bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }
// Fresh and attempted wires are both the ordinary live ones (a wire is made
// attempted); hidden and deleted ones are left alone.
bool in_play(const wire_typ* w) { return w && (w->state() == WIRE_FRESH || w->state() == WIRE_ATTEMPTED); }
bool fanout_wire(const wire_typ* w) { return (w->attributes & wire_attr::kFanout) != 0; }

// The side a segment from (x1, y1) to (x2, y2) leaves by: the larger of its
// two components decides a diagonal.
int side_of_segment(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t dx = x2 - x1, dy = y2 - y1;
  if (std::llabs(dx) > std::llabs(dy)) return dx > 0 ? side_exit::kRight : side_exit::kLeft;
  return dy > 0 ? side_exit::kTop : side_exit::kBottom;
}

// The terminals and wires of the pin's escape tree: everything reached from
// the pin through fanout wires.
struct escape_tree {
  std::vector<term_typ*> terms;
  std::vector<wire_typ*> wires;
};
escape_tree collect_escape_tree(term_typ* pin) {
  escape_tree tree;
  std::set<const term_typ*> seen_terms{pin};
  std::set<const wire_typ*> seen_wires;
  tree.terms.push_back(pin);
  for (size_t i = 0; i < tree.terms.size(); ++i) {
    term_typ* t = tree.terms[i];
    for (link_typ* l = t->plinks; l; l = l->next) {
      wire_typ* w = wire_of(l);
      if (!live(w) || !fanout_wire(w) || !ends_at(w, t) || !seen_wires.insert(w).second) continue;
      tree.wires.push_back(w);
      auto* other = const_cast<term_typ*>(far_end(w, t));
      if (!other || (is_ic_mode() && other->node() == METAL)) continue;
      if (seen_terms.insert(other).second) tree.terms.push_back(other);
    }
  }
  return tree;
}

}  // namespace

bool is_routable_connection(const wire_typ* w) {
  if (!live(w)) return false;
  if (routed(w) && !fanout_wire(w)) return false;
  if (w->fixed() || (w->net() && w->net()->fixed())) return false;
  return wire_in_one_fence_area(w);
}

bool is_fanout_via(const term_typ* via) {
  return via && (terminal_wiring_marks(via).attributes & wiring_attr::kFanout) != 0;
}

void set_fanout_via(term_typ* via, bool on) {
  if (!via) return;
  via_marks m = terminal_wiring_marks(via);
  m.attributes = on ? (m.attributes | wiring_attr::kFanout) : (m.attributes & ~wiring_attr::kFanout);
  set_terminal_wiring_marks(via, m);
}

int refresh_fanout_marks() {
  int released = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) released += release_escape_vias_on_one_layer(n);
  return released;
}

namespace {

// Whether the via carries its net's copper on across layers where no wire
// shows it: a plane layer of the net, or a pour whose refill joins it to
// more of the net on a layer other than the wire's.
bool via_joins_a_plane(const term_typ* via, int layer) {
  net_typ* net = via->net();
  if (!net || !net->isPower()) return false;
  const std::vector<term_typ*> pours = pour_only_planes(net);
  if (pours.empty()) return !power_net_without_plane(net);
  net_pour_ties ties(net);
  return ties.joins_across(via, layer);
}

// An escape via that connections still open at it leave joined on one
// layer only: its routed wires, all on one layer, the open connections, and
// the escape wire among the routed ones that leads to a pad.
struct open_escape {
  std::vector<wire_typ*> routed, open;
  wire_typ* escape = nullptr;
};

bool open_escape_at(const term_typ* via, open_escape* e, bool (*chosen)(const wire_typ*)) {
  int layer = 0;
  for (link_typ* l = via->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (!live(w) || !ends_at(w, via)) continue;
    if (!routed(w)) {
      // A connection the command left alone may still be routed from here.
      if (!chosen(w)) return false;
      e->open.push_back(w);
      continue;
    }
    if (layer == 0) layer = w->layer;
    else if (w->layer != layer) return false;
    e->routed.push_back(w);
    const term_typ* pad = far_end(w, via);
    // The routing may have taken the escape's place with a wire of its own
    // from the same pad: any wire to a pad leads back to one.
    if (!e->escape && !w->fixed() && pad && pad->isPinOrSmd()) e->escape = w;
  }
  if (e->open.empty() || !e->escape || via_joins_a_plane(via, layer)) return false;
  // A connection back to the pad itself is no connection to hand over.
  const term_typ* pad = far_end(e->escape, via);
  for (const wire_typ* w : e->open)
    if (far_end(w, via) == pad) return false;
  return true;
}

}  // namespace

int give_up_unrouted_escapes(bool (*chosen)(const wire_typ* connection)) {
  int given_up = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if ((n->flags & net_flags::kSkip) || n->fixed()) continue;
    n->rebuildTermLinks();
    for (term_typ* t = n->first_term; t;) {
      term_typ* next = t->pterm;
      open_escape e;
      if (t->isVia() && !t->fixed() && is_fanout_via(t) && open_escape_at(t, &e, chosen)) {
        // The open connections start from the escaped pad instead, which
        // the via's wiring joins: no via or junction point is held by a
        // connection alone.
        auto* pad = const_cast<term_typ*>(far_end(e.escape, t));
        for (wire_typ* w : e.open) {
          if (w->from == t) irtu_WireSetTermfrom(w, pad, true, true);
          else irtu_WireSetTermto(w, pad, true, true);
        }
        // An escape that is all the via's copper goes with its via; wiring
        // of one layer that runs on from it leaves the via to the release
        // below.
        if (e.routed.size() == 1) {
          remove_wire_and_orphans_undoable(e.escape);
          ++given_up;
          n->rebuildTermLinks();
          next = n->first_term;  // the via may have gone from the list
        }
      }
      t = next;
    }
    n->rebuildTermLinks();
    given_up += release_escape_vias_on_one_layer(n, true);
  }
  return given_up;
}

wire_typ* pin_stub_wire(const term_typ* pin) {
  if (!pin || !pin->isPinOrSmd()) return nullptr;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (live(w) && w->from == pin && w->to == pin) return w;
  }
  return nullptr;
}

int32_t pin_length_limit(term_typ* pin) {
  net_typ* net = pin->net();
  if (!net || dp_net_paired(net)) return -1;
  int links = 0;
  int32_t limit = -1;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (!live(w)) continue;
    ++links;
    const int32_t v = wire_rule_int(w);
    if (v >= 0) limit = v;
  }
  return links > 1 ? limit : -1;
}

bool has_short_escape(term_typ* pin, int32_t limit) {
  int routed_count = 0;
  bool short_one = false;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (!live(w) || !routed(w) || !is_routable_connection(w)) continue;
    ++routed_count;
    if (wire_weighted_length(w) <= limit) short_one = true;
  }
  return routed_count > 1 || short_one;
}

bool pins_within_share(const term_typ* a, const term_typ* b, int32_t share_len) {
  const bounds ba = term_bounds(a), bb = term_bounds(b);
  int64_t d = manhattan(a, b);
  if (is_ic_mode())
    d = std::max<int64_t>(0, std::max(bb.xlo - ba.xhi, ba.xlo - bb.xhi)) +
        std::max<int64_t>(0, std::max(bb.ylo - ba.yhi, ba.ylo - bb.yhi));
  if (a->node() != SMD && b->node() != SMD) return true;
  if (!is_ic_mode() && (a->zhi < b->zlo || b->zhi < a->zlo)) return false;
  const int32_t max_len = fanout_rule.max_len;
  if (max_len > 0 && max_len < d) return false;
  if (fanout_rule.any_share && share_len > 0 && share_len < d) return false;
  if (is_ic_mode()) return true;
  const int64_t m = max_len > 0 ? max_len : std::max<int64_t>(pseudo_inch / 2, layer_wire_width(a->zlo));
  if (m <= 0) return true;
  return b->x >= ba.xlo - m && b->x <= ba.xhi + m && b->y >= ba.ylo - m && b->y <= ba.yhi + m;
}

bool side_exit_error(term_typ* t) {
  if (t->node() == SMD || is_ic_mode()) return false;
  const int mask = exit_direction_mask(t);
  if (mask == side_exit::kAll) return false;
  const bounds b = term_bounds(t);
  auto outside = [&](int64_t x, int64_t y) { return x < b.xlo || x > b.xhi || y < b.ylo || y > b.yhi; };
  for (link_typ* l = t->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (!live(w) || !routed(w) || !is_routable_connection(w) || !ends_at(w, t)) continue;
    std::vector<const shape_typ*> segments;
    for (const shape_typ* s = w->shape; s; s = s->next) segments.push_back(s);
    const bool from_here = w->from == t;
    if (!from_here) std::reverse(segments.begin(), segments.end());
    for (const shape_typ* s : segments) {
      int64_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
      if (!from_here) std::swap(x1, x2), std::swap(y1, y2);
      if (!outside(x1, y1) && !outside(x2, y2)) continue;
      if (!(mask & side_of_segment(x1, y1, x2, y2))) return true;
      break;
    }
  }
  return false;
}

target_layer_range escape_target_range(const term_typ* pin, layer_span targets) {
  return choose_target_layers(pin, fanout_rule.depth, fanout_rule.to_layers, targets);
}

void escape_target_layers(const term_typ* pin, int* low, int* high, layer_span targets) {
  const int n = design_layer_count;
  const target_layer_range r = escape_target_range(pin, targets);
  // The via runs from the pad to the nearest layer of the range; a range
  // that holds the pad's own layers asks for a via to the next layer, one
  // that leaves the pad's layer at all.
  if (r.first > pin->zhi) {
    *low = pin->zlo, *high = r.first;
  } else if (r.last < pin->zlo) {
    *low = r.last, *high = pin->zhi;
  } else if (pin->zhi < n) {
    *low = pin->zlo, *high = pin->zhi + 1;
  } else {
    *low = std::max(pin->zlo - 1, 1), *high = pin->zhi;
  }
}

term_typ* find_fanout_via(term_typ* pin, bool need_depth) {
  const target_layer_range range = escape_target_range(pin, layer_span{});
  const int first = range.first, last = range.last;
  std::set<const term_typ*> seen{pin};
  std::vector<term_typ*> queue{pin};
  for (size_t i = 0; i < queue.size(); ++i) {
    term_typ* t = queue[i];
    if (t->node() == PIN) return t;
    if (t->isVia() && is_fanout_via(t)) {
      net_typ* net = t->net();
      if (net && net->isPower() && !is_unused_pins_net(net)) {
        if (term_power_source(t)) return t;
      } else if (!need_depth || (t->zlo <= first && first <= t->zhi) || (t->zlo <= last && last <= t->zhi)) {
        return t;
      }
    }
    // The lists go stale as wires are deleted (an escape that shares a
    // terminal deletes the connections it makes): a stale one may still
    // name a freed wire.
    for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
      wire_typ* w = wire_of(l);
      if (!live(w) || !ends_at(w, t)) continue;
      if (!(fanout_wire(w) || (routed(w) && is_routable_connection(w)))) continue;
      auto* other = const_cast<term_typ*>(far_end(w, t));
      if (other && seen.insert(other).second) queue.push_back(other);
    }
  }
  return nullptr;
}

bool escape_short_of_depth(term_typ* pin) {
  if (get_ctrl_value("fan_extension") <= 0 || fanout_rule.depth == 0) return false;
  return find_fanout_via(pin, true) == nullptr;
}

bool escape_violates(term_typ* pin) {
  term_typ* via = find_fanout_via(pin, false);
  if (!via || via == pin) return false;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (!live(w) || !routed(w) || !fanout_wire(w)) continue;
    if (owner_has_conflict(w)) {
      if (verbose()) out_printf("## bad_counter error (%d)\n", 1);
      return true;
    }
    if (inspect_penalty_box(w, 4)) {
      if (verbose()) out_printf("## inspect_penalty_box error\n");
      return true;
    }
  }
  return false;
}

bool connection_needs_escape(term_typ* pin, wire_typ* c, bool check_existing) {
  const int32_t limit = pin_length_limit(pin);
  if (!routed(c)) return limit >= 0 ? !has_short_escape(pin, limit) : true;
  if (!check_existing) return false;
  if (escape_short_of_depth(pin)) {
    if (verbose()) out_printf("## escape does not reach target layer\n");
    return true;
  }
  if (get_ctrl_value("fanout_reroute_all") > 0 || escape_violates(pin)) return true;
  if (c->from && side_exit_error(c->from)) {
    if (verbose()) out_printf("## side_exit error(termfrom)\n");
    return true;
  }
  if (c->to && side_exit_error(c->to)) {
    if (verbose()) out_printf("## side_exit error(termto)\n");
    return true;
  }
  if (fanout_rule.max_len > 0 && wire_weighted_length(c) > fanout_rule.max_len) {
    if (verbose()) out_printf("## length error\n");
    return true;
  }
  if (c->from && c->to && pins_within_share(c->from, c->to, fanout_rule.share_len)) {
    if (limit < 0 || wire_weighted_length(c) <= limit) return false;
    if (verbose()) out_printf("## stub too long without other exit error\n");
    return !has_short_escape(pin, limit);
  }
  if (verbose()) out_printf("## smd_escape error\n");
  return true;
}

bool escape_wire_bad(term_typ* pin, wire_typ* w, bool check) {
  const int32_t limit = pin_length_limit(pin);
  if (!routed(w) || w->fixed()) {
    if (w->fixed()) return false;
    return limit >= 0 ? !has_short_escape(pin, limit) : true;
  }
  if (!check) return false;
  if (pin->node() != PIN && pin->node() != SMD) return false;
  if (get_ctrl_value("fanout_reroute_all") > 0 || escape_violates(pin)) return true;
  if ((w->from && side_exit_error(w->from)) || (w->to && side_exit_error(w->to))) return true;
  if (fanout_rule.max_len > 0 && wire_length(w) > fanout_rule.max_len) return true;
  if (w->from && w->to && pins_within_share(w->from, w->to, fanout_rule.share_len)) return false;
  if (verbose()) out_printf("## smd_escape error\n");
  return true;
}

namespace {

// A live routable connection that the only-connection and the rule's
// paired and region kinds let through.
bool passes_filters(wire_typ* w, const wire_typ* only, uint8_t pin_types) {
  if (!in_play(w) || !is_routable_connection(w)) return false;
  if (only && w != only) return false;
  if (pin_types & (fanout_pins::kPaired | fanout_pins::kRegion)) {
    rule_region* region = nullptr;
    const bool paired = (pin_types & fanout_pins::kPaired) && dp_conn_paired(w);
    const bool in_region = (pin_types & fanout_pins::kRegion) && find_rule_region(w, &region) != 0;
    if (!paired && !in_region) return false;
  }
  return true;
}

}  // namespace

wire_typ* pick_fanout_connection(term_typ* pin, bool check_existing, const wire_typ* only, uint8_t pin_types) {
  wire_typ* best = nullptr;
  int64_t best_d = 0;
  bool best_paired = false;
  const bool partnered = pin->pair_partner != nullptr;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (!passes_filters(w, only, pin_types)) continue;
    if (!ends_at(w, pin)) {
      if (cost_trace_on) out_printf("## fanout detects corrupted wire structure\n");
      continue;
    }
    if (!connection_needs_escape(pin, w, check_existing)) continue;
    if (w->from == w->to && log_level > 1) out_printf("ERROR: from == to. run_fanout.\n");
    const bool paired = dp_conn_paired(w);
    if (partnered && !paired) continue;
    const int64_t d = w->from && w->to ? manhattan(w->from, w->to) : 0;
    if (best) {
      if (best_paired && !paired) continue;
      if (!(paired && !best_paired)) {
        const term_typ* kept = far_end(best, pin);
        if (d >= best_d && kept && kept->isVia()) continue;
      }
    }
    best = w, best_d = d, best_paired = paired;
  }
  return best;
}

bool needs_new_escape(term_typ* pin, bool check_existing, const wire_typ* only, uint8_t pin_types) {
  if (get_ctrl_value("fanout_reroute_all") > 0) return true;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (passes_filters(w, only, pin_types) && ends_at(w, pin) && connection_needs_escape(pin, w, check_existing))
      return true;
  }
  return false;
}

bool rip_pin_escape(term_typ* pin, int mode) {
  const escape_tree tree = collect_escape_tree(pin);
  if (mode != 2) {
    bool bad = false;
    for (wire_typ* w : tree.wires) bad = bad || escape_wire_bad(pin, w, true);
    if (!bad) return false;
  }
  bool ripped = false;
  // The routed wires of the tree lose their shapes: each becomes the open
  // connection it was made from.  Every step leaves its undo record, so
  // that a caller's checkpoint can give the escape back whole.
  for (term_typ* t : tree.terms)
    for (link_typ* l = t->plinks; l; l = l->next) {
      wire_typ* w = wire_of(l);
      if (!in_play(w) || !routed(w) || !is_routable_connection(w)) continue;
      const int layer = w->layer;
      const int32_t width = w->width;
      irtu_remove_wire_shapes(w, nullptr);
      // The open connection keeps the layer it was routed on.
      if (w->layer != layer) irtu_ChangeWireLayer(w, layer, width);
      detach_wire(w, 0);
      irtu_WireSetType(w, static_cast<uint16_t>(w->attributes & ~wire_attr::kFanout));
      ripped = true;
    }
  // The escape vias go; a via that still carries routed wiring stays.
  for (term_typ* v : tree.terms) {
    if (v == pin || v->fixed()) continue;
    if (!(v->node() == XYZ || (v->isVia() && is_fanout_via(v)))) continue;
    std::vector<wire_typ*> links;
    bool keep = false;
    for (link_typ* l = v->plinks; l; l = l->next) {
      wire_typ* w = wire_of(l);
      if (!live(w) || !ends_at(w, v)) continue;
      if (routed(w) || !is_routable_connection(w)) keep = true;
      links.push_back(w);
    }
    if (keep) continue;
    if (links.size() > 1) {
      // The connection towards the pin stays as the way back: every other
      // connection at the via is handed to its far end.
      wire_typ* kept = links.back();
      for (wire_typ* w : links)
        if (far_end(w, v) == pin) kept = w;
      if (kept->from != v) irtu_WireInvert(kept);
      term_typ* home = kept->to;
      for (wire_typ* w : links) {
        if (w == kept) continue;
        if (w->from == v) irtu_WireSetTermfrom(w, home, true, true);
        else irtu_WireSetTermto(w, home, true, true);
      }
      links = {kept};
    }
    for (wire_typ* w : links) {
      record_wire_words(w);
      irtu_delete_wire(w, nullptr, true, true, 0);
    }
    // The via's fanout mark goes with it (and comes back with it on undo).
    irtu_delete_terminal(v, 0);
    ripped = true;
  }
  if (pin->net()) pin->net()->rebuildTermLinks();
  return ripped;
}

namespace {

// Walks the live wiring out from the start, breadth first, each terminal
// once, up to `max_depth` wires away (-1: no limit), never entering
// `beyond`; stops at the first terminal `visit` answers true for and gives it.
template <typename Visit>
term_typ* walk_wiring(term_typ* start, const term_typ* beyond, int max_depth, Visit visit) {
  std::vector<std::pair<term_typ*, int>> queue{{start, 0}};
  std::set<const term_typ*> seen{start};
  if (beyond) seen.insert(beyond);
  for (size_t i = 0; i < queue.size(); ++i) {
    auto [t, depth] = queue[i];
    if (visit(t)) return t;
    if (max_depth >= 0 && depth >= max_depth) continue;
    for (link_typ* l = t->plinks; l; l = l->next) {
      wire_typ* w = wire_of(l);
      if (!live(w) || w->from == w->to || !ends_at(w, t)) continue;
      auto* other = const_cast<term_typ*>(far_end(w, t));
      if (other && seen.insert(other).second) queue.emplace_back(other, depth + 1);
    }
  }
  return nullptr;
}

// Whether the copper of the pad reaches, within five wires, a terminal that
// takes the plane's supply, or a pad still held by its zero-length wire.
bool fed_or_anchored(term_typ* pad) {
  return walk_wiring(pad, nullptr, 5, [](term_typ* t) {
           return power_term_on_plane(t) || (t->node() == SMD && pin_stub_wire(t));
         }) != nullptr;
}

}  // namespace

wire_typ* add_pad_stub(term_typ* pad) {
  if (!pad || !pad->isPinOrSmd() || !pad->net()) return nullptr;
  if (wire_typ* w = pin_stub_wire(pad)) return w;
  return add_wire(pad, pad, 0, 0, pad->net(), nullptr, nullptr, true);
}

term_typ* restore_pad_stub(term_typ* term) {
  if (!term) return nullptr;
  term_typ* pad = walk_wiring(term, nullptr, -1, [](term_typ* t) { return t->node() == SMD && !pin_stub_wire(t); });
  if (pad) add_pad_stub(pad);
  return pad;
}

namespace {

// A terminal the plane feeds its net through: one that reaches a plane
// layer of the net or carries the plane's mark.  A pad is none: it reaches
// the plane only through its escape.
bool supplies_net(term_typ* t) { return t->node() != SMD && (term_power_source(t) || power_term_on_plane(t)); }

// The supplies the copper holds on the start's side of a wire whose other
// end is beyond: live wires walked five deep, the far end never entered.
int supplies_on_side(term_typ* start, const term_typ* beyond) {
  int found = 0;
  walk_wiring(start, beyond, 5, [&found](term_typ* t) {
    if (supplies_net(t)) ++found;
    return false;
  });
  return found;
}

// The wire's copper goes and so does its fanout mark: it is an open
// connection again, on the layer it was routed on.
void unroute_escape_wire(wire_typ* w) {
  const int layer = w->layer;
  const int32_t width = w->width;
  if (w->shape) irtu_remove_wire_shapes(w, nullptr);
  if (w->layer != layer) irtu_ChangeWireLayer(w, layer, width);
  detach_wire(w, 0);
  irtu_WireSetType(w, static_cast<uint16_t>(w->attributes & ~wire_attr::kFanout));
}

// A junction point the rip-up left between two routed wires alike (width,
// layer, fanout mark, neither fixed) only splits one wire in two: they
// become one, straight runs through the point merged, and the point goes.
void join_escape_halves(term_typ* term) {
  wire_typ* pair[2] = {nullptr, nullptr};
  int links = 0;
  for (link_typ* l = term->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (!live(w) || !ends_at(w, term) || w->from == w->to) continue;
    if (links < 2) pair[links] = w;
    ++links;
  }
  wire_typ* a = pair[0];
  wire_typ* b = pair[1];
  if (links != 2 || a == b || !routed(a) || !routed(b)) return;
  if (a->width != b->width || a->layer != b->layer || fanout_wire(a) != fanout_wire(b)) return;
  auto fixed = [](const wire_typ* w) { return w->fixed() || (w->attributes & wire_attr::kFix) != 0; };
  if (fixed(a) || fixed(b) || term->fixed()) return;
  net_typ* net = term->net();
  irtu_join_wires(term, a, b, true);
  unspike_zoned_wires(a->shape);
  if (net) net->rebuildTermLinks();
}

}  // namespace

void remove_dangling_escape(term_typ* term, bool make_stubs) {
  // Each step takes one link off a via or junction point that the escape
  // left behind and goes on at its far end; a chain of such points ends at
  // a pad, a supply or a terminal still carrying wiring.
  for (int steps = 0; term && steps < 64; ++steps) {
    if (term->fixed() || term->node() == METAL || term->node() == PIN || term->node() == SMD) return;
    if (!is_fanout_via(term)) return;
    net_typ* net = term->net();
    int weight = 0;
    wire_typ* only = nullptr;
    for (link_typ* l = term->plinks; l; l = l->next) {
      wire_typ* w = wire_of(l);
      if (!live(w) || !ends_at(w, term) || w->from == w->to) continue;
      weight += 1 + (is_routable_connection(w) ? 0 : 1) + (routed(w) ? 0 : 1);
      only = w;
    }
    if (weight == 0) {
      set_fanout_via(term, false);
      irtu_delete_terminal(term, 0);
      if (net) net->rebuildTermLinks();
      return;
    }
    if (weight >= 2) {
      // Pads the via's wiring still joins keep their escapes; one of them is
      // held by a zero-length wire again only when nothing of it reaches a
      // supply.
      if (supplies_on_side(term, nullptr) == 0) restore_pad_stub(term);
      if (term->node() == XYZ) join_escape_halves(term);
      return;
    }
    // One routed routable wire is all the terminal holds.  A supply stays
    // for the wiring still to come to it.
    if (term->isVia() && (supplies_net(term) || (net && is_unused_pins_net(net)))) return;
    term_typ* next = const_cast<term_typ*>(far_end(only, term));
    record_wire_words(only);
    irtu_delete_wire(only, nullptr, true, true, 0);
    set_fanout_via(term, false);
    irtu_delete_terminal(term, 0);
    if (net) net->rebuildTermLinks();
    if (!next || next == term) return;
    if (next->node() == SMD) {
      if (make_stubs) add_pad_stub(next);
      return;
    }
    if (make_stubs) restore_pad_stub(next);
    term = next;
  }
}

bool rip_power_fanout(term_typ* pin, wire_typ* wire, bool check) {
  if (!pin || !wire || !live(wire) || !fanout_wire(wire) || wire->state() != WIRE_FRESH || !ends_at(wire, pin)) return false;
  if (wire->from == wire->to || !escape_wire_bad(pin, wire, check)) return false;
  net_typ* net = pin->net();
  term_typ* other = const_cast<term_typ*>(far_end(wire, pin));
  const int here = supplies_on_side(pin, other), there = supplies_on_side(other, pin);
  if (here > 0 && there > 0) {
    // Either side reaches a supply without it: the wire only closes a loop
    // through the plane.  It goes whole: left as an open connection it
    // would be routed again between two ends the plane joins already.
    record_wire_words(wire);
    irtu_delete_wire(wire, nullptr, true, true, 0);
    if (net) net->rebuildTermLinks();
    remove_dangling_escape(other, false);
    return true;
  }
  if (here > 0) return false;
  if (there == 0 && !(net && is_unused_pins_net(net))) {
    if (cost_trace_on) out_printf("## rip_power_fanout encountered redundant wire.\n");
    return false;
  }
  // The pad holds its net by the wire again, as before it was escaped; what
  // the escape left beyond its far end goes where nothing else needs it.
  unroute_escape_wire(wire);
  if (wire->from == pin) irtu_WireSetTermto(wire, pin, true, true);
  else irtu_WireSetTermfrom(wire, pin, true, true);
  if (net) net->rebuildTermLinks();
  remove_dangling_escape(other, false);
  return true;
}

wire_typ* rip_power_escape(term_typ* pin, bool check) {
  net_typ* net = pin ? pin->net() : nullptr;
  if (!net) return nullptr;
  const escape_tree tree = collect_escape_tree(pin);
  const bool unused = is_unused_pins_net(net);
  // A wire the router or the pass has set aside is not this rip-up's to take.
  const bool set_aside =
      std::any_of(tree.wires.begin(), tree.wires.end(), [](const wire_typ* w) { return w->state() != WIRE_FRESH; });
  const bool bad = std::any_of(tree.wires.begin(), tree.wires.end(),
                               [&](wire_typ* w) { return escape_wire_bad(pin, w, check); });
  if (!set_aside && bad) {
    std::set<const term_typ*> deleted;
    for (term_typ* t : tree.terms) {
      if (deleted.count(t)) continue;
      std::vector<wire_typ*> links;
      bool keep = false;
      for (link_typ* l = t->plinks; l; l = l->next) {
        wire_typ* w = wire_of(l);
        if (!live(w) || !ends_at(w, t) || w->from == w->to) continue;
        // Wiring the escape does not own holds the terminal as it is.
        if (!is_routable_connection(w) || (!unused && w->state() != WIRE_FRESH)) keep = true;
        else links.push_back(w);
      }
      if (keep) continue;
      for (wire_typ* w : links)
        if (live(w)) irtu_delete_wire(w, nullptr, true, true, 0);
      if (t != pin && !t->fixed() && (t->node() == XYZ || (t->isVia() && is_fanout_via(t)))) {
        set_fanout_via(t, false);
        irtu_delete_terminal(t, 0);
        deleted.insert(t);
      }
    }
    // A pad cut off from every supply is held on its net by a zero-length
    // wire again, from which its next escape starts.
    for (term_typ* t : tree.terms)
      if (!deleted.count(t) && t->node() == SMD && !fed_or_anchored(t)) add_wire(t, t, 0, 0, net, nullptr, nullptr, true);
    net->rebuildTermLinks();
  }
  if (wire_typ* stub = pin_stub_wire(pin)) return stub;
  // The pin kept its escape: a wire of it that the plane no longer needs
  // (or that only closes a loop) is taken back instead, so that the pin is
  // escaped again from it.
  for (link_typ* l = pin->plinks; l; l = l->next) {
    wire_typ* w = wire_of(l);
    if (!in_play(w) || !is_routable_connection(w) || !ends_at(w, pin)) continue;
    if (rip_power_fanout(pin, w, check)) {
      net->rebuildTermLinks();
      // A wire that only closed a loop is gone: the pin keeps its supply.
      return pin_stub_wire(pin);
    }
  }
  return nullptr;
}
