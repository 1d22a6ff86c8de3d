#include "route/pairs/pair_partner.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/maze/via_services.h"
#include "route/pairs/pair_pitch.h"

namespace dp_beside {

int sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The unit direction of an axis-parallel segment; (0, 0) otherwise.
void unit_of(const dp_path_point& a, const dp_path_point& b, int* ux, int* uy) {
  *ux = *uy = 0;
  if (a.y == b.y && a.x != b.x) *ux = sign(int64_t{b.x} - a.x);
  if (a.x == b.x && a.y != b.y) *uy = sign(int64_t{b.y} - a.y);
}

int path_dir(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2) return y2 > y1 ? DIR_N : DIR_S;
  return x2 > x1 ? DIR_E : DIR_W;
}

bool on_layer(const term_typ* t, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) return true;
  return false;
}

int64_t dist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  return dx * dx + dy * dy;
}

bool live_wiring(const wire_typ* w) { return w->state() != WIRE_DELETED && w->shape && w->from && w->to; }

// The partner's wires from the pin nearest one point to the pin nearest
// another, each with whether it runs backwards; empty when they do not
// make one unbranched string between pins.
struct partner_string {
  std::vector<std::pair<wire_typ*, bool>> wires;
  term_typ* start = nullptr;
  term_typ* end = nullptr;
};

term_typ* nearest_pin(net_typ* net, int32_t x, int32_t y) {
  term_typ* best = nullptr;
  int64_t best_d = std::numeric_limits<int64_t>::max();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live_wiring(w)) continue;
    for (term_typ* t : {w->from, w->to}) {
      if (!t->isPinOrSmd()) continue;
      const int64_t d = dist2(t->x, t->y, x, y);
      if (d < best_d) best_d = d, best = t;
    }
  }
  return best;
}

partner_string find_partner_string(net_typ* net, const term_typ* from, const term_typ* to) {
  partner_string s;
  s.start = nearest_pin(net, from->x, from->y);
  s.end = nearest_pin(net, to->x, to->y);
  if (!s.start || !s.end || s.start == s.end) return {};
  term_typ* at = s.start;
  std::vector<wire_typ*> used;
  for (int steps = 0; at != s.end && steps < 64; ++steps) {
    wire_typ* next = nullptr;
    int ways = 0;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!live_wiring(w) || (w->from != at && w->to != at)) continue;
      if (std::find(used.begin(), used.end(), w) != used.end()) continue;
      ++ways;
      next = w;
    }
    // A pin may carry other wiring of its net; along the string a via joins
    // exactly two wires.
    if (!next || (at != s.start && ways != 1)) return {};
    const bool backwards = next->to == at;
    used.push_back(next);
    s.wires.push_back({next, backwards});
    at = backwards ? next->from : next->to;
    if (at != s.end && !at->isVia()) return {};
  }
  if (at != s.end) return {};
  return s;
}

// The wire's corners in the direction of travel.
std::vector<dp_path_point> wire_corners(const wire_typ* w, bool backwards) {
  std::vector<dp_path_point> pts;
  for (const shape_typ* sh = w->shape; sh; sh = sh->next) {
    if (pts.empty()) pts.push_back({sh->xpt, sh->ypt, w->layer});
    pts.push_back({sh->xsize, sh->ysize, w->layer});
  }
  if (backwards) std::reverse(pts.begin(), pts.end());
  return pts;
}

// Adds the corners from the point to the target, turning once when they
// are not in line: the leg that meets the target runs the way the path
// goes on from it (horizontal with along_x, else vertical).
void join_corner(std::vector<dp_path_point>* pts, dp_path_point from, dp_path_point to, bool along_x) {
  if (from.x != to.x && from.y != to.y) pts->push_back(along_x ? dp_path_point{from.x, to.y, to.layer}
                                                               : dp_path_point{to.x, from.y, to.layer});
}

struct laid_wiring {
  std::vector<wire_typ*> wires;
  std::vector<term_typ*> vias;
};

void take_back(laid_wiring& laid, wire_typ* connection, term_typ* from, term_typ* to, int layer, int32_t width,
               int state) {
  for (wire_typ* w : laid.wires) {
    for (shape_typ* s = w->shape; s; s = s->next) unzone_shape(s);
    if (w->shape) delete_shape_chain(w->shape, false);
    w->shape = nullptr;
    w->run_link = nullptr;
    if (w != connection) delete_wire(w, true);
  }
  connection->setTerms(from, to, true);
  connection->layer = static_cast<uint8_t>(layer);
  connection->width = width;
  connection->setType(state);
  for (term_typ* v : laid.vias) remove_drawn_terminal(v);
}

// The wire's shapes along the corners, zoned; false when it meets anything.
bool shape_wire(wire_typ* w, const std::vector<dp_path_point>& pts, int layer, int32_t width) {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const dp_path_point& a = pts[i];
    const dp_path_point& b = pts[i + 1];
    if (a.x == b.x && a.y == b.y) continue;
    shape_typ* s = create_path_shape(w, OBJ_WIRE, a.x, a.y, b.x, b.y, width, path_dir(a.x, a.y, b.x, b.y), layer);
    s->next = nullptr;
    (tail ? tail->next : head) = s;
    tail = s;
  }
  w->shape = head;
  if (!head) return false;
  for (shape_typ* s = head; s; s = s->next) zone_add_shape(s);
  return !list_has_conflict(head, 0, 0);
}

// The partner's path with what laying beside it needs: where each of its
// wires ends in it, their layers and widths, the pitch, and which way the
// joins to the pins turn.
struct laid_path {
  const std::vector<dp_path_point>& path;
  const std::vector<size_t>& wire_end;
  const std::vector<int>& layers;
  const std::vector<int32_t>& widths;
  int32_t pitch = 0;
  bool start_along_x = false;
  bool end_along_x = false;
};

// Lays the connection on the side of the path; false, with nothing left
// behind, when it would meet anything.
bool lay_on_side(wire_typ* connection, const laid_path& lp, int side) {
  std::vector<dp_path_point> beside;
  if (!dp_offset_path(lp.path, side, lp.pitch, &beside)) return false;
  term_typ* const from = connection->from;
  term_typ* const to = connection->to;
  // Pins far from where the moved ends fall are not this pair's ends.
  const int64_t reach = int64_t{3} * lp.pitch;
  if (dist2(from->x, from->y, beside.front().x, beside.front().y) > reach * reach ||
      dist2(to->x, to->y, beside.back().x, beside.back().y) > reach * reach)
    return false;
  net_typ* const net = connection->net();
  const int old_layer = connection->layer;
  const int32_t old_width = connection->width;
  const int old_state = connection->state();
  laid_wiring laid;
  size_t begin = 0;
  term_typ* at = from;
  wire_typ* previous = nullptr;
  const size_t count = lp.wire_end.size();
  for (size_t i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    const int layer = lp.layers[i];
    const int32_t width = lp.widths[i];
    std::vector<dp_path_point> pts;
    if (i == 0) {
      pts.push_back({from->x, from->y, layer});
      join_corner(&pts, pts.back(), beside[0], lp.start_along_x);
    }
    pts.insert(pts.end(), beside.begin() + static_cast<std::ptrdiff_t>(begin),
               beside.begin() + static_cast<std::ptrdiff_t>(lp.wire_end[i]) + 1);
    term_typ* next = to;
    if (last) {
      join_corner(&pts, pts.back(), {to->x, to->y, layer}, lp.end_along_x);
      pts.push_back({to->x, to->y, layer});
    } else {
      const dp_path_point& v = beside[lp.wire_end[i]];
      next = draw_clear_via(net, v.x, v.y, std::min(layer, lp.layers[i + 1]), std::max(layer, lp.layers[i + 1]));
      if (!next) {
        take_back(laid, connection, from, to, old_layer, old_width, old_state);
        return false;
      }
      laid.vias.push_back(next);
    }
    wire_typ* w = connection;
    if (i == 0) {
      connection->setTerms(at, next, true);
      connection->layer = static_cast<uint8_t>(layer);
      connection->width = width;
    } else {
      w = add_wire(at, next, width, layer, net, nullptr, nullptr, true);
    }
    w->setType(WIRE_ATTEMPTED);
    // The new wiring is a chain of its own: a connection set up for a
    // reroute may still lead into the wiring it replaces.
    w->run_link = nullptr;
    laid.wires.push_back(w);
    if (previous) previous->run_link = w;
    previous = w;
    if (!shape_wire(w, pts, layer, width)) {
      take_back(laid, connection, from, to, old_layer, old_width, old_state);
      return false;
    }
    at = next;
    begin = lp.wire_end[i];
  }
  return true;
}

}  // namespace dp_beside

bool dp_offset_path(const std::vector<dp_path_point>& path, int side, int32_t distance,
                    std::vector<dp_path_point>* out) {
  const size_t m = path.size();
  if (m < 2 || (side != 1 && side != -1)) return false;
  std::vector<int> ux(m - 1), uy(m - 1);
  for (size_t k = 0; k + 1 < m; ++k) {
    dp_beside::unit_of(path[k], path[k + 1], &ux[k], &uy[k]);
    if (ux[k] == 0 && uy[k] == 0) return false;
    if (k > 0 && ux[k] == -ux[k - 1] && uy[k] == -uy[k - 1]) return false;
  }
  const int64_t d = int64_t{side} * distance;
  std::vector<dp_path_point> res(m);
  for (size_t k = 0; k < m; ++k) {
    // The left normal of a direction (ux, uy) is (-uy, ux).
    int64_t nx = 0, ny = 0;
    if (k > 0) nx -= uy[k - 1], ny += ux[k - 1];
    if (k + 1 < m && !(k > 0 && ux[k] == ux[k - 1] && uy[k] == uy[k - 1])) nx -= uy[k], ny += ux[k];
    res[k] = {static_cast<int32_t>(path[k].x + d * nx), static_cast<int32_t>(path[k].y + d * ny), path[k].layer};
  }
  // A segment shorter than the distance on the inside of two turns would
  // run backwards once moved.
  for (size_t k = 0; k + 1 < m; ++k) {
    int vx = 0, vy = 0;
    dp_beside::unit_of(res[k], res[k + 1], &vx, &vy);
    if (vx != ux[k] || vy != uy[k]) return false;
  }
  *out = std::move(res);
  return true;
}

wire_typ* dp_lay_beside_partner(wire_typ* connection) {
  if (!connection || connection->shape || !connection->from || !connection->to || !connection->net()) return nullptr;
  net_typ* net = connection->net();
  const dp_group_typ* group = dp_net_group(net);
  if (!group || group->kind != 0 || group->member_count != 2) return nullptr;
  net_typ* partner = group->members[0] == net ? group->members[1] : group->members[0];
  if (!partner || partner == net) return nullptr;
  term_typ* const from = connection->from;
  term_typ* const to = connection->to;
  const dp_beside::partner_string string = dp_beside::find_partner_string(partner, from, to);
  if (string.wires.empty()) return nullptr;

  // The partner's path, one run of corners per wire; consecutive wires meet
  // at a via.
  std::vector<dp_path_point> path;
  std::vector<size_t> wire_end;
  std::vector<int> layers;
  std::vector<int32_t> widths;
  for (const auto& [w, backwards] : string.wires) {
    const std::vector<dp_path_point> pts = dp_beside::wire_corners(w, backwards);
    for (const dp_path_point& p : pts)
      if (path.empty() || path.back().x != p.x || path.back().y != p.y) path.push_back(p);
    wire_end.push_back(path.size() - 1);
    layers.push_back(w->layer);
    widths.push_back(w->width);
  }
  wire_typ* first = string.wires.front().first;
  int32_t gap = dp_pair_gap(&first, 1, first->layer);
  if (gap < 0) return nullptr;
  const int32_t pitch = widths.front() + gap;
  if (path.size() < 2) return nullptr;

  // The connection's pins lie on one side of the partner's ends; a pin on
  // the other side at the far end would cross the pair over.  A pin in
  // line with the partner's path (the partner leaves its pin along the
  // pin row) takes the side of the other end; with both in line either
  // side keeps the pins' order, and the second is tried when the first
  // meets something.
  int ux = 0, uy = 0;
  dp_beside::unit_of(path[0], path[1], &ux, &uy);
  const int side = dp_beside::sign(int64_t{ux} * (int64_t{from->y} - path[0].y) - int64_t{uy} * (int64_t{from->x} - path[0].x));
  const size_t m = path.size();
  int vx = 0, vy = 0;
  dp_beside::unit_of(path[m - 2], path[m - 1], &vx, &vy);
  const int end_side = dp_beside::sign(int64_t{vx} * (int64_t{to->y} - path[m - 1].y) - int64_t{vy} * (int64_t{to->x} - path[m - 1].x));
  if (side != 0 && end_side != 0 && end_side != side) return nullptr;
  if (!dp_beside::on_layer(from, layers.front()) || !dp_beside::on_layer(to, layers.back())) return nullptr;
  std::vector<int> sides = {side != 0 ? side : end_side};
  if (sides.front() == 0) sides = {1, -1};
  const dp_beside::laid_path lp{path, wire_end, layers, widths, pitch, ux != 0, vx == 0};
  for (int s : sides)
    if (dp_beside::lay_on_side(connection, lp, s)) return connection;
  return nullptr;
}
