// Giving the paths of a wiring body their end terminals. A written wire
// carries only its copper: which pin, via or junction each end stood on is
// found again from where the ends lie, so that a session or wires file
// read back joins its wiring as it was joined when it was written.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "checks/checks.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "geometry/trapezoid.h"
#include "reader/wiring_section.h"
#include "database/routing/net_merge.h"
#include "database/routing/stub_wire.h"

namespace {

struct open_end {
  wire_typ* wire;
  bool first;  // the end at the chain's first point, else at its last
  int32_t x, y;
  int layer;
};

using end_key = std::tuple<int32_t, int32_t, int>;

// A wire cut after its ends were noted hands its second end to the part
// cut off: the parts by the wire they were cut from.
std::map<const wire_typ*, wire_typ*>& cut_off_parts() {
  static std::map<const wire_typ*, wire_typ*> parts;
  return parts;
}

wire_typ* end_wire(const open_end& e) {
  wire_typ* w = e.wire;
  if (e.first) return w;
  for (auto found = cut_off_parts().find(w); found != cut_off_parts().end(); found = cut_off_parts().find(w))
    w = found->second;
  return w;
}

void tie(const open_end& e, term_typ* t) {
  if (e.first) e.wire->setTermFrom(t, false);
  else end_wire(e)->setTermTo(t, false);
}

term_typ* other_end_term(const open_end& e) { return e.first ? e.wire->termTo() : end_wire(e)->termFrom(); }

bool on_layer(const term_typ* t, int layer) { return layer >= t->zlo && layer <= t->zhi; }

// The net's pin or via standing at the point on the layer, a pin first. The
// net's own list is searched: the read vias are not in the zone index yet.
term_typ* terminal_at(net_typ* net, int32_t x, int32_t y, int layer) {
  term_typ* via = nullptr;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->x != x || t->y != y || !on_layer(t, layer)) continue;
    if (t->isPinOrSmd()) return t;
    if (t->isVia() && !via) via = t;
  }
  return via;
}

bool wired_together(const net_typ* net, const term_typ* a, const term_typ* b) {
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->shape && w->state() != WIRE_DELETED && ((w->from == a && w->to == b) || (w->from == b && w->to == a)))
      return true;
  return false;
}

void lay_point_wire(net_typ* net, term_typ* a, term_typ* b, int layer, int32_t width) {
  shape_typ* point = new_shape();
  init_path_shape(point, a->x, a->y, a->x, a->y, width, layer);
  if (!add_wire(a, b, width, layer, net, point, nullptr, false)) delete_shape_chain(point, false);
}

// Pads of the net centred on one point are one copper there, and the
// router joins them with a wire of no length, which no file writes: a wire
// end read back on such a point is tied to one of them, and the wire of no
// length is laid again to each other, unless wiring already joins the two.
void join_pads_at(net_typ* net, term_typ* t, int layer, int32_t width) {
  for (term_typ* other = net->first_term; other; other = other->pterm) {
    if (other == t || !other->isPinOrSmd() || other->x != t->x || other->y != t->y || !on_layer(other, layer)) continue;
    if (!wired_together(net, t, other)) lay_point_wire(net, t, other, layer, width);
  }
}

// A stack of the net's vias at one point, each on its own span of layers,
// is joined where one span meets the next by a wire of no length, which no
// file writes either: read back, the stack would be vias standing apart on
// one point, cut off from each other and in conflict with each other.
// Each via is joined to the next one up that shares a layer with it.
void join_stacked_vias(net_typ* net) {
  std::vector<term_typ*> vias;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia()) vias.push_back(t);
  std::stable_sort(vias.begin(), vias.end(), [](const term_typ* a, const term_typ* b) {
    return std::tie(a->x, a->y, a->zlo, a->zhi) < std::tie(b->x, b->y, b->zlo, b->zhi);
  });
  for (size_t i = 0; i + 1 < vias.size(); ++i) {
    term_typ* low = vias[i];
    term_typ* high = vias[i + 1];
    if (low->x != high->x || low->y != high->y || high->zlo > low->zhi) continue;
    const int layer = high->zlo;
    if (wired_together(net, low, high)) continue;
    // The design's own wire of no length there came in with both its ends
    // on the via found first at the point: it is the one that joins them.
    wire_typ* point = nullptr;
    for (wire_typ* w = net->first_wire; w && !point; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->isPointWire() && w->from == w->to && (w->from == low || w->from == high) &&
          w->shape->zlo == layer && w->shape->xpt == low->x && w->shape->ypt == low->y)
        point = w;
    if (point) point->setTermTo(point->from == low ? high : low, false);
    else lay_point_wire(net, low, high, layer, layer_default_wire_width(layer));
  }
}

// The disc meets the shape's copper. A round pad is measured as a circle:
// the general test takes it for its box, whose corners would claim a wire
// end that stops well clear of the pad.
bool disc_meets_copper(int32_t x, int32_t y, int32_t r, const shape_typ* s) {
  if (s->shapeKind() != CIRCLE) return disc_shape_test(x, y, r, s);
  const double reach = static_cast<double>(r) + s->diameter / 2.0;
  return std::hypot(static_cast<double>(x) - s->xpt, static_cast<double>(y) - s->ypt) <= reach;
}

// The disc meets the exact outline of a pad whose router pieces differ from
// its copper: a wire end may lie in a slanted corner the pieces leave out,
// or on a square corner of pieces round a rim, outside the copper.
bool disc_meets_outline(int32_t x, int32_t y, int32_t r, const term_typ* t, int layer) {
  const std::vector<term_outline>* outlines = term_outlines(t);
  if (!outlines) return false;
  const double px = static_cast<double>(x) - t->x, py = static_cast<double>(y) - t->y;
  for (const term_outline& o : *outlines) {
    if (layer < o.zlo || layer > o.zhi || o.corners.size() < 3) continue;
    const double reach = static_cast<double>(r) + o.width / 2.0;
    bool inside = false;
    const size_t n = o.corners.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const double xi = o.corners[i].first, yi = o.corners[i].second;
      const double xj = o.corners[j].first, yj = o.corners[j].second;
      if ((yi > py) != (yj > py) && px < xj + (py - yj) * (xi - xj) / (yi - yj)) inside = !inside;
      const double ex = xi - xj, ey = yi - yj, length2 = ex * ex + ey * ey;
      double u = length2 > 0 ? ((px - xj) * ex + (py - yj) * ey) / length2 : 0.0;
      u = std::clamp(u, 0.0, 1.0);
      if (std::hypot(px - (xj + u * ex), py - (yj + u * ey)) <= reach) return true;
    }
    if (inside) return true;
  }
  return false;
}

// A grid of cells over a set of boxes, about one box to a cell, each box
// filed by its number in the cells it meets; a box over many cells goes to
// the wide list instead, which every question walks.
struct box_grid {
  static constexpr int kMaxSide = 256;
  static constexpr int kWideCells = 16;

  int side = 1;
  int64_t x0 = 0, y0 = 0, cell_width = 1, cell_height = 1;
  std::vector<std::vector<uint32_t>> cells{1};
  std::vector<uint32_t> wide;

  // An empty grid over the bounds (none when xlo > xhi) for count boxes.
  void lay(int64_t xlo, int64_t ylo, int64_t xhi, int64_t yhi, size_t count) {
    const bool empty = xlo > xhi;
    side = empty ? 1 : std::clamp(static_cast<int>(std::sqrt(static_cast<double>(count))), 1, kMaxSide);
    x0 = empty ? 0 : xlo;
    y0 = empty ? 0 : ylo;
    cell_width = empty ? 1 : (xhi - xlo) / side + 1;
    cell_height = empty ? 1 : (yhi - ylo) / side + 1;
    cells.assign(static_cast<size_t>(side) * static_cast<size_t>(side), {});
    wide.clear();
  }

  // A coordinate's column or row, those outside the grid in its edge ones.
  int column(int64_t x) const { return static_cast<int>(std::clamp<int64_t>((x - x0) / cell_width, 0, side - 1)); }
  int row(int64_t y) const { return static_cast<int>(std::clamp<int64_t>((y - y0) / cell_height, 0, side - 1)); }
  std::vector<uint32_t>& cell(int col, int r) { return cells[static_cast<size_t>(r) * static_cast<size_t>(side) + col]; }

  void file(uint32_t i, int64_t xlo, int64_t ylo, int64_t xhi, int64_t yhi) {
    const int c0 = column(xlo), c1 = column(xhi), r0 = row(ylo), r1 = row(yhi);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > std::max(kWideCells, side)) {
      wide.push_back(i);
      return;
    }
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) cell(c, r).push_back(i);
  }
};

// The pins and vias of one net in the order of its terminal list, each with
// a box that holds all of its copper (its pieces and its exact outlines),
// filed in a grid over the net. Every loose wire end of a net is asked which
// pad holds it, and a net of many pads would measure every pad for every
// end: only the pads whose boxes come within reach of the end are measured.
// Tying the ends adds only junctions to the net, which the questions pass
// over; a pin or via added since the index was made makes it again.
class net_pad_boxes {
 public:
  explicit net_pad_boxes(net_typ* net) : net_(net) {}

  net_typ* net() const { return net_; }

  // Calls visit(term) for each pin or via of the net, in the net's list
  // order, whose copper box comes within reach of the point.
  template <typename Visit>
  void near(int32_t x, int32_t y, int32_t reach, Visit visit) {
    catch_up();
    const int64_t r = std::max<int32_t>(reach, 0);
    found_.clear();
    const int c0 = grid_.column(x - r), c1 = grid_.column(x + r), r0 = grid_.row(y - r), r1 = grid_.row(y + r);
    for (int rw = r0; rw <= r1; ++rw)
      for (int c = c0; c <= c1; ++c) {
        const std::vector<uint32_t>& cell = grid_.cell(c, rw);
        found_.insert(found_.end(), cell.begin(), cell.end());
      }
    found_.insert(found_.end(), grid_.wide.begin(), grid_.wide.end());
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    for (uint32_t i : found_) {
      const entry& e = entries_[i];
      if (x < e.xlo - r || x > e.xhi + r || y < e.ylo - r || y > e.yhi + r) continue;
      visit(e.term);
    }
  }

 private:
  struct entry {
    term_typ* term;
    int64_t xlo, ylo, xhi, yhi;
  };

  static bool is_pad(const term_typ* t) { return t->isPinOrSmd() || t->isVia(); }

  // A box holding every point at which a disc of no radius meets the
  // terminal's copper as terminal_covering measures it, a unit wider all
  // round for the rounding of its tests.
  static entry entry_of(term_typ* t) {
    entry e{t, INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    auto take = [&e](int64_t xlo, int64_t ylo, int64_t xhi, int64_t yhi) {
      e.xlo = std::min(e.xlo, xlo - 1), e.ylo = std::min(e.ylo, ylo - 1);
      e.xhi = std::max(e.xhi, xhi + 1), e.yhi = std::max(e.yhi, yhi + 1);
    };
    for (const shape_typ* s = t->shape; s; s = s->next) {
      take(s->xlo, s->ylo, s->xhi, s->yhi);
      const int64_t h = s->diameter / 2 + 1;
      switch (s->shapeKind()) {
        case PATH:
          take(std::min(s->xpt, s->xsize) - h, std::min(s->ypt, s->ysize) - h, std::max(s->xpt, s->xsize) + h,
               std::max(s->ypt, s->ysize) + h);
          break;
        case CIRCLE:
          take(s->xpt - h, s->ypt - h, s->xpt + h, s->ypt + h);
          break;
        case TRIANGLE:
        case TRAPEZOID: {
          corner_point p[4];
          triangle_vertices(s, p[0], p[1], p[2], p[3]);
          for (const corner_point& c : p) take(c.x, c.y, c.x, c.y);
          break;
        }
        default:
          break;
      }
    }
    if (const std::vector<term_outline>* outlines = term_outlines(t))
      for (const term_outline& o : *outlines) {
        const int64_t h = o.width / 2 + 1;
        for (const auto& [cx, cy] : o.corners)
          take(int64_t{t->x} + cx - h, int64_t{t->y} + cy - h, int64_t{t->x} + cx + h, int64_t{t->y} + cy + h);
      }
    return e;
  }

  // The whole index again, when new, or when a pin or via came to the head
  // of the net's list or its old head left the list.
  void catch_up() {
    if (built_ && net_->first_term == head_) return;
    if (built_) {
      const term_typ* t = net_->first_term;
      bool pads_added = false;
      for (; t && t != head_; t = t->pterm) pads_added = pads_added || is_pad(t);
      if (t == head_ && !pads_added) {
        head_ = net_->first_term;
        return;
      }
    }
    build();
  }

  void build() {
    built_ = true;
    head_ = net_->first_term;
    entries_.clear();
    for (term_typ* t = net_->first_term; t; t = t->pterm)
      if (is_pad(t)) entries_.push_back(entry_of(t));
    int64_t xlo = INT64_MAX, ylo = INT64_MAX, xhi = INT64_MIN, yhi = INT64_MIN;
    for (const entry& e : entries_)
      if (e.xlo <= e.xhi)
        xlo = std::min(xlo, e.xlo), xhi = std::max(xhi, e.xhi), ylo = std::min(ylo, e.ylo), yhi = std::max(yhi, e.yhi);
    grid_.lay(xlo, ylo, xhi, yhi, entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
      const entry& e = entries_[i];
      // A terminal without copper is never found.
      if (e.xlo <= e.xhi) grid_.file(static_cast<uint32_t>(i), e.xlo, e.ylo, e.xhi, e.yhi);
    }
  }

  net_typ* net_;
  bool built_ = false;
  const term_typ* head_ = nullptr;
  std::vector<entry> entries_;  // in the net's list order
  box_grid grid_;
  std::vector<uint32_t> found_;
};

// A pin or via of the net whose copper on the layer comes within `reach` of
// the point: a wire may end anywhere on a pad, not only at its centre.
// Pads of one part may overlap (a through pad over the pads of one pin on
// each side, or the long pads of a connector), so an end may lie in more
// than one: the pad whose centre is nearest is the one the wire was drawn
// to. `skip`, the terminal at the wire's other end, is taken only when no
// other pad holds the end: a short wire may end inside the pad it starts
// from too.
term_typ* terminal_covering(net_pad_boxes& pads, int32_t x, int32_t y, int layer, int32_t reach = 0,
                            const term_typ* skip = nullptr) {
  // The shape tests widen by the check's clearance, which is left at
  // whatever the last check used: copper is copper here.
  const int32_t clearance = check_clearance();
  set_check_clearance(0);
  term_typ* found = nullptr;
  bool skip_covers = false;
  double nearest = 0;
  pads.near(x, y, reach, [&](term_typ* t) {
    if (!on_layer(t, layer)) return;
    // A piece an exact outline holds speaks through the outline.
    const std::vector<term_outline>* outlines = term_outlines(t);
    bool covers = false;
    for (const shape_typ* s = t->shape; s && !covers; s = s->next)
      covers = layer >= s->zlo && layer <= s->zhi && !(outlines && outline_holding(s, layer, *outlines, t) >= 0) &&
               disc_meets_copper(x, y, reach, s);
    if (!covers) covers = disc_meets_outline(x, y, reach, t, layer);
    if (!covers) return;
    if (t == skip) {
      skip_covers = true;
      return;
    }
    const double d = std::hypot(static_cast<double>(x) - t->x, static_cast<double>(y) - t->y);
    if (!found || d < nearest) found = t, nearest = d;
  });
  set_check_clearance(clearance);
  return found ? found : skip_covers ? const_cast<term_typ*>(skip) : nullptr;
}

// A pin or via of the net that the copper of the wire's end disc touches.
term_typ* terminal_under_end_copper(net_pad_boxes& pads, const open_end& e) {
  return terminal_covering(pads, e.x, e.y, e.layer, end_wire(e)->width / 2, other_end_term(e));
}

// A pour or wiring polygon of the net whose copper on the layer holds the
// end: a wire routed into a pour stops anywhere inside it, and the router
// tied it there. A polygon piece is skipped: the shape test takes it for its
// box.
term_typ* metal_holding(net_typ* net, const open_end& e) {
  const int32_t clearance = check_clearance();
  set_check_clearance(0);
  term_typ* found = nullptr;
  for (term_typ* t = net->first_term; t && !found; t = t->pterm) {
    if (t->node() != METAL || !on_layer(t, e.layer)) continue;
    for (const shape_typ* s = t->shape; s && !found; s = s->next)
      if (e.layer >= s->zlo && e.layer <= s->zhi && s->shapeKind() != POLYGON && disc_meets_copper(e.x, e.y, 0, s))
        found = t;
  }
  set_check_clearance(clearance);
  return found;
}

bool is_straight_path(const shape_typ* s) {
  return s->isPath() && !(s->dir() >= DIR_ARC_UR && s->dir() <= DIR_ARC_UL);
}

// The point lies on the centre line of the segment, strictly between its ends.
bool inside_segment(const shape_typ* s, int32_t x, int32_t y) {
  if ((x == s->xpt && y == s->ypt) || (x == s->xsize && y == s->ysize)) return false;
  if (x < std::min(s->xpt, s->xsize) || x > std::max(s->xpt, s->xsize)) return false;
  if (y < std::min(s->ypt, s->ysize) || y > std::max(s->ypt, s->ysize)) return false;
  const int64_t cross = (int64_t{s->xsize} - s->xpt) * (int64_t{y} - s->ypt) -
                        (int64_t{s->ysize} - s->ypt) * (int64_t{x} - s->xpt);
  return cross == 0;
}

// Cuts the wire between the shape and the one after it, where the junction
// stands: the wire ends at the junction and a new wire carries the rest.
void split_at_bend(wire_typ* w, shape_typ* s, term_typ* junction) {
  shape_typ* rest = s->next;
  s->next = nullptr;
  wire_typ* added = add_wire(junction, w->to, w->width, w->layer, w->net(), rest, w, false);
  if (!added) {
    s->next = rest;
    return;
  }
  added->setType(w->state());
  w->setTermTo(junction, false);
  cut_off_parts()[w] = added;
}

// The shape of the wire that passes through the point on one of the
// layers, at a bend or inside a segment, without ending there; none when
// the wire does not pass there.
shape_typ* passing_shape_of(wire_typ* w, int32_t x, int32_t y, int zlo, int zhi) {
  // Ending there, the wire joins the junction as one of the meeting ends.
  if (w->shape->xpt == x && w->shape->ypt == y) return nullptr;
  // One walk of the chain finds the first passing shape and the last
  // shape: the read-back asks this for every open end of a net.
  shape_typ* passing = nullptr;
  const shape_typ* last = w->shape;
  for (shape_typ* s = w->shape; s; s = s->next) {
    last = s;
    if (passing || s->zlo < zlo || s->zlo > zhi || !is_straight_path(s)) continue;
    const bool bend = s->next && s->xsize == x && s->ysize == y && s->next->zlo == s->zlo;
    if (bend || inside_segment(s, x, y)) passing = s;
  }
  if (!passing || (last->xsize == x && last->ysize == y)) return nullptr;
  return passing;
}

// The wires of one net in the order of its wire list, each with the box
// and layers of the straight segments of its chain, filed in a grid of
// cells over the net. Every via of a net is asked which wires pass through
// it, and a net of many vias has many wires: only the wires whose boxes
// meet the via's cell are looked at. Cutting a wire only shortens its
// chain, so a box made before a cut still holds the wire; the parts cut
// off are new wires at the head of the list, which the index takes in when
// it is next asked.
class net_wire_boxes {
 public:
  explicit net_wire_boxes(net_typ* net) : net_(net) {}

  // The first wire of the net's list, other than skip and those refused,
  // with a shape passing through the point on one of the layers (see
  // passing_shape_of), and that shape.
  shape_typ* passing(int32_t x, int32_t y, int zlo, int zhi, const wire_typ* skip, wire_typ** wire,
                     const std::vector<const wire_typ*>* refused = nullptr) {
    catch_up();
    // Entries are numbered from the tail of the net's list: the larger
    // number is the earlier wire. The cell's entries and the wide ones are
    // walked together from their largest numbers down.
    const std::vector<uint32_t>& cell = grid_.cell(grid_.column(x), grid_.row(y));
    auto c = cell.rbegin();
    auto w = grid_.wide.rbegin();
    while (c != cell.rend() || w != grid_.wide.rend()) {
      uint32_t i;
      if (w == grid_.wide.rend() || (c != cell.rend() && *c > *w)) i = *c++;
      else i = *w++;
      const entry& e = entries_[i];
      if (x < e.xlo || x > e.xhi || y < e.ylo || y > e.yhi || zhi < e.zlo || zlo > e.zhi) continue;
      wire_typ* candidate = e.wire;
      if (candidate == skip || !candidate->shape || candidate->state() == WIRE_DELETED) continue;
      if (refused && std::find(refused->begin(), refused->end(), candidate) != refused->end()) continue;
      if (shape_typ* s = passing_shape_of(candidate, x, y, zlo, zhi)) {
        *wire = candidate;
        return s;
      }
    }
    return nullptr;
  }

 private:
  struct entry {
    wire_typ* wire;
    int32_t xlo, ylo, xhi, yhi;
    int zlo, zhi;
  };

  static entry entry_of(wire_typ* w) {
    // A wire without shapes yet takes the whole board: it is tested as it
    // stands whenever it is reached.
    if (!w->shape) return {w, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT_MIN, INT_MAX};
    entry e{w, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT_MAX, INT_MIN};
    for (const shape_typ* s = w->shape; s; s = s->next) {
      if (!is_straight_path(s)) continue;
      e.xlo = std::min({e.xlo, s->xpt, s->xsize});
      e.xhi = std::max({e.xhi, s->xpt, s->xsize});
      e.ylo = std::min({e.ylo, s->ypt, s->ysize});
      e.yhi = std::max({e.yhi, s->ypt, s->ysize});
      e.zlo = std::min(e.zlo, static_cast<int>(s->zlo));
      e.zhi = std::max(e.zhi, static_cast<int>(s->zlo));
    }
    return e;
  }

  void file(size_t i) {
    const entry& e = entries_[i];
    if (e.xlo > e.xhi) return;  // no straight segment: it passes nowhere
    grid_.file(static_cast<uint32_t>(i), e.xlo, e.ylo, e.xhi, e.yhi);
  }

  // The grid over the boxes of the entries: about one wire to a cell.
  void lay_grid() {
    int64_t xlo = INT64_MAX, ylo = INT64_MAX, xhi = INT64_MIN, yhi = INT64_MIN;
    for (const entry& e : entries_)
      if (e.xlo <= e.xhi && e.xlo != INT32_MIN)
        xlo = std::min<int64_t>(xlo, e.xlo), xhi = std::max<int64_t>(xhi, e.xhi), ylo = std::min<int64_t>(ylo, e.ylo),
        yhi = std::max<int64_t>(yhi, e.yhi);
    grid_.lay(xlo, ylo, xhi, yhi, entries_.size());
  }

  // Takes in the wires put at the head of the net's list since the last
  // question; the whole list again when its old head is gone from it.
  void catch_up() {
    wire_typ* head = entries_.empty() ? nullptr : entries_.back().wire;
    if (built_ && net_->first_wire == head) return;
    std::vector<wire_typ*> added;
    wire_typ* w = net_->first_wire;
    for (; w && (!built_ || w != head); w = w->next_in_net) added.push_back(w);
    if (built_ && w != head) {
      entries_.clear();
      built_ = false;
      catch_up();
      return;
    }
    const bool fresh = !built_;
    built_ = true;
    const size_t first_new = fresh ? 0 : entries_.size();
    for (auto a = added.rbegin(); a != added.rend(); ++a) entries_.push_back(entry_of(*a));
    if (fresh) lay_grid();
    for (size_t i = first_new; i < entries_.size(); ++i) file(i);
  }

  net_typ* net_;
  bool built_ = false;
  // Reversed: the head of the net's list last, where new wires are added.
  std::vector<entry> entries_;
  box_grid grid_;
};

// Cuts the wire of the passing shape around the junction, which then joins
// its two parts.  False when the wire could not be cut there.
bool cut_at(wire_typ* w, shape_typ* s, term_typ* junction) {
  if (s->next && s->xsize == junction->x && s->ysize == junction->y) {
    const term_typ* before = w->termTo();
    split_at_bend(w, s, junction);
    return w->termTo() != before;
  }
  if (!make_tjunction(s, junction, false, nullptr)) return false;
  cut_off_parts()[w] = last_created_wire();
  return true;
}

// Cuts every wire of the net that passes through the junction on one of
// the layers: overlapping wires all meet there, so that reading the result
// again finds nothing more to cut.  A wire that cannot be cut there is
// passed over, not asked again.
void cut_passing_wires(net_wire_boxes& wires, int zlo, int zhi, const wire_typ* skip, term_typ* junction) {
  wire_typ* w = nullptr;
  std::vector<const wire_typ*> refused;
  while (shape_typ* s = wires.passing(junction->x, junction->y, zlo, zhi, skip, &w, &refused))
    if (!cut_at(w, s, junction)) refused.push_back(w);
}

// A new junction at the end where other wires of the net pass through it,
// those wires cut there; none when no wire passes.
term_typ* junction_inside_wire(net_typ* net, net_wire_boxes& wires, const open_end& e) {
  wire_typ* w = nullptr;
  if (!wires.passing(e.x, e.y, e.layer, e.layer, e.wire, &w)) return nullptr;
  term_typ* junction = create_pseudo_term(e.x, e.y, e.layer, net, true);
  if (junction) cut_passing_wires(wires, e.layer, e.layer, e.wire, junction);
  return junction;
}

// A junction for an end a unit or two off the centre line of another wire's
// segment: a T the router made on a slanted segment is written with its end
// rounded to the grid beside the line, and would be read back as a loose end
// although it was joined when written. The nearest such segment is cut where
// the end projects onto it. An end farther inside the copper is a designer's
// overlap, read as it always was; one near a segment's own ends is left to
// the tests for touching ends.
constexpr double kRoundingReach = 3.0;

term_typ* junction_in_wire_copper(net_typ* net, const open_end& e) {
  wire_typ* best_wire = nullptr;
  shape_typ* best = nullptr;
  double best_distance = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w == e.wire || w == end_wire(e) || !w->shape || w->state() == WIRE_DELETED) continue;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (s->zlo != e.layer || !is_straight_path(s)) continue;
      const double dx = static_cast<double>(s->xsize) - s->xpt, dy = static_cast<double>(s->ysize) - s->ypt;
      const double length = std::hypot(dx, dy);
      if (length <= 0) continue;
      const double along = project_point_on_segment(e.x, e.y, s);
      const double half = s->diameter / 2.0;
      // Projected within half a width of either end, the end meets the
      // segment's end copper, not its side.
      if (along * length <= half || (1.0 - along) * length <= half) continue;
      const double distance = std::hypot(e.x - (s->xpt + along * dx), e.y - (s->ypt + along * dy));
      if (distance > kRoundingReach || (best && distance >= best_distance)) continue;
      best_wire = w, best = s, best_distance = distance;
    }
  }
  if (!best) return nullptr;
  term_typ* junction = create_pseudo_term(e.x, e.y, e.layer, net, true);
  if (junction) cut_at(best_wire, best, junction);
  return junction;
}

// One end lies in the copper of the other's end: within half a width of it.
bool ends_touch(const open_end& a, const open_end& b) {
  if (a.layer != b.layer || a.wire == b.wire) return false;
  const double reach = std::max(a.wire->width, b.wire->width) / 2.0;
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y) <= reach;
}

// The terminal of another wire's tied end whose copper holds the end: the
// nearest such.  The terminal the wire's own other end is tied to is passed
// over: a short wire ends inside the copper of its neighbours there, and
// taking that terminal would leave the end loose where another wire passes
// under it, to be cut there only when the wiring is read again.
term_typ* tied_end_touching(net_typ* net, const open_end& e) {
  const term_typ* own_other_end = other_end_term(e);
  term_typ* best = nullptr;
  double best_distance = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w == e.wire || !w->shape || w->state() == WIRE_DELETED) continue;
    const shape_typ* last = w->lastShape();
    const open_end ends[2] = {{w, true, w->shape->xpt, w->shape->ypt, w->shape->zlo},
                              {w, false, last->xsize, last->ysize, last->zlo}};
    for (const open_end& o : ends) {
      term_typ* t = o.first ? w->termFrom() : w->termTo();
      if (!t || t == own_other_end || !ends_touch(e, o)) continue;
      const double d = std::hypot(static_cast<double>(e.x) - o.x, static_cast<double>(e.y) - o.y);
      if (!best || d < best_distance) best = t, best_distance = d;
    }
  }
  return best;
}

// A via that a wire passes through on one of its layers joins that wire
// there, whether or not other wires end at it: left alone, a via no wire
// ends at would be dropped as dangling, and one that wires on its other
// layers end at would stand apart from the wire its copper sits on.
void tie_vias_on_wires(net_typ* net, net_wire_boxes& wires) {
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia()) cut_passing_wires(wires, t->zlo, t->zhi, nullptr, t);
}

void tie_net_wire_ends(net_typ* net) {
  // First the ends at a pin or via. A point wire on a via ties both its ends
  // to the via: it was written so, and the via keeps a wire.
  std::vector<open_end> open;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!w->shape || w->state() == WIRE_DELETED) continue;
    const shape_typ* first = w->shape;
    const shape_typ* last = w->lastShape();
    const open_end ends[2] = {{w, true, first->xpt, first->ypt, first->zlo},
                              {w, false, last->xsize, last->ysize, last->zlo}};
    for (const open_end& e : ends) {
      if (e.first ? w->termFrom() : w->termTo()) continue;
      if (term_typ* t = terminal_at(net, e.x, e.y, e.layer)) {
        tie(e, t);
        if (t->isPinOrSmd()) join_pads_at(net, t, e.layer, w->width);
      } else {
        open.push_back(e);
      }
    }
  }
  join_stacked_vias(net);
  net_wire_boxes wires(net);
  if (open.empty()) {
    tie_vias_on_wires(net, wires);
    return;
  }
  // Ends that meet each other, or a junction the net already has, share
  // one junction; a wire passing through where they meet is cut there.
  std::map<end_key, std::vector<const open_end*>> meeting;
  for (const open_end& e : open) meeting[{e.x, e.y, e.layer}].push_back(&e);
  net_pad_boxes pads(net);
  std::map<end_key, term_typ*> junctions;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->node() == XYZ) junctions.emplace(end_key{t->x, t->y, t->zlo}, t);
  std::vector<open_end> lone;
  for (auto& [key, ends] : meeting) {
    term_typ* junction = nullptr;
    if (auto found = junctions.find(key); found != junctions.end()) junction = found->second;
    else if (ends.size() > 1) junction = terminal_covering(pads, std::get<0>(key), std::get<1>(key), std::get<2>(key));
    // Three or more ends that meet inside a via away from its centre, one
    // of them on a short wire that runs on to the via itself, met at a
    // junction of their own, a T the router made there: the short wire is
    // what joins them to the via, and tying them all to it would lose that
    // junction (and the checker would take the via for the copper of their
    // ends).  Two such ends are a wire drawn into the via in two pieces, and
    // ends in a pad or of protected wiring are a designer's drawing, which
    // the terminal joins as it always did.
    if (junction && junction->isVia() && ends.size() > 2 &&
        (junction->x != std::get<0>(key) || junction->y != std::get<1>(key)) &&
        std::none_of(ends.begin(), ends.end(), [](const open_end* e) { return e->wire->fixed(); }) &&
        std::any_of(ends.begin(), ends.end(), [&](const open_end* e) { return other_end_term(*e) == junction; }))
      junction = nullptr;
    if (!junction && ends.size() > 1) junction = junction_inside_wire(net, wires, *ends.front());
    if (!junction && ends.size() > 1)
      junction = create_pseudo_term(std::get<0>(key), std::get<1>(key), std::get<2>(key), net, true);
    if (!junction) {
      for (const open_end* e : ends) lone.push_back(*e);
      continue;
    }
    for (const open_end* e : ends) tie(*e, junction);
  }
  // A lone end: on a pad or via away from its centre, inside the copper of
  // another wire's end, or a T on another wire.
  std::vector<term_typ*> lone_terms(lone.size(), nullptr);
  for (size_t i = 0; i < lone.size(); ++i) {
    const open_end& e = lone[i];
    term_typ* t = lone_terms[i];
    if (!t) t = terminal_covering(pads, e.x, e.y, e.layer, 0, other_end_term(e));
    // An end in the pad the wire starts from joins a pad that overlaps it
    // when its copper reaches one; else it is left as it is.
    if (t && t == other_end_term(e)) {
      term_typ* beside = terminal_under_end_copper(pads, e);
      if (beside && beside != t) tie(e, beside);
      continue;
    }
    if (!t) t = tied_end_touching(net, e);
    if (!t) {
      for (size_t j = i + 1; j < lone.size() && !t; ++j)
        if (!lone_terms[j] && ends_touch(e, lone[j])) t = create_pseudo_term(e.x, e.y, e.layer, net, true);
    }
    if (!t) t = junction_inside_wire(net, wires, e);
    // The router ends a wire where its copper meets the pad, and the centre
    // line may stop just short of a pad's rounded edge.
    if (!t) t = terminal_under_end_copper(pads, e);
    if (!t) t = metal_holding(net, e);
    if (!t) t = junction_in_wire_copper(net, e);
    // A loose end stays open here: its junction point is made by the repair
    // of wire-end terminals in the routing-data refresh, which a load does
    // not run yet.
    if (!t || t == other_end_term(e)) continue;
    tie(e, t);
    if (t->node() == XYZ)
      for (size_t j = i + 1; j < lone.size(); ++j)
        if (!lone_terms[j] && ends_touch(e, lone[j])) lone_terms[j] = t;
  }
  tie_vias_on_wires(net, wires);
}

}  // namespace

std::vector<term_typ*> pads_holding(net_typ* net, const std::vector<layer_point>& points) {
  std::vector<term_typ*> found;
  found.reserve(points.size());
  net_pad_boxes pads(net);
  for (const layer_point& p : points) found.push_back(terminal_covering(pads, p.x, p.y, p.layer));
  return found;
}

void tie_read_wire_ends() {
  // A path is read without end terminals, and the vias and wires it meets
  // may come after it in the file: once the whole body is in, each end is
  // tied to what it meets. A via left without wires would be taken for a
  // dangling one on load and dropped.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) tie_net_wire_ends(n);
  cut_off_parts().clear();
}

void count_read_nets_and_terminals(int* nets, int* terminals) {
  *nets = *terminals = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    ++*nets;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() != XYZ) ++*terminals;
  }
}
