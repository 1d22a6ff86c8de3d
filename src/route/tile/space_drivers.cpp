// The drivers of the space-tile router: the passes of the "spaceroute"
// command, the routing of one connection, the tracing of a found probe
// chain into wires and vias, and the debug dumps of probe chains.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/conflict_pair.h"
#include "checks/routing_status.h"
#include "rules/class_pair_rules.h"
#include "rules/largest_clearance.h"
#include "rules/shield_rules.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/maze_queries.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/routing/net_merge.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_tile_holder.h"
#include "route/fanout/via_table.h"
#include "route/maze/via_services.h"
#include "route/tile/space_router.h"
#include "rules/via_grid.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using namespace space_dir;

std::unique_ptr<SpaceRouter> pass_router;
// The connection being routed, whose rules the clearances of the plane ask.
const wire_typ* routed_connection = nullptr;

int32_t half_up(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) + 1) >> 1); }
int32_t half_down(int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) >> 1); }

// A probe's box in design units, rounded inward.
struct unit_box {
  int32_t xlo, ylo, xhi, yhi;
};
unit_box box_of(const octagon_bounds& o) { return {half_up(o.xlo), half_up(o.ylo), half_down(o.xhi), half_down(o.yhi)}; }

unit_box intersect(const unit_box& a, const unit_box& b) {
  return {std::max(a.xlo, b.xlo), std::max(a.ylo, b.ylo), std::min(a.xhi, b.xhi), std::min(a.yhi, b.yhi)};
}

// One layer run of a traced path, from the target side towards the source.
struct traced_run {
  int layer = 0;
  std::vector<std::pair<int32_t, int32_t>> points;
  // The free tiles the run's probes lie in: the room it may be moved in.
  std::vector<const SpaceTile*> tiles;
};

// Turns a found probe chain into points: the current point moves from box
// to box along the chain, first across the axis on which the two boxes
// overlap, then along it, so that every move stays inside the union of two
// touching probes of one tile or of two tiles that face each other.  A via
// probe changes the layer at a point that lies in the probes on both sides.
class space_path_tracer {
 public:
  explicit space_path_tracer(const SpaceRouter& r) : router_(r) {}

  bool trace(SpaceProbe* end) {
    std::vector<SpaceProbe*> chain;
    for (SpaceProbe* p = end; p; p = p->parent) chain.push_back(p);
    if (chain.empty()) return false;
    SpaceProbe* first = chain.front();
    SpaceProbe* last = chain.back();
    source_ = last->termShape && last->termShape->objKind() == OBJ_TERM ? last->termShape->term() : nullptr;
    source_wire_ = {};
    target_wire_ = {};
    if (!source_ && !wire_end(last, chain.size() > 1 ? chain[chain.size() - 2] : nullptr, source_wire_)) return false;
    runs_.clear();
    vias_.clear();
    // A power connection may end in a via on its plane: the via goes at the
    // point of its site nearest to where the path arrives.
    const bool on_plane = (first->flags & space_probe_flag::kViaCompletion) && first->viaType != 0;
    if (on_plane) {
      SpaceProbe* before = chain.size() > 1 ? chain[1] : nullptr;
      if (!before) return false;
      target_ = nullptr;
      const unit_box site = box_of(first->_location);
      if (site.xlo > site.xhi || site.ylo > site.yhi) return false;
      x_ = before->baseX / 2, y_ = before->baseY / 2;
      const unit_box spot = on_site_grid(first->viaType, site);
      x_ = spot.xlo, y_ = spot.ylo;
      vias_.push_back({x_, y_, first->viaType});
      runs_.push_back({SpaceRouter::tileLayer(before->tile), {}, {}});
      add_point();
    } else {
      target_ = first->termShape && first->termShape->objKind() == OBJ_TERM ? first->termShape->term() : nullptr;
      runs_.push_back({SpaceRouter::tileLayer(first->tile), {}, {}});
      add_tile(first);
      if (target_) {
        // The path starts and ends inside the seeds, which lie inside the pads.
        const unit_box start = box_of(first->_location);
        x_ = std::clamp(target_->x, start.xlo, std::max(start.xlo, start.xhi));
        y_ = std::clamp(target_->y, start.ylo, std::max(start.ylo, start.yhi));
      } else {
        if (!wire_end(first, chain.size() > 1 ? chain[1] : nullptr, target_wire_)) return false;
        x_ = target_wire_.x, y_ = target_wire_.y;
      }
      add_point();
    }
    SpaceProbe* p = first;
    for (size_t i = 1; i < chain.size(); ++i) {
      SpaceProbe* r = chain[i];
      if (r->viaType != 0) {
        if (i + 1 >= chain.size()) return false;
        SpaceProbe* s = chain[i + 1];
        enter(on_site_grid(r->viaType, intersect(box_of(r->_location), box_of(s->_location))));
        vias_.push_back({x_, y_, r->viaType});
        runs_.push_back({SpaceRouter::tileLayer(s->tile), {}, {}});
        add_tile(s);
        add_point();
        p = s;
        ++i;
        continue;
      }
      add_tile(r);
      step(box_of(p->_location), box_of(r->_location), chain, i);
      p = r;
    }
    // A source on a wire: the run ends at the tee point on its centre line,
    // which lies in the last box.
    if (source_wire_.shape) {
      move_x(source_wire_.x);
      move_y(source_wire_.y);
    }
    for (traced_run& run : runs_) straighten_unit_jogs(run);
    // Where the boxes of two probes with slanted sides meet only in part, a
    // move between them could leave the free space: such a path is not
    // laid.
    for (const traced_run& run : runs_)
      for (size_t k = 1; k < run.points.size(); ++k)
        if (!in_free_tiles(run, run.points[k - 1], run.points[k])) return false;
    return true;
  }

  // Where a path ends on a wire: the shape and the point on its centre line.
  struct wire_point {
    shape_typ* shape = nullptr;
    int32_t x = 0, y = 0;
  };
  const wire_point& source_wire() const { return source_wire_; }
  const wire_point& target_wire() const { return target_wire_; }

  term_typ* target() const { return target_; }
  term_typ* source() const { return source_; }
  const std::vector<traced_run>& runs() const { return runs_; }
  struct via_site {
    int32_t x, y;
    int type;
  };
  const std::vector<via_site>& vias() const { return vias_; }

 private:
  // A point on the line of the last two replaces the last: where the path
  // turned back along its own line (a via's site a unit off the next box),
  // the unit it went out and back is copper it never needed.
  static void append_point(std::vector<std::pair<int32_t, int32_t>>& pts, std::pair<int32_t, int32_t> here) {
    if (!pts.empty() && pts.back() == here) return;
    if (pts.size() >= 2) {
      const auto& a = pts[pts.size() - 2];
      const auto& b = pts.back();
      if ((a.first == b.first && b.first == here.first) || (a.second == b.second && b.second == here.second)) {
        pts.pop_back();
        if (pts.back() == here) return;
      }
    }
    pts.push_back(here);
  }
  void add_point() { append_point(runs_.back().points, {x_, y_}); }
  void add_tile(const SpaceProbe* p) {
    traced_run& run = runs_.back();
    if (p->tile && !p->tile->isUsed() && SpaceRouter::tileLayer(p->tile) == run.layer) run.tiles.push_back(p->tile);
  }

  // Whether every point of the straight run from a to b (one axis) lies in
  // one of the run's free tiles.  Tiles whose bounds are one unit apart
  // leave no point between them.
  static bool in_free_tiles(const traced_run& run, std::pair<int32_t, int32_t> a, std::pair<int32_t, int32_t> b) {
    const bool vertical = a.first == b.first;
    if (!vertical && a.second != b.second) return false;
    const int64_t at = vertical ? a.first : a.second;
    const int64_t lo = vertical ? std::min(a.second, b.second) : std::min(a.first, b.first);
    const int64_t hi = vertical ? std::max(a.second, b.second) : std::max(a.first, b.first);
    auto ceil_half = [](int64_t v) { return (v + 1) >> 1; };
    auto floor_half = [](int64_t v) { return v >> 1; };
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (const SpaceTile* t : run.tiles) {
      // The tile's range across the run and along it, in design units; the
      // diagonal bounds (a = y - x, b = x + y) cut the range along it.
      const int64_t across_lo = ceil_half(vertical ? t->xlo : t->ylo);
      const int64_t across_hi = floor_half(vertical ? t->xhi : t->yhi);
      if (at < across_lo || at > across_hi) continue;
      int64_t from = ceil_half(vertical ? t->ylo : t->xlo), to = floor_half(vertical ? t->yhi : t->xhi);
      if (vertical) {
        from = std::max({from, int64_t{t->alo} + at, int64_t{t->blo} - at});
        to = std::min({to, int64_t{t->ahi} + at, int64_t{t->bhi} - at});
      } else {
        from = std::max({from, at - int64_t{t->ahi}, int64_t{t->blo} - at});
        to = std::min({to, at - int64_t{t->alo}, int64_t{t->bhi} - at});
      }
      if (from <= to) spans.emplace_back(from, to);
    }
    std::sort(spans.begin(), spans.end());
    int64_t reached = lo - 1;
    for (const auto& [from, to] : spans) {
      if (from > reached + 1) break;
      reached = std::max(reached, to);
      if (reached >= hi) return true;
    }
    return reached >= hi;
  }

  // A run that steps aside by one unit (where the boxes of two tiles, or a
  // via's site, lie a unit apart) leaves a segment one unit long, which the
  // editor takes for a wire of its own.  The run beside the step moves over
  // by that unit instead, when it stays in the free tiles of its probes;
  // the run's two ends (pads, vias, tees) stay where they are.
  static void straighten_unit_jogs(traced_run& run) {
    auto& pts = run.points;
    // Whether the run from a to b goes the way d does (on d's axis).
    auto along = [](std::pair<int32_t, int32_t> a, std::pair<int32_t, int32_t> b, std::pair<int32_t, int32_t> d) {
      return d.first == 0 ? a.first == b.first : a.second == b.second;
    };
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t k = 0; k + 1 < pts.size() && !changed; ++k) {
        const std::pair<int32_t, int32_t> d{pts[k + 1].first - pts[k].first, pts[k + 1].second - pts[k].second};
        if (std::abs(d.first) + std::abs(d.second) != 1) continue;
        auto shifted = [&](std::pair<int32_t, int32_t> p, int sign) {
          return std::pair<int32_t, int32_t>{p.first + sign * d.first, p.second + sign * d.second};
        };
        // The run before the step, moved forward onto the step's end: the
        // run before that, along the step, takes up the unit.
        if (k >= 2 && along(pts[k - 2], pts[k - 1], d) &&
            in_free_tiles(run, shifted(pts[k - 1], 1), pts[k + 1])) {
          pts[k - 1] = shifted(pts[k - 1], 1);
          pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(k));
          changed = true;
        } else if (k + 3 < pts.size() && along(pts[k + 2], pts[k + 3], d) &&
                   in_free_tiles(run, pts[k], shifted(pts[k + 2], -1))) {
          pts[k + 2] = shifted(pts[k + 2], -1);
          pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(k + 1));
          changed = true;
        }
      }
      if (changed) drop_idle_points(pts);
    }
  }

  // Drops repeated points and points on the line of their neighbours.
  static void drop_idle_points(std::vector<std::pair<int32_t, int32_t>>& pts) {
    std::vector<std::pair<int32_t, int32_t>> kept;
    for (const auto& p : pts) append_point(kept, p);
    pts.swap(kept);
  }

  void move_x(int32_t x) {
    if (x == x_) return;
    x_ = x;
    add_point();
  }
  void move_y(int32_t y) {
    if (y == y_) return;
    y_ = y;
    add_point();
  }
  void enter(const unit_box& b) {
    move_x(std::clamp(x_, b.xlo, std::max(b.xlo, b.xhi)));
    move_y(std::clamp(y_, b.ylo, std::max(b.ylo, b.yhi)));
  }
  // The part of [lo, hi] (on x when axis is 0, else y) that the following
  // moves of the same kind (along the other axis, from box to box of the
  // chain, up to the next via) share, as far as it stays not empty: a run
  // placed there goes on straight instead of stepping aside by a unit or
  // two where the next boxes' edges were rounded apart.
  static void shared_ahead(const std::vector<SpaceProbe*>& chain, size_t i, int axis, int32_t& lo, int32_t& hi) {
    for (size_t j = i + 1; j < chain.size() && chain[j]->viaType == 0; ++j) {
      const unit_box b = intersect(box_of(chain[j - 1]->_location), box_of(chain[j]->_location));
      const bool x_overlap = b.xlo <= b.xhi;
      if ((axis == 0) != x_overlap) break;
      if (axis == 1 && b.ylo > b.yhi) break;
      const int32_t nlo = std::max(lo, axis ? b.ylo : b.xlo), nhi = std::min(hi, axis ? b.yhi : b.xhi);
      if (nlo > nhi) break;
      lo = nlo, hi = nhi;
    }
  }

  // Where a run crossing into [lo, hi] lies: where it is, when it is
  // already there; else on the wire grid's line nearest, in the part the
  // next boxes share when that holds one (or when there is no grid).
  static int32_t across_to(const spec_axis_grid& g, int32_t v, int32_t lo, int32_t hi,
                           const std::vector<SpaceProbe*>& chain, size_t i, int axis) {
    const int32_t plain = on_line(g, std::clamp(v, lo, hi), lo, hi);
    if (v >= lo && v <= hi) return plain;
    int32_t shared_lo = lo, shared_hi = hi;
    shared_ahead(chain, i, axis, shared_lo, shared_hi);
    const int32_t ahead = on_line(g, std::clamp(v, shared_lo, shared_hi), shared_lo, shared_hi);
    const bool plain_on_grid = g.step > 1 && g.floor_line(plain) == plain;
    const bool ahead_on_grid = g.step > 1 && g.floor_line(ahead) == ahead;
    return plain_on_grid && !ahead_on_grid ? plain : ahead;
  }

  // From the current box (chain[i - 1]'s) into the next one (chain[i]'s).
  void step(const unit_box& from, const unit_box& to, const std::vector<SpaceProbe*>& chain, size_t i) {
    const unit_box both = intersect(from, to);
    const bool x_overlap = both.xlo <= both.xhi, y_overlap = both.ylo <= both.yhi;
    grid_spec grid;
    const int layer = runs_.back().layer;
    wire_grid_spec((layer_route(layer).wire_width + 1) / 2, layer, &grid);
    if (x_overlap) {
      move_x(across_to(grid.x, x_, both.xlo, both.xhi, chain, i, 0));
      move_y(std::clamp(y_, to.ylo, std::max(to.ylo, to.yhi)));
    } else if (y_overlap) {
      move_y(across_to(grid.y, y_, both.ylo, both.yhi, chain, i, 1));
      move_x(std::clamp(x_, to.xlo, std::max(to.xlo, to.xhi)));
    } else {
      enter(to);
    }
  }

  // A run across the window lies on the wire grid's line nearest to v when
  // the window holds one; else it stays at v.
  static int32_t on_line(const spec_axis_grid& g, int32_t v, int32_t lo, int32_t hi) {
    if (g.step <= 1) return v;
    const int32_t below = g.floor_line(v), above = g.ceil_line(v);
    if (below == v) return v;
    const bool b_in = below >= lo && below <= hi, a_in = above >= lo && above <= hi;
    if (b_in && a_in) return v - below <= above - v ? below : above;
    return b_in ? below : a_in ? above : v;
  }

  // The site of the via's grid in the box nearest to the current point, as
  // a box of that one point (the box itself when no site lies in it).
  unit_box on_site_grid(int type, const unit_box& b) const {
    const SpaceSiteGrid& g = router_.viaTypes[static_cast<size_t>(type)].grid;
    auto nearest = [](int32_t v, int32_t lo, int32_t hi, int32_t step, int32_t offset, int32_t& out) {
      if (lo > hi) return false;
      v = std::clamp(v, lo, hi);
      if (step <= 1) {
        out = v;
        return true;
      }
      const int64_t k = std::llround(static_cast<double>(int64_t{v} - offset) / step);
      for (int64_t c : {k, k - 1, k + 1}) {
        const int64_t line = offset + c * int64_t{step};
        if (line >= lo && line <= hi) {
          out = static_cast<int32_t>(line);
          return true;
        }
      }
      return false;
    };
    int32_t x, y;
    if (!nearest(x_, b.xlo, b.xhi, g.xStep, g.xOffset, x) || !nearest(y_, b.ylo, b.yhi, g.yStep, g.yOffset, y)) return b;
    return {x, y, x, y};
  }

  // The point of a seed on a wire's centre line nearest to where the path
  // comes from (the next probe's base point), inside the seed's region.
  static bool wire_end(const SpaceProbe* seed, const SpaceProbe* next, wire_point& out) {
    shape_typ* s = seed ? seed->termShape : nullptr;
    if (!s || s->objKind() != OBJ_WIRE || !s->wire()) return false;
    const unit_box b = box_of(seed->_location);
    const int32_t xlo = std::max(b.xlo, s->xmin()), xhi = std::min(b.xhi, s->xmax());
    const int32_t ylo = std::max(b.ylo, s->ymin()), yhi = std::min(b.yhi, s->ymax());
    if (xlo > xhi || ylo > yhi) return false;
    const int32_t px = next ? next->baseX / 2 : (xlo + xhi) / 2, py = next ? next->baseY / 2 : (ylo + yhi) / 2;
    int32_t x = std::clamp(px, xlo, xhi), y = std::clamp(py, ylo, yhi);
    const int32_t dx = s->dx(), dy = s->dy();
    if (dx != 0 && dy != 0) {
      // A diagonal centre line: the point of the clamped x on it, when that
      // stays in the box, else the point of the clamped y.
      const int32_t sign = (dx > 0) == (dy > 0) ? 1 : -1;
      y = s->ypt + sign * (x - s->xpt);
      if (y < ylo || y > yhi) {
        y = std::clamp(py, ylo, yhi);
        x = s->xpt + sign * (y - s->ypt);
        if (x < xlo || x > xhi) return false;
      }
    }
    out.shape = s, out.x = x, out.y = y;
    return true;
  }

  const SpaceRouter& router_;
  wire_point source_wire_, target_wire_;
  term_typ* target_ = nullptr;
  term_typ* source_ = nullptr;
  int32_t x_ = 0, y_ = 0;
  std::vector<traced_run> runs_;
  std::vector<via_site> vias_;
};

shape_typ* path_chain(const std::vector<std::pair<int32_t, int32_t>>& pts, int layer, int32_t width, wire_typ* owner) {
  reset_current_chain();
  for (size_t i = 1; i < pts.size(); ++i)
    add_path_on_layer(pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second, layer, width, 0, owner);
  if (pts.size() == 1) add_path_on_layer(pts[0].first, pts[0].second, pts[0].first, pts[0].second, layer, width, 0, owner);
  shape_typ* head = shape_builder().head;
  reset_current_chain();
  // Tile boundaries split straight runs; one segment per run is enough.
  return pts.size() > 2 ? merge_path_chain(head) : head;
}

// Makes the wires of a traced path: the connection wire carries the run at
// the source end, further runs become new wires between the vias.
// The junction where a path ends on a wire of the net: the wire is split
// there so that the junction joins both halves and the new wire.
term_typ* tee_into(const space_path_tracer::wire_point& p, net_typ* net) {
  bool created = false;
  term_typ* pin = get_pseudo_pin(p.x, p.y, p.shape->zlo, 4, net, &created, 0);
  if (!pin) return nullptr;
  if (created && make_tjunction(p.shape, pin, true, nullptr) != 1) return nullptr;
  return pin;
}

wire_typ* make_wires(const SpaceRouter& router, const space_path_tracer& t, wire_typ* w) {
  net_typ* net = w->net();
  std::vector<traced_run> runs(t.runs().rbegin(), t.runs().rend());
  std::vector<term_typ*> ends;
  term_typ* source = t.source() ? t.source() : tee_into(t.source_wire(), net);
  term_typ* target = t.target() ? t.target() : t.target_wire().shape ? tee_into(t.target_wire(), net) : nullptr;
  if (!source || (t.target_wire().shape && !target)) return nullptr;
  ends.push_back(source);
  net_typ* kept = router_current_net;
  router_current_net = net;
  const auto& sites = t.vias();
  for (auto it = sites.rbegin(); it != sites.rend(); ++it) {
    const SpaceViaType& vt = router.viaTypes[static_cast<size_t>(it->type)];
    term_typ* via = draw_via(nullptr, via_padstack(vt.via), it->x, it->y, vt.first, vt.last, false, 0, false, nullptr);
    if (!via) {
      router_current_net = kept;
      return nullptr;
    }
    ends.push_back(via);
  }
  router_current_net = kept;
  // A path ending in a via on the plane has no far terminal: the via is
  // its end.
  if (target) ends.push_back(target);
  if (ends.size() != runs.size() + 1) return nullptr;
  wire_typ* first = nullptr;
  for (size_t i = 0; i < runs.size(); ++i) {
    std::vector<std::pair<int32_t, int32_t>> pts(runs[i].points.rbegin(), runs[i].points.rend());
    const int layer = runs[i].layer;
    const int32_t width = std::max(1, layer_route(layer).wire_width);
    wire_typ* wire = i == 0 ? w : add_wire(nullptr, nullptr, width, layer, net, nullptr, w, true);
    if (!wire) return first;
    // A routed wire routed again gives up its old copper for the new run.
    if (wire->shape) release_owned_shape(wire, true);
    shape_typ* shapes = path_chain(pts, layer, width, wire);
    set_up_wire(wire, ends[i], ends[i + 1], shapes, layer, width, net, true);
    zone_shape_chain(wire->shape);
    if (!first) first = wire;
  }
  return first;
}

void redraw() { repaint_view(1); }

// Keepouts, and wires and pads of other nets, keep the clearance the check
// measures them by.  The plane's own rule lookup reads only a rule already
// cached on the shape and the layer record's rules, which the compiled
// rules leave empty: it finds none for most shapes, and for a shape whose
// own rule is cached it gives that rule's clearance where the check takes
// the larger of it and the routed net's.  Where neither gives a value, the
// largest clearance of the design: the router must never take such a shape
// for free space.
int32_t router_clearance(void* context, int kind, int layer, shape_typ* s, bool own_net, bool unfixed) {
  const int ok = s->objKind();
  // A via keeps its distance from the surface pads of its own net too.
  const term_typ* pad = ok == OBJ_TERM ? s->term() : nullptr;
  if (kind == 4 && pad && pad->node() == SMD && pad->net() == static_cast<net_typ*>(context)) {
    const int32_t v = space_tile_clearance(context, kind, layer, s, true, unfixed);
    return v >= 0 ? v : std::max({0, layer_route(layer).clearance, design_largest_clearance()});
  }
  const int32_t c = space_tile_clearance(context, kind, layer, s, own_net, unfixed);
  const bool keepout = ok == OBJ_KEEPOUT || (ok == OBJ_VIA_KEEPOUT && kind == 4) || (ok == OBJ_WIRE_KEEPOUT && kind == 3);
  const term_typ* t = ok == OBJ_TERM ? s->term() : nullptr;
  const bool other_pad = t && t->node() != XYZ && t->net() != static_cast<net_typ*>(context);
  const wire_typ* w = ok == OBJ_WIRE ? s->wire() : nullptr;
  const bool other_wire = w && w->net() != static_cast<net_typ*>(context);
  if (!keepout && !other_pad && !other_wire) return c;
  int32_t checked = std::max(c, clearance_for_shape_kind(s, kind, layer));
  // A wire that its net's rule shields keeps room for its shield wires
  // from other nets' copper, and its shield gap from the shield net's: the
  // check measures it so.
  const wire_typ* inner = routed_connection;
  if (kind == 3 && inner && inner->shieldKind() == InnerWire && (other_pad || other_wire) &&
      (is_movable_routing_object(s) || (w && w->shieldKind() == ShieldLoop))) {
    term_typ* owner_term = nullptr;
    wire_typ* owner_wire = nullptr;
    const int type = classify_shape_owner(s, &owner_term, &owner_wire);
    const void* other = owner_wire ? static_cast<const void*>(owner_wire) : owner_term;
    const net_typ* other_net = owner_wire ? owner_wire->net() : owner_term ? owner_term->net() : nullptr;
    const int32_t v =
        object_separation_with_shields(-1, inner, other, nullptr, s, inner->net(), other_net, RULE_WIRE, type, layer);
    if (v >= 0) checked = std::max(checked, v);
  }
  if (checked >= 0) return checked;
  return std::max({0, layer_route(layer).clearance, design_largest_clearance()});
}

// The grid step by which the layer's free space is cut: its wire grid for
// that half width, or, on a layer without one, its wire pitch (width plus
// clearance), so that a board without grids is not cut into cells of a few
// database units; 0 when neither is known.
int32_t space_cut_grid(int layer, int32_t half) {
  grid_spec g;
  wire_grid_spec(half, layer, &g);
  const int32_t step = std::max(g.x.step, g.y.step);
  if (step > 1) return step;
  const layer_route_fields& f = layer_route(layer);
  if (f.pitch > 1) return f.pitch;
  const int64_t pitch = int64_t{f.wire_width} + f.clearance;
  return pitch > 1 ? static_cast<int32_t>(std::min<int64_t>(pitch, INT32_MAX / 12)) : 0;
}

}  // namespace

SpaceRouter* space_pass_router() { return pass_router.get(); }

wire_typ* spaceroute_connection(SpaceRouter& router, wire_typ* w, bool astar, bool doubled, bool undo, bool diag,
                                bool diag4, bool keepPower, bool powerAnchor, int violation_cost, int via_cost,
                                int, bool noReport) {
  net_typ* net = w ? w->net() : nullptr;
  if (!w || !net || !w->from || !w->to) return nullptr;
  router.modes.keepPower = keepPower;
  router.modes.powerAnchor = powerAnchor;
  router.probeLimitReported = false;
  set_rules_for_wire(w);
  // The wire may go once the connection is routed.
  struct routed_scope {
    explicit routed_scope(const wire_typ* w) { routed_connection = w; }
    ~routed_scope() { routed_connection = nullptr; }
  } routed(w);
  bool searched_in_vain = false;
  auto attempt = [&](bool octagons, bool retry_follows) -> wire_typ* {
    router.start_connection(net, astar, doubled, undo, diag, diag4, false);
    router.set_space_costs(violation_cost, via_cost);
    if (violation_cost == 1024) noReport = true;
    // The probes keep pointers to their tiles: no tile may be absorbed into
    // another while a search runs.  With octagons, round obstacles are cut
    // as octagons and the free tiles get slanted sides; the other shapes keep
    // their boxes, which the check's measure of their corners never comes
    // inside.
    router.setup(net, false, true, router_clearance, false, false, octagons, true);
    router.suspendMerging();
    router.lockMerging(true);
    router.keepFixedObstacles(true);
    router.roundOctagonsOnly(octagons);
    if (!powerAnchor && net->isPower()) {
      out_printf("## Skipping power anchor wire\n");
      return nullptr;
    }
    const int n = router.layerCount();
    for (int i = 1; i <= n; ++i) {
      const layer_route_fields& f = layer_route(i);
      const int32_t half = (f.wire_width + 1) / 2;
      const int32_t d = static_cast<int32_t>((half * 1.4142135623730951) + 0.999999);
      const layer_typ* l = layer_record(i);
      router.setLayerRange(i, i, i, 3);
      router.record(i)->grid = space_cut_grid(i, half);
      if (!f.routing || f.unusable) {
        router.skipLayer(i, i);
        continue;
      }
      router.setLayerClearance(i, i, 0, half, half, half, half, d, d, d, d,
                               l && l->direction == LAYER_VERTICAL ? 2 : 1);
      if (SpaceLayerEntry* e = router.record(i)->entry(i)) e->halo = std::max(e->halo, space_layer_halo(i));
    }
    router.setup_vias();
    const int32_t* win = router.window;
    const design_box& b = design_bounds;
    const bool has_window = win[2] > win[0] && win[3] > win[1];
    const int32_t wx0 = has_window ? win[0] : b.xlo, wy0 = has_window ? win[1] : b.ylo;
    const int32_t wx1 = has_window ? win[2] : b.xhi, wy1 = has_window ? win[3] : b.yhi;
    for (int i = 1; i < router.recordCount(); ++i) {
      SpaceLayerRecord* r = router.record(i);
      if (!r || r->last_layer < r->first_layer) continue;
      if (i > n && !(router.viaTypes[static_cast<size_t>(i - n)].flags & 4u)) continue;
      if (i <= n && r->entry(i) && r->entry(i)->skip) continue;
      router.newTile(wx0, wy0, wx1, wy1, r, true, true, true);
    }
    if (log_level >= 2) out_printf("## No global path available\n");
    ++router.connectionsRouted;
    if (!router.seed_connection(w->from, w->to)) {
      if (!noReport) out_printf("## Spaceroute seed failed %d\n", static_cast<int>(router.connectionsRouted));
      return nullptr;
    }
    router.modes.fromEnabled = true;
    SpaceProbe* found = router.search();
    if (!found) {
      searched_in_vain = true;
      if (!noReport && !retry_follows)
        out_printf("## Spaceroute failed on route %d with %d probes\n", static_cast<int>(router.connectionsRouted),
                   static_cast<int>(router.probesInUse()));
      return nullptr;
    }
    router.shownProbe = found;
    if (log_level >= 2) {
      print_space_probe_chain(found);
      const long long made = router.fromProbes + router.toProbes;
      out_printf("Number of probes: %d   Number of terminated probes: %d (%d%%)\n", static_cast<int>(made),
                 static_cast<int>(router.terminatedProbes),
                 made > 0 ? static_cast<int>(router.terminatedProbes * 100 / made) : 0);
    }
    space_path_tracer tracer(router);
    wire_typ* made = nullptr;
    if (tracer.trace(found)) {
      made = make_wires(router, tracer, w);
    } else {
      // The path found would leave the free space: the connection failed.
      searched_in_vain = true;
      if (!noReport && !retry_follows)
        out_printf("## Spaceroute failed on route %d with %d probes\n", static_cast<int>(router.connectionsRouted),
                   static_cast<int>(router.probesInUse()));
    }
    if (log_level >= 3) out_printf("## %d probes required\n", static_cast<int>(router.probesInUse()));
    router.totalProbes += router.probesInUse();
    router.maxProbes = std::max(router.maxProbes, router.probesInUse());
    return made;
  };
  // Stand-in until the diagonal expansion and the diagonal wire tracing are
  // built: probes grow only across the straight sides of a tile, so slanted
  // tiles can shut in a search that boxes would let through.  In the
  // diagonal modes a connection that finds no way between round pads taken
  // as boxes is searched again with them as octagons, where the room
  // between two whose grown boxes overlap is free space.
  const bool octagons_next = diag || diag4;
  wire_typ* made = attempt(false, octagons_next);
  if (!made && searched_in_vain && octagons_next) {
    searched_in_vain = false;
    made = attempt(true, false);
  }
  return made;
}

namespace {

double accumulated_length = 0;

// A wire the pass routes: an open connection (also one that a terminal owes
// the rest of its net, such as a pad over a plane's window, whose two ends
// are the same terminal), or a routed wire between two terminals that
// conflicts with other copper (its copper stays until the new way is
// found, so that a connection that finds none keeps what it had).  Clean
// wiring is left alone: routed again, a wire between two vias could end
// beside a via rather than on it.
bool space_pass_routes(wire_typ* w) {
  if (!w || w->state() != WIRE_FRESH || !w->from || !w->to) return false;
  if (!w->shape) return true;
  if (w->from == w->to) return false;
  if (w->fixed() || w->isUnmovable(false) || w->shieldKind() != 0 || w->shield_list) return false;
  return owner_has_conflict(w);
}

bool route_wire(wire_typ* w, bool astar, bool doubled, bool undo, bool diag, bool diag4) {
  if (!space_pass_routes(w)) return false;
  SpaceRouter& r = *pass_router;
  accumulated_length += octilinear_distance(w->from->x, w->from->y, w->to->x, w->to->y);
  w->setType(WIRE_HIDDEN);
  const int pass = r.pass;
  wire_typ* made = spaceroute_connection(r, w, astar, doubled, undo, diag, diag4, false, true, pass + 1,
                                         std::max(32 - 2 * pass, 5), 0, false);
  w->setType(WIRE_FRESH);
  if (log_level >= 3) redraw();
  return made != nullptr;
}

}  // namespace

int spaceroute_pass(int count, bool astar, bool doubled, bool undo, bool diag, bool diag4) {
  if (design_layer_count < 1) return 1;
  if (!pass_router || pass_router->layerCount() != design_layer_count)
    pass_router = std::make_unique<SpaceRouter>(design_layer_count);
  count = std::max(count, 1);
  // Keepouts and the shapes of the special nets join the index only when a
  // command first needs the whole design there.
  zone_whole_design();
  for (int i = 1; i <= count; ++i) {
    pass_router->pass = i;
    emit_message("infoPassRoute", "Start SpaceTile Route", format_int(i), format_int(count));
    accumulated_length = 0;
    // The connections to route are gathered first: routing one adds wires
    // to its net while the nets are walked.
    // Every pass tries every connection again: one an earlier router gave
    // up on (a connection of the wiring as loaded, or one refilling a pour
    // left) is open here too.
    std::vector<wire_typ*> open;
    for (net_typ* net = net_typ::firstNet(); net; net = net->next)
      for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_ATTEMPTED) w->setType(WIRE_FRESH);
        if (space_pass_routes(w)) open.push_back(w);
      }
    for (wire_typ* w : open) route_wire(w, astar, doubled, undo, diag, diag4);
    if (view_engr) {
      const long long c = pass_router->connectionsRouted;
      out_printf("## Average, Maximum probes was %d,%d\n", c > 0 ? static_cast<int>(pass_router->totalProbes / c) : 0,
                 static_cast<int>(pass_router->maxProbes));
    }
    // The pass counts what the user's own check counts: wire copper inside
    // its own pad is measured against other nets' pads too, so that the
    // figures agree with the files written.
    check_all_conflicts_asked(view_engr ? 1 : 0);
    out_printf("Accumulated diagonal length = %.1f DBU\n", accumulated_length);
    emit_message("infoPassRoute", "End", format_int(i), format_int(count));
    write_status_file_tile();
    redraw();
  }
  return 0;
}

// -- debug dumps ------------------------------------------------------------------------------------

void print_space_probe_chain(const SpaceProbe* p) {
  for (; p; p = p->parent) {
    const octagon_bounds& r = p->_location;
    out_printf(
        "# %s%9s Probe(%s) 0x%08x,  H = %d,  C = %g, z = %d, B=(%10.1f,%10.1f) xlo=%10.1f, ylo=%10.1f, xhi=%10.1f, "
        "yhi=%10.1f\n",
        p->terminated() ? "TERMINATED " : "", name(p->travel), p->fromSide() ? "from" : "to",
        static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 0xffffffffu), p->heapCost, p->cost,
        SpaceRouter::tileLayer(p->tile), p->baseX / 2.0, p->baseY / 2.0, r.xlo / 2.0, r.ylo / 2.0, r.xhi / 2.0,
        r.yhi / 2.0);
  }
}

int space_debug_command(const char* sub, const char* arg) {
  auto is = [](const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
      if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
  };
  if (is(sub, "toggle")) {
    space_debug_keyword(arg);
    return 0;
  }
  if (is(sub, "cycle")) {
    space_debug_via_keyword(arg);
    return 0;
  }
  if (is(sub, "show_parent_chain")) {
    SpaceProbe* shown = pass_router ? pass_router->shownProbe : nullptr;
    if (shown) print_space_probe_chain(shown);
    return 0;
  }
  return 1;
}
