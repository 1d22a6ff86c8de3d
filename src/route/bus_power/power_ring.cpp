#include "route/bus_power/power_ring.h"

#include <algorithm>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/zones/zone.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/tile_walks.h"
#include "database/design.h"
#include "database/routing/wire_grid.h"
#include "route/bus_power/layer_rule_values.h"
#include "route/bus_power/power_cells.h"
#include "route/bus_power/power_trunks.h"
#include "route/fanout/via_table.h"
#include "route/maze/path_drawing.h"
#include "route/maze/via_services.h"
#include "database/rule_record.h"


namespace {

int32_t net_width(const net_typ* n, int layer) {
  for (const rule_typ* r : {n->own_rule, n->class_rule})
    if (r && r->width > 0) return r->width;
  return layer_plain_width(layer);
}

// The reach of the via between the two layers: half its pad size.
int32_t via_reach(int low, int high) {
  if (low == high) return -1;
  const term_typ* v = select_via_for_layers(low, high);
  if (!v) return -1;
  int32_t reach = -1;
  for (const shape_typ* s = v->shape; s; s = s->next)
    reach = std::max(reach, std::max(s->xhi - s->xlo, s->yhi - s->ylo) / 2);
  return reach;
}

// The band spread of each direction (1 vertical, 2 horizontal) of the
// request being built.
int32_t band_spread[3] = {0, 0, 0};

int64_t overlap(int32_t alo, int32_t ahi, int32_t blo, int32_t bhi) {
  return static_cast<int64_t>(std::min(ahi, bhi)) - std::max(alo, blo);
}

// A box's extent along the direction and across it.
void along(const box_typ& b, int direction, int32_t* lo, int32_t* hi) {
  *lo = direction == 2 ? b.xlo : b.ylo;
  *hi = direction == 2 ? b.xhi : b.yhi;
}
void across(const box_typ& b, int direction, int32_t* lo, int32_t* hi) {
  *lo = direction == 2 ? b.ylo : b.xlo;
  *hi = direction == 2 ? b.yhi : b.xhi;
}

// Every kind of object the design's own tiling takes for an obstacle blocks
// a band, whatever net it carries: the band holds several nets, and its
// clearance is already in the half-size by which the obstacles grow.
int32_t band_clearance(void*, int kind, int, shape_typ* shape, bool, bool) {
  const int ok = shape->objKind();
  if (ok == OBJ_BEND_KEEPOUT || ok == 10 || ok == OBJ_REGION || ok == OBJ_TERM_OWNED || ok == 23 ||
      ok == OBJ_PENALTY || ok == OBJ_ELONGATE_KEEPOUT_2)
    return -1;
  if ((ok == OBJ_VIA_KEEPOUT && kind == 3) || (ok == OBJ_WIRE_KEEPOUT && kind == 4)) return -1;
  return 0;
}

// The free channels of the layer for a band of the half-size along the
// direction, each made a band segment: the band centred across the channel
// and reaching half the spread beyond each of its ends.
std::vector<ring_segment> ring_channels(int layer, int low, int high, int direction, int32_t half, int32_t spread) {
  std::vector<ring_segment> segments;
  SpaceTilePlane* plane = take_tile_plane();
  const int rec = layer;
  plane->setup(nullptr, true, true, band_clearance, false, false, false, true);
  plane->keepFixedObstacles(true);
  plane->setLayerRange(rec, low, high, 3);
  for (int z = low; z <= high; ++z) plane->setLayerClearance(rec, z, half, 0, 0, 0, 0, 0, 0, 0, 0, direction);
  const design_box& b = design_bounds;
  plane->newRecordTile(b.xlo, b.ylo, b.xhi, b.yhi, rec);
  plane->punchBox(b.xlo, b.ylo, b.xhi, b.yhi, rec);
  SpaceTileIter* it = take_tile_iterator();
  it->startRecordWhole(rec, 0, plane);
  while (SpaceTile* t = it->next()) {
    if (t->kind != 0) continue;
    const box_typ tile(t->xlo >> 1, t->ylo >> 1, t->xhi >> 1, t->yhi >> 1);
    int32_t lo = 0, hi = 0;
    along(tile, direction, &lo, &hi);
    if (lo >= hi) continue;
    bool covered = false;
    space_neighbor_walk walk(t);
    for (SpaceTile* n = walk.first(); n && !covered; n = walk.next()) {
      if (n->kind != 0) continue;
      const box_typ o(n->xlo >> 1, n->ylo >> 1, n->xhi >> 1, n->yhi >> 1);
      int32_t olo = 0, ohi = 0;
      along(o, direction, &olo, &ohi);
      covered = olo <= lo && ohi >= hi;
    }
    if (covered) continue;
    int32_t clo = 0, chi = 0;
    across(tile, direction, &clo, &chi);
    const int32_t centre = static_cast<int32_t>((static_cast<int64_t>(clo) + chi) / 2);
    ring_segment s;
    if (direction == 2) s.band.set(lo - spread / 2, centre - spread / 2, hi + spread / 2, centre - spread / 2 + spread);
    else s.band.set(centre - spread / 2, lo - spread / 2, centre - spread / 2 + spread, hi + spread / 2);
    segments.push_back(s);
  }
  give_tile_iterator(it);
  give_tile_plane(plane);
  return segments;
}

std::vector<box_typ> component_boxes(const std::vector<place_typ*>& components) {
  std::vector<box_typ> boxes;
  for (const place_typ* c : components) boxes.push_back(component_pin_box(c));
  return boxes;
}

}  // namespace

bool ring_faces(const box_typ& segment, const box_typ& component, int direction) {
  int32_t slo = 0, shi = 0, clo = 0, chi = 0;
  along(segment, direction, &slo, &shi);
  along(component, direction, &clo, &chi);
  const int64_t o = overlap(slo, shi, clo, chi);
  if (o <= 0) return false;
  across(segment, direction, &slo, &shi);
  across(component, direction, &clo, &chi);
  const int64_t gap = std::max<int64_t>({int64_t{clo} - shi, int64_t{slo} - chi, 0});
  return gap < o;
}

void filter_ring_segments(std::vector<ring_segment>& segments, const std::vector<box_typ>& components, int direction) {
  std::sort(segments.begin(), segments.end(), [direction](const ring_segment& a, const ring_segment& b) {
    int32_t alo = 0, ahi = 0, blo = 0, bhi = 0;
    across(a.band, direction, &alo, &ahi);
    across(b.band, direction, &blo, &bhi);
    return alo < blo;
  });
  for (const box_typ& c : components) {
    for (ring_segment& s : segments)
      if (s.mark == 0 && ring_faces(s.band, c, direction)) s.mark = 1;
    int32_t clo = 0, chi = 0, cacross_lo = 0, cacross_hi = 0;
    along(c, direction, &clo, &chi);
    across(c, direction, &cacross_lo, &cacross_hi);
    // The part of the component's extent that a segment runs beside.
    auto beside = [&](const ring_segment& s, int32_t* lo, int32_t* hi) {
      along(s.band, direction, lo, hi);
      *lo = std::max(*lo, clo), *hi = std::min(*hi, chi);
    };
    // Walking outward from the component on each side, a marked segment
    // that runs beside no more of it than the nearer marked one is hidden
    // behind that one.
    for (int side = 0; side < 2; ++side) {
      const ring_segment* nearer = nullptr;
      const int n = static_cast<int>(segments.size());
      for (int k = 0; k < n; ++k) {
        ring_segment& s = segments[static_cast<size_t>(side == 0 ? n - 1 - k : k)];
        int32_t lo = 0, hi = 0;
        across(s.band, direction, &lo, &hi);
        if (side == 0 ? hi >= cacross_lo : lo <= cacross_hi) continue;
        if (s.mark == 0) continue;
        if (nearer) {
          int32_t nlo = 0, nhi = 0, flo = 0, fhi = 0;
          beside(*nearer, &nlo, &nhi);
          beside(s, &flo, &fhi);
          if (s.mark == 1 && nlo < nhi && nlo <= flo && nhi >= fhi) {
            s.mark = 0;
            continue;
          }
        }
        nearer = &s;
      }
    }
    for (ring_segment& s : segments)
      if (s.mark == 1) s.mark = 2;
  }
  segments.erase(std::remove_if(segments.begin(), segments.end(), [](const ring_segment& s) { return s.mark != 2; }),
                 segments.end());
}

void drop_crowded_segments(std::vector<ring_segment>& segments, int direction, int32_t keep) {
  auto length = [direction](const ring_segment& s) {
    int32_t lo = 0, hi = 0;
    along(s.band, direction, &lo, &hi);
    return int64_t{hi} - lo;
  };
  std::stable_sort(segments.begin(), segments.end(),
                   [&](const ring_segment& a, const ring_segment& b) { return length(a) > length(b); });
  std::vector<ring_segment> kept;
  for (const ring_segment& s : segments) {
    bool crowded = false;
    for (const ring_segment& k : kept) {
      int32_t slo = 0, shi = 0, klo = 0, khi = 0;
      along(s.band, direction, &slo, &shi);
      along(k.band, direction, &klo, &khi);
      if (overlap(slo, shi, klo, khi) < -int64_t{keep}) continue;
      across(s.band, direction, &slo, &shi);
      across(k.band, direction, &klo, &khi);
      if (overlap(slo, shi, klo, khi) > -int64_t{keep}) crowded = true;
      if (crowded) break;
    }
    if (!crowded) kept.push_back(s);
  }
  segments = std::move(kept);
}

std::vector<ring_cross> ring_crossings(const std::vector<ring_line>& lines, int layer_a, int layer_b) {
  std::vector<ring_cross> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ring_line& a = lines[i];
    if (a.layer != layer_a) continue;
    for (size_t j = 0; j < lines.size(); ++j) {
      const ring_line& b = lines[j];
      if (b.layer != layer_b || b.along_x == a.along_x) continue;
      // On one layer each pair is met once, from its line along x.
      if (layer_a == layer_b && !a.along_x) continue;
      if (b.at < a.lo || b.at > a.hi || a.at < b.lo || a.at > b.hi) continue;
      ring_cross c;
      c.x = a.along_x ? b.at : a.at;
      c.y = a.along_x ? a.at : b.at;
      c.line_a = static_cast<int>(i), c.line_b = static_cast<int>(j);
      out.push_back(c);
    }
  }
  return out;
}

std::vector<ring_piece> trim_ring_lines(const std::vector<ring_line>& lines, std::vector<ring_cross>& crossings,
                                        int32_t spread_x, int32_t spread_y, const std::vector<box_typ>& components) {
  constexpr int kPinned = -2;  // a free end kept: it gets a terminal of its own
  std::vector<ring_piece> pieces;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ring_line& l = lines[i];
    std::vector<std::pair<int32_t, int>> cuts;
    for (size_t k = 0; k < crossings.size(); ++k) {
      const ring_cross& c = crossings[k];
      if (!c.alive) continue;
      if (c.line_a == static_cast<int>(i) || c.line_b == static_cast<int>(i))
        cuts.emplace_back(l.along_x ? c.x : c.y, static_cast<int>(k));
    }
    std::sort(cuts.begin(), cuts.end());
    ring_piece p;
    p.line = static_cast<int>(i);
    p.lo = l.lo;
    for (const auto& [at, k] : cuts) {
      p.hi = at, p.hi_cross = k;
      if (p.hi > p.lo) pieces.push_back(p);
      p.lo = at, p.lo_cross = k;
    }
    p.hi = l.hi, p.hi_cross = -1;
    if (p.hi > p.lo) pieces.push_back(p);
  }
  auto faces_any = [&](const ring_piece& p) {
    const ring_line& l = lines[static_cast<size_t>(p.line)];
    const box_typ b = l.along_x ? box_typ(p.lo, l.at, p.hi, l.at) : box_typ(l.at, p.lo, l.at, p.hi);
    for (const box_typ& c : components)
      if (ring_faces(b, c, l.along_x ? 2 : 1)) return true;
    return false;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (ring_piece& p : pieces) {
      if (!p.alive) continue;
      const int free_ends = (p.lo_cross == -1) + (p.hi_cross == -1);
      if (free_ends == 0) continue;
      const ring_line& l = lines[static_cast<size_t>(p.line)];
      const int64_t length = int64_t{p.hi} - p.lo;
      const int64_t spread = l.along_x ? spread_x : spread_y;
      if (free_ends == 2 || length < 4 * spread || !faces_any(p)) {
        p.alive = false;
      } else {
        (p.lo_cross == -1 ? p.lo_cross : p.hi_cross) = kPinned;
      }
      changed = true;
    }
    std::vector<int> count(crossings.size(), 0);
    for (const ring_piece& p : pieces)
      if (p.alive)
        for (int k : {p.lo_cross, p.hi_cross})
          if (k >= 0) ++count[static_cast<size_t>(k)];
    for (size_t k = 0; k < crossings.size(); ++k) {
      if (!crossings[k].alive || count[k] > 1) continue;
      crossings[k].alive = false;
      changed = true;
      for (ring_piece& p : pieces) {
        if (p.lo_cross == static_cast<int>(k)) p.lo_cross = -1;
        if (p.hi_cross == static_cast<int>(k)) p.hi_cross = -1;
      }
    }
  }
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const ring_piece& p) { return !p.alive; }),
               pieces.end());
  for (ring_piece& p : pieces) {
    if (p.lo_cross == kPinned) p.lo_cross = -1;
    if (p.hi_cross == kPinned) p.hi_cross = -1;
  }
  return pieces;
}

int32_t ring_spacing(std::vector<ring_net>& nets, int layer, int low, int high, int32_t* half_size) {
  for (ring_net& r : nets) {
    r.width = net_width(r.net, layer);
    r.via_reach = via_reach(low, high);
    int32_t t = std::max(lookup_layer_rule_value(r.net, layer, RULE_WIRE, RULE_VIA),
                         lookup_layer_rule_value(r.net, layer, RULE_WIRE, RULE_WIRE)) +
                r.width / 2;
    if (r.via_reach > 0)
      t = std::max(t, r.via_reach + std::max(lookup_layer_rule_value(r.net, layer, RULE_VIA, RULE_WIRE),
                                             lookup_layer_rule_value(r.net, layer, RULE_VIA, RULE_VIA)));
    r.pitch = t;
  }
  int32_t spread = 0;
  for (size_t i = 1; i < nets.size(); ++i) {
    const ring_net& p = nets[i - 1];
    ring_net& r = nets[i];
    r.offset = std::max(r.pitch + std::max(p.width / 2, p.via_reach), p.pitch + std::max(r.width / 2, r.via_reach));
    spread += r.offset;
  }
  if (half_size && !nets.empty())
    *half_size =
        (std::max(nets.back().pitch, nets.front().pitch) + (nets.front().width + nets.back().width) / 2 + spread) / 2;
  return spread;
}


int32_t build_ring_layer(std::vector<ring_net>& nets, const std::vector<place_typ*>& components, int layer, int low,
                         int high, int direction) {
  if (nets.empty()) return 0;
  int32_t half = 0;
  const int32_t spread = ring_spacing(nets, layer, low, high, &half);
  band_spread[direction == 1 ? 1 : 2] = spread;
  std::vector<ring_segment> segments = ring_channels(layer, low, high, direction, half, spread);
  filter_ring_segments(segments, component_boxes(components), direction);
  int32_t keep = 0;
  for (const ring_net& r : nets) keep = std::max(keep, r.pitch + std::max(r.width / 2, r.via_reach));
  drop_crowded_segments(segments, direction, keep);
  const bool snap = layer_mfg_pitch(layer) > 0;
  for (const ring_segment& s : segments) {
    int32_t lo = 0, hi = 0, across_lo = 0, across_hi = 0;
    along(s.band, direction, &lo, &hi);
    across(s.band, direction, &across_lo, &across_hi);
    // The first net runs along the band's high edge, each next one its
    // offset below (or left of) the one before.
    int64_t at = across_hi;
    for (size_t i = 0; i < nets.size(); ++i) {
      ring_net& r = nets[i];
      if (i > 0) at -= r.offset;
      ring_line l;
      l.layer = layer;
      l.along_x = direction == 2;
      l.at = static_cast<int32_t>(at);
      if (snap) l.at = snap_to_layer_pitch(l.at, r.width, snap_mode::kNearest, false, layer);
      l.lo = lo, l.hi = hi;
      l.width = r.width;
      r.lines.push_back(l);
    }
  }
  return spread;
}

namespace {

void remove_junction(term_typ* t) {
  for (shape_typ* p = t->shape; p; p = p->next)
    if (p->zoned()) unzone_shape(p);
  del_term(t, false, true);
}

// A junction point on one layer, else the via between the two layers; with
// clear, none where the via would conflict with what is there.
// Stand-in until a via can be drawn as the array of cuts its padstack's
// via array template describes: a crossing gets the one via of the pair.
term_typ* ring_junction(net_typ* n, int32_t x, int32_t y, int l1, int l2, bool clear = false) {
  if (l1 == l2) return make_via_at(n, x, y, l1);
  net_typ* saved = router_current_net;
  router_current_net = n;
  term_typ* v = draw_via(nullptr, nullptr, x, y, std::min(l1, l2), std::max(l1, l2), true);
  router_current_net = saved;
  if (v && clear && list_has_conflict(v->shape, 0, 0)) {
    remove_junction(v);
    return nullptr;
  }
  return v;
}

wire_typ* ring_wire(net_typ* n, term_typ* a, term_typ* b, int32_t width, int layer) {
  const int32_t h = width / 2;
  const int dir = a->y == b->y ? DIR_E : DIR_N;
  shape_typ* s = new_layer_shape(PATH, OBJ_WIRE, dir, a->x, a->y, b->x, b->y, width, std::min(a->x, b->x) - h,
                                 std::min(a->y, b->y) - h, std::max(a->x, b->x) + h, std::max(a->y, b->y) + h, layer,
                                 nullptr);
  wire_typ* w = add_wire(a, b, width, layer, n, s, nullptr, true);
  for (shape_typ* p = w->shape; p; p = p->next) {
    p->setWire(w);
    if (!p->zoned()) zone_add_shape(p);
  }
  w->setProtectedMark(true);
  return w;
}

}  // namespace

namespace {

// A piece of ring on the one primary layer and the parts of it that jump:
// from each end up to the jump point the ring runs on the jumper layer.
struct jumped_piece {
  ring_piece piece;
  bool jump_lo = false, jump_hi = false;
  int32_t at_lo = 0, at_hi = 0;  // the jump points
  // The stretch still on the primary layer.
  int32_t lo() const { return jump_lo ? at_lo : piece.lo; }
  int32_t hi() const { return jump_hi ? at_hi : piece.hi; }
};

struct net_rings {
  std::vector<ring_cross> crossings;
  std::vector<jumped_piece> pieces;
  std::vector<bool> via_at;  // per crossing: it must reach the jumper layer
};

// The crossing of another net nearest to the middle on one half of a piece
// (toward lo or hi): its position along the piece and its width.  Other
// ring nets cross with what they still keep on the primary layer; wires
// already in the design cross with their shapes.
bool nearest_crossing(const std::vector<ring_net>& nets, const std::vector<net_rings>& rings, size_t self,
                      const ring_line& l, int32_t from, int32_t to, int32_t* at, int32_t* width) {
  const int32_t lo = std::min(from, to), hi = std::max(from, to);
  bool found = false;
  auto take = [&](int32_t c, int32_t w) {
    if (c < lo || c > hi) return;
    if (!found || std::llabs(int64_t{c} - from) < std::llabs(int64_t{*at} - from)) *at = c, *width = w;
    found = true;
  };
  for (size_t n = 0; n < nets.size(); ++n) {
    if (n == self) continue;
    for (const jumped_piece& q : rings[n].pieces) {
      const ring_line& o = nets[n].lines[static_cast<size_t>(q.piece.line)];
      if (o.along_x == l.along_x || o.layer != l.layer) continue;
      if (l.at < q.lo() || l.at > q.hi()) continue;
      take(o.at, o.width);
    }
  }
  const int32_t xlo = l.along_x ? lo : l.at, xhi = l.along_x ? hi : l.at;
  const int32_t ylo = l.along_x ? l.at : lo, yhi = l.along_x ? l.at : hi;
  if (ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, l.layer, 0, OBJ_WIRE)) {
    for (shape_typ* s = zone_search_next(z); s; s = zone_search_next(z)) {
      const wire_typ* w = s->wire();
      if (!w || w->net() == nets[self].net) continue;
      const int32_t slo = l.along_x ? s->xlo : s->ylo, shi = l.along_x ? s->xhi : s->yhi;
      take(static_cast<int32_t>((int64_t{slo} + shi) / 2), shi - slo);
    }
    z->release();
  }
  return found;
}

// With one primary layer the rings of different nets cross on it: each net
// in turn takes the half of a piece that meets another net from the jump
// point to its end onto the jumper layer, the jump point short of the
// crossing nearest the middle by the clearance of a via and of its own
// wire.  A net that jumps first leaves the primary layer free there for the
// nets after it.
void plan_jumpers(const std::vector<ring_net>& nets, std::vector<net_rings>& rings, int primary, int jumper) {
  const int low = std::min(primary, jumper), high = std::max(primary, jumper);
  const int32_t reach = via_reach(low, high);
  if (reach < 0) return;
  for (size_t n = 0; n < nets.size(); ++n) {
    const ring_net& r = nets[n];
    const int32_t wire_via = lookup_layer_rule_value(r.net, primary, RULE_WIRE, RULE_VIA);
    const int32_t wire_wire = lookup_layer_rule_value(r.net, primary, RULE_WIRE, RULE_WIRE);
    for (jumped_piece& p : rings[n].pieces) {
      const ring_line& l = r.lines[static_cast<size_t>(p.piece.line)];
      const int32_t middle = static_cast<int32_t>((int64_t{p.piece.lo} + p.piece.hi) / 2);
      const int32_t keep = std::max(wire_via + reach, wire_wire + l.width / 2);
      for (int side = 0; side < 2; ++side) {
        const int32_t end = side == 0 ? p.piece.lo : p.piece.hi;
        int32_t at = 0, width = 0;
        if (!nearest_crossing(nets, rings, n, l, middle, end, &at, &width)) continue;
        const int64_t step = int64_t{keep} + width / 2;
        const int64_t jump = side == 0 ? at + step : at - step;
        if (side == 0 ? (jump <= end || jump > middle) : (jump >= end || jump < middle)) continue;
        // Two jumps that meet would leave nothing between them on the
        // primary layer: the second is not taken.
        if (side == 1 && p.jump_lo && jump <= p.at_lo) continue;
        (side == 0 ? p.jump_lo : p.jump_hi) = true;
        (side == 0 ? p.at_lo : p.at_hi) = static_cast<int32_t>(jump);
        const int cross = side == 0 ? p.piece.lo_cross : p.piece.hi_cross;
        if (cross >= 0) rings[n].via_at[static_cast<size_t>(cross)] = true;
      }
    }
  }
}

}  // namespace

void join_rings(std::vector<ring_net>& nets, const std::vector<int>& primary, int jumper_layer,
                const std::vector<place_typ*>& components) {
  if (primary.empty()) return;
  const int a = primary[0], b = primary.size() > 1 ? primary[1] : primary[0];
  const std::vector<box_typ> boxes = component_boxes(components);
  std::vector<net_rings> rings(nets.size());
  std::vector<std::vector<term_typ*>> junctions(nets.size());
  for (size_t n = 0; n < nets.size(); ++n) {
    net_rings& nr = rings[n];
    const ring_net& r = nets[n];
    nr.crossings = ring_crossings(r.lines, a, b);
    std::vector<term_typ*>& joined = junctions[n];
    joined.assign(nr.crossings.size(), nullptr);
    // A crossing whose via would conflict is no crossing: the lines are
    // trimmed again without it until every crossing kept has its via.
    std::vector<bool> blocked(nr.crossings.size(), false);
    std::vector<ring_piece> pieces;
    for (bool again = true; again;) {
      again = false;
      for (size_t k = 0; k < nr.crossings.size(); ++k) nr.crossings[k].alive = !blocked[k];
      pieces = trim_ring_lines(r.lines, nr.crossings, band_spread[2], band_spread[1], boxes);
      if (a == b) break;
      for (size_t k = 0; k < nr.crossings.size(); ++k) {
        if (!nr.crossings[k].alive || joined[k]) continue;
        joined[k] = ring_junction(r.net, nr.crossings[k].x, nr.crossings[k].y, a, b, true);
        if (!joined[k]) blocked[k] = again = true;
      }
    }
    for (size_t k = 0; k < nr.crossings.size(); ++k)
      if (joined[k] && !nr.crossings[k].alive) {
        remove_junction(joined[k]);
        joined[k] = nullptr;
      }
    for (const ring_piece& p : pieces) nr.pieces.push_back(jumped_piece{p});
    nr.via_at.assign(nr.crossings.size(), false);
  }
  const bool jumpers = a == b && jumper_layer > 0 && jumper_layer != a;
  if (jumpers) plan_jumpers(nets, rings, a, jumper_layer);
  for (size_t n = 0; n < nets.size(); ++n) {
    ring_net& r = nets[n];
    net_rings& nr = rings[n];
    std::vector<term_typ*>& joined = junctions[n];
    // Where a jumper lands the junction must reach the jumper layer; a via
    // that would conflict there leaves a point, and no jumper lands on it.
    std::vector<bool> lands(nr.crossings.size(), false);
    if (a == b)
      for (size_t k = 0; k < nr.crossings.size(); ++k) {
        if (!nr.crossings[k].alive) continue;
        const int32_t x = nr.crossings[k].x, y = nr.crossings[k].y;
        if (nr.via_at[k]) joined[k] = ring_junction(r.net, x, y, a, jumper_layer, true);
        lands[k] = joined[k] != nullptr;
        if (!joined[k]) joined[k] = ring_junction(r.net, x, y, a, a);
      }
    for (const jumped_piece& jp : nr.pieces) {
      const ring_piece& p = jp.piece;
      const ring_line& l = r.lines[static_cast<size_t>(p.line)];
      auto point = [&](int32_t at, int32_t* x, int32_t* y) {
        *x = l.along_x ? at : l.at;
        *y = l.along_x ? l.at : at;
      };
      // The terminal at an end, and whether a jumper may land on it.
      auto end = [&](int cross, int32_t at, bool jumped, bool* landing) {
        term_typ* t = cross >= 0 ? joined[static_cast<size_t>(cross)] : nullptr;
        *landing = t && lands[static_cast<size_t>(cross)];
        if (t) return t;
        // A free end, or one whose via could not be drawn, gets a terminal
        // of its own: a via when a jumper lands on it.
        int32_t x = 0, y = 0;
        point(at, &x, &y);
        if (jumped) t = ring_junction(r.net, x, y, l.layer, jumper_layer, true);
        *landing = t != nullptr;
        return t ? t : create_pseudo_term(x, y, l.layer, r.net, false);
      };
      bool land_lo = false, land_hi = false;
      term_typ* from = end(p.lo_cross, p.lo, jp.jump_lo, &land_lo);
      term_typ* to = end(p.hi_cross, p.hi, jp.jump_hi, &land_hi);
      if (!from || !to) continue;
      auto jump = [&](term_typ* far, int32_t at) -> term_typ* {
        int32_t x = 0, y = 0;
        point(at, &x, &y);
        term_typ* v = ring_junction(r.net, x, y, l.layer, jumper_layer, true);
        if (!v) return far;
        wire_typ* w = ring_wire(r.net, v, far, l.width, jumper_layer);
        (l.along_x ? r.horizontal : r.vertical).push_back(w);
        return v;
      };
      if (jp.jump_lo && land_lo) from = jump(from, jp.at_lo);
      if (jp.jump_hi && land_hi) to = jump(to, jp.at_hi);
      if (from == to || (from->x == to->x && from->y == to->y)) continue;
      wire_typ* w = ring_wire(r.net, from, to, l.width, l.layer);
      (l.along_x ? r.horizontal : r.vertical).push_back(w);
    }
    r.lines.clear();
  }
}
