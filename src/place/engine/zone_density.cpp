#include "place/engine/zone_density.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <algorithm>
#include <iterator>

#include "database/layers.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "place/engine/engine_entry.h"
#include "place/engine/halo_sizing.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/zone_grid.h"
#include "place/model/fit_view.h"
#include "reader/shape_descriptor.h"
#include "route/global/congestion.h"
#include "rules/layer_rules.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

// A routing layer as it was at the last analysis: a change of its direction
// or of its routing permission changes its supply.
struct saved_layer {
  int layer;
  uint8_t direction;
  bool routing;
};

// The half width of the design's keepout outline, and the inset of the
// cover test's corners that it makes with the zone height.
struct corner_inset_state {
  int32_t half_keepout = 0, inset = 0;
};

struct outline_segment {
  int32_t x1, y1, x2, y2;
  bool slanted() const { return x1 != x2 && y1 != y2; }
  bool descending() const { return (int64_t{x2} - x1) * (int64_t{y2} - y1) < 0; }
};

struct analysis_state {
  std::vector<saved_layer> layers;
  bool layers_saved = false;
  bool done = false;
  bool had_wires = false;
  std::vector<plc_supply_zone> zones;
  corner_inset_state inset;
  // The edges of a wholly slanted board outline, whose vertices trim the
  // zones they fall in; empty for a wholly straight one, and left as it was
  // by a mixed one.
  std::vector<outline_segment> outline;
};

analysis_state& state() {
  static analysis_state s;
  return s;
}

// The placement changed since the last analysis.
constexpr int kPlacementChanged = 0x8;
// The engine is not set up for the analyses.
constexpr int kNoAnalysisSetUp = 0x2;
// A layer whose supply the analysis leaves out.
constexpr uint32_t kSupplyExcluded = 1u << 14;

bool supply_excluded(const layer_typ* l) { return (l->flags & kSupplyExcluded) != 0; }

bool any_routed_wire() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (!w->isUnrouted()) return true;
  return false;
}

// The last result stands while nothing it was measured on changed.
bool may_reuse(bool wires) {
  const analysis_state& s = state();
  if (plc_engine.place_state_flags & kPlacementChanged) return false;
  if (!s.layers_saved) return false;
  for (const saved_layer& l : s.layers) {
    const layer_typ* r = layer_record(l.layer);
    if (!r || r->direction != l.direction || r->route.routing != l.routing) return false;
  }
  return wires == (s.done && s.had_wires);
}

void record_layers(bool wires) {
  analysis_state& s = state();
  for (int n = design_layer_count; n >= 1; --n) {
    const layer_typ* l = layer_record(n);
    if (!l || supply_excluded(l)) continue;
    bool known = false;
    for (saved_layer& e : s.layers)
      if (e.layer == n) {
        e.direction = l->direction, e.routing = l->route.routing;
        known = true;
      }
    if (!known) s.layers.push_back({n, l->direction, l->route.routing});
  }
  s.layers_saved = true;
  s.done = true;
  s.had_wires = wires;
}

// One supply zone over each zone of the grid, row by row; the last row and
// column reach the extent's upper edges.
void build_supply_zones(int32_t rows, int32_t cols) {
  const auto& x = plc_engine.plc_extent;
  const int32_t hz = (x.yhi - x.ylo) / rows, wz = (x.xhi - x.xlo) / cols;
  std::vector<plc_supply_zone>& zones = state().zones;
  zones.clear();
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      plc_supply_zone z;
      z.xlo = x.xlo + j * wz;
      z.xhi = j == cols - 1 ? x.xhi : z.xlo + wz;
      z.ylo = x.ylo + i * hz;
      z.yhi = i == rows - 1 ? x.yhi : z.ylo + hz;
      zones.push_back(z);
    }
}

// Owner kinds whose shapes leave the wires of a layer their room:
// components, via keepouts, rule-free areas, net carriers, reserved areas,
// placement and elongation keepouts, and the kinds with no copper.
bool supply_ignores(int kind) {
  static constexpr int kIgnored[] = {1,  OBJ_COMPONENT,    OBJ_VIA_KEEPOUT,   10, 11, OBJ_NO_RULES, OBJ_NET_CARRIER,
                                     19, OBJ_RESERVE_AREA, OBJ_PLACE_KEEPOUT, OBJ_ELONGATE_KEEPOUT};
  return std::find(std::begin(kIgnored), std::end(kIgnored), kind) != std::end(kIgnored);
}

// The board outline is drawn as paths of keepouts on its own net: its edges
// bound the zones, they take no wires from inside them.
bool outline_edge(const shape_typ* s) {
  return s->objKind() == OBJ_KEEPOUT && s->isPath() && is_boundary_net(s->getNet());
}

bool on_layer(const shape_typ* s, int layer) { return s->zlo == 0 || (s->zlo <= layer && layer <= s->zhi); }

bool smd_pad_on_net(const shape_typ* s) {
  if (s->objKind() != OBJ_TERM) return false;
  const term_typ* t = s->term();
  return t && t->node() == SMD && t->net();
}

// The shapes of the layer whose boxes reach into the zone, edges touching
// not counted.
std::vector<supply_obstacle> layer_obstacles(const box_typ& zone, int layer) {
  std::vector<supply_obstacle> found;
  ZoneSearch* z = zone_search_begin(zone.xlo, zone.ylo, zone.xhi, zone.yhi, layer, layer, 0, 0, false,
                                    route_zone_index());
  while (shape_typ* s = zone_search_next(z)) {
    if (!on_layer(s, layer) || supply_ignores(s->objKind()) || outline_edge(s)) continue;
    if (!(s->xlo < zone.xhi && s->xhi > zone.xlo && s->ylo < zone.yhi && s->yhi > zone.ylo)) continue;
    found.push_back({box_typ(s->xlo, s->ylo, s->xhi, s->yhi), s->objKind() == OBJ_KEEPOUT, smd_pad_on_net(s)});
  }
  z->release();
  return found;
}

// Routing keepouts on any layer over the zone's centre and its four corners
// drawn in by the inset: the zone takes no wires at all.
bool covered_by_keepouts(const box_typ& zone, int32_t inset) {
  std::vector<box_typ> keepouts;
  ZoneSearch* z = zone_search_begin(zone.xlo, zone.ylo, zone.xhi, zone.yhi, 1, design_layer_count, 0, OBJ_KEEPOUT,
                                    false, route_zone_index());
  while (shape_typ* s = zone_search_next(z))
    if (s->objKind() == OBJ_KEEPOUT && !outline_edge(s)) keepouts.push_back(box_typ(s->xlo, s->ylo, s->xhi, s->yhi));
  z->release();
  if (keepouts.empty()) return false;
  const int32_t cx = zone.xlo + (zone.xhi - zone.xlo) / 2, cy = zone.ylo + (zone.yhi - zone.ylo) / 2;
  const int32_t points[5][2] = {{cx, cy},
                                {zone.xlo + inset, zone.ylo + inset},
                                {zone.xhi - inset, zone.ylo + inset},
                                {zone.xlo + inset, zone.yhi - inset},
                                {zone.xhi - inset, zone.yhi - inset}};
  for (const auto& p : points) {
    bool under = false;
    for (const box_typ& k : keepouts) under = under || k.contains(p[0], p[1]);
    if (!under) return false;
  }
  return true;
}

// The layers that carry supply, from the last to the first, with their
// pitch and clearance.
struct supply_layer {
  int layer;
  int direction;
  int32_t pitch, clearance;
};

std::vector<supply_layer> supply_layers() {
  std::vector<supply_layer> used;
  for (int n = design_layer_count; n >= 1; --n) {
    const layer_typ* l = layer_record(n);
    if (!l || supply_excluded(l) || !l->route.routing || l->direction == 0) continue;
    int32_t p = 0, c = 0;
    if (supply_layer_pitch(&p, &c, n) != 0) continue;
    if (p == 0) p = c;
    if (c == 0) p = c = 1;
    used.push_back({n, l->direction, p, c});
  }
  return used;
}

corner_inset_state& corner_inset() { return state().inset; }

// The first outline edge on a layer sets the inset; an outline without one
// leaves the last design's values.
void measure_corner_inset(int32_t zone_height) {
  const net_typ* n = design_boundaries().boundary_net;
  for (const term_typ* t = n ? n->first_term : nullptr; t; t = t->pterm)
    for (const shape_typ* sh = t->shape; sh; sh = sh->next)
      if (sh->isPath() && sh->zlo != 0) {
        corner_inset().half_keepout = sh->diameter / 2;
        corner_inset().inset = sh->diameter / 2 + (zone_height >> 4);
        return;
      }
}

}  // namespace

std::vector<plc_supply_zone>& plc_supply_zones() { return state().zones; }

void forget_density_analysis() { state() = analysis_state{}; }

double plc_direction_density(double demand, double supply) {
  if (supply == 0.0 || demand >= 4.0 * supply) return 2.0;
  if (demand >= 3.0 * supply) return 1.4;
  if (demand >= 2.0 * supply) return 1.2;
  if (demand >= supply) return 1.0;
  return demand / supply;
}

int supply_layer_pitch(int32_t* pitch, int32_t* clearance, int layer) {
  const layer_typ* l = layer_record(layer);
  if (!l || l->direction == 0) return 1;
  const rule_typ* own = layer_own_rule(layer);
  int32_t width = own && own->width > 0 ? own->width : 0;
  if (width <= 0 && pcb_design_rule && pcb_design_rule->width > 0) width = pcb_design_rule->width;
  const int32_t gap = layer_rule_wire_clearance(layer);
  *clearance = gap;
  *pitch = width + gap;
  return 0;
}

int32_t supply_cut_tracks(int32_t lo, int32_t hi, std::vector<std::pair<int32_t, int32_t>> blocked, int32_t pitch,
                          int32_t clearance) {
  // The free gaps are what the union of the blocked spans leaves: spans
  // that overlap without one holding the other leave no gap between them.
  std::sort(blocked.begin(), blocked.end());
  int32_t tracks = 0;
  int64_t from = lo;
  auto add_gap = [&](int64_t to) {
    const int64_t n = (to - from - clearance) / pitch;
    if (n >= 1) tracks += static_cast<int32_t>(n);
  };
  for (const auto& [a, b] : blocked) {
    if (b < from) continue;
    if (a > from) add_gap(std::min<int64_t>(a, hi));
    from = std::max<int64_t>(from, b);
    if (from >= hi) return tracks;
  }
  add_gap(hi);
  return tracks;
}

namespace {

// A zone and its obstacles seen along one direction class: the cut lines
// run across the wires, at coordinates of the cut axis; the wires cross
// them along the span axis.
struct cut_view {
  bool horizontal;
  int32_t cut_lo(const box_typ& b) const { return horizontal ? b.xlo : b.ylo; }
  int32_t cut_hi(const box_typ& b) const { return horizontal ? b.xhi : b.yhi; }
  int32_t span_lo(const box_typ& b) const { return horizontal ? b.ylo : b.xlo; }
  int32_t span_hi(const box_typ& b) const { return horizontal ? b.yhi : b.xhi; }
};

void set_supply(plc_layer_supply& r, bool horizontal, int32_t supply, int32_t vias) {
  (horizontal ? r.supply_h : r.supply_v) = supply;
  (horizontal ? r.supply_v : r.supply_h) = supply / 10;
  (horizontal ? r.vias_h : r.vias_v) = vias;
  (horizontal ? r.vias_v : r.vias_h) = vias / 4;
}

}  // namespace

plc_layer_supply supply_by_sampling(const box_typ& zone, const std::vector<supply_obstacle>& obstacles,
                                    int direction, int32_t pitch) {
  plc_layer_supply r;
  r.direction = direction;
  const int32_t dx = (zone.xhi - zone.xlo) / 21, dy = (zone.yhi - zone.ylo) / 11;
  int64_t hit = 0;
  for (int k = 1; k <= 20; ++k)
    for (int m = 1; m <= 10; ++m) {
      const int32_t x = zone.xlo + k * dx, y = zone.ylo + m * dy;
      for (const supply_obstacle& o : obstacles)
        if (o.box.contains(x, y)) {
          ++hit;
          break;
        }
    }
  if (direction == LAYER_HORIZONTAL)
    r.supply_h = static_cast<int32_t>((zone.yhi - zone.ylo) / pitch * (200 - hit) / 200);
  else if (direction == LAYER_VERTICAL)
    r.supply_v = static_cast<int32_t>((zone.xhi - zone.xlo) / pitch * (200 - hit) / 200);
  return r;
}

plc_layer_supply supply_of_layer(const box_typ& zone, const std::vector<supply_obstacle>& obstacles, int direction,
                                 int32_t pitch, int32_t clearance, bool count_vias, int32_t half_keepout) {
  plc_layer_supply r;
  r.direction = direction;
  if (direction == LAYER_DIAGONAL || direction == 0) return r;
  const cut_view v{direction != LAYER_VERTICAL};
  const int32_t lo = v.cut_lo(zone), hi = v.cut_hi(zone);
  const int32_t across_lo = v.span_lo(zone), across_hi = v.span_hi(zone);
  std::vector<int32_t> cuts{lo, hi};
  for (const supply_obstacle& o : obstacles)
    for (int32_t c : {v.cut_lo(o.box), v.cut_hi(o.box)})
      if (lo < c && c < hi) cuts.push_back(c);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  // Each cut with the spans its crossing obstacles block, its vias, and
  // whether those obstacles are keepouts that only nibble at the zone's
  // side (the band the keepout outline's half width leaves at each end).
  struct cut_line {
    std::vector<std::pair<int32_t, int32_t>> blocked;
    int32_t vias = 0;
    bool side_keepouts = false;
  };
  const int32_t inset_lo = lo + half_keepout, inset_hi = hi - half_keepout;
  std::vector<cut_line> lines;
  for (int32_t c : cuts) {
    cut_line line;
    bool all_side = true, one_reaches = false;
    for (const supply_obstacle& o : obstacles) {
      const int32_t olo = v.cut_lo(o.box), ohi = v.cut_hi(o.box);
      if (c < olo || c > ohi) continue;
      line.blocked.push_back({v.span_lo(o.box), v.span_hi(o.box)});
      if (count_vias && o.smd_pad) ++line.vias;
      if (!o.keepout || (olo <= inset_lo && ohi >= inset_hi)) all_side = false;
      if ((olo <= inset_lo && inset_lo <= ohi) || (olo <= inset_hi && inset_hi <= ohi)) one_reaches = true;
    }
    line.side_keepouts = !line.blocked.empty() && all_side && one_reaches;
    // With pitch 1 and no clearance any gap at all lets a track through.
    if (!line.blocked.empty() && supply_cut_tracks(across_lo, across_hi, line.blocked, 1, 0) == 0)
      return supply_by_sampling(zone, obstacles, direction, pitch);
    lines.push_back(std::move(line));
  }
  int32_t best = 0, best_vias = 0;
  for (cut_line& line : lines) {
    if (line.side_keepouts) line.blocked.clear();
    const int32_t tracks = supply_cut_tracks(across_lo, across_hi, line.blocked, pitch, clearance);
    if (tracks > 0 && (best == 0 || tracks < best)) best = tracks, best_vias = line.vias;
  }
  set_supply(r, v.horizontal, best, count_vias ? best_vias : 0);
  return r;
}

namespace {

// The board outline's edges in chain order.
std::vector<outline_segment> outline_segments() {
  std::vector<outline_segment> edges;
  const net_typ* n = design_boundaries().boundary_net;
  for (const term_typ* t = n ? n->first_term : nullptr; t; t = t->pterm)
    for (const shape_typ* sh = t->shape; sh; sh = sh->next)
      if (sh->isPath()) edges.push_back({sh->xpt, sh->ypt, sh->xsize, sh->ysize});
  return edges;
}

void mark_first_holding(int32_t x, int32_t y) {
  for (plc_supply_zone& z : state().zones)
    if (!(z.flags & kSupplyEdgeZone) && box_typ(z.xlo, z.ylo, z.xhi, z.yhi).contains(x, y)) {
      z.flags |= kSupplyEdgeZone;
      return;
    }
}

// Whether the slanted edge's line passes through the zone, tested at the
// zone's left, right, bottom and top edges in turn.
bool line_meets_zone(const outline_segment& e, const plc_supply_zone& z) {
  const double xa = std::min(e.x1, e.x2), xb = std::max(e.x1, e.x2);
  const double ya = std::min(e.y1, e.y2), yb = std::max(e.y1, e.y2);
  const double dx = xb - xa, dy = yb - ya;
  const bool descending = e.descending();
  const auto height = [&](double x) {
    const double h = dy * (x - xa) / dx;
    return descending ? dy - h : h;
  };
  const auto offset = [&](double y) {
    const double o = dx * (y - ya) / dy;
    return descending ? dx - o : o;
  };
  const auto in_y = [&](double h) { return z.ylo <= ya + h && ya + h <= z.yhi; };
  const auto in_x = [&](double o) { return z.xlo <= xa + o && xa + o <= z.xhi; };
  if (z.xlo >= xa && in_y(height(z.xlo))) return true;
  if (xa <= z.xhi && z.xhi <= xb && in_y(height(z.xhi))) return true;
  if (z.ylo >= ya && in_x(offset(z.ylo))) return true;
  return ya <= z.yhi && z.yhi <= yb && in_x(offset(z.yhi));
}

}  // namespace

void supply_mark_outline_zones(int32_t zone_height, int32_t zone_width) {
  const std::vector<outline_segment> edges = outline_segments();
  bool straight = false, slanted = false;
  for (const outline_segment& e : edges) (e.slanted() ? slanted : straight) = true;
  // A wholly straight outline runs along the zone grid's own edges; a
  // wholly slanted one trims the zones its vertices fall in; only the
  // slanted edges of a mixed one cut zones whose cuts would miss them.
  if (!straight) state().outline = edges;
  else if (!slanted) state().outline.clear();
  if (!straight || !slanted) return;
  std::vector<std::vector<outline_segment>> runs;
  std::vector<outline_segment> run;
  for (const outline_segment& e : edges) {
    if (e.slanted()) {
      run.push_back(e);
      continue;
    }
    if (!run.empty() && e.x1 == run.back().x2 && e.y1 == run.back().y2) {
      run.push_back(e);
      runs.push_back(run);
    }
    run.clear();
  }
  for (const std::vector<outline_segment>& r : runs)
    for (size_t i = 0; i < r.size(); ++i) {
      const outline_segment& e = r[i];
      mark_first_holding(e.x1, e.y1);
      if (i + 1 < r.size()) mark_first_holding(e.x2, e.y2);
      if (!e.slanted() || (std::abs(e.y2 - e.y1) <= zone_height && std::abs(e.x2 - e.x1) <= zone_width)) continue;
      const int32_t xa = std::min(e.x1, e.x2), xb = std::max(e.x1, e.x2);
      const int32_t ya = std::min(e.y1, e.y2), yb = std::max(e.y1, e.y2);
      for (plc_supply_zone& z : state().zones) {
        if (z.flags & kSupplyEdgeZone) continue;
        if (z.xhi < xa || z.xlo > xb || z.yhi < ya || z.ylo > yb) continue;
        if (line_meets_zone(e, z)) z.flags |= kSupplyEdgeZone;
      }
    }
}

box_typ supply_trimmed_box(const box_typ& zone, const std::vector<std::pair<int32_t, int32_t>>& vertices,
                           const std::vector<supply_obstacle>& obstacles) {
  if (vertices.size() < 2) return zone;
  const auto& [ax, ay] = vertices[vertices.size() - 2];
  const auto& [bx, by] = vertices.back();
  if (ax == bx || ay == by) return zone;
  // A rising outline leaves the upper-left or the lower-right corner
  // outside, a falling one the lower-left or the upper-right.
  const bool rises = (bx > ax) == (by > ay);
  const std::pair<int32_t, int32_t> first{zone.xlo, rises ? zone.yhi : zone.ylo};
  const std::pair<int32_t, int32_t> second{zone.xhi, rises ? zone.ylo : zone.yhi};
  const supply_obstacle* decider = nullptr;
  for (const supply_obstacle& o : obstacles)
    if (o.keepout && (o.box.contains(first.first, first.second) || o.box.contains(second.first, second.second))) {
      decider = &o;
      break;
    }
  if (!decider) return zone;
  const bool moves_first = decider->box.contains(first.first, first.second);
  const bool moves_left = moves_first, moves_low = moves_first != rises;
  const auto moved = [&](const std::pair<int32_t, int32_t>& v) {
    box_typ b = zone;
    (moves_left ? b.xlo : b.xhi) = v.first;
    (moves_low ? b.ylo : b.yhi) = v.second;
    return b;
  };
  const auto area = [](const box_typ& b) {
    const int64_t w = int64_t{b.xhi} - b.xlo, h = int64_t{b.yhi} - b.ylo;
    return w > 0 && h > 0 ? w * h : 0;
  };
  // The later of equal boxes wins; with none of any size the vertex
  // before the last stands.
  const std::pair<int32_t, int32_t>* best = &vertices[vertices.size() - 2];
  int64_t best_area = 0;
  for (const auto& v : vertices)
    if (const int64_t a = area(moved(v)); a > 0 && a >= best_area) best = &v, best_area = a;
  return moved(*best);
}

namespace {

// The outline's vertices that fall in the zone, edges included, one for
// each x.
std::vector<std::pair<int32_t, int32_t>> outline_vertices_in(const box_typ& zone) {
  std::vector<std::pair<int32_t, int32_t>> found;
  for (const outline_segment& e : state().outline) {
    if (!zone.contains(e.x1, e.y1)) continue;
    if (std::none_of(found.begin(), found.end(), [&](const auto& v) { return v.first == e.x1; }))
      found.push_back({e.x1, e.y1});
  }
  return found;
}

}  // namespace

void supply_compute_layers() {
  const std::vector<supply_layer> layers = supply_layers();
  if (layers.empty()) return;
  // A read leaves the keepouts, the outline and the wiring out of the index
  // until something searches the whole design, as this does.
  zone_whole_design(false);
  box_typ bounds;
  design_zone_box(bounds);
  const int first = layers.back().layer, last = layers.front().layer;
  const corner_inset_state& inset = corner_inset();
  for (plc_supply_zone& z : state().zones) {
    if (z.flags & kSupplyCovered) continue;
    box_typ box(z.xlo, z.ylo, z.xhi, z.yhi);
    bool inside = bounds.contains(box.xlo, box.ylo) && bounds.contains(box.xhi, box.yhi);
    bool outside = !box.meets(bounds);
    for (const supply_layer& l : layers) {
      z.layers.insert(z.layers.begin(), plc_layer_supply{});
      plc_layer_supply r;
      if (z.flags & kSupplyEdgeZone) {
        r = supply_by_sampling(box, inside ? layer_obstacles(box, l.layer) : std::vector<supply_obstacle>{},
                               l.direction, l.pitch);
      } else if (!outside) {
        if (!(z.flags & kSupplyCoverTested)) {
          z.flags |= kSupplyCoverTested;
          if (covered_by_keepouts(box, inset.inset)) {
            z.flags |= kSupplyCovered;
            z.layers.front().layer = l.layer, z.layers.front().direction = l.direction;
            break;
          }
        }
        std::vector<supply_obstacle> obstacles = layer_obstacles(box, l.layer);
        if (!state().outline.empty() && !(z.flags & kSupplyTrimmed)) {
          z.flags |= kSupplyTrimmed;
          const std::vector<std::pair<int32_t, int32_t>> vertices = outline_vertices_in(box);
          if (!vertices.empty()) {
            box = supply_trimmed_box(box, vertices, obstacles);
            z.xlo = box.xlo, z.ylo = box.ylo, z.xhi = box.xhi, z.yhi = box.yhi;
            z.supply_h = z.supply_v = 0;
            inside = bounds.contains(box.xlo, box.ylo) && bounds.contains(box.xhi, box.yhi);
            outside = !box.meets(bounds);
            obstacles = outside ? std::vector<supply_obstacle>{} : layer_obstacles(box, l.layer);
          }
        }
        const bool vias = l.layer == first || l.layer == last;
        r = supply_of_layer(box, obstacles, l.direction, l.pitch, l.clearance, vias, inset.half_keepout);
      }
      r.layer = l.layer, r.direction = l.direction;
      z.layers.front() = r;
      z.supply_h += r.supply_h, z.supply_v += r.supply_v;
    }
    if (z.flags & kSupplyCovered) z.supply_h = z.supply_v = 0;
  }
}

void supply_via_loss(int32_t wires_h, int32_t wires_v) {
  for (plc_supply_zone& z : state().zones) {
    if (z.layers.empty()) continue;
    const auto horizontal = [](const plc_layer_supply& l) {
      return l.direction == LAYER_HORIZONTAL || l.direction == LAYER_ORTHOGONAL;
    };
    const plc_layer_supply &first = z.layers.front(), &last = z.layers.back();
    if (horizontal(first)) z.vias_first_h = first.vias_h;
    else z.vias_first_v = first.vias_v;
    if (horizontal(last)) z.vias_last_h = last.vias_h;
    else z.vias_last_v = last.vias_v;
    int64_t loss_h = 0, loss_v = 0;
    int count_h = 0, count_v = 0;
    for (size_t i = 1; i + 1 < z.layers.size(); ++i) {
      const plc_layer_supply& l = z.layers[i];
      if (horizontal(l)) {
        loss_h += std::min<int64_t>(l.supply_h, int64_t{wires_h} * (z.vias_last_h + z.vias_first_h) / 2);
        ++count_h;
      } else if (l.direction == LAYER_VERTICAL) {
        loss_v += std::min<int64_t>(l.supply_v, int64_t{wires_v} * (z.vias_last_v + z.vias_first_v) / 2);
        ++count_v;
      }
    }
    if (count_h) z.supply_h = static_cast<int32_t>(std::max<int64_t>(0, z.supply_h - loss_h / count_h));
    if (count_v) z.supply_v = static_cast<int32_t>(std::max<int64_t>(0, z.supply_v - loss_v / count_v));
  }
}

int density_compute(int32_t zone_rows, int32_t zone_cols) {
  std::vector<plc_supply_zone>& zones = state().zones;
  if (zones.empty()) {
    out_printf("# No zone grid can be found.\n");
    return 0;
  }
  // The smallest track pitch of the layers that carry supply, and how many
  // of those tracks one via takes.
  int32_t b = 0;
  for (int n = design_layer_count; n >= 1; --n) {
    const layer_typ* l = layer_record(n);
    if (!l || supply_excluded(l) || !l->route.routing) continue;
    int32_t p = 0, c = 0;
    if (supply_layer_pitch(&p, &c, n) != 0) continue;
    if (p > 0 && (b == 0 || p < b)) b = p;
  }
  int32_t v = plc_min_via_size();
  if (v == 0) v = b = 1;
  const int32_t w = b > 0 ? v / b : 0;
  if (get_ctrl_value("wrt_density") > 0 && w != 0) {
    out_printf("## One via takes out %d wires in Hor. supply ", w);
    out_printf("and %d wires in Vert. supply\n", w);
  }
  if (!is_ic_mode()) supply_via_loss(w, w);
  size_t k = 0;
  auto& grid = plc_zone_grid.zones[0];
  for (int32_t i = 1; i <= zone_rows; ++i)
    for (int32_t j = 1; j <= zone_cols; ++j, ++k) {
      if (k >= zones.size()) return 1;
      if (static_cast<size_t>(i) >= grid.size() || static_cast<size_t>(j) >= grid[static_cast<size_t>(i)].size())
        return 1;
      plc_supply_zone& s = zones[k];
      plc_zone& z = grid[static_cast<size_t>(i)][static_cast<size_t>(j)];
      const double hs = s.supply_h > 0 ? s.supply_h : 0, vs = s.supply_v > 0 ? s.supply_v : 0;
      z.supply_h = hs, z.supply_v = vs;
      z.density_h = plc_direction_density(z.demand_h, hs);
      z.density_v = plc_direction_density(z.demand_v, vs);
      z.density = (z.density_v + z.density_h) * 0.5;
      s.density = z.density;
      z.box[0] = s.xlo, z.box[1] = s.ylo, z.box[2] = s.xhi, z.box[3] = s.yhi;
    }
  return 0;
}

// The analysis views' outline, in the highlight colour whatever the fills
// under it.
void draw_density_outlines(int32_t zone_rows, int32_t zone_cols) {
  if (zone_rows == 0 || zone_cols == 0 || !gcell_draw.outline_box) return;
  for (const plc_supply_zone& z : state().zones) gcell_draw.outline_box(z.xlo, z.ylo, z.xhi, z.yhi, 0);
}

void draw_density_legend() {
  char* low = message_text_or_mnemonic("densityMinName");
  char* high = message_text_or_mnemonic("densityMaxName");
  draw_ramp_legend(low, high);
  free_string(low);
  free_string(high);
}

void draw_density_view(int32_t zone_rows, int32_t zone_cols) {
  if (zone_rows == 0 || zone_cols == 0 || state().zones.empty()) return;
  // The ramp steps by its own count and keeps its last colour for every
  // density of 1.0 and over.
  for (const plc_supply_zone& z : state().zones) fill_ramp_box(z.xlo, z.ylo, z.xhi, z.yhi, z.density, 0);
  draw_density_outlines(zone_rows, zone_cols);
  draw_density_legend();
}

int density_analysis(int) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) == 0 && strcasecmp(token, "off") == 0) {
    set_layer_view_toggle(analysis_display_layer(), false);
    select_analysis_view("view_analysis_off");
    return 0;
  }
  select_analysis_view("view_density");
  const bool wires = any_routed_wire();
  if (may_reuse(wires)) {
    // Shown already, the view was repainted when it was selected.
    if (layer_typ* l = analysis_display_layer(); !layer_visible(l)) {
      set_layer_view_toggle(l, true);
      repaint_whole_view();
    }
    return 0;
  }
  record_layers(wires);
  plc_engine_state& e = plc_engine;
  if (!(e.place_options & kNoAnalysisSetUp)) {
    place_typ* none = nullptr;
    test_main(0, 0, 1, 200, &none);
  }
  if (e.zone_rows == 0 || e.zone_cols == 0) return 0;
  build_supply_zones(e.zone_rows, e.zone_cols);
  const auto& x = e.plc_extent;
  const int32_t zone_height = (x.yhi - x.ylo) / e.zone_rows;
  measure_corner_inset(zone_height);
  supply_mark_outline_zones(zone_height, (x.xhi - x.xlo) / e.zone_cols);
  supply_compute_layers();
  density_compute(e.zone_rows, e.zone_cols);
  e.place_state_flags &= ~kPlacementChanged;
  set_layer_view_toggle(analysis_display_layer(), true);
  // The fit's zoom repaints the view, selected before the zones it shows
  // were measured.
  plc_fit_view();
  return 0;
}
