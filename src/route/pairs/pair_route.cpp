#include "route/pairs/pair_route.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "checks/conflict_check.h"
#include "checks/pair_polarity.h"
#include "checks/pair_rule_table.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rules.h"
#include "database/routing/pair_rules.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/route_control.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/zones/zone.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "route/control/attack_levels.h"
#include "route/control/length_limits.h"
#include "route/control/length_routing.h"
#include "route/control/wire_attempt.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "route/maze/via_services.h"
#include "route/fanout/pin_escape.h"
#include "route/fanout/via_table.h"
#include "route/pairs/fat_escapes.h"
#include "route/pairs/fat_polarity.h"
#include "route/pairs/fat_wires.h"
#include "route/pairs/member_order.h"
#include "route/pairs/member_terminals.h"
#include "route/pairs/pair_necks.h"
#include "route/pairs/pair_pitch.h"
#include "rules/via_grid.h"
#include "database/rule_record.h"
#include "rules/class_pair_rules.h"
#include "rules/constraint_methods.h"
#include "rules/pair_rule_services.h"
#include "runtime/assertions.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace dp_fat {

// The placeholder lives outside the net pool: a new design frees the pool,
// and the record is made afresh for every attempt anyway.
char placeholder_name[] = "dummy_diffpair_net";
net_typ placeholder_record;

int64_t dist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  return dx * dx + dy * dy;
}

bool pin_end(const term_typ* t) { return t && t->isPinOrSmd(); }

bool on_layer(const term_typ* t, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) return true;
  return false;
}

net_typ* partner_net(const wire_typ* connection) {
  net_typ* net = connection ? connection->net() : nullptr;
  const dp_group_typ* group = dp_net_group(net);
  if (!group || group->kind != 0 || group->member_count != 2) return nullptr;
  net_typ* partner = group->members[0] == net ? group->members[1] : group->members[0];
  return partner && partner != net ? partner : nullptr;
}

// The pair's pitch (centre to centre) and fat width over the layers the
// members may take: the largest of each, so that the fat wire keeps room
// for the members on any layer.
struct pair_measure {
  int32_t pitch = 0;
  int32_t fat_width = 0;
  // Each layer's own pitch (index = layer), from its widths and gap.
  std::vector<int32_t> layer_pitch;
};

pair_measure measure_pair(wire_typ* a, wire_typ* b) {
  wire_typ* wires[2] = {a, b};
  pair_measure m;
  std::vector<int32_t> steps(static_cast<size_t>(design_layer_count) + 1, 0);
  for (int z = 1; z <= design_layer_count; ++z) {
    int32_t gap = 0;
    m.fat_width = std::max(m.fat_width, dp_pair_pitch(&gap, wires, 2, z, nullptr, &steps));
    m.pitch = std::max(m.pitch, steps[static_cast<size_t>(z)]);
  }
  m.layer_pitch = std::move(steps);
  return m;
}

int32_t member_width(const wire_typ* w, int layer) {
  int32_t width = -1;
  dp_member_width(w, &width, layer);
  return width > 0 ? width : std::max<int32_t>(w->width, 1);
}

// How far the members must run side by side out of their pins before the
// fat wire may change layer: where two member vias do not fit across the
// pair's pitch, one stands a via pitch ahead of the other along the
// travel, and the one ahead must not come back onto the pins.  0 where the
// vias stand side by side.  The fat wire may turn before its via, so the
// larger pitch of either axis counts.
int32_t member_via_run(const term_typ* pin, int32_t pitch) {
  int32_t run = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    if (z == pin->zlo && z == pin->zhi) continue;
    const term_typ* via = select_via_for_layers(std::min<int>(z, pin->zlo), std::max<int>(z, pin->zhi));
    int32_t px = 0, py = 0;
    if (!via || !super_via_pitch(via, &px, &py, -1)) continue;
    const int32_t via_pitch = std::max(px, py);
    if (via_pitch > pitch) run = std::max(run, via_pitch);
  }
  return run;
}

// The escape channel of two member pins: the stretch out of the row of
// pins, on the side that faces the far end, through which both members
// leave their pins side by side across the row and reach the fat wire's
// centre lines without turning; a fat wire that left along the row would
// take one member past the other's pin.  The channel is as long as the
// members need to stand clear of the pins and, where their vias are
// staggered, for the via ahead to stay off the pins too (where the far end
// leaves room for both channels); the fat terminal
// is a square as wide as the fat wire at its far end, on every layer both
// pins have copper, so the fat wire starts beyond the channel.  Where the
// fat wire searched from the fat pins themselves changes layer before its
// members have room for their vias (vias staggered along the pair), the
// pair leaves through this square instead, measured from the pins and the
// pair's vias.
term_typ* make_pair_exit_square(net_typ* net, const term_typ* a, const term_typ* b, int32_t toward_x,
                                int32_t toward_y, int32_t fat_width, int32_t pitch, int32_t clearance,
                                bool staggered) {
  const int64_t cx = (int64_t{a->x} + b->x) / 2, cy = (int64_t{a->y} + b->y) / 2;
  const bool row_vertical = std::llabs(int64_t{b->y} - a->y) >= std::llabs(int64_t{b->x} - a->x);
  const int64_t toward = row_vertical ? toward_x - cx : toward_y - cy;
  const int sign = toward < 0 ? -1 : 1;
  int64_t reach = 0;
  for (const term_typ* t : {a, b})
    for (const shape_typ* s = t->shape; s; s = s->next)
      reach = std::max<int64_t>({reach, row_vertical ? std::llabs(s->xlo - cx) : std::llabs(s->ylo - cy),
                                 row_vertical ? std::llabs(s->xhi - cx) : std::llabs(s->yhi - cy)});
  // Ends too close for two channels that long keep the short one: their
  // fat wire has no room to change layer between them anyway.
  const int64_t plain = reach + clearance + fat_width / 2;
  const int64_t run = staggered ? std::max(member_via_run(a, pitch), member_via_run(b, pitch)) : 0;
  const int64_t out = std::llabs(toward) >= 2 * (plain + run) ? plain + run : plain;
  const int32_t ex = static_cast<int32_t>(row_vertical ? cx + sign * out : cx);
  const int32_t ey = static_cast<int32_t>(row_vertical ? cy : cy + sign * out);
  const int32_t h = fat_width / 2;
  shape_typ* head = nullptr;
  int lo = 0, hi = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    if (!on_layer(a, z) || !on_layer(b, z)) continue;
    shape_typ* s = create_rect_shape(nullptr, OBJ_TERM, ex - h, ey - h, ex + h, ey + h, z, z);
    s->next = head;
    head = s;
    if (!lo) lo = z;
    hi = z;
  }
  if (!head) return nullptr;
  return pair_terminal_from_shapes(net, head, ex, ey, lo, hi);
}

// The pair's gap and fat width on every layer, for stretching pads.
std::vector<dp_layer_pair_values> pair_layer_values(wire_typ* a, wire_typ* b) {
  wire_typ* wires[2] = {a, b};
  std::vector<dp_layer_pair_values> values(static_cast<size_t>(design_layer_count) + 1);
  for (int z = 1; z <= design_layer_count; ++z) {
    int32_t gap = 0;
    const int32_t fat = dp_pair_pitch(&gap, wires, 2, z, nullptr, nullptr);
    values[static_cast<size_t>(z)] = {gap, fat};
  }
  return values;
}

// Whether the two pins of a pair's end may have their pads stretched.
bool end_may_stretch(term_typ* a, term_typ* b) {
  return a && b && !not_on_same_component(a, b) && is_pin_like(a) && is_pin_like(b) &&
         pad_extension_allowed({a, b}, attempt_config.enlarge_term);
}

// A fat pin over the two pins with its pads stretched out past their
// component; none (nothing left behind) when no pad moved.  The point the
// fat wire leaves from, to tell the members' sides, is the middle of the
// stretched pads' far side facing the other end.
term_typ* make_stretched_fat_pin(net_typ* net, term_typ* a, term_typ* b,
                                 const std::vector<dp_layer_pair_values>& values,
                                 int32_t toward_x, int32_t toward_y, int32_t* out_x, int32_t* out_y) {
  term_typ* fat = make_pair_fat_pin(net, a, b);
  if (!fat) return nullptr;
  if (!extend_fat_pin_pads(fat, {a, b}, values, attempt_config.enlarge_term)) {
    for (shape_typ* s = fat->shape; s; s = s->next)
      if (s->zoned()) unzone_shape(s);
    del_term(fat, false, true);
    return nullptr;
  }
  box_typ pads{fat->x, fat->y, fat->x, fat->y};
  for (const shape_typ* s = fat->shape; s; s = s->next)
    if (s->zlo >= fat->zlo && s->zhi <= fat->zhi)
      pads = {std::min(pads.xlo, s->xlo), std::min(pads.ylo, s->ylo), std::max(pads.xhi, s->xhi),
              std::max(pads.yhi, s->yhi)};
  *out_x = fat->x, *out_y = fat->y;
  if (term_escape_axis(fat) == 1) *out_y = toward_y >= fat->y ? pads.yhi : pads.ylo;
  else *out_x = toward_x >= fat->x ? pads.xhi : pads.xlo;
  return fat;
}

void remove_fat_pin(term_typ* t) {
  if (!t) return;
  for (shape_typ* s = t->shape; s; s = s->next)
    if (s->zoned()) unzone_shape(s);
  del_term(t, false, true);
}

// A fat pin over the two pins of an end with an escape channel taken from
// the partner's earlier path; none (nothing left behind) when the path
// gives no channel there, or gives it farther from the pins' pads than
// the reach of a pair's end (a path whose only change of layer is at its
// other end gives that end's channel to this one too).  The point the fat
// wire leaves from, to tell the members' sides, is the pins' middle moved
// out along the escape to the channel's middle.
term_typ* make_channel_fat_pin(net_typ* net, wire_typ* c, wire_typ* p, term_typ* mine, term_typ* partners,
                               const std::vector<dp_path_segment>& earlier, int64_t reach, int32_t* out_x,
                               int32_t* out_y) {
  term_typ* fat = make_pair_fat_pin(net, mine, partners);
  if (!fat) return nullptr;
  // The partner's wire is the one with the path, so it goes first.
  std::vector<term_typ*> members = {partners, mine};
  std::vector<wire_typ*> wires = {p, c};
  if (!make_pair_escape_channel(fat, earlier, &members, &wires)) {
    remove_fat_pin(fat);
    return nullptr;
  }
  const shape_typ* channel = fat->shape;
  const box_typ channel_box{channel->xlo, channel->ylo, channel->xhi, channel->yhi};
  int64_t nearest = std::numeric_limits<int64_t>::max();
  for (const term_typ* t : {mine, partners})
    for (const shape_typ* s = t->shape; s; s = s->next)
      nearest = std::min(nearest, box_distance_squared(channel_box, box_typ{s->xlo, s->ylo, s->xhi, s->yhi}));
  if (nearest > reach * reach) {
    remove_fat_pin(fat);
    return nullptr;
  }
  *out_x = static_cast<int32_t>((int64_t{mine->x} + partners->x) / 2);
  *out_y = static_cast<int32_t>((int64_t{mine->y} + partners->y) / 2);
  const bool across_x = channel->dir() == DIR_E || channel->dir() == DIR_W;
  const int32_t to_channel = across_x ? static_cast<int32_t>((int64_t{channel->xlo} + channel->xhi) / 2) - *out_x
                                      : static_cast<int32_t>((int64_t{channel->ylo} + channel->yhi) / 2) - *out_y;
  // A fat wire that leaves the channel straight back past the pins (the
  // members change layer in the channel and turn back under their pads)
  // keeps each member on its own side of the pins' middle: the sides are
  // told looking the way the fat wire leaves, not out to the channel.
  const int leaves = term_escape_direction(fat);
  const bool turns_back = leaves && leaves == dir_reverse(channel->dir());
  (across_x ? *out_x : *out_y) += turns_back ? -to_channel : to_channel;
  return fat;
}

net_typ* fresh_placeholder(const net_typ* first_member) {
  net_typ& n = placeholder_record;
  n = net_typ{};
  n.name = placeholder_name;
  n.flags |= net_flags::kSpecial;
  // The fat wire keeps the rules the first member keeps.
  n.own_rule = first_member->own_rule;
  n.class_rule = first_member->class_rule;
  dp_placeholder_net = &n;
  return &n;
}

// The fat wiring from the fat terminal on: its corners in order with the
// layer of the segment that leaves each, and its necks.
std::vector<dp_path_point> fat_path(wire_typ* chain, const term_typ* start, const term_typ* end,
                                    const std::vector<dp_neck_centre>& necks, const wire_typ* member) {
  std::vector<wire_typ*> wires;
  for (wire_typ* w = chain; w; w = w->run_link) wires.push_back(w);
  std::vector<dp_path_point> path;
  const term_typ* at = start;
  std::vector<bool> used(wires.size(), false);
  for (size_t step = 0; step < wires.size() && at != end; ++step) {
    size_t k = wires.size();
    for (size_t i = 0; i < wires.size() && k == wires.size(); ++i)
      if (!used[i] && (wires[i]->from == at || wires[i]->to == at)) k = i;
    if (k == wires.size()) return {};
    used[k] = true;
    wire_typ* w = wires[k];
    const bool backwards = w->to == at;
    // Each segment's start with the segment's neck, then the wire's end.
    std::vector<dp_path_point> pts;
    for (const shape_typ* s = w->shape; s; s = s->next) {
      dp_path_point p{s->xpt, s->ypt, w->layer};
      if ((p.neck = s->twoBitField()) != 0) {
        const dp_neck_values v = dp_neck_values_on(member, w->layer);
        const int32_t width = p.neck == 1 ? v.neck_width : v.width;
        p.neck_width = width;
        p.neck_offset = (s->diameter - width) / 2;
        p.neck_line = s->ypt == s->ysize ? s->ypt : s->xpt;
        for (const dp_neck_centre& c : necks)
          if (c.segment == s) p.neck_line = c.centre;
      }
      pts.push_back(p);
      if (!s->next) pts.push_back({s->xsize, s->ysize, w->layer});
    }
    if (backwards) {
      // Reversed, each segment's neck moves from its old start to its new.
      std::reverse(pts.begin(), pts.end());
      for (size_t i = 0; i + 1 < pts.size(); ++i) {
        dp_path_point& p = pts[i];
        const dp_path_point& q = pts[i + 1];
        p.neck = q.neck, p.neck_line = q.neck_line, p.neck_offset = q.neck_offset, p.neck_width = q.neck_width;
      }
      pts.back().neck = 0;
    }
    for (const dp_path_point& p : pts) {
      if (!path.empty() && path.back().x == p.x && path.back().y == p.y) {
        path.back() = p;
        continue;
      }
      path.push_back(p);
    }
    at = backwards ? w->from : w->to;
  }
  if (at != end || path.size() < 2) return {};
  // Corners in line on one layer are no corners, unless a neck starts or
  // ends there.
  const auto same_neck = [](const dp_path_point& a, const dp_path_point& b) {
    return a.neck == b.neck && a.neck_line == b.neck_line && a.neck_offset == b.neck_offset &&
           a.neck_width == b.neck_width;
  };
  std::vector<dp_path_point> merged;
  for (const dp_path_point& p : path) {
    if (merged.size() >= 2) {
      const dp_path_point& a = merged[merged.size() - 2];
      const dp_path_point& b = merged.back();
      const int64_t cross = (int64_t{b.x} - a.x) * (int64_t{p.y} - b.y) - (int64_t{b.y} - a.y) * (int64_t{p.x} - b.x);
      const int64_t dot = (int64_t{b.x} - a.x) * (int64_t{p.x} - b.x) + (int64_t{b.y} - a.y) * (int64_t{p.y} - b.y);
      if (cross == 0 && dot > 0 && a.layer == b.layer && same_neck(a, b)) {
        merged.back() = p;
        continue;
      }
    }
    merged.push_back(p);
  }
  return merged;
}

// A fat path drawn to a stretched fat pin's point on a layer where the
// fat pin has only escape rectangles ends on the rectangle instead: the
// end comes back along its segment into the rectangle it runs through,
// where the member vias are to stand clear of the pads.
void end_on_escape_rect(dp_path_point* end, const dp_path_point& inner, const term_typ* fat) {
  const shape_typ* rect = nullptr;
  for (const shape_typ* s = fat->shape; s; s = s->next) {
    if (s->zlo > end->layer || s->zhi < end->layer) continue;
    if (!shape_escape_orientation(s) || s->shapeKind() != RECTANGLE) return;
    const bool horizontal = inner.y == end->y, vertical = inner.x == end->x;
    if (horizontal == vertical) continue;
    const int32_t across = horizontal ? end->y : end->x;
    if (across < (horizontal ? s->ylo : s->xlo) || across > (horizontal ? s->yhi : s->xhi)) continue;
    const int32_t a = horizontal ? inner.x : inner.y, b = horizontal ? end->x : end->y;
    const int32_t lo = horizontal ? s->xlo : s->ylo, hi = horizontal ? s->xhi : s->yhi;
    if (std::max(std::min(a, b), lo) <= std::min(std::max(a, b), hi)) rect = s;
  }
  if (!rect) return;
  if (inner.y == end->y) end->x = std::clamp(end->x, rect->xlo, rect->xhi);
  else end->y = std::clamp(end->y, rect->ylo, rect->yhi);
}

// A fat path from a fat pin that leaves along its escape channel starts
// where it leaves the channel: the search comes to the channel on the
// line of the member whose path made it, and the drawing joins that to
// the pin's point; the members do not follow those runs, they come out
// of their pins into the channel.  The path is cut to start at its first
// run that heads the way the channel leads, from a point level with the
// channel on the channel's layers; a path without one stays whole.
std::vector<dp_path_point> start_in_channel(std::vector<dp_path_point> path, const term_typ* fat) {
  const int leaves = term_escape_direction(fat);
  if (!leaves || path.size() < 3) return path;
  const shape_typ* channel = nullptr;
  for (const shape_typ* s = fat->shape; s && !channel; s = s->next)
    if (s->shapeKind() == RECTANGLE && shape_escape_orientation(s)) channel = s;
  if (!channel) return path;
  const bool along_y = leaves == DIR_N || leaves == DIR_S;
  const int32_t lo = along_y ? channel->ylo : channel->xlo;
  const int32_t hi = along_y ? channel->yhi : channel->xhi;
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    const dp_path_point& a = path[i];
    const dp_path_point& b = path[i + 1];
    const int32_t level = along_y ? a.y : a.x;
    if (a.layer < channel->zlo || a.layer > channel->zhi || level < lo || level > hi) continue;
    if (point_pair_direction(a.x, a.y, b.x, b.y) != leaves) continue;
    path.erase(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(i));
    return path;
  }
  return path;
}

// Moves the end point of the segment from `inner` to `end` along its line
// to where it comes level with the pin (the pin's x for a horizontal
// segment, its y for a vertical one); false when that would turn the
// segment round.
bool reach_pin(dp_path_point* end, const dp_path_point& inner, const term_typ* pin) {
  dp_path_point moved = *end;
  if (inner.y == end->y && inner.x != end->x) moved.x = pin->x;
  else if (inner.x == end->x && inner.y != end->y) moved.y = pin->y;
  else return end->x == pin->x || end->y == pin->y;
  const int64_t along = (int64_t{end->x} - inner.x) * (int64_t{moved.x} - inner.x) +
                        (int64_t{end->y} - inner.y) * (int64_t{moved.y} - inner.y);
  if (along <= 0) return false;
  *end = moved;
  return true;
}

// A member's leg between its via beside a pin and the pin: which way the
// joins of the pair's legs run (travel, from the vias to the pins, or back
// when reversed), the side the leg goes round what it meets and the
// neighbour's net it hugs (none: any copper), and whether it found its way
// (else it stays straight).
struct pad_leg {
  bool on = false;
  int travel = 0;
  bool reversed = false;
  int mode = stub_fit::kHug;
  const net_typ* net = nullptr;
  bool fell_back = false;
};

struct laid_member {
  wire_typ* connection = nullptr;
  // The ends the member's wiring runs between, in the fat path's order.
  term_typ* start = nullptr;
  term_typ* end = nullptr;
  // What the connection was, to be given back.
  term_typ* from = nullptr;
  term_typ* to = nullptr;
  int layer = 0;
  int32_t width = 0;
  int state = WIRE_FRESH;
  std::vector<wire_typ*> wires;
  std::vector<term_typ*> vias;
  // The legs at the start and at the end (connect_with_vias).
  pad_leg legs[2];
};

// A member's wire laid after its first realises the member's connection
// too: it takes the connection's guide, whose path is made again with it
// when next asked for.  Bend removal, notch cuts and the length patterns
// find a member's partner through the guides: a piece without one was
// taken for a wire of no pair, and was straightened away from its partner.
void join_member_guide(wire_typ* piece, const wire_typ* connection) {
  guide_typ* const g = connection->guide;
  if (!g || piece == connection) return;
  piece->guide = g;
  g->flags &= ~guide_flags::kPathValid;
}

void take_back(laid_member& m) {
  for (wire_typ* w : m.wires) {
    if (w->shape) delete_shape_chain(w->shape, true);
    w->shape = nullptr;
    w->run_link = nullptr;
    if (w != m.connection) delete_wire(w, true);
  }
  m.wires.clear();
  m.connection->setTerms(m.from, m.to, true);
  m.connection->layer = static_cast<uint8_t>(m.layer);
  m.connection->width = m.width;
  m.connection->setType(m.state);
  for (term_typ* v : m.vias) remove_drawn_terminal(v);
  m.vias.clear();
}

// The way fit_stub_in_box finds for the member on the layer (at its width
// there) from the stub (sx, sy) to (ex, ey) on to the point, keeping out of
// the keep-out box (none: nowhere kept out): the end of each of its shapes,
// the stub's (perhaps cut back) first.  Empty when there is no clean way.
std::vector<dp_path_point> fitted_way(wire_typ* c, int layer, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                                      const dp_path_point& to, int mode, const net_typ* hug,
                                      const box_typ* keepout = nullptr) {
  const int32_t width = member_width(c, layer);
  const uint8_t kept_layer = c->layer;
  const int32_t kept_width = c->width;
  c->layer = static_cast<uint8_t>(layer);
  c->width = width;
  shape_typ* stub = create_path_shape(c, OBJ_WIRE, sx, sy, ex, ey, width, 0, layer);
  stub->next = nullptr;
  const box_typ centre{to.x, to.y, to.x, to.y};
  shape_typ* chain = fit_stub_in_box(c, stub, centre, keepout, mode, hug);
  delete_shape_chain(stub, false);
  c->layer = kept_layer;
  c->width = kept_width;
  std::vector<dp_path_point> way;
  for (const shape_typ* s = chain; s; s = s->next) way.push_back({s->xsize, s->ysize, layer});
  if (chain) delete_shape_chain(chain, false);
  if (!way.empty() && (way.back().x != to.x || way.back().y != to.y)) return {};
  return way;
}

// The way from the member's end segment (inner to end, on one layer) to
// the centre of its pin, round the partner's copper the plain join would
// meet (its pad beside the pin; nothing else is gone round), as the points
// after inner: the segment's end, cut back where it ran into the room the
// obstacle needs, then the way to the pin.  Empty when there is no clean
// way.
std::vector<dp_path_point> hug_to_pin(wire_typ* c, const dp_path_point& inner, const dp_path_point& end,
                                      const term_typ* pin, const net_typ* partner, int mode = stub_fit::kHug,
                                      const box_typ* keepout = nullptr) {
  if ((inner.x == end.x) == (inner.y == end.y)) return {};
  const int layer = inner.layer;
  const int32_t width = member_width(c, layer);
  // Only the segment's last stretch is the stub: what the segment meets
  // near its other end is that end's join's to mend.
  const int64_t reach = int64_t{20} * std::max<int32_t>(width, 1);
  const int64_t length = std::llabs(int64_t{end.x} - inner.x) + std::llabs(int64_t{end.y} - inner.y);
  const int64_t back = std::min(reach, length);
  const int dx = end.x > inner.x ? 1 : end.x < inner.x ? -1 : 0, dy = end.y > inner.y ? 1 : end.y < inner.y ? -1 : 0;
  const int32_t sx = static_cast<int32_t>(end.x - dx * back), sy = static_cast<int32_t>(end.y - dy * back);
  return fitted_way(c, layer, sx, sy, end.x, end.y, {pin->x, pin->y, layer}, mode, partner, keepout);
}

// The way on the layer from one pad's centre to the other's, as the
// points from the first centre to the second: from a stub one width long
// that ends on the first centre, coming from behind it against the
// travel, on straight or turning once, or round what it meets as the leg
// asks.  Empty when there is no clean way.
std::vector<dp_path_point> pad_to_pad_way(wire_typ* c, const dp_path_point& from, const dp_path_point& to, int layer,
                                          int travel, const pad_leg& leg) {
  int dx = 0, dy = 0;
  switch (travel) {
    case DIR_N: dy = 1; break;
    case DIR_S: dy = -1; break;
    case DIR_E: dx = 1; break;
    case DIR_W: dx = -1; break;
    default: return {};
  }
  const int32_t width = member_width(c, layer);
  const std::vector<dp_path_point> found =
      fitted_way(c, layer, from.x - dx * width, from.y - dy * width, from.x, from.y, {to.x, to.y, layer}, leg.mode,
                 leg.net);
  if (found.empty()) return {};
  std::vector<dp_path_point> way{{from.x, from.y, layer}};
  for (const dp_path_point& q : found)
    if (q.x != way.back().x || q.y != way.back().y) way.push_back(q);
  if (way.size() < 2) return {};
  return way;
}

// The member's leg from its via beside the pin to the pin (the line's
// last segment at the end, its first at the start) routed as the leg
// asks, from the via or, reversed, from the pin; false (the leg left
// straight) when there is no way.
bool route_pad_leg(wire_typ* c, std::vector<dp_path_point>* line, bool at_end, const pad_leg& leg) {
  std::vector<dp_path_point>& v = *line;
  const size_t n = v.size();
  if (n < 3) return false;
  const dp_path_point via = at_end ? v[n - 2] : v[1];
  const dp_path_point pin = at_end ? v[n - 1] : v[0];
  const int layer = at_end ? v[n - 2].layer : v[0].layer;
  std::vector<dp_path_point> way = leg.reversed ? pad_to_pad_way(c, pin, via, layer, dir_reverse(leg.travel), leg)
                                                : pad_to_pad_way(c, via, pin, layer, leg.travel, leg);
  if (way.empty()) return false;
  // From the via to the pin.
  if (leg.reversed) std::reverse(way.begin(), way.end());
  if (at_end) {
    v.erase(v.end() - 2, v.end());
    v.insert(v.end(), way.begin(), way.end());
  } else {
    std::reverse(way.begin(), way.end());
    // The via's point keeps the layer of the member's line leaving it.
    way.back().layer = via.layer;
    v.erase(v.begin(), v.begin() + 2);
    v.insert(v.begin(), way.begin(), way.end());
  }
  return true;
}

}  // namespace dp_fat

term_typ* dp_make_member_via(net_typ* net, int32_t x, int32_t y, int low, int high, wire_typ* ending,
                             wire_typ* starting) {
  term_typ* const via = draw_clear_via(net, x, y, low, high);
  if (!via) return nullptr;
  if (ending) {
    ending->setTermTo(via, true);
    // A via ending fixed wiring is as fixed as the wiring.
    if (ending->fixed()) via->setFixedFlag(true);
  }
  if (starting) starting->setTermFrom(via, true);
  return via;
}

namespace dp_fat {

// The member's wiring along its centre line, joined to its pins, one wire
// per layer with a via between; false when it would meet anything (the
// caller takes back what was laid).  Given a partner net to hug, an end
// on its pin's layer bends round that net's copper where its straight
// join to the pin would meet it.  Given an end hug for the start or the
// end, the join there goes round on that side and round that net's copper
// only (any copper when it names none), never into its keep-out box; where
// it finds no way the member is given up when the hug says stop, else the
// join is drawn straight (and refused if that meets anything).  The hug
// records whether the way was found.
struct end_hug {
  int mode = stub_fit::kHug;
  const net_typ* net = nullptr;
  const box_typ* keepout = nullptr;
  bool stop = true;
  bool hugged = false;
};
bool lay_member(laid_member& m, const std::vector<dp_path_point>& side, const net_typ* hug = nullptr,
                end_hug* at_start = nullptr, end_hug* at_end = nullptr) {
  wire_typ* const c = m.connection;
  net_typ* const net = c->net();
  const size_t n = side.size();
  // The member meets each pin across the pin's line: its end segment is
  // cut or drawn out to where it comes level with the pin, and a straight
  // leg goes on to it.  An end segment that would have to turn back is no
  // way to the pin.
  std::vector<dp_path_point> pts(side.begin(), side.end());
  pts.back().layer = side[n - 2].layer;
  // A fat path that ends on an escape rectangle beside a stretched pad
  // ends on a layer where the pin has no copper: the member changes layer
  // where its centre line ends and goes on to the pin on the pin's layer,
  // first along the larger of the two offsets.
  const auto leg_corner = [](const dp_path_point& from, const term_typ* pin, int layer) {
    const bool along_y = std::llabs(int64_t{from.y} - pin->y) >= std::llabs(int64_t{from.x} - pin->x);
    return dp_path_point{along_y ? from.x : pin->x, along_y ? pin->y : from.y, layer};
  };
  const bool start_off = !on_layer(m.start, pts.front().layer);
  const bool end_off = !on_layer(m.end, pts.back().layer);
  const bool start_leg = m.legs[0].on, end_leg = m.legs[1].on;
  {
    // The plain join reaches along the end segment; a pin behind it is no
    // way, hugged or not.
    dp_path_point first = pts[0], last = pts[n - 1];
    if ((!start_off && !reach_pin(&first, pts[1], m.start)) || (!end_off && !reach_pin(&last, pts[n - 2], m.end)))
      return false;
    if (!hug) {
      pts[0] = first, pts[n - 1] = last;
    } else {
      // An end segment that runs on past the pin's line is cut back to it,
      // as the plain join cuts it; one that stops short leaves from its end.
      const auto nearer = [](const dp_path_point& inner, const dp_path_point& a, const dp_path_point& b) {
        const auto d = [&](const dp_path_point& q) {
          return std::llabs(int64_t{q.x} - inner.x) + std::llabs(int64_t{q.y} - inner.y);
        };
        return d(b) < d(a) ? b : a;
      };
      pts[n - 1] = nearer(pts[n - 2], pts[n - 1], last);
      pts[0] = nearer(pts[1], pts[0], first);
      // The way round at one end, from its end segment; false when the
      // member is given up there.
      const auto hug_end = [&](const dp_path_point& inner, const dp_path_point& at, const term_typ* pin,
                               end_hug* how, std::vector<dp_path_point>* way) {
        const end_hug plain{stub_fit::kHug, hug};
        const end_hug& h = how ? *how : plain;
        *way = hug_to_pin(c, inner, at, pin, h.net, h.mode, h.keepout);
        if (how) how->hugged = !way->empty();
        return !way->empty() || !h.stop;
      };
      std::vector<dp_path_point> way;
      if (!end_off && !end_leg) {
        if (!hug_end(pts[n - 2], pts[n - 1], m.end, at_end, &way)) return false;
        pts.pop_back();
        // No way round: the plain join, straight on to the pin's line.
        if (way.empty()) way.push_back(last);
        pts.insert(pts.end(), way.begin(), way.end());
      }
      if (!start_off && !start_leg) {
        if (!hug_end(pts[1], pts[0], m.start, at_start, &way)) return false;
        if (way.empty()) way.push_back(first);
        std::reverse(way.begin(), way.end());
        pts.erase(pts.begin());
        pts.insert(pts.begin(), way.begin(), way.end());
      }
    }
  }
  if (start_off) {
    const int pin_layer = m.start->zlo;
    const dp_path_point corner = leg_corner(pts[0], m.start, pin_layer);
    if (corner.x != pts[0].x || corner.y != pts[0].y) pts.insert(pts.begin(), corner);
  }
  if (pts[0].x != m.start->x || pts[0].y != m.start->y)
    pts.insert(pts.begin(), {m.start->x, m.start->y, start_off ? int{m.start->zlo} : pts[0].layer});
  if (end_off) {
    const int pin_layer = m.end->zlo;
    pts.back().layer = pin_layer;
    const dp_path_point corner = leg_corner(pts.back(), m.end, pin_layer);
    if (corner.x != pts.back().x || corner.y != pts.back().y) pts.push_back(corner);
  }
  const dp_path_point end{m.end->x, m.end->y, pts.back().layer};
  if (pts.back().x != end.x || pts.back().y != end.y) pts.push_back(end);
  if (!on_layer(m.start, pts.front().layer) || !on_layer(m.end, end.layer)) return false;
  // A leg that finds no way stays straight: what it meets then refuses it.
  for (int k = 0; k < 2; ++k)
    if (m.legs[k].on) m.legs[k].fell_back = !route_pad_leg(c, &pts, k == 1, m.legs[k]);

  term_typ* at = m.start;
  wire_typ* previous = nullptr;
  size_t i = 0;
  while (i + 1 < pts.size()) {
    const int layer = pts[i].layer;
    size_t j = i + 1;
    while (j + 1 < pts.size() && pts[j].layer == layer) ++j;
    const bool last = j + 1 == pts.size();
    const int32_t width = member_width(c, layer);
    wire_typ* w = c;
    if (!previous) {
      c->setTerms(at, m.end, true);
      c->layer = static_cast<uint8_t>(layer);
      c->width = width;
      // A ripped connection's replacement is on no net list until its
      // wiring is laid: listed now, as the drawing lists it, it is one of
      // the net's wires for everything that walks them (the guides that let
      // go of their wires, the checks, the written wiring).  Put back, the
      // rip-up takes it off the list again.
      bool listed = false;
      for (const wire_typ* w = net ? net->first_wire : nullptr; w && !listed; w = w->next_in_net) listed = w == c;
      if (net && !listed) net->addWire(c);
    } else {
      w = add_wire(at, m.end, width, layer, net, nullptr, nullptr, true);
      join_member_guide(w, c);
    }
    w->setType(WIRE_ATTEMPTED);
    w->run_link = nullptr;
    m.wires.push_back(w);
    term_typ* next = m.end;
    if (!last) {
      // The member via stands where its member changes layer: on its spot
      // about the fat via, beside its pin, or where it has none at the
      // member's corner (space_vias_at_fat_vias); one that meets anything
      // gives the pair up.  The wire laid next starts from it.
      const dp_path_point& v = pts[j];
      next = dp_make_member_via(net, v.x, v.y, std::min(layer, v.layer), std::max(layer, v.layer), w, nullptr);
      if (!next) return false;
      m.vias.push_back(next);
    }
    shape_typ* head = nullptr;
    shape_typ* tail = nullptr;
    for (size_t k = i; k < j; ++k) {
      const dp_path_point& a = pts[k];
      const dp_path_point& b = pts[k + 1];
      if (a.x == b.x && a.y == b.y) continue;
      shape_typ* s = create_path_shape(w, OBJ_WIRE, a.x, a.y, b.x, b.y, width, 0, layer);
      s->next = nullptr;
      if (a.neck) {
        // The neck runs on its own line; the transitions join it to the
        // member's line on either side.
        if (a.y == b.y) s->ypt = s->ysize = a.neck_line;
        else s->xpt = s->xsize = a.neck_line;
        s->diameter = a.neck_width;
        s->setTwoBitField(a.neck);
        s->refresh();
      }
      (tail ? tail->next : head) = s;
      tail = s;
    }
    w->shape = head;
    if (!head) return false;
    const std::vector<wire_typ*> parts = dp_neck_transitions(w);
    // Every part is the attempt's before any is judged, so that a refusal
    // takes all of them back.
    for (wire_typ* part : parts) {
      if (part != w) {
        join_member_guide(part, c);
        part->setType(WIRE_ATTEMPTED);
        part->run_link = nullptr;
        m.wires.push_back(part);
        m.vias.push_back(part->from);
      }
      if (previous) previous->run_link = part;
      previous = part;
    }
    for (wire_typ* part : parts) {
      for (shape_typ* s = part->shape; s; s = s->next) zone_add_shape(s);
      if (list_has_conflict(part->shape, 0, 0)) return false;
    }
    at = next;
    i = j;
  }
  return true;
}

}  // namespace dp_fat

std::vector<dp_path_point> dp_fold_turn_backs(const std::vector<dp_path_point>& fat) {
  std::vector<dp_path_point> p = fat;
  for (size_t k = 1; k + 1 < p.size();) {
    const dp_path_point& a = p[k - 1];
    const dp_path_point& b = p[k];
    const dp_path_point& c = p[k + 1];
    const int64_t ux = int64_t{b.x} - a.x, uy = int64_t{b.y} - a.y;
    const int64_t vx = int64_t{c.x} - b.x, vy = int64_t{c.y} - b.y;
    // Both along one axis, the second the other way.
    const bool back = (ux == 0 && vx == 0 && uy != 0 && vy != 0 && (uy > 0) != (vy > 0)) ||
                      (uy == 0 && vy == 0 && ux != 0 && vx != 0 && (ux > 0) != (vx > 0));
    if (!back || a.neck || b.neck) {
      ++k;
      continue;
    }
    const int64_t first = std::llabs(ux + uy), second = std::llabs(vx + vy);
    if (second <= first) {
      // The path runs on from c on c's own layer; at the end it arrives on
      // the layer of the piece that stays.
      if (k + 2 == p.size()) p[k + 1].layer = a.layer;
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(k));
    } else {
      // The longer piece after the turn starts at a: a's layer is its.
      p[k - 1].layer = b.layer;
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // A fold may leave a point on its neighbour, and may make a new
    // turn-back with the piece before.
    for (size_t q = 0; q + 1 < p.size() && p.size() > 2;) {
      // Of two points in one place, the second starts the next piece and
      // keeps its layer (or is the path's end).
      if (p[q].x == p[q + 1].x && p[q].y == p[q + 1].y) p.erase(p.begin() + static_cast<std::ptrdiff_t>(q));
      else ++q;
    }
    k = k > 1 ? k - 1 : 1;
  }
  return p;
}

std::vector<dp_path_point> dp_absorb_sub_grid_jogs(const std::vector<dp_path_point>& fat) {
  std::vector<dp_path_point> p = fat;
  // The smallest grid step along the jog on the layers it joins: layers
  // whose fat grids sit at different offsets leave jogs shorter than that.
  const auto step_along = [](const dp_path_point& a, const dp_path_point& b) {
    int32_t best = 0;
    for (const int z : {a.layer, b.layer}) {
      const int32_t s = dp_layer_grid_step(z, a.y == b.y);
      if (s > 0) best = best > 0 ? std::min(best, s) : s;
    }
    return best;
  };
  const auto sign = [](int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  // Direction of segment k as (sx, sy), each -1, 0 or 1.
  const auto dir = [&](size_t k) {
    return std::array<int, 2>{sign(int64_t{p[k + 1].x} - p[k].x), sign(int64_t{p[k + 1].y} - p[k].y)};
  };
  const auto drop_empty = [&] {
    for (size_t q = 0; q + 1 < p.size();) {
      if (p[q].x != p[q + 1].x || p[q].y != p[q + 1].y) {
        ++q;
        continue;
      }
      // The point that starts the next segment keeps that segment's layer.
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(q));
    }
  };
  for (bool changed = true; changed;) {
    changed = false;
    // A layer change a sub-grid piece short of a corner or a straight
    // continuation: the piece joins its collinear neighbour, so the change
    // moves to the piece's other end (a corner's inner side would eat the
    // piece).
    for (size_t k = 0; k + 1 < p.size() && !changed; ++k) {
      const dp_path_point& a = p[k];
      const dp_path_point& b = p[k + 1];
      if (a.x != b.x && a.y != b.y) continue;
      const int64_t len = std::llabs(int64_t{b.x} - a.x) + std::llabs(int64_t{b.y} - a.y);
      const int32_t step = step_along(a, b);
      if (len == 0 || step <= 0 || len >= step || a.neck) continue;
      if (k >= 1 && dir(k - 1) == dir(k) && !p[k - 1].neck) {
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(k));
        changed = true;
      } else if (k + 2 < p.size() && dir(k + 1) == dir(k) && !b.neck) {
        p[k].layer = b.layer;
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(k + 1));
        changed = true;
      }
    }
    for (size_t k = 1; k + 2 < p.size() && !changed; ++k) {
      const dp_path_point& a = p[k];
      const dp_path_point& b = p[k + 1];
      const bool along_x = a.y == b.y;
      if (a.x != b.x && a.y != b.y) continue;
      const int64_t delta = along_x ? int64_t{b.x} - a.x : int64_t{b.y} - a.y;
      const int32_t step = step_along(a, b);
      if (delta == 0 || step <= 0 || std::llabs(delta) >= step) continue;
      if (p[k - 1].neck || a.neck || b.neck) continue;
      // Only a step between two runs across it going the same way, or
      // running back through a change of layer (the way to a via site past
      // where the path turned back: a U-turn through the step, which the
      // members could no more follow than a turn straight back; with the
      // step gone it is one, and the fold after takes it).  A U-turn on one
      // layer is the path's own (a length pattern's loop) and stays.
      const std::array<int, 2> before = dir(k - 1), after = dir(k + 1);
      const bool u_turn = before[0] == -after[0] && before[1] == -after[1] &&
                          (p[k - 1].layer != a.layer || a.layer != b.layer);
      if ((before != after && !u_turn) ||
          (along_x ? before[0] != 0 || before[1] == 0 : before[1] != 0 || before[0] == 0))
        continue;
      const auto shift = [&](size_t from, size_t to, int64_t by) {
        for (size_t q = from; q <= to; ++q) (along_x ? p[q].x : p[q].y) += static_cast<int32_t>(by);
      };
      // Whether the segment q, running along the jog, can take a change of
      // its length by `by` without turning back.
      const auto takes = [&](size_t q, int64_t by) {
        if (along_x ? p[q].y != p[q + 1].y : p[q].x != p[q + 1].x) return false;
        const int64_t len = along_x ? int64_t{p[q + 1].x} - p[q].x : int64_t{p[q + 1].y} - p[q].y;
        return (len > 0 && len + by >= 0) || (len < 0 && len + by <= 0);
      };
      // The run after the step moves back onto the line of the run before
      // it when a corner ends it; else the run before moves over, when a
      // corner starts it.  The path's own ends never move, but for a
      // U-turn at an end: the run to the end moves by the step (less than
      // a grid), as the fold takes the run back to the end's line anyway.
      size_t j = k + 1;
      while (j + 2 < p.size() && dir(j + 1) == after) ++j;
      ++j;
      if (j + 1 < p.size() && !p[j].neck && takes(j, delta)) {
        shift(k + 1, j, -delta);
        changed = true;
        continue;
      }
      size_t i = k - 1;
      while (i > 0 && dir(i - 1) == before) --i;
      if (i > 0 && !p[i - 1].neck && takes(i - 1, delta)) {
        shift(i, k, delta);
        changed = true;
        continue;
      }
      if (u_turn && j + 1 == p.size()) {
        shift(k + 1, j, -delta);
        changed = true;
      } else if (u_turn && i == 0) {
        shift(0, k, delta);
        changed = true;
      }
    }
    drop_empty();
  }
  return p;
}

bool dp_split_path(const std::vector<dp_path_point>& fat, int32_t distance, std::vector<dp_path_point> out[2]) {
  const size_t m = fat.size();
  if (m < 2 || distance <= 0) return false;
  shape_typ* chain = nullptr;
  shape_typ* tail = nullptr;
  size_t segments = 0;
  bool refused = false;
  for (size_t k = 0; k + 1 < m; ++k) {
    const dp_path_point& a = fat[k];
    const dp_path_point& b = fat[k + 1];
    if (a.x == b.x && a.y == b.y) refused = true;
    shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, a.x, a.y, b.x, b.y, 1, 0, a.layer);
    s->next = nullptr;
    if (tail && s->dir() == dir_reverse(tail->dir())) refused = true;
    (tail ? tail->next : chain) = s;
    tail = s;
    ++segments;
  }
  shape_typ* sides[2] = {nullptr, nullptr};
  if (!refused) offset_path_chains(chain, 1, distance, &sides[0], &sides[1]);
  std::vector<dp_path_point> got[2];
  for (int k = 0; k < 2 && !refused; ++k) {
    size_t count = 0;
    const shape_typ* src = chain;
    for (const shape_typ* s = sides[k]; s; s = s->next, src = src ? src->next : nullptr) {
      if (!src || s->isDeleted() || s->dir() != src->dir()) refused = true;
      if (got[k].empty()) got[k].push_back({s->xpt, s->ypt, s->zlo});
      got[k].push_back({s->xsize, s->ysize, s->zlo});
      dp_path_point& start = got[k][got[k].size() - 2];
      start.layer = s->zlo;
      if (count + 1 < m && fat[count].neck) {
        const dp_path_point& f = fat[count];
        const dp_path_point& g = fat[count + 1];
        const bool horizontal = f.y == g.y, vertical = f.x == g.x;
        if (horizontal != vertical) {
          const int32_t mine = horizontal ? start.y : start.x, middle = horizontal ? f.y : f.x;
          start.neck = f.neck;
          start.neck_width = f.neck_width;
          start.neck_line = f.neck_line + (mine > middle ? f.neck_offset : -f.neck_offset);
        }
      }
      ++count;
    }
    if (count != segments) refused = true;
    if (!got[k].empty()) got[k].back().layer = fat.back().layer;
  }
  if (!refused) {
    // Left of the first segment looking along it: (-uy, ux) across.
    const int64_t ux = int64_t{fat[1].x} - fat[0].x, uy = int64_t{fat[1].y} - fat[0].y;
    const int64_t across = -uy * (int64_t{got[0][0].x} - fat[0].x) + ux * (int64_t{got[0][0].y} - fat[0].y);
    if (across < 0) std::swap(got[0], got[1]);
  }
  delete_shape_chain(chain, false);
  for (shape_typ* s : sides)
    if (s) delete_shape_chain(s, false);
  if (refused) return false;
  out[0] = std::move(got[0]);
  out[1] = std::move(got[1]);
  return true;
}

bool dp_split_path(const std::vector<dp_path_point>& fat, const std::vector<int32_t>& distance,
                   std::vector<dp_path_point> out[2]) {
  const size_t m = fat.size();
  int32_t largest = 0;
  for (const int32_t d : distance) largest = std::max(largest, d);
  const auto of_layer = [&](int layer) {
    const size_t z = static_cast<size_t>(std::max(layer, 0));
    return z < distance.size() && distance[z] > 0 ? distance[z] : largest;
  };
  if (m < 2 || largest <= 0) return false;
  const auto sign = [](int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  // Each segment's unit direction; a diagonal one, or none, leaves the
  // split to the one distance.
  std::vector<std::array<int, 2>> dir(m - 1);
  bool orthogonal = true;
  for (size_t k = 0; k + 1 < m; ++k) {
    dir[k] = {sign(int64_t{fat[k + 1].x} - fat[k].x), sign(int64_t{fat[k + 1].y} - fat[k].y)};
    orthogonal = orthogonal && (dir[k][0] == 0) != (dir[k][1] == 0);
  }
  std::vector<int32_t> d(m - 1);
  bool uneven = false;
  for (size_t k = 0; k + 1 < m;) {
    size_t e = k + 1;
    while (e + 1 < m && dir[e] == dir[k]) ++e;
    int32_t run = 0;
    for (size_t q = k; q < e; ++q) run = std::max(run, of_layer(fat[q].layer));
    for (size_t q = k; q < e; ++q) d[q] = run;
    uneven = uneven || run != largest;
    k = e;
  }
  if (!orthogonal || !uneven) return dp_split_path(fat, largest, out);
  std::vector<dp_path_point> got[2];
  for (int side = 0; side < 2; ++side) {
    // Left of a segment looking along it is (-dy, dx).
    const int s = side == 0 ? 1 : -1;
    const auto across = [&](size_t k, int32_t by) {
      return std::array<int64_t, 2>{int64_t{-dir[k][1]} * by * s, int64_t{dir[k][0]} * by * s};
    };
    std::vector<dp_path_point>& pts = got[side];
    for (size_t j = 0; j < m; ++j) {
      int64_t x = fat[j].x, y = fat[j].y;
      if (j > 0) {
        const auto a = across(j - 1, d[j - 1]);
        x += a[0], y += a[1];
      }
      // At a turn both offsets add; in line (or at the ends) one counts.
      if (j + 1 < m && (j == 0 || dir[j] != dir[j - 1])) {
        const auto b = across(j, d[j]);
        x += b[0], y += b[1];
      }
      if (j > 0 && j + 1 < m && dir[j] == std::array<int, 2>{-dir[j - 1][0], -dir[j - 1][1]}) return false;
      dp_path_point q{static_cast<int32_t>(x), static_cast<int32_t>(y), fat[j].layer};
      if (j + 1 < m && fat[j].neck) {
        const dp_path_point& g = fat[j + 1];
        const bool horizontal = fat[j].y == g.y;
        const int32_t mine = horizontal ? q.y : q.x, middle = horizontal ? fat[j].y : fat[j].x;
        q.neck = fat[j].neck;
        q.neck_width = fat[j].neck_width;
        q.neck_line = fat[j].neck_line + (mine > middle ? fat[j].neck_offset : -fat[j].neck_offset);
      }
      pts.push_back(q);
    }
    // A member segment that turned round or vanished: the turn is too
    // tight for the distances.
    for (size_t k = 0; k + 1 < m; ++k) {
      const int64_t along =
          (int64_t{pts[k + 1].x} - pts[k].x) * dir[k][0] + (int64_t{pts[k + 1].y} - pts[k].y) * dir[k][1];
      if (along <= 0) return false;
    }
  }
  out[0] = std::move(got[0]);
  out[1] = std::move(got[1]);
  return true;
}

const box_typ* dp_clip_terminal::on(int layer) const {
  const size_t z = static_cast<size_t>(layer);
  return layer >= 0 && z < boxes.size() && z < has.size() && has[z] ? &boxes[z] : nullptr;
}

dp_clip_terminal dp_clip_terminal_of(const term_typ* t) {
  dp_clip_terminal c;
  if (!t) return c;
  c.x = t->x, c.y = t->y;
  c.boxes.assign(static_cast<size_t>(design_layer_count) + 1, box_typ{});
  c.has.assign(static_cast<size_t>(design_layer_count) + 1, false);
  for (const shape_typ* s = t->shape; s; s = s->next)
    for (int z = std::max<int>(s->zlo, 1); z <= std::min<int>(s->zhi, design_layer_count); ++z) {
      const size_t u = static_cast<size_t>(z);
      box_typ& b = c.boxes[u];
      if (!c.has[u]) b = {s->xlo, s->ylo, s->xhi, s->yhi};
      else b = {std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi)};
      c.has[u] = true;
    }
  return c;
}

std::vector<dp_path_point> dp_reverse_path(const std::vector<dp_path_point>& path) {
  std::vector<dp_path_point> r(path.rbegin(), path.rend());
  // Point i of the reversed path starts the segment that was segment
  // n-2-i, which the old point i+1 started.
  const size_t n = path.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    const dp_path_point& seg = path[n - 2 - i];
    dp_path_point& p = r[i];
    p.layer = seg.layer, p.neck = seg.neck, p.neck_line = seg.neck_line, p.neck_offset = seg.neck_offset,
    p.neck_width = seg.neck_width;
  }
  if (n >= 2) {
    r.back().layer = r[n - 2].layer;
    r.back().neck = 0;
  }
  return r;
}

namespace {

box_typ grown(const box_typ& b, int32_t d) { return {b.xlo - d, b.ylo - d, b.xhi + d, b.yhi + d}; }
bool inside_box(const box_typ& b, int32_t x, int32_t y) { return x >= b.xlo && x <= b.xhi && y >= b.ylo && y <= b.yhi; }

// Ends segment a-b where it enters the box; false when it does not run
// in from outside along an axis (a diagonal or a start inside).
bool end_at_box(const dp_path_point& a, dp_path_point* b, const box_typ& box) {
  if (inside_box(box, a.x, a.y)) return false;
  if (a.y == b->y) {
    if (a.y < box.ylo || a.y > box.yhi) return false;
    b->x = a.x < b->x ? std::min(b->x, box.xlo) : std::max(b->x, box.xhi);
    return true;
  }
  if (a.x == b->x) {
    if (a.x < box.xlo || a.x > box.xhi) return false;
    b->y = a.y < b->y ? std::min(b->y, box.ylo) : std::max(b->y, box.yhi);
    return true;
  }
  return false;
}

}  // namespace

bool dp_clip_path_at_terminal(std::vector<dp_path_point>* path, const dp_clip_terminal& t, int32_t width,
                              int32_t grow, int32_t margin) {
  std::vector<dp_path_point> p = *path;
  const int32_t half = (width + 1) / 2;
  size_t k = p.size();
  for (size_t i = 0; i + 1 < p.size() && k == p.size(); ++i) {
    const box_typ* b = t.on(p[i].layer);
    if (!b) continue;
    const box_typ clip = grown(*b, grow);
    const box_typ seg{std::min(p[i].x, p[i + 1].x) - half, std::min(p[i].y, p[i + 1].y) - half,
                      std::max(p[i].x, p[i + 1].x) + half, std::max(p[i].y, p[i + 1].y) + half};
    if (seg.xlo <= clip.xhi && clip.xlo <= seg.xhi && seg.ylo <= clip.yhi && clip.ylo <= seg.yhi) k = i;
  }
  if (k == p.size()) return false;
  p.resize(k + 2);
  const box_typ& box = *t.on(p[k].layer);
  const box_typ keep = grown(box, grow + margin);
  if (inside_box(keep, p[k].x, p[k].y)) {
    // Wholly inside: the segment goes.
    p.pop_back();
  } else {
    end_at_box(p[k], &p[k + 1], keep);
  }
  if (p.size() < 2) return false;
  size_t n = p.size();
  const auto run = [](const dp_path_point& a, const dp_path_point& b) {
    return std::max(std::llabs(int64_t{b.x} - a.x), std::llabs(int64_t{b.y} - a.y));
  };
  if (n >= 3 && run(p[n - 2], p[n - 1]) < width / 2 && p[n - 3].neck == p[n - 2].neck) {
    p.pop_back();
    --n;
    if (const box_typ* b = t.on(p[n - 2].layer)) end_at_box(p[n - 2], &p[n - 1], *b);
  }
  if (n >= 3) {
    const dp_path_point& a = p[n - 2];
    const dp_path_point& e = p[n - 1];
    const int dir = point_pair_direction(a.x, a.y, e.x, e.y);
    bool beyond = true;
    switch (dir) {
      case DIR_NE: beyond = t.x >= e.x && t.y >= e.y; break;
      case DIR_SW: beyond = t.x <= e.x && t.y <= e.y; break;
      case DIR_SE: beyond = t.x >= e.x && t.y <= e.y; break;
      case DIR_NW: beyond = t.x <= e.x && t.y >= e.y; break;
      default: break;
    }
    if (!beyond) p.pop_back();
  }
  if (p.size() < 2) return false;
  for (size_t i = 0; i + 1 < p.size(); ++i)
    if (p[i].x == p[i + 1].x && p[i].y == p[i + 1].y) return false;
  p.back().layer = p[p.size() - 2].layer;
  p.back().neck = 0;
  *path = std::move(p);
  return true;
}

void dp_trim_fat_wire_ends(std::vector<dp_path_point>* path, const dp_clip_terminal& from, bool from_pin_like,
                           const dp_clip_terminal& to, int32_t width, int32_t margin) {
  const auto clip_start = [&] {
    std::vector<dp_path_point> r = dp_reverse_path(*path);
    if (dp_clip_path_at_terminal(&r, from, width, 0, margin)) *path = dp_reverse_path(r);
  };
  if (from_pin_like) {
    clip_start();
    dp_clip_path_at_terminal(path, to, width, 0, margin);
  } else {
    dp_clip_path_at_terminal(path, to, width, 0, margin);
    clip_start();
  }
}

wire_typ* dp_partner_connection(const wire_typ* connection) {
  using namespace dp_fat;
  net_typ* partner = partner_net(connection);
  if (!partner || !pin_end(connection->from) || !pin_end(connection->to)) return nullptr;
  const term_typ* f = connection->from;
  const term_typ* t = connection->to;
  wire_typ* best = nullptr;
  int64_t best_d = std::numeric_limits<int64_t>::max();
  for (wire_typ* w = partner->first_wire; w; w = w->next_in_net) {
    if (w->state() != WIRE_FRESH || w->shape || w->fixed() || !pin_end(w->from) || !pin_end(w->to)) continue;
    const int64_t same = dist2(w->from->x, w->from->y, f->x, f->y) + dist2(w->to->x, w->to->y, t->x, t->y);
    const int64_t crossed = dist2(w->to->x, w->to->y, f->x, f->y) + dist2(w->from->x, w->from->y, t->x, t->y);
    const int64_t d = std::min(same, crossed);
    if (d < best_d) best_d = d, best = w;
  }
  return best;
}

namespace dp_fat {

// Where the member vias of a pair stand at its fat vias, from the closest
// to the fat via: on the grid of the via pitch about it, brought across to
// the room the members need to pass vias that are not round, or at the
// members' corners.
enum class member_via_places { kCorners, kSpots, kSpaced };

// Half the extent of the via's pads on the layer across a travel (x for
// N and S, y for E and W), rounded up.
int32_t half_via_across(const term_typ* via, int layer, int travel) {
  int32_t half = 0;
  for (const shape_typ* s = via->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi)
      half = std::max(half, ((travel <= DIR_S ? s->xhi - s->xlo : s->yhi - s->ylo) + 1) / 2);
  return half;
}

// The clearance a wire keeps from the via's pads on the layer.
int32_t via_wire_clearance(const term_typ* via, int layer) {
  int32_t c = 0;
  for (shape_typ* s = via->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) c = std::max(c, clearance_for_shape_kind(s, RULE_WIRE, layer));
  return c;
}

// Routes the pair of the connection and the partner connection as one fat
// wire and lays both members; the partner's laid wiring is handed back.
// Moves a member's corner where it changes layer to where its via is to
// stand, along the fat path's travel there: on a straight run the corner
// itself moves; at a turn the member reaches its via on the old layer and
// comes back to the corner on the new one.  False when a segment would
// turn round.
bool move_member_via(std::vector<dp_path_point>* side, size_t i, const dp_member_spot& to) {
  std::vector<dp_path_point>& v = *side;
  const dp_path_point& a = v[i - 1];
  const dp_path_point& p = v[i];
  const dp_path_point& b = v[i + 1];
  const int in = point_pair_direction(a.x, a.y, p.x, p.y);
  const int moved = point_pair_direction(a.x, a.y, to.x, to.y);
  if (moved != in) return false;
  if (in == point_pair_direction(p.x, p.y, b.x, b.y)) {
    if (point_pair_direction(to.x, to.y, b.x, b.y) != in) return false;
    v[i].x = to.x, v[i].y = to.y;
    return true;
  }
  dp_path_point via = p;
  via.x = to.x, via.y = to.y;
  via.neck = 0;
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), via);
  return true;
}

// The member vias of a pair at the fat via at index i stand on the grid of
// the via pitch about it (dp_fat_via_member_spots), diagonally apart, each
// on its member's side of both runs: a member runs along its line on the
// layer before to where it comes level with its via, steps across onto it,
// and on the layer after steps back onto its line and goes on.  The pitch
// is at least the pair's, so neither member crosses the other's line to
// reach its via.  Spaced, vias that are not round are brought across to
// the room the members need to pass them (space_member_vias_between).
// False (the sides untouched) where a run is not orthogonal, a neck meets
// the via, a member's line is too short to reach its via without turning
// back, a member would step onto its via by less than its width, or
// spaced vias are round.
bool dp_join_at_fat_via(const std::vector<dp_path_point>& fat, std::vector<dp_path_point> sides[2],
                          wire_typ* const members[2], size_t i, const std::vector<int32_t>& half_pitch, bool spaced) {
  const int in = point_pair_direction(fat[i - 1].x, fat[i - 1].y, fat[i].x, fat[i].y);
  const int out = point_pair_direction(fat[i].x, fat[i].y, fat[i + 1].x, fat[i + 1].y);
  if (in < DIR_N || in > DIR_W || out < DIR_N || out > DIR_W || in == dir_reverse(out)) return false;
  const int before = fat[i - 1].layer, after = fat[i].layer;
  const term_typ* via = select_via_for_layers(std::min(before, after), std::max(before, after));
  const auto half_of = [&](int z) {
    return z >= 0 && static_cast<size_t>(z) < half_pitch.size() ? half_pitch[static_cast<size_t>(z)] : 0;
  };
  const int32_t pair_pitch = 2 * std::max(half_of(before), half_of(after));
  int32_t px = 0, py = 0;
  if (!via || pair_pitch <= 0 || !super_via_pitch(via, &px, &py, pair_pitch)) return false;
  // Members by side (0 left, 1 right); a row runs across the travel from
  // its right hand, and both runs keep the members' hands.
  const std::vector<int> row = {1, 0};
  std::vector<dp_member_spot> spots =
      dp_fat_via_member_spots(fat[i].x, fat[i].y, in, out, row, row, px, py, via->p_pads);
  // Round vias set diagonally are spaced by their pitch alone; others are
  // brought across to what the members need to pass them.
  bool round = true;
  for (const shape_typ* s = via->shape; s; s = s->next) round = round && s->shapeKind() == CIRCLE;
  if (spaced && round) return false;
  const auto run_side = [&](std::vector<int> order, int travel, int layer) {
    dp_via_run_side side;
    side.order = std::move(order);
    side.direction = travel;
    side.clearance = std::max(dp_pair_gap(members, 2, layer), via_wire_clearance(via, layer));
    side.half_via = half_via_across(via, layer, travel);
    for (int k = 0; k < 2; ++k) side.half_widths.push_back((member_width(members[k], layer) + 1) / 2);
    return side;
  };
  const dp_via_run_side side_before = run_side({row.rbegin(), row.rend()}, in, before);
  const dp_via_run_side side_after = run_side(row, out, after);
  if (spaced) space_member_vias_between(&spots, side_before, side_after, row.size() / 2, via->p_pads);
  const bool in_y = in == DIR_N || in == DIR_S, out_y = out == DIR_N || out == DIR_S;
  // Spaced vias leave a member room to pass the other member's via at its
  // own via's level, not always on its line: straight on, where its line
  // passes the other via closer than the layer's clearance, the member
  // whose via comes second steps out to its level before the first via,
  // and the one whose via comes first steps back to its line only past the
  // second.
  const auto along = [&](const dp_member_spot& s) { return in_y ? s.y : s.x; };
  const auto along_out = [&](const dp_member_spot& s) { return out_y ? s.y : s.x; };
  const int ahead = in == DIR_N || in == DIR_E ? 1 : -1;
  const bool first_is_0 = (int64_t{along(spots[1])} - along(spots[0])) * ahead > 0;
  int32_t step_out_at[2] = {along(spots[0]), along(spots[1])};
  int32_t step_back_at[2] = {along_out(spots[0]), along_out(spots[1])};
  if (spaced && in == out) {
    const size_t first = first_is_0 ? 0 : 1, second = 1 - first;
    const int crosswise = in_y ? DIR_E : DIR_N;
    const auto margin = [&](const dp_via_run_side& side, int layer, size_t k) {
      return side.clearance + half_via_across(via, layer, crosswise) + side.half_widths[k];
    };
    // How far the member's line on the layer passes clear of the other
    // member's via.
    const auto line_clear_of_via = [&](size_t k, int layer) {
      const dp_path_point& line = sides[k][i];
      const dp_member_spot& other = spots[1 - k];
      const int64_t apart = in_y ? int64_t{line.x} - other.x : int64_t{line.y} - other.y;
      return std::llabs(apart) - half_via_across(via, layer, in) - (member_width(members[k], layer) + 1) / 2;
    };
    if (line_clear_of_via(second, before) < via_wire_clearance(via, before))
      step_out_at[second] = along(spots[first]) - ahead * margin(side_before, before, second);
    if (line_clear_of_via(first, after) < via_wire_clearance(via, after))
      step_back_at[first] = along(spots[second]) + ahead * margin(side_after, after, first);
  }
  std::vector<dp_path_point> laid[2];
  for (int k = 0; k < 2; ++k) {
    const std::vector<dp_path_point>& v = sides[k];
    if (i + 1 >= v.size()) return false;
    const dp_path_point& a = v[i - 1];
    const dp_path_point& p = v[i];
    const dp_path_point& b = v[i + 1];
    if (a.neck || p.neck || (i + 2 < v.size() && b.neck)) return false;
    const dp_member_spot& s = spots[static_cast<size_t>(k)];
    // On the member's line where it steps out (q) and back (r), and at its
    // via's level there (q_level, r_level: the via itself unless spaced).
    dp_path_point q = a, at = p, r = p;
    const int32_t out_at = step_out_at[k], back_at = step_back_at[k];
    q.x = in_y ? p.x : out_at, q.y = in_y ? out_at : p.y;
    q.layer = a.layer, q.neck = 0;
    at.x = s.x, at.y = s.y, at.neck = 0;
    r.x = out_y ? p.x : back_at, r.y = out_y ? back_at : p.y;
    dp_path_point q_level = q, r_level = r;
    (in_y ? q_level.x : q_level.y) = in_y ? s.x : s.y;
    (out_y ? r_level.x : r_level.y) = out_y ? s.x : s.y;
    // The line before reaches its via's level going its own way, and the
    // line after leaves it going its own way, short of its next corner.
    if (point_pair_direction(a.x, a.y, q.x, q.y) != in) return false;
    if (point_pair_direction(r.x, r.y, b.x, b.y) != out) return false;
    // A step onto the via narrower than the member is no place for it:
    // the clean-up takes such jogs out by moving the member's whole run
    // across, off the pair's pitch.
    const int64_t step_in = std::llabs(in_y ? int64_t{s.x} - p.x : int64_t{s.y} - p.y);
    const int64_t step_out = std::llabs(out_y ? int64_t{s.x} - p.x : int64_t{s.y} - p.y);
    const int32_t width = std::max(member_width(members[k], before), member_width(members[k], after));
    if ((step_in != 0 && step_in < width) || (step_out != 0 && step_out < width)) return false;
    std::vector<dp_path_point> w;
    if (q.x != s.x || q.y != s.y) w.push_back(q);
    if ((q_level.x != s.x || q_level.y != s.y) && (q_level.x != q.x || q_level.y != q.y)) w.push_back(q_level);
    w.push_back(at);
    if ((r_level.x != s.x || r_level.y != s.y) && (r_level.x != r.x || r_level.y != r.y)) w.push_back(r_level);
    if (r.x != s.x || r.y != s.y) w.push_back(r);
    laid[k] = std::move(w);
  }
  for (int k = 0; k < 2; ++k) {
    std::vector<dp_path_point>& v = sides[k];
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), laid[k].begin(), laid[k].end());
  }
  return true;
}

// The member vias at each fat via stand on their spots about it; where
// they cannot, at the members' corners, at least the pitch of member vias
// apart along the travel where they stand side by side closer than it
// across, the corners at which the members change layer moving there.
// The one that goes ahead is the one whose pin lies further along the
// travel (the members ordered by the pins they head for, looking back
// against the travel): the other one turns off toward its pin first, and
// a via ahead of it would stand beyond the line it turns on.  The fat vias
// at the indexes skipped are left alone.
bool space_vias_at_fat_vias(const std::vector<dp_path_point>& fat, std::vector<dp_path_point> sides[2],
                            wire_typ* const members[2], const term_typ* const end_pins[2],
                            const std::vector<size_t>& skip,
                            const std::vector<int32_t>& half_pitch, member_via_places places,
                            member_via_places* used) {
  const std::vector<dp_member_spot> pins = {{end_pins[0]->x, end_pins[0]->y}, {end_pins[1]->x, end_pins[1]->y}};
  if (fat.size() < 3 || sides[0].size() != fat.size() || sides[1].size() != fat.size()) return true;
  // From the far end, so that a corner put in leaves the ones before it.
  for (size_t i = fat.size() - 2; i >= 1; --i) {
    if (fat[i - 1].layer == fat[i].layer || std::find(skip.begin(), skip.end(), i) != skip.end()) continue;
    if (places != member_via_places::kCorners) {
      // Spaced vias the members cannot pass on the room there stand on
      // the pitch grid instead.
      if (places == member_via_places::kSpaced && dp_join_at_fat_via(fat, sides, members, i, half_pitch, true)) {
        *used = member_via_places::kSpaced;
        continue;
      }
      if (dp_join_at_fat_via(fat, sides, members, i, half_pitch, false)) {
        if (*used == member_via_places::kCorners) *used = member_via_places::kSpots;
        continue;
      }
    }
    const int travel = point_pair_direction(fat[i - 1].x, fat[i - 1].y, fat[i].x, fat[i].y);
    if (travel < 1 || travel > 4) continue;
    const term_typ* via = select_via_for_layers(std::min(fat[i - 1].layer, fat[i].layer),
                                                std::max(fat[i - 1].layer, fat[i].layer));
    dp_via_spacing spacing;
    if (!via || !super_via_pitch(via, &spacing.pitch_x, &spacing.pitch_y, -1)) continue;
    spacing.grid = via->p_pads;
    const int layer = fat[i - 1].layer;
    spacing.room = layer_route(layer).clearance + half_via_across(via, layer, travel);
    for (int k = 0; k < 2; ++k) spacing.half_widths.push_back((member_width(members[k], layer) + 1) / 2);
    std::vector<dp_member_spot> spots = {{sides[0][i].x, sides[0][i].y}, {sides[1][i].x, sides[1][i].y}};
    if (!space_member_vias(&spots, dp_member_order_along(pins, dir_reverse(travel)), travel, spacing)) continue;
    for (int k = 0; k < 2; ++k) {
      const size_t u = static_cast<size_t>(k);
      if (spots[u].x == sides[k][i].x && spots[u].y == sides[k][i].y) continue;
      if (!move_member_via(&sides[k], i, spots[u])) return false;
    }
  }
  return true;
}

// The pair connection gives the neck values while its pair is routed.
struct neck_connection_scope {
  explicit neck_connection_scope(const wire_typ* c) { dp_neck_connection = c; }
  ~neck_connection_scope() { dp_neck_connection = nullptr; }
  neck_connection_scope(const neck_connection_scope&) = delete;
  neck_connection_scope& operator=(const neck_connection_scope&) = delete;
};

// How the fat wire leaves the pins of its ends: through the pads stretched
// past their component, an escape channel from an earlier path, the fat
// pins' own escape probes, or the square beyond the pins.
enum class pair_ends { kStretch, kChannel, kProbes, kSquare };

// The fat pin over two member pins that the maze leaves through its escape
// probes, with the members it stands for; none when no layer has both.
term_typ* make_probed_fat_pin(net_typ* net, term_typ* a, term_typ* b, wire_typ* wa, wire_typ* wb) {
  term_typ* fat = make_pair_fat_pin(net, a, b);
  if (fat) set_fat_members(fat, {a, b}, {wa, wb});
  return fat;
}

// The net of the member a polarity puts first, on the right hand of the
// fat wire's travel; none when the polarity names no known order.
const net_typ* polarity_first_net(const wire_typ* c, int polarity) {
  const dp_group_typ* group = dp_net_group(c->net());
  const int* row = group && group->polarity ? dp_polarity_row(group->polarity, polarity) : nullptr;
  if (!row || row[0] < 0 || row[0] >= group->member_count) return nullptr;
  return group->members[row[0]];
}

// The pair-routing switch of the maze, on while the fat wire is searched.
struct pair_routing_scope {
  bool saved;
  explicit pair_routing_scope(bool on) : saved(route_attempt.pair_routing) { route_attempt.pair_routing = on; }
  ~pair_routing_scope() { route_attempt.pair_routing = saved; }
  pair_routing_scope(const pair_routing_scope&) = delete;
  pair_routing_scope& operator=(const pair_routing_scope&) = delete;
};

// The fat attempt under way, from the fat wire's search to its split.
struct pair_attempt {
  bool active = false;
  wire_typ* c = nullptr;
  wire_typ* p = nullptr;
  term_typ* pf = nullptr;
  term_typ* pt = nullptr;
  pair_measure pm;
  pair_ends ends = pair_ends::kSquare;
  wire_typ* fat = nullptr;
  term_typ* fat_from = nullptr;
  term_typ* fat_to = nullptr;
  // Where the fat wire leaves each fat end, and the middles of the pins.
  int32_t fat_x[2] = {0, 0}, fat_y[2] = {0, 0};
  int32_t mid_from_x = 0, mid_from_y = 0, mid_to_x = 0, mid_to_y = 0;
  int32_t kept_window[4] = {0, 0, 0, 0};
  laid_member* laid_partner = nullptr;
  // The fat wiring over the pair's own wiring at either end.
  dp_neighbour_fat_wiring neighbours[2];
  // Where the routed fat wire teed into that fat wiring: the end it took
  // the place of (0 the start, 1 the end, -1 none) and, for each member
  // (the connection's net first), its shapes under the fat wiring there.
  int tee_side = -1;
  std::vector<shape_typ*> tee_shapes[2];
  // At each end (0 the start): the way the fat pin's pins escape (0 none)
  // and the orientation of its escape shape nearest the fat path's end.
  int escape[2] = {0, 0};
  int escape_orientation[2] = {0, 0};
} attempt;

// The terminals at the two ends of a chain of wires: those that only one
// wire of the chain meets.
std::vector<term_typ*> chain_ends(wire_typ* chain) {
  std::vector<std::pair<term_typ*, int>> seen;
  for (wire_typ* w = chain; w; w = w->run_link)
    for (term_typ* t : {w->from, w->to}) {
      auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& e) { return e.first == t; });
      if (it == seen.end()) seen.emplace_back(t, 1);
      else ++it->second;
    }
  std::vector<term_typ*> ends;
  for (const auto& [t, n] : seen)
    if (t && n == 1) ends.push_back(t);
  return ends;
}

// The length rules the fat wire is searched under while it stands for the
// members: a rule of the placeholder's own (the member's rule it shares
// otherwise stays untouched) and the constraints built from it.
struct pair_length_hold {
  bool active = false;
  rule_typ* shared_rule = nullptr;
} length_hold;
// A fat wire took the attempt's length set-up since the router last asked.
bool length_set_up_taken = false;

int32_t looser_max(int32_t a, int32_t b) {
  if (!length_value_set(a)) return b;
  if (!length_value_set(b)) return a;
  return std::max(a, b);
}
int32_t looser_min(int32_t a, int32_t b) {
  if (!length_value_set(a)) return b;
  if (!length_value_set(b)) return a;
  return std::min(a, b);
}

// The fat wire is routed for both members at once, so it takes the length
// window both can live with: the window of each member that has one (the
// looser bound where both have), as the placeholder's rule; the attempt's
// length set-up is then made for the fat wire.
void hold_fat_wire_to_member_lengths(wire_typ* c, wire_typ* p, wire_typ* fat) {
  if (!route_attempt.design_length_rules || !fat || !fat->net()) return;
  // Each member's window as the length it may have itself: the rooms of
  // its sets count a member as half of its pair, the fat wire stands for
  // a whole member.
  int32_t longest[2], shortest[2];
  int32_t own_length[2];
  bool any = false;
  wire_typ* const members[2] = {c, p};
  for (int i = 0; i < 2; ++i) {
    any = get_wire_length_limits(members[i], &longest[i], &shortest[i], false, true) != length_limit_code::kNone || any;
    own_length[i] = connection_lengths.current_length;
  }
  if (!any) return;
  pair_length_limits limits;
  limits.net_max[METHOD_LENGTH] = looser_max(longest[0], longest[1]);
  limits.net_min[METHOD_LENGTH] = looser_min(shortest[0], shortest[1]);
  limits.wire_length = std::max(own_length[0], own_length[1]);
  net_typ* const ph = fat->net();
  length_hold.active = true;
  length_hold.shared_rule = ph->own_rule;
  ph->own_rule = ph->own_rule ? rule_typ::clone(ph->own_rule) : nullptr;
  transfer_pair_length_limits(fat, limits);
  int32_t fat_longest, fat_shortest, max_slack, min_slack;
  get_wire_length_limits(fat, &fat_longest, &fat_shortest, false, true);
  get_wire_length_window(fat, &max_slack, &min_slack, true);
  route_attempt.length_check_flag = length_value_set(fat_longest) || length_value_set(fat_shortest);
  route_control.min_length_bit = length_value_set(fat_shortest) && fat_shortest > 0;
  route_control.min_length = route_control.min_length_bit ? fat_shortest : 0;
  length_route_setup(fat, false, 0, route_attempt.attack_level, max_slack, min_slack, false);
  length_set_up_taken = true;
}

// The placeholder's constraints and rule go before its wiring does.
void release_fat_wire_lengths() {
  if (!length_hold.active) return;
  drop_net_constraints(&placeholder_record);
  if (placeholder_record.own_rule != length_hold.shared_rule) rule_typ::destroy(placeholder_record.own_rule);
  placeholder_record.own_rule = length_hold.shared_rule;
  length_hold = pair_length_hold{};
}

// A member wire cut at a junction via where a fat wire teed into the pair's
// wiring, with what it takes to join it again.
struct member_cut {
  wire_typ* wire = nullptr;
  wire_typ* rest = nullptr;
  shape_typ* at = nullptr;
  // The copy of `at` from the junction on, when the junction lies inside it.
  shape_typ* copy = nullptr;
  int32_t end_x = 0, end_y = 0;
  term_typ* old_to = nullptr;
  term_typ* via = nullptr;
  // A via that stands off the junction, clear of the partner's copper: both
  // halves are cut back to where they come level with it and each reaches
  // it through a stub of its own.
  bool moved = false;
  int32_t junction_x = 0, junction_y = 0;
  shape_typ* stub_first = nullptr;
  shape_typ* stub_rest = nullptr;
};

void show_shapes(shape_typ* head, bool shown) {
  for (shape_typ* s = head; s; s = s->next) {
    if (shown && !s->zoned()) zone_add_shape(s);
    if (!shown && s->zoned()) unzone_shape(s);
  }
}

// Cuts the wire of shape `s` at (x, y) on its centre line, the via
// becoming the end of the first part and the start of the rest; false
// (nothing changed) when the point does not split the wire in two.
bool cut_member_wire(shape_typ* s, int32_t x, int32_t y, term_typ* via, member_cut* cut) {
  wire_typ* w = s->wire();
  if (!w || !w->from || !w->to) return false;
  shape_typ* before = nullptr;
  for (shape_typ* t = w->shape; t && t != s; t = t->next) before = t;
  const bool at_start = s->xpt == x && s->ypt == y, at_end = s->xsize == x && s->ysize == y;
  shape_typ* last = s;  // the first part's last shape
  shape_typ* rest = nullptr;
  cut->copy = nullptr;
  if (at_end) {
    rest = s->next;
  } else if (at_start) {
    last = before;
    rest = s;
  } else {
    cut->copy = create_path_shape(nullptr, OBJ_WIRE, x, y, s->xsize, s->ysize, s->diameter, s->dir(), s->zlo);
    cut->copy->setTwoBitField(s->twoBitField());
    rest = cut->copy;
  }
  if (!last || !rest) {
    if (cut->copy) delete_shape_chain(cut->copy, false);
    cut->copy = nullptr;
    return false;
  }
  show_shapes(w->shape, false);
  cut->wire = w;
  cut->at = last;
  cut->end_x = last->xsize, cut->end_y = last->ysize;
  cut->old_to = w->to;
  cut->via = via;
  if (cut->copy) {
    cut->copy->next = s->next;
    s->setXYsize(x, y);
    s->updateBox();
  }
  last->next = nullptr;
  term_typ* const old_to = w->to;
  w->setTerms(w->from, via, true);
  cut->rest = add_wire(via, old_to, w->width, w->layer, w->net(), nullptr, nullptr, true);
  cut->rest->setType(w->state());
  cut->rest->shape = rest;
  for (shape_typ* t = rest; t; t = t->next) t->setOwner(cut->rest, OBJ_WIRE);
  show_shapes(w->shape, true);
  show_shapes(rest, true);
  return true;
}

// Where the junction's via stands off the member's line: the half that
// ends at the junction is cut back to where it comes level with the via
// and takes a stub to it; the rest starts level with it from a stub of its
// own.  False (the cut as it was) when a half's end shape does not run in
// line with the junction, or a stub would run back over it.
bool move_cut_to_via(member_cut* cut, int32_t vx, int32_t vy) {
  shape_typ* last = cut->at;
  shape_typ* first = cut->rest ? cut->rest->shape : nullptr;
  if (!last || !first) return false;
  const int32_t jx = last->xsize, jy = last->ysize;
  if (first->xpt != jx || first->ypt != jy) return false;
  if (vx == jx && vy == jy) return true;
  const auto level = [&](const shape_typ* sh, bool junction_at_end, int32_t* x, int32_t* y) {
    // The point of the shape's line level with the via: along x for a
    // horizontal shape, along y for a vertical one.  It may lie short of
    // the junction (the shape is cut back) or beyond it (drawn out, where
    // the other half is cut back: a via beside a straight run), never at
    // or past the shape's far end.
    if (sh->ypt == sh->ysize && sh->xpt != sh->xsize) *x = vx, *y = sh->ypt;
    else if (sh->xpt == sh->xsize && sh->ypt != sh->ysize) *x = sh->xpt, *y = vy;
    else return false;
    const int32_t fx = junction_at_end ? sh->xpt : sh->xsize, fy = junction_at_end ? sh->ypt : sh->ysize;
    const int32_t nx = junction_at_end ? sh->xsize : sh->xpt, ny = junction_at_end ? sh->ysize : sh->ypt;
    // Along the shape from its far end: the junction at 1, the point at t.
    const int64_t run = std::llabs(int64_t{nx} - fx) + std::llabs(int64_t{ny} - fy);
    const int64_t to_point = (int64_t{*x} - fx) * (nx > fx ? 1 : nx < fx ? -1 : 0) +
                             (int64_t{*y} - fy) * (ny > fy ? 1 : ny < fy ? -1 : 0);
    return run > 0 && to_point > 0;
  };
  int32_t ex = 0, ey = 0, sx = 0, sy = 0;
  if (!level(last, true, &ex, &ey) || !level(first, false, &sx, &sy)) return false;
  // Both halves meet the via from one point of the line, or from either
  // side of the corner they turn.
  const bool collinear = (last->ypt == last->ysize) == (first->ypt == first->ysize);
  if (collinear && (ex != sx || ey != sy)) return false;
  const int32_t width = last->diameter;
  const int layer = last->zlo;
  show_shapes(cut->wire->shape, false);
  show_shapes(cut->rest->shape, false);
  cut->moved = true;
  cut->junction_x = jx, cut->junction_y = jy;
  last->setXYsize(ex, ey);
  last->updateBox();
  first->setXYpt(sx, sy);
  first->updateBox();
  if (ex != vx || ey != vy) {
    cut->stub_first = create_path_shape(cut->wire, OBJ_WIRE, ex, ey, vx, vy, width, 0, layer);
    cut->stub_first->next = nullptr;
    last->next = cut->stub_first;
  }
  if (sx != vx || sy != vy) {
    cut->stub_rest = create_path_shape(cut->rest, OBJ_WIRE, vx, vy, sx, sy, width, 0, layer);
    cut->stub_rest->next = first;
    cut->rest->shape = cut->stub_rest;
  }
  show_shapes(cut->wire->shape, true);
  show_shapes(cut->rest->shape, true);
  return true;
}

// The stubs of a via standing off its junction go, and both halves meet at
// the junction again.
void take_back_cut_stubs(member_cut* cut) {
  if (!cut->moved) return;
  if (cut->stub_first) {
    cut->at->next = nullptr;
    delete_shape_chain(cut->stub_first, false);
    cut->stub_first = nullptr;
  }
  if (cut->stub_rest) {
    cut->rest->shape = cut->stub_rest->next;
    cut->stub_rest->next = nullptr;
    delete_shape_chain(cut->stub_rest, false);
    cut->stub_rest = nullptr;
  }
  cut->at->setXYsize(cut->junction_x, cut->junction_y);
  cut->at->updateBox();
  cut->rest->shape->setXYpt(cut->junction_x, cut->junction_y);
  cut->rest->shape->updateBox();
  cut->moved = false;
}

// The cuts of the last split that teed into the pair's wiring, until the
// pass keeps or gives up the attempt's wiring: given up, nothing but the
// two halves meets a cut's via, and the member's wire is whole again.
member_cut attempt_cuts[2];

// Whether the cut still stands as it was made and its via (or junction
// point) joins nothing but the two halves.
bool cut_stands_alone(const member_cut& cut) {
  wire_typ* const w = cut.wire;
  wire_typ* const r = cut.rest;
  if (!w || !r || !cut.via || w->state() == WIRE_DELETED || r->state() == WIRE_DELETED) return false;
  if (w->to != cut.via || r->from != cut.via || !w->net()) return false;
  const shape_typ* last = w->shape;
  while (last && last->next) last = last->next;
  if (last != (cut.stub_first ? cut.stub_first : cut.at)) return false;
  if (cut.stub_rest && r->shape != cut.stub_rest) return false;
  for (wire_typ* o = w->net()->first_wire; o; o = o->next_in_net)
    if (o != w && o != r && o->state() != WIRE_DELETED && (o->from == cut.via || o->to == cut.via)) return false;
  return true;
}

// Joins a cut member wire again and takes its via away.
void join_member_wire(member_cut* cut) {
  if (!cut->wire) return;
  wire_typ* const w = cut->wire;
  show_shapes(w->shape, false);
  show_shapes(cut->rest->shape, false);
  take_back_cut_stubs(cut);
  shape_typ* rest = cut->rest->shape;
  if (cut->copy) {
    cut->at->setXYsize(cut->end_x, cut->end_y);
    cut->at->updateBox();
    rest = cut->copy->next;
    cut->copy->next = nullptr;
    delete_shape_chain(cut->copy, false);
  }
  cut->at->next = rest;
  for (shape_typ* t = rest; t; t = t->next) t->setOwner(w, OBJ_WIRE);
  cut->rest->shape = nullptr;
  delete_wire(cut->rest, true);
  w->setTerms(w->from, cut->old_to, true);
  show_shapes(w->shape, true);
  if (cut->via) remove_drawn_terminal(cut->via);
  *cut = member_cut{};
}

// The layer the members leave a tee on when the fat wire left the pair's
// wiring on that wiring's layer: there one member would cross the other's
// wiring, so both take the nearest other layer a via reaches.
int tee_branch_layer(int trunk) {
  for (int d = 1; d < design_layer_count; ++d)
    for (int z : {trunk + d, trunk - d})
      if (z >= 1 && z <= design_layer_count && select_via_for_layers(std::min(z, trunk), std::max(z, trunk)))
        return z;
  return 0;
}

// A line of the partner's copper near a tee: an orthogonal centre line and
// how far a via's centre must keep from it.
struct partner_line {
  int32_t x1, y1, x2, y2;
  int32_t room;
};

// The point moved straight away from each partner line it stands closer
// to than the line's room, across the line (a point beyond a line's end is
// left to the line that turns there).
void push_clear_of(int32_t* x, int32_t* y, const std::vector<partner_line>& lines) {
  for (int round = 0; round < 2; ++round)
    for (const partner_line& l : lines) {
      if (l.y1 == l.y2 && l.x1 != l.x2 && *x >= std::min(l.x1, l.x2) && *x <= std::max(l.x1, l.x2)) {
        const int64_t d = int64_t{*y} - l.y1;
        if (d != 0 && std::llabs(d) < l.room) *y = static_cast<int32_t>(l.y1 + (d > 0 ? l.room : -l.room));
      } else if (l.x1 == l.x2 && l.y1 != l.y2 && *y >= std::min(l.y1, l.y2) && *y <= std::max(l.y1, l.y2)) {
        const int64_t d = int64_t{*x} - l.x1;
        if (d != 0 && std::llabs(d) < l.room) *x = static_cast<int32_t>(l.x1 + (d > 0 ? l.room : -l.room));
      }
    }
}

// The layer the fat wire changes to within a via pitch of the tee it
// starts or ends with (0: none): each member's via there would crowd its
// junction, so the members take their vias at their junctions instead.
int tee_near_layer(const pair_attempt& at, const std::vector<dp_path_point>& path) {
  if (at.tee_side < 0 || path.size() < 3) return 0;
  const bool start = at.tee_side == 0;
  const size_t m = path.size();
  const dp_path_point& tee = start ? path[0] : path[m - 1];
  const dp_path_point& turn = start ? path[1] : path[m - 2];
  const int trunk = start ? path[0].layer : path[m - 2].layer;
  const int beyond = start ? path[1].layer : path[m - 3].layer;
  if (beyond == trunk) return 0;
  const term_typ* v = select_via_for_layers(std::min(trunk, beyond), std::max(trunk, beyond));
  int32_t px = 0, py = 0;
  if (!v || !super_via_pitch(v, &px, &py, at.pm.pitch)) return 0;
  const int64_t run = std::llabs(int64_t{turn.x} - tee.x) + std::llabs(int64_t{turn.y} - tee.y);
  return run < std::max(px, py) ? beyond : 0;
}

// A member's branch starts at its via where that stands off the
// junction: along its first segment when the via is in line with it, else
// through a stub across to the segment's line.  False when the via stands
// at or beyond the segment's far end.
bool start_branch_at(std::vector<dp_path_point>* side, bool start, int32_t vx, int32_t vy) {
  std::vector<dp_path_point>& v = *side;
  // A corner in line on the branch's layer (a fat via the members pass on
  // one layer) is none: the via may stand beyond it.
  while (v.size() >= 3) {
    const size_t m = v.size();
    const dp_path_point& a = start ? v[0] : v[m - 1];
    const dp_path_point& b = start ? v[1] : v[m - 2];
    const dp_path_point& c = start ? v[2] : v[m - 3];
    const int ab_layer = start ? a.layer : b.layer, bc_layer = start ? b.layer : c.layer;
    const int ab_neck = start ? a.neck : b.neck, bc_neck = start ? b.neck : c.neck;
    const bool in_line = point_pair_direction(a.x, a.y, b.x, b.y) == point_pair_direction(b.x, b.y, c.x, c.y);
    if (!in_line || ab_layer != bc_layer || ab_neck != bc_neck || (a.x == b.x && a.y == b.y)) break;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(start ? 1 : m - 2));
  }
  const size_t n = v.size();
  if (n < 2) return false;
  const size_t ai = start ? 0 : n - 1, bi = start ? 1 : n - 2;
  const dp_path_point b = v[bi];
  dp_path_point& a = v[ai];
  const bool horizontal = a.y == b.y && a.x != b.x, vertical = a.x == b.x && a.y != b.y;
  if (horizontal == vertical) return false;
  const int64_t to_b = horizontal ? int64_t{b.x} - a.x : int64_t{b.y} - a.y;
  const int64_t via_to_b = horizontal ? int64_t{b.x} - vx : int64_t{b.y} - vy;
  if (via_to_b == 0 || (via_to_b > 0) != (to_b > 0)) return false;
  const int32_t line = horizontal ? a.y : a.x;
  if ((horizontal ? vy : vx) == line) {
    (horizontal ? a.x : a.y) = horizontal ? vx : vy;
    return true;
  }
  // The stub across joins the segment's line level with the via; the
  // segment keeps its neck from there.
  dp_path_point corner = start ? a : b;
  corner.x = horizontal ? vx : line;
  corner.y = horizontal ? line : vy;
  a.x = vx, a.y = vy;
  if (start) {
    a.neck = 0;
    v.insert(v.begin() + 1, corner);
  } else {
    corner.neck = 0;
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(n - 1), corner);
  }
  return true;
}

// What a member takes at a tee before anything is drawn: where its wiring
// is cut, and whether a via stands there (between which layers).
struct tee_plan {
  shape_typ* cut_shape = nullptr;
  int32_t jx = 0, jy = 0;
  bool via = false;
  int lo = 0, hi = 0;
  // Passing under its partner with a second via beyond it.
  bool hopped = false;
  bool horizontal = false;
  int32_t member_line = 0;
};

// Where a fat wire teed into the pair's own wiring, each member's wiring
// is cut at the point where the member's centre line out of the tee
// crosses it, and the member starts there: from a junction point where
// it runs on along the wiring's layer clear of its partner's wiring; from
// a member via where it would cross that wiring, passing under it on the
// nearest other layer and coming back up through a second via beyond it
// (its whole first run on the other layer when there is no room before
// it turns); from a member via where the fat wire left on another layer,
// or changes layer within a via pitch of the junction (the member's via
// there would crowd its junction).  Where both members take vias there,
// they are spread apart on the via grid from the middle out, put on a
// strict grid about the tee when the spread ones still meet anything, and
// last moved off their junctions clear of the partner's copper and a via
// pitch apart (vias too wide for any grid about the pair); each member's wiring then meets its via from where it comes level with
// it, and its branch leaves the via across to its line.
// False (nothing changed) when a member has no crossing or no via fits.
bool make_tee_vias(const pair_attempt& at, const std::vector<dp_path_point>& path, std::vector<dp_path_point> sides[2],
                   wire_typ* const by_side[2], member_cut cuts[2]) {
  const bool start = at.tee_side == 0;
  const int near_layer = tee_near_layer(at, path);
  tee_plan plans[2];
  for (int k = 0; k < 2; ++k) {
    std::vector<dp_path_point>& pts = sides[k];
    if (pts.size() < 2) return false;
    const dp_path_point& a = start ? pts[0] : pts.back();
    const dp_path_point& b = start ? pts[1] : pts[pts.size() - 2];
    const bool horizontal = a.y == b.y && a.x != b.x, vertical = a.x == b.x && a.y != b.y;
    if (horizontal == vertical) return false;
    const int32_t member_line = horizontal ? a.y : a.x;
    const int member = by_side[k]->net() == at.c->net() ? 0 : 1;
    shape_typ* best = nullptr;
    int32_t jx = 0, jy = 0;
    int64_t best_d = std::numeric_limits<int64_t>::max();
    for (shape_typ* s : at.tee_shapes[member]) {
      if (s->isDeleted() || !s->wire()) continue;
      const bool s_vertical = s->xpt == s->xsize && s->ypt != s->ysize;
      const bool s_horizontal = s->ypt == s->ysize && s->xpt != s->xsize;
      if ((horizontal && !s_vertical) || (vertical && !s_horizontal)) continue;
      const int32_t x = horizontal ? s->xpt : a.x, y = horizontal ? a.y : s->ypt;
      if (x < std::min(s->xpt, s->xsize) || x > std::max(s->xpt, s->xsize) || y < std::min(s->ypt, s->ysize) ||
          y > std::max(s->ypt, s->ysize))
        continue;
      const int64_t d = dist2(x, y, a.x, a.y);
      if (d < best_d) best_d = d, best = s, jx = x, jy = y;
    }
    if (!best) return false;
    tee_plan& plan = plans[k];
    plan.cut_shape = best, plan.jx = jx, plan.jy = jy, plan.horizontal = horizontal, plan.member_line = member_line;
    const int trunk = best->zlo;
    const size_t n = pts.size();
    const int first = start ? pts[0].layer : pts[n - 2].layer;
    int branch = first;
    if (first == trunk && near_layer && near_layer != trunk) {
      // The fat wire changes layer right at the tee: the member's first
      // run goes on the new layer from a via at its junction.
      if (start) {
        for (size_t i = 0; i + 1 < n && pts[i].layer == first; ++i) pts[i].layer = near_layer;
      } else {
        for (size_t i = n - 1; i-- > 0 && pts[i].layer == first;) pts[i].layer = near_layer;
      }
      branch = near_layer;
    } else if (first == trunk) {
      // Out of the tee on the wiring's layer the member crosses its
      // partner's wiring there, or runs clear of it.
      const shape_typ* crossed = nullptr;
      int64_t crossing = 0;
      for (const shape_typ* s : at.tee_shapes[1 - member]) {
        if (s->isDeleted() || s->zlo > trunk || s->zhi < trunk) continue;
        const bool s_vertical = s->xpt == s->xsize && s->ypt != s->ysize;
        const bool s_horizontal = s->ypt == s->ysize && s->xpt != s->xsize;
        if ((horizontal && !s_vertical) || (vertical && !s_horizontal)) continue;
        const int32_t x = horizontal ? s->xpt : a.x, y = horizontal ? a.y : s->ypt;
        const bool on_s = x >= std::min(s->xpt, s->xsize) && x <= std::max(s->xpt, s->xsize) &&
                          y >= std::min(s->ypt, s->ysize) && y <= std::max(s->ypt, s->ysize);
        const bool on_member = x >= std::min(jx, b.x) && x <= std::max(jx, b.x) && y >= std::min(jy, b.y) &&
                               y <= std::max(jy, b.y);
        const int64_t d = std::llabs(int64_t{x} - jx) + std::llabs(int64_t{y} - jy);
        if (on_s && on_member && (!crossed || d < crossing)) crossed = s, crossing = d;
      }
      // Clear of the partner: a junction point on the wiring, and on along
      // its layer.
      if (!crossed) continue;
      // Under the partner's wiring on the nearest other layer, and back up
      // beyond it, clear of it, where the member's run goes on.
      branch = tee_branch_layer(trunk);
      const term_typ* via_type = branch ? select_via_for_layers(std::min(trunk, branch), std::max(trunk, branch)) : nullptr;
      if (!via_type) return false;
      int32_t via_half = 0;
      for (const shape_typ* s = via_type->shape; s; s = s->next)
        via_half = std::max({via_half, (s->xhi - s->xlo + 1) / 2, (s->yhi - s->ylo + 1) / 2});
      const int64_t hop = crossing + (crossed->diameter + 1) / 2 + layer_route(trunk).clearance + via_half;
      const int64_t run = std::llabs(int64_t{b.x} - jx) + std::llabs(int64_t{b.y} - jy);
      if (hop + via_half >= run) {
        // No room to come back up before the run turns: the whole run
        // goes on the other layer.
        if (start) {
          for (size_t i = 0; i + 1 < n && pts[i].layer == first; ++i) pts[i].layer = branch;
        } else {
          for (size_t i = n - 1; i-- > 0 && pts[i].layer == first;) pts[i].layer = branch;
        }
      } else {
        plan.hopped = true;
        const int sx = b.x > jx ? 1 : b.x < jx ? -1 : 0, sy = b.y > jy ? 1 : b.y < jy ? -1 : 0;
        dp_path_point up = start ? pts[0] : pts[n - 2];
        up.x = static_cast<int32_t>(jx + sx * hop), up.y = static_cast<int32_t>(jy + sy * hop);
        up.neck = 0;
        if (start) {
          up.layer = trunk;
          pts[0].layer = branch;
          pts[0].neck = 0;
          pts.insert(pts.begin() + 1, up);
        } else {
          up.layer = branch;
          pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(n - 1), up);
        }
      }
    }
    plan.via = true;
    plan.lo = std::min(trunk, branch), plan.hi = std::max(trunk, branch);
  }

  // The members that go on from junction points.
  for (int k = 0; k < 2; ++k) {
    const tee_plan& plan = plans[k];
    if (plan.via) continue;
    term_typ* point = create_pseudo_term(plan.jx, plan.jy, plan.cut_shape->zlo, by_side[k]->net(), false);
    if (!point) return false;
    if (!cut_member_wire(plan.cut_shape, plan.jx, plan.jy, point, &cuts[k])) {
      remove_drawn_terminal(point);
      return false;
    }
  }
  term_typ* vias[2] = {nullptr, nullptr};
  int32_t vx[2] = {plans[0].jx, plans[1].jx}, vy[2] = {plans[0].jy, plans[1].jy};
  const auto take_back_vias = [&] {
    for (term_typ*& v : vias)
      if (v) remove_drawn_terminal(v), v = nullptr;
  };
  // The partner's copper a member via between lo and hi keeps its room
  // from: the partner's wiring at the tee and the first runs of its branch.
  const auto partner_lines = [&](int k, int lo, int hi) {
    std::vector<partner_line> lines;
    const int member = by_side[k]->net() == at.c->net() ? 0 : 1;
    const term_typ* via_type = select_via_for_layers(lo, hi);
    int32_t via_half = 0;
    for (const shape_typ* sh = via_type ? via_type->shape : nullptr; sh; sh = sh->next)
      via_half = std::max({via_half, (sh->xhi - sh->xlo + 1) / 2, (sh->yhi - sh->ylo + 1) / 2});
    const int32_t clearance = std::max(layer_route(lo).clearance, layer_route(hi).clearance);
    for (const shape_typ* sh : at.tee_shapes[1 - member])
      if (!sh->isDeleted() && sh->zlo <= hi && sh->zhi >= lo)
        lines.push_back({sh->xpt, sh->ypt, sh->xsize, sh->ysize, via_half + (sh->diameter + 1) / 2 + clearance});
    const std::vector<dp_path_point>& other = sides[1 - k];
    for (size_t i = 0; i + 1 < other.size() && i < 2; ++i) {
      const size_t u = start ? i : other.size() - 2 - i;
      const int32_t half = (member_width(by_side[1 - k], other[u].layer) + 1) / 2;
      lines.push_back({other[u].x, other[u].y, other[u + 1].x, other[u + 1].y, via_half + half + clearance});
    }
    return lines;
  };
  if (plans[0].via && plans[1].via) {
    // Both members take vias: their junctions stand a member pitch apart
    // across either way, which leaves vias wider than that meeting each
    // other.
    const term_typ* via_type = select_via_for_layers(std::min(plans[0].lo, plans[1].lo), std::max(plans[0].hi, plans[1].hi));
    int32_t px = 0, py = 0;
    if (!via_type || !super_via_pitch(via_type, &px, &py, at.pm.pitch)) return false;
    const size_t ai0 = start ? 0 : sides[0].size() - 1, ai1 = start ? 0 : sides[1].size() - 1;
    const int32_t tee_x = static_cast<int32_t>((int64_t{sides[0][ai0].x} + sides[1][ai1].x) / 2);
    const int32_t tee_y = static_cast<int32_t>((int64_t{sides[0][ai0].y} + sides[1][ai1].y) / 2);
    std::vector<dp_member_spot> spots = {{plans[0].jx, plans[0].jy}, {plans[1].jx, plans[1].jy}};
    spread_junction_vias(&spots, px, py, via_type->p_pads);
    for (int round = 0; round < 3 && !(vias[0] && vias[1]); ++round) {
      if (round == 1) {
        take_back_vias();
        grid_junction_vias(&spots, tee_x, tee_y, px, py, via_type->p_pads);
      }
      if (round == 2) {
        // Vias wide beside the pair's pitch meet the partner's copper on
        // any grid about the tee: each moves straight away from its
        // partner's run and branch, off its junction, onto the via grid
        // further out.
        take_back_vias();
        for (int k = 0; k < 2; ++k) {
          dp_member_spot& v = spots[static_cast<size_t>(k)];
          v = {plans[k].jx, plans[k].jy};
          push_clear_of(&v.x, &v.y, partner_lines(k, plans[k].lo, plans[k].hi));
        }
        // And a via pitch apart on either axis, each giving half of what
        // they lack.
        for (const bool x_axis : {true, false}) {
          int32_t& a = x_axis ? spots[0].x : spots[0].y;
          int32_t& b = x_axis ? spots[1].x : spots[1].y;
          const int64_t lack = int64_t{x_axis ? px : py} - std::llabs(int64_t{b} - a);
          if (lack <= 0) continue;
          const int sign = b >= a ? 1 : -1;
          a = static_cast<int32_t>(a - sign * (lack / 2));
          b = static_cast<int32_t>(b + sign * (lack - lack / 2));
        }
        for (int k = 0; k < 2; ++k) {
          dp_member_spot& v = spots[static_cast<size_t>(k)];
          const padstack_typ* grid = via_type->p_pads;
          v.x = snap_x_to_via_grid(v.x, grid, v.x >= plans[k].jx ? snap_mode::kUp : snap_mode::kDown);
          v.y = snap_y_to_via_grid(v.y, grid, v.y >= plans[k].jy ? snap_mode::kUp : snap_mode::kDown);
        }
      }
      for (int k = 0; k < 2; ++k) {
        vx[k] = spots[static_cast<size_t>(k)].x, vy[k] = spots[static_cast<size_t>(k)].y;
        vias[k] = draw_clear_via(by_side[k]->net(), vx[k], vy[k], plans[k].lo, plans[k].hi);
        if (!vias[k]) break;
      }
    }
    if (!vias[0] || !vias[1]) {
      take_back_vias();
      return false;
    }
    for (int k = 0; k < 2; ++k)
      if ((vx[k] != plans[k].jx || vy[k] != plans[k].jy) && !start_branch_at(&sides[k], start, vx[k], vy[k])) {
        take_back_vias();
        return false;
      }
  }
  for (int k = 0; k < 2; ++k) {
    const tee_plan& plan = plans[k];
    if (!plan.via) continue;
    std::vector<dp_path_point>& pts = sides[k];
    const int lo = plan.lo, hi = plan.hi, trunk = plan.cut_shape->zlo;
    const int32_t jx = plan.jx, jy = plan.jy;
    term_typ* via = vias[k];
    if (!via) via = draw_clear_via(by_side[k]->net(), jx, jy, lo, hi);
    if (!via && plan.hopped) {
      // The member vias do not fit at the members' pitch beside the
      // partner's copper: both stand off the member's line, away from it,
      // the member runs under its partner between them and comes back to
      // its line beyond; its wiring meets the first through stubs.
      const std::vector<partner_line> lines = partner_lines(k, lo, hi);
      int32_t mx = jx, my = jy;
      push_clear_of(&mx, &my, lines);
      const size_t ui = start ? 1 : pts.size() - 2;
      int32_t ux = pts[ui].x, uy = pts[ui].y;
      push_clear_of(&ux, &uy, lines);
      // The run between the vias keeps to one line, the one further out.
      const int32_t line = plan.member_line;
      if (plan.horizontal) {
        const int32_t out = std::llabs(int64_t{my} - line) >= std::llabs(int64_t{uy} - line) ? my : uy;
        my = uy = out;
      } else {
        const int32_t out = std::llabs(int64_t{mx} - line) >= std::llabs(int64_t{ux} - line) ? mx : ux;
        mx = ux = out;
      }
      if (mx != jx || my != jy) via = draw_clear_via(by_side[k]->net(), mx, my, lo, hi);
      if (via) {
        vx[k] = mx, vy[k] = my;
        const size_t ai = start ? 0 : pts.size() - 1;
        pts[ai].x = mx, pts[ai].y = my;
        pts[ui].x = ux, pts[ui].y = uy;
        if ((plan.horizontal ? uy : ux) != line) {
          dp_path_point back = pts[ui];
          back.layer = trunk;
          if (plan.horizontal) back.y = line;
          else back.x = line;
          pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(start ? ui + 1 : ui), back);
        }
      }
    }
    if (!via) {
      take_back_vias();
      return false;
    }
    vias[k] = nullptr;
    if (!cut_member_wire(plan.cut_shape, jx, jy, via, &cuts[k])) {
      remove_drawn_terminal(via);
      take_back_vias();
      return false;
    }
    if ((vx[k] != jx || vy[k] != jy) && !move_cut_to_via(&cuts[k], vx[k], vy[k])) {
      join_member_wire(&cuts[k]);
      take_back_vias();
      return false;
    }
  }
  return true;
}

// Lays both members along the fat path: false (nothing left behind) when
// they cannot follow it.
// A trial lays them and takes them back again.
// The layer nearest to `layer` on which both pins have copper; 0 when none
// has, or when `layer` itself is one.
int shared_pin_layer(const term_typ* a, const term_typ* b, int layer) {
  if (on_layer(a, layer) && on_layer(b, layer)) return 0;
  int best = 0;
  for (int z = 1; z <= design_layer_count; ++z)
    if (on_layer(a, z) && on_layer(b, z) && (best == 0 || std::abs(z - layer) < std::abs(best - layer))) best = z;
  return best;
}

// Whether a via of the net would stand clear of everything at the point.
bool via_fits(net_typ* net, int32_t x, int32_t y, int low, int high) {
  term_typ* via = draw_clear_via(net, x, y, low, high);
  if (!via) return false;
  remove_drawn_terminal(via);
  return true;
}

// The next place past v along the axis going `sign`: the next line of the
// layer's wire grid (the design's, while the pair attempt has set the
// grids aside), or one clearance on where the layer has no grid.
int32_t next_grid_line(int32_t v, int layer, bool along_x, int sign) {
  const bool set_aside = !dp_snap_to_grid_on && dp_layer_grids_saved();
  if (set_aside) dp_restore_layer_grids();
  const int mode = sign > 0 ? snap_mode::kStrictlyUp : snap_mode::kStrictlyDown;
  int32_t next = along_x ? snap_x_to_wire_grid(v, layer, 0, mode) : snap_y_to_wire_grid(v, layer, 0, mode);
  if (set_aside) dp_save_layer_grids();
  if ((next - v) * sign <= 0) next = v + sign * std::max<int32_t>(layer_route(layer).clearance, 1);
  return next;
}

// A fat path that reaches an end on a layer its pins have no copper on
// changes layer on the fat terminal itself: the search saw only the fat
// terminal there, not the member pins under it, so the member vias would
// stand on or beside the pads.  Where they do not fit there, the change of
// layer goes back along the last segment, one grid step at a time, to the
// first place where both member vias stand clear, and the members run on
// to their pins on the pins' layer.  The path is left as it is when the
// vias fit at the end or nowhere on the segment.
std::vector<dp_path_point> clear_end_vias_of_pins(const std::vector<dp_path_point>& path,
                                                  const std::vector<int32_t>& half_pitch, wire_typ* const by_side[2],
                                                  const term_typ* const pins[2], bool at_start) {
  const size_t n = path.size();
  if (n < 2) return path;
  const dp_path_point& inner = at_start ? path[1] : path[n - 2];
  const dp_path_point& end = at_start ? path[0] : path[n - 1];
  const int layer = at_start ? path[0].layer : path[n - 2].layer;
  const int pin_layer = shared_pin_layer(pins[0], pins[1], layer);
  const int dir = point_pair_direction(end.x, end.y, inner.x, inner.y);
  if (pin_layer == 0 || end.neck || inner.neck || dir < 1 || dir > 4) return path;
  const bool along_x = dir >= 3;
  const int64_t length = std::llabs(along_x ? int64_t{inner.x} - end.x : int64_t{inner.y} - end.y);
  const int sign = dir == 1 || dir == 3 ? 1 : -1;
  const int low = std::min(layer, pin_layer), high = std::max(layer, pin_layer);
  const auto fits = [&](const std::vector<dp_path_point> sides[2], size_t at_index) {
    for (int k = 0; k < 2; ++k) {
      const dp_path_point& v = sides[k][at_index];
      if (!via_fits(by_side[k]->net(), v.x, v.y, low, high)) return false;
    }
    return true;
  };
  std::vector<dp_path_point> sides[2];
  if (!dp_split_path(path, half_pitch, sides) || fits(sides, at_start ? 0 : n - 1)) return path;
  for (int32_t v = next_grid_line(along_x ? end.x : end.y, layer, along_x, sign);
       std::llabs(int64_t{v} - (along_x ? end.x : end.y)) < length; v = next_grid_line(v, layer, along_x, sign)) {
    std::vector<dp_path_point> moved = path;
    dp_path_point q = end;
    (along_x ? q.x : q.y) = v;
    if (at_start) {
      // The leg from the start runs on the pins' layer to the via.
      q.layer = layer;
      moved[0].layer = pin_layer;
      moved.insert(moved.begin() + 1, q);
    } else {
      q.layer = pin_layer;
      moved.insert(moved.end() - 1, q);
      moved.back().layer = pin_layer;
    }
    if (!dp_split_path(moved, half_pitch, sides)) continue;
    if (fits(sides, at_start ? 1 : n - 1)) return moved;
  }
  return path;
}

// The same for a change of layer at the fat path's first or last corner
// (the fat via beside the pins of an end, which the search did not see):
// where its member vias do not fit, the change goes along the segment
// away from the end, a grid step at a time, to the first place where both
// fit; the members turn on the old layer and change layer on the far
// segment.  Left as it is where they fit, or fit nowhere on that segment.
std::vector<dp_path_point> clear_corner_vias_of_pins(const std::vector<dp_path_point>& path,
                                                     const std::vector<int32_t>& half_pitch,
                                                     wire_typ* const by_side[2], bool at_start) {
  const size_t n = path.size();
  if (n < 4) return path;
  // The corner, the point the change goes toward and the layers either side.
  const size_t i = at_start ? 1 : n - 2;
  const size_t far = at_start ? 2 : n - 3;
  const int before = path[i - 1].layer, after = path[i].layer;
  if (before == after || path[i].neck || path[far].neck || path[i - 1].neck) return path;
  const int dir = point_pair_direction(path[i].x, path[i].y, path[far].x, path[far].y);
  if (dir < 1 || dir > 4) return path;
  const bool along_x = dir >= 3;
  const int64_t length = std::llabs(along_x ? int64_t{path[far].x} - path[i].x : int64_t{path[far].y} - path[i].y);
  const int grid_layer = at_start ? after : before;
  const int sign = dir == 1 || dir == 3 ? 1 : -1;
  const int low = std::min(before, after), high = std::max(before, after);
  std::vector<dp_path_point> sides[2];
  const auto fits = [&](size_t at_index) {
    for (int k = 0; k < 2; ++k) {
      const dp_path_point& v = sides[k][at_index];
      if (!via_fits(by_side[k]->net(), v.x, v.y, low, high)) return false;
    }
    return true;
  };
  if (!dp_split_path(path, half_pitch, sides) || fits(i)) return path;
  const int32_t from = along_x ? path[i].x : path[i].y;
  for (int32_t v = next_grid_line(from, grid_layer, along_x, sign); std::llabs(int64_t{v} - from) < length;
       v = next_grid_line(v, grid_layer, along_x, sign)) {
    std::vector<dp_path_point> moved = path;
    dp_path_point q = path[i];
    (along_x ? q.x : q.y) = v;
    if (at_start) {
      // The corner turns on the first layer; the change comes after it.
      moved[1].layer = before;
      q.layer = after;
      moved.insert(moved.begin() + 2, q);
    } else {
      // The change comes before the corner, which turns on the last layer.
      q.layer = after;
      moved.insert(moved.end() - 2, q);
      moved[n - 3].layer = before;
    }
    if (!dp_split_path(moved, half_pitch, sides)) continue;
    if (fits(at_start ? 2 : n - 2)) return moved;
  }
  return path;
}

}  // namespace dp_fat

// The members' offset lines would turn back on a jog shorter than the
// pitch; one shorter than the grid is no turn of the route, and a U-turn
// through one is a turn straight back, folded as the others are.
std::vector<dp_path_point> dp_fold_for_members(const std::vector<dp_path_point>& fat) {
  std::vector<dp_path_point> path = dp_fold_turn_backs(fat);
  for (size_t before = 0; before != path.size();) {
    before = path.size();
    path = dp_fold_turn_backs(dp_absorb_sub_grid_jogs(path));
  }
  return path;
}

namespace dp_fat {

// A member's end segment stops short of its neighbour's join where that
// join turns across it, so that its own join leaves from clear of it: cut
// back to the neighbour's copper grown by half the member's width and out
// to the wire grid, away from the neighbour.
void trim_end_against(std::vector<dp_path_point>& side, const laid_member& neighbour, wire_typ* c,
                      const std::vector<int32_t>& half_pitch) {
  const size_t n = side.size();
  if (n < 2) return;
  const dp_path_point inner = side[n - 2];
  dp_path_point& end = side[n - 1];
  const int layer = inner.layer;
  const int32_t width = member_width(c, layer);
  const size_t z = static_cast<size_t>(layer);
  const int32_t gap = z < half_pitch.size() ? 2 * half_pitch[z] - width : 0;
  if (gap <= 0) return;
  std::vector<dp_neighbour_shape> shapes;
  for (const wire_typ* w : neighbour.wires)
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (!s->isDeleted() && s->zlo <= layer && s->zhi >= layer) shapes.push_back({{s->xlo, s->ylo, s->xhi, s->yhi}, s->dir()});
  int32_t ex = end.x, ey = end.y;
  if (!dp_trim_against_neighbour(inner.x, inner.y, &ex, &ey, width / 2, gap, shapes)) return;
  const bool along_x = ey == inner.y;
  const int32_t v = along_x ? ex : ey, from = along_x ? inner.x : inner.y;
  const int sign = v > from ? -1 : 1;
  int32_t snapped = next_grid_line(v - sign, layer, along_x, sign);
  // A grid line behind the start is no end.
  if ((int64_t{snapped} - from) * -sign <= 0) snapped = v;
  (along_x ? end.x : end.y) = snapped;
}

// The members joined to their pins at both ends in the orders that keep
// the joins from crossing (both ends in one call, as each member is laid
// whole).  At each end the member whose end segment lies best toward its
// pin goes first, round what it meets on the side away from its
// neighbour; the other goes after it, its end cut back clear of the
// first's join and hugging the first's net.  Positions run from
// the member on the right, looking out along its end segment, across to
// the left.  The members are laid in the far end's order; a join that
// finds no way gives the pair up when stop is set, else it is drawn
// straight.  Answers the number of joins the hugger made, -1 when a
// member could not be laid.
int dp_connect_member_ends(laid_member& a, laid_member& b, const std::vector<dp_path_point> sides[2], int mine,
                           const std::vector<int32_t>& half_pitch, const box_typ* keepout, bool stop) {
  laid_member* const by_side[2] = {mine == 0 ? &a : &b, mine == 0 ? &b : &a};
  // Per end (0 the start, 1 the end), indexed by side: the join's hug and
  // whether the join comes after its neighbour's; and the side taken first.
  struct end_plan {
    end_hug hug[2];
    bool after_neighbour[2] = {false, false};
    int first = 0;
  } plans[2];
  for (int e = 0; e < 2; ++e) {
    const bool at_start = e == 0;
    // Looking out to the start the left side (0) is on the right.
    const int side_at[2] = {at_start ? 0 : 1, at_start ? 1 : 0};
    std::vector<dp_pad_relation> relations;
    for (const int side : side_at) {
      const std::vector<dp_path_point>& pts = sides[side];
      const size_t n = pts.size();
      if (n < 2) return -1;
      const dp_path_point& inner = at_start ? pts[1] : pts[n - 2];
      const dp_path_point& last = at_start ? pts[0] : pts[n - 1];
      const int layer = at_start ? pts[0].layer : pts[n - 2].layer;
      const int dir = point_pair_direction(inner.x, inner.y, last.x, last.y);
      const laid_member& m = *by_side[side];
      const int32_t half = member_width(m.connection, layer) / 2;
      const box_typ end_box{std::min(inner.x, last.x) - half, std::min(inner.y, last.y) - half,
                            std::max(inner.x, last.x) + half, std::max(inner.y, last.y) + half};
      const term_typ* pin = at_start ? m.start : m.end;
      const dp_clip_terminal pads = dp_clip_terminal_of(pin);
      relations.push_back(dp_end_relation(end_box, dir, last.x, last.y, pads.on(layer), pin->x, pin->y, 0));
    }
    end_plan& plan = plans[e];
    const std::vector<dp_walk_step> walk = dp_member_walk(relations);
    for (const dp_walk_step& step : walk) {
      const int side = side_at[step.position];
      end_hug& how = plan.hug[side];
      how.mode = step.hug_side == 1 ? stub_fit::kHugSide1 : step.hug_side == 2 ? stub_fit::kHugSide2 : stub_fit::kHug;
      how.net = step.neighbour >= 0 ? by_side[side_at[step.neighbour]]->connection->net() : nullptr;
      how.keepout = keepout;
      how.stop = stop;
      plan.after_neighbour[side] = step.neighbour >= 0;
    }
    if (!walk.empty()) plan.first = side_at[walk.front().position];
  }
  int hugged = 0;
  const int first = plans[1].first;
  for (const int side : {first, 1 - first}) {
    laid_member& m = *by_side[side];
    const laid_member& other = *by_side[1 - side];
    std::vector<dp_path_point> line = sides[side];
    // Only a neighbour already laid has a join to keep clear of.
    const bool neighbour_laid = !other.wires.empty();
    if (neighbour_laid && plans[1].after_neighbour[side]) trim_end_against(line, other, m.connection, half_pitch);
    if (neighbour_laid && plans[0].after_neighbour[side]) {
      std::vector<dp_path_point> back = dp_reverse_path(line);
      trim_end_against(back, other, m.connection, half_pitch);
      line = dp_reverse_path(back);
    }
    end_hug* const at_start = &plans[0].hug[side];
    end_hug* const at_end = &plans[1].hug[side];
    if (!lay_member(m, line, other.connection->net(), at_start, at_end)) return -1;
    hugged += (at_start->hugged ? 1 : 0) + (at_end->hugged ? 1 : 0);
  }
  return hugged;
}

// Both members laid along their sides of the fat path (split at a copy
// of sides, so that a second try starts from the split again), their vias
// at the fat vias where places puts them (used tells the closest to the
// fat vias that any took); the partner's wiring is handed back
// unless this is a trial, which takes everything back.
// The orientation of the fat terminal's escape shape nearest the point (0
// when it has none).
int nearest_escape_orientation(const term_typ* fat, const dp_path_point& at) {
  int orientation = 0;
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const shape_typ* s = fat->shape; s; s = s->next) {
    const int o = shape_escape_orientation(s);
    if (!o || s->isDeleted()) continue;
    const int64_t dx = at.x < s->xlo ? int64_t{s->xlo} - at.x : at.x > s->xhi ? int64_t{at.x} - s->xhi : 0;
    const int64_t dy = at.y < s->ylo ? int64_t{s->ylo} - at.y : at.y > s->yhi ? int64_t{at.y} - s->yhi : 0;
    if (dx + dy < best) best = dx + dy, orientation = o;
  }
  return orientation;
}

}  // namespace dp_fat

int connect_with_vias(std::vector<dp_path_point> sides[2], wire_typ* const members[2], const term_typ* const pins[2],
                      bool at_start, int escape, int orientation) {
  using namespace dp_fat;
  if (!escape || !orientation) return 0;
  std::vector<dp_path_point> lines[2];
  for (int k = 0; k < 2; ++k) {
    lines[k] = at_start ? dp_reverse_path(sides[k]) : sides[k];
    if (lines[k].size() < 2 || on_layer(pins[k], lines[k][lines[k].size() - 2].layer)) return 0;
  }
  const auto end_of = [](const std::vector<dp_path_point>& v) { return v.back(); };
  const auto inner_of = [](const std::vector<dp_path_point>& v) { return v[v.size() - 2]; };
  const int travel = point_pair_direction(inner_of(lines[0]).x, inner_of(lines[0]).y, end_of(lines[0]).x,
                                          end_of(lines[0]).y);
  if (travel < DIR_N || travel > DIR_W) return -1;
  int pin_layer[2] = {0, 0};
  const term_typ* vias[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    const int layer = inner_of(lines[k]).layer;
    const term_typ* pin = pins[k];
    pin_layer[k] = layer < pin->zhi ? pin->zlo : pin->zhi;
    vias[k] = select_via_for_layers(std::min(layer, pin_layer[k]), std::max(layer, pin_layer[k]));
    if (!vias[k]) {
      report_unexpected_condition("src/dp/dp_join", __LINE__, "pvia == NULL");
      return -1;
    }
  }
  dp_via_spacing spacing;
  if (!super_via_pitch(vias[0], &spacing.pitch_x, &spacing.pitch_y, -1)) return -1;
  spacing.grid = vias[0]->p_pads;
  const int layer = inner_of(lines[0]).layer;
  spacing.room = layer_route(layer).clearance + half_via_across(vias[0], layer, travel);
  std::vector<dp_escape_member> ends;
  std::vector<dp_member_spot> pin_spots;
  for (int k = 0; k < 2; ++k) {
    spacing.half_widths.push_back((member_width(members[k], layer) + 1) / 2);
    ends.push_back({end_of(lines[k]).x, end_of(lines[k]).y, pins[k]->x, pins[k]->y});
    pin_spots.push_back({pins[k]->x, pins[k]->y});
  }
  std::vector<dp_member_spot> spots;
  if (!dp_escape_via_spots(ends, travel, orientation, spacing.pitch_x, spacing.pitch_y, spacing.grid, &spots))
    return -1;
  space_member_vias(&spots, dp_member_order_along(pin_spots, dir_reverse(travel)), travel, spacing);
  const bool along_y = travel == DIR_N || travel == DIR_S;
  for (int k = 0; k < 2; ++k) {
    std::vector<dp_path_point>& v = lines[k];
    const dp_path_point inner = inner_of(v);
    const dp_member_spot& s = spots[static_cast<size_t>(k)];
    // Level with the via on the member's own line, then across to it.
    dp_path_point level = inner;
    level.neck = 0;
    (along_y ? level.y : level.x) = along_y ? s.y : s.x;
    if (point_pair_direction(inner.x, inner.y, level.x, level.y) != travel) return -1;
    v.pop_back();
    if (level.x != s.x || level.y != s.y) v.push_back(level);
    // A via on the pin's centre leaves the wire to the pin no length.
    if (s.x == pins[k]->x && s.y == pins[k]->y) return -1;
    dp_path_point via = level;
    via.x = s.x, via.y = s.y, via.layer = pin_layer[k];
    v.push_back(via);
    v.push_back({pins[k]->x, pins[k]->y, pin_layer[k]});
  }
  for (int k = 0; k < 2; ++k) sides[k] = at_start ? dp_reverse_path(lines[k]) : lines[k];
  return 1;
}

namespace dp_fat {

// The member vias where the pair changes layer go together: the members
// change layer at the same fat vias in the same order, and each via of one
// names its partner's at the same change as the next of its ring (of two:
// they name each other), so that the passes that would move, drop or
// fan out a via on its own keep the pair's vias as one.  Members whose
// changes do not match are left unringed.
void ring_member_vias(const laid_member& a, const laid_member& b) {
  std::vector<term_typ*> rows[2];
  const laid_member* const members[2] = {&a, &b};
  for (int k = 0; k < 2; ++k)
    for (term_typ* v : members[k]->vias)
      if (v->isVia()) rows[k].push_back(v);
  if (rows[0].size() != rows[1].size()) return;
  for (size_t i = 0; i < rows[0].size(); ++i) {
    rows[0][i]->pair_partner = rows[1][i];
    rows[1][i]->pair_partner = rows[0][i];
  }
}

// The joins of members from their a pads to their b pads along the travel,
// the members in their order across it: each relates its a pad to its b
// pad; the walk over these relations sets the order, the side each join
// goes round and the neighbour it hugs (the member joined before it), and
// the joins run from the b pads back where the b pads spread less across
// than the a pads.
struct pad_join_plan {
  std::vector<dp_walk_step> walk;
  bool reversed = false;
};

pad_join_plan plan_pad_joins(const std::vector<box_typ>& a_pads, const std::vector<box_typ>& b_pads, int travel) {
  box_typ all_a{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, all_b = all_a;
  const auto unite = [](box_typ* u, const box_typ& b) {
    *u = {std::min(u->xlo, b.xlo), std::min(u->ylo, b.ylo), std::max(u->xhi, b.xhi), std::max(u->yhi, b.yhi)};
  };
  std::vector<dp_pad_relation> relations;
  for (size_t i = 0; i < a_pads.size() && i < b_pads.size(); ++i) {
    unite(&all_a, a_pads[i]);
    unite(&all_b, b_pads[i]);
    dp_pad_relation r;
    dp_pad_pair_relation(&r, a_pads[i], b_pads[i], travel);
    relations.push_back(r);
  }
  pad_join_plan plan;
  int best = 0;
  plan.walk = dp_member_walk(relations, &best);
  if (!plan.walk.empty()) {
    const size_t e = static_cast<size_t>(best);
    plan.reversed = dp_pads_run_reversed(a_pads[e], b_pads[e], all_a, all_b, travel);
  }
  return plan;
}

// The join of one step of the plan, hugging the neighbour's net (none:
// any copper); a join run back goes round on the other side.
pad_leg leg_of_step(const dp_walk_step& step, const pad_join_plan& plan, int travel, const net_typ* neighbour) {
  pad_leg leg;
  int side = step.hug_side;
  if (plan.reversed && side) side = 3 - side;
  leg.on = true;
  leg.travel = travel;
  leg.reversed = plan.reversed;
  leg.mode = side == 1 ? stub_fit::kHugSide1 : side == 2 ? stub_fit::kHugSide2 : stub_fit::kHug;
  leg.net = neighbour;
  return leg;
}

// The pair's legs between their vias and their pins at one end of the
// lines (the end, else the start) joined without crossing, as planned by
// plan_pad_joins with the vias' pads as the a pads and the pins' as the b
// pads, along the legs' travel (the way most legs go from via to pin), the
// members in their pins' order across it.  Answers the side of the member
// to be laid first.
int dp_connect_member_pads(const std::vector<dp_path_point> sides[2], laid_member* const on_side[2], bool at_end) {
  struct leg_ends {
    dp_path_point via, pin, member;
  } ends[2];
  for (int s = 0; s < 2; ++s) {
    const std::vector<dp_path_point>& v = sides[s];
    const size_t n = v.size();
    if (n < 3) return 0;
    ends[s] = at_end ? leg_ends{v[n - 2], v[n - 1], v[n - 3]} : leg_ends{v[1], v[0], v[1]};
    // The leg's layer is the one leaving the pin's point at the start.
    if (!at_end) ends[s].via.layer = v[0].layer;
  }
  int64_t sx = 0, sy = 0;
  for (const leg_ends& e : ends) sx += int64_t{e.pin.x} - e.via.x, sy += int64_t{e.pin.y} - e.via.y;
  const int travel = std::llabs(sy) >= std::llabs(sx) ? (sy >= 0 ? DIR_N : DIR_S) : (sx >= 0 ? DIR_E : DIR_W);
  std::vector<dp_member_spot> pin_spots;
  for (const leg_ends& e : ends) pin_spots.push_back({e.pin.x, e.pin.y});
  const std::vector<int> order = dp_member_order_along(pin_spots, dir_reverse(travel));
  if (order.size() != 2) return 0;
  std::vector<box_typ> via_pads, pin_pads;
  for (size_t i = 0; i < order.size(); ++i) {
    const int s = order[i];
    const leg_ends& e = ends[s];
    const int layer = e.via.layer;
    const term_typ* via = select_via_for_layers(std::min(layer, e.member.layer), std::max(layer, e.member.layer));
    const int32_t hx = via ? half_via_across(via, layer, DIR_N) : 0, hy = via ? half_via_across(via, layer, DIR_E) : 0;
    via_pads.push_back({e.via.x - hx, e.via.y - hy, e.via.x + hx, e.via.y + hy});
    const laid_member& m = *on_side[s];
    const dp_clip_terminal pin = dp_clip_terminal_of(at_end ? m.end : m.start);
    const box_typ* pad = pin.on(layer);
    pin_pads.push_back(pad ? *pad : box_typ{e.pin.x, e.pin.y, e.pin.x, e.pin.y});
  }
  const pad_join_plan plan = plan_pad_joins(via_pads, pin_pads, travel);
  for (const dp_walk_step& step : plan.walk) {
    const net_typ* neighbour =
        step.neighbour >= 0 ? on_side[order[static_cast<size_t>(step.neighbour)]]->connection->net() : nullptr;
    on_side[order[static_cast<size_t>(step.position)]]->legs[at_end ? 1 : 0] =
        leg_of_step(step, plan, travel, neighbour);
  }
  return plan.walk.empty() ? 0 : order[static_cast<size_t>(plan.walk.front().position)];
}

// The members' joins from their a points to their b points in the order
// their connections lie across each other (dp_cmpTermEdges), along the way
// most of them go, as the walk over their pads' relations takes them.
// Edges and pads are by member; unordered tells connections that straddle
// each other.
struct edge_join_plan {
  std::vector<dp_term_edge> order;
  int travel = 0;
  pad_join_plan pads;
};
edge_join_plan plan_edge_joins(const std::vector<dp_term_edge>& edges, const box_typ* a_pads, const box_typ* b_pads,
                               bool* unordered) {
  edge_join_plan plan;
  plan.order = dp_sort_term_edges(edges, unordered);
  plan.travel = dp_dominant_direction(edges);
  std::vector<box_typ> from, to;
  for (const dp_term_edge& e : plan.order) from.push_back(a_pads[e.member]), to.push_back(b_pads[e.member]);
  plan.pads = plan_pad_joins(from, to, plan.travel);
  return plan;
}

// Where the stretch of a fat path between an end and the change of layer
// next to it is nothing once cut back to the fat terminal's copper and to
// the member vias about that change (no longer than half the fat width),
// the members cannot follow it: their vias stand about the change of layer
// as at any fat via, and each joins its pin straight from its via.  True
// for such an end stretch (the start's, or at_end the end's).
bool dp_pair_mark(const std::vector<dp_path_point>& fat, bool at_end, int32_t fat_width,
                  const std::vector<int32_t>& half_pitch) {
  const size_t n = fat.size();
  if (n < 3) return false;
  const dp_path_point& end = at_end ? fat[n - 1] : fat[0];
  const dp_path_point& change = at_end ? fat[n - 2] : fat[1];
  const int stretch_layer = at_end ? fat[n - 2].layer : fat[0].layer;
  const int beyond = at_end ? fat[n - 3].layer : fat[1].layer;
  if (stretch_layer == beyond || end.neck || change.neck) return false;
  const int travel = point_pair_direction(change.x, change.y, end.x, end.y);
  if (travel < DIR_N || travel > DIR_W) return false;
  const term_typ* via = select_via_for_layers(std::min(stretch_layer, beyond), std::max(stretch_layer, beyond));
  const auto half_of = [&](int z) {
    return z >= 0 && static_cast<size_t>(z) < half_pitch.size() ? half_pitch[static_cast<size_t>(z)] : 0;
  };
  int32_t px = 0, py = 0;
  if (!via || !super_via_pitch(via, &px, &py, 2 * std::max(half_of(stretch_layer), half_of(beyond)))) return false;
  const bool along_y = travel == DIR_N || travel == DIR_S;
  // The member vias reach half a via pitch and half a via beyond the
  // change of layer along the stretch.
  const int64_t vias_reach = (along_y ? py : px) / 2 + half_via_across(via, stretch_layer, along_y ? DIR_E : DIR_N);
  const int64_t run = std::llabs(along_y ? int64_t{end.y} - change.y : int64_t{end.x} - change.x);
  return run - vias_reach <= (fat_width + 1) / 2;
}

// At the start of the sides (the fat path's start stretch carrying the pair
// mark), each member's via goes on its spot about the change of layer
// (dp_fat_via_member_spots) and its line leaves the via across to the
// member's line beyond; the line before it is its pin's point alone, on
// the stretch's layer, which the pins' joins then reach
// (dp_connect_by_edges).  False (the sides untouched) when the runs about
// the change are not orthogonal, a pin has no copper on the stretch's layer,
// or a member would turn back.
bool join_marked_start(const std::vector<dp_path_point>& fat, std::vector<dp_path_point> sides[2],
                       wire_typ* const members[2], const term_typ* const pins[2],
                       const std::vector<int32_t>& half_pitch) {
  if (fat.size() < 3 || sides[0].size() < 3 || sides[1].size() < 3) return false;
  const int in = point_pair_direction(fat[0].x, fat[0].y, fat[1].x, fat[1].y);
  const int out = point_pair_direction(fat[1].x, fat[1].y, fat[2].x, fat[2].y);
  if (in < DIR_N || in > DIR_W || out < DIR_N || out > DIR_W || in == dir_reverse(out)) return false;
  const int before = fat[0].layer, after = fat[1].layer;
  const term_typ* via = select_via_for_layers(std::min(before, after), std::max(before, after));
  const auto half_of = [&](int z) {
    return z >= 0 && static_cast<size_t>(z) < half_pitch.size() ? half_pitch[static_cast<size_t>(z)] : 0;
  };
  int32_t px = 0, py = 0;
  if (!via || !super_via_pitch(via, &px, &py, 2 * std::max(half_of(before), half_of(after)))) return false;
  const std::vector<int> row = {1, 0};
  std::vector<dp_member_spot> spots =
      dp_fat_via_member_spots(fat[1].x, fat[1].y, in, out, row, row, px, py, via->p_pads);
  const bool out_y = out == DIR_N || out == DIR_S;
  // The search saw the fat terminal, not the pins under it: vias that meet
  // the pins go on along the run beyond the change of layer, half a via
  // pitch at a time, to where both stand clear.
  const int32_t half_step = std::max<int32_t>((out_y ? py : px) / 2, 1);
  const int ahead = out == DIR_N || out == DIR_E ? 1 : -1;
  const int lo = std::min(before, after), hi = std::max(before, after);
  bool clear = false;
  for (int tries = 0; tries < 8 && !clear; ++tries) {
    clear = via_fits(members[0]->net(), spots[0].x, spots[0].y, lo, hi) &&
            via_fits(members[1]->net(), spots[1].x, spots[1].y, lo, hi);
    if (!clear)
      for (dp_member_spot& s : spots) (out_y ? s.y : s.x) += ahead * half_step;
  }
  if (!clear) return false;
  std::vector<dp_path_point> laid[2];
  for (int k = 0; k < 2; ++k) {
    if (!on_layer(pins[k], before)) return false;
    const std::vector<dp_path_point>& v = sides[k];
    if (v[1].neck || v[2].neck) return false;
    const dp_member_spot& s = spots[static_cast<size_t>(k)];
    dp_path_point at = v[1];
    at.x = s.x, at.y = s.y, at.neck = 0;
    dp_path_point onto = at;
    (out_y ? onto.x : onto.y) = out_y ? v[1].x : v[1].y;
    if (point_pair_direction(onto.x, onto.y, v[2].x, v[2].y) != out) return false;
    std::vector<dp_path_point> w{{pins[k]->x, pins[k]->y, before}, at};
    if (onto.x != at.x || onto.y != at.y) w.push_back(onto);
    w.insert(w.end(), v.begin() + 2, v.end());
    laid[k] = std::move(w);
  }
  for (int k = 0; k < 2; ++k) sides[k] = std::move(laid[k]);
  return true;
}

// The same at either end: at_end lays the end's stretch, the sides run the
// other way for the duration.
bool join_marked_end(const std::vector<dp_path_point>& fat, std::vector<dp_path_point> sides[2],
                     wire_typ* const members[2], const term_typ* const pins[2],
                     const std::vector<int32_t>& half_pitch, bool at_end) {
  if (!at_end) return join_marked_start(fat, sides, members, pins, half_pitch);
  std::vector<dp_path_point> back[2] = {dp_reverse_path(sides[0]), dp_reverse_path(sides[1])};
  if (!join_marked_start(dp_reverse_path(fat), back, members, pins, half_pitch)) return false;
  for (int k = 0; k < 2; ++k) sides[k] = dp_reverse_path(back[k]);
  return true;
}

// The legs between the member vias at a fat via whose stretch toward the end
// of the lines (the end, else the start) carries the pair mark and the
// members' pins, each from its via to its pin, in the order those
// connections lie across each other, each after the first hugging the one
// joined before it (plan_edge_joins).  Answers the side of the member to be
// laid first; -1 when the connections cannot be ordered.
int dp_connect_by_edges(const std::vector<dp_path_point> sides[2], laid_member* const on_side[2], bool at_end) {
  std::vector<dp_term_edge> edges;
  box_typ via_pads[2], pin_pads[2];
  for (int s = 0; s < 2; ++s) {
    const std::vector<dp_path_point>& v = sides[s];
    const size_t n = v.size();
    if (n < 3) return -1;
    const dp_path_point& via = at_end ? v[n - 2] : v[1];
    const dp_path_point& pin = at_end ? v[n - 1] : v[0];
    const int layer = at_end ? v[n - 2].layer : v[0].layer;
    const dp_path_point& beyond = at_end ? v[n - 3] : v[1];
    const term_typ* type = select_via_for_layers(std::min(layer, beyond.layer), std::max(layer, beyond.layer));
    const int32_t hx = type ? half_via_across(type, layer, DIR_N) : 0;
    const int32_t hy = type ? half_via_across(type, layer, DIR_E) : 0;
    via_pads[s] = {via.x - hx, via.y - hy, via.x + hx, via.y + hy};
    const dp_clip_terminal pads = dp_clip_terminal_of(at_end ? on_side[s]->end : on_side[s]->start);
    const box_typ* pad = pads.on(layer);
    pin_pads[s] = pad ? *pad : box_typ{pin.x, pin.y, pin.x, pin.y};
    edges.push_back({s, via.x, via.y, pin.x, pin.y});
  }
  bool unordered = false;
  const edge_join_plan plan = plan_edge_joins(edges, via_pads, pin_pads, &unordered);
  if (unordered || plan.pads.walk.empty()) return -1;
  for (const dp_walk_step& step : plan.pads.walk) {
    const int s = plan.order[static_cast<size_t>(step.position)].member;
    const net_typ* neighbour =
        step.neighbour >= 0 ? on_side[plan.order[static_cast<size_t>(step.neighbour)].member]->connection->net()
                            : nullptr;
    on_side[s]->legs[at_end ? 1 : 0] = leg_of_step(step, plan.pads, plan.travel, neighbour);
  }
  return plan.order[static_cast<size_t>(plan.pads.walk.front().position)].member;
}

bool lay_members_along(pair_attempt& at, const std::vector<dp_path_point>& path,
                       const std::vector<dp_path_point> split[2], wire_typ* const by_side[2],
                       const term_typ* const end_pins[2], size_t tee_via, const std::vector<int32_t>& half_pitch,
                       int mine, bool trial, bool hug, member_via_places places, member_via_places* used,
                       bool by_marks) {
  wire_typ* const c = at.c;
  wire_typ* const p = at.p;
  std::vector<dp_path_point> sides[2] = {split[0], split[1]};
  // An end stretch carrying the pair mark keeps its fat via's member vias
  // from the spacing: its members join their pins from the vias.
  bool marked[2] = {false, false};
  std::vector<size_t> skip;
  if (tee_via) skip.push_back(tee_via);
  for (int k = 0; k < 2; ++k) {
    marked[k] = by_marks && at.tee_side != k && dp_pair_mark(path, k == 1, at.pm.fat_width, half_pitch);
    if (marked[k]) skip.push_back(k == 0 ? 1 : path.size() - 2);
  }
  if (!space_vias_at_fat_vias(path, sides, by_side, end_pins, skip, half_pitch, places, used)) return false;
  const term_typ* const start_pins[2] = {mine == 0 ? c->from : at.pf, mine == 0 ? at.pf : c->from};
  for (int k = 0; k < 2; ++k)
    if (marked[k] && !join_marked_end(path, sides, by_side, k == 0 ? start_pins : end_pins, half_pitch, k == 1))
      return false;
  // Where a fat pin's pins escape one way, the member vias stand beside
  // the pins.
  bool via_legs[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    if (at.tee_side == k || marked[k]) continue;
    const int r = connect_with_vias(sides, by_side, k == 0 ? start_pins : end_pins, k == 0, at.escape[k],
                                    at.escape_orientation[k]);
    if (r < 0) return false;
    via_legs[k] = r > 0;
  }
  member_cut cuts[2];
  const auto join_cuts = [&] {
    for (member_cut& cut : cuts) join_member_wire(&cut);
  };
  if (at.tee_side >= 0 && !make_tee_vias(at, path, sides, by_side, cuts)) {
    join_cuts();
    return false;
  }

  laid_member a{c, c->from, c->to, c->from, c->to, c->layer, c->width, c->state(), {}, {}, {}};
  laid_member b{p, at.pf, at.pt, p->from, p->to, p->layer, p->width, p->state(), {}, {}, {}};
  laid_member* const on_side[2] = {mine == 0 ? &a : &b, mine == 0 ? &b : &a};
  // The member laid first: the one the pads' walk takes first at an end
  // with vias beside its pins (the far end's walk when both have them),
  // else the connection's own.
  int first_side = mine;
  for (int k = 0; k < 2; ++k) {
    if (via_legs[k]) first_side = dp_connect_member_pads(sides, on_side, k == 1);
    if (!marked[k]) continue;
    const int by_edges = dp_connect_by_edges(sides, on_side, k == 1);
    if (by_edges < 0) return false;
    first_side = by_edges;
  }
  // A member that starts or ends at a tee starts or ends at its via there.
  if (at.tee_side == 0) a.start = cuts[mine].via, b.start = cuts[1 - mine].via;
  if (at.tee_side == 1) a.end = cuts[mine].via, b.end = cuts[1 - mine].via;
  bool laid = first_side == mine ? lay_member(a, sides[mine]) && lay_member(b, sides[1 - mine])
                                  : lay_member(b, sides[1 - mine]) && lay_member(a, sides[mine]);
  if (trace_output_on)
    for (int k = 0; k < 2; ++k)
      if (via_legs[k] && (a.legs[k].fell_back || b.legs[k].fell_back))
        out_printf("## connect_with_vias() failed to connect the vias to the pins, without errors.\n");
  if (!laid && hug) {
    take_back(b);
    take_back(a);
    laid = dp_connect_member_ends(a, b, sides, mine, half_pitch, nullptr, false) >= 0;
  }
  // Where a member's straight join to its pin meets its partner's pad, it
  // bends round the pad: the member laid first is the one the other then
  // keeps clear of, so both orders are tried.
  for (int first = 0; !laid && hug && first < 2; ++first) {
    take_back(b);
    take_back(a);
    laid_member& one = first == 0 ? a : b;
    laid_member& other = first == 0 ? b : a;
    const std::vector<dp_path_point>& one_side = first == 0 ? sides[mine] : sides[1 - mine];
    const std::vector<dp_path_point>& other_side = first == 0 ? sides[1 - mine] : sides[mine];
    laid = lay_member(one, one_side, other.connection->net()) && lay_member(other, other_side, one.connection->net());
  }
  if (!laid) {
    take_back(b);
    take_back(a);
    join_cuts();
    return false;
  }
  if (trial) {
    take_back(b);
    take_back(a);
    join_cuts();
    return true;
  }
  ring_member_vias(a, b);
  for (wire_typ* w : b.wires) w->run_link = nullptr;
  *at.laid_partner = std::move(b);
  attempt_cuts[0] = cuts[0], attempt_cuts[1] = cuts[1];
  return true;
}

bool split_members_once(pair_attempt& at, const std::vector<dp_path_point>& fat_path, const net_typ* right_net,
                        bool trial, bool clear_pins, bool hug) {
  std::vector<dp_path_point> path = dp_fold_for_members(fat_path);
  wire_typ* const c = at.c;
  wire_typ* const p = at.p;
  std::vector<dp_path_point> sides[2];
  // The members keep each layer's own pitch where the path turns between
  // layers of different widths or gaps.
  std::vector<int32_t> half_pitch(at.pm.layer_pitch.size(), 0);
  for (size_t z = 0; z < half_pitch.size(); ++z) half_pitch[z] = at.pm.layer_pitch[z] / 2;
  if (!dp_split_path(path, half_pitch, sides)) return false;
  // The members keep their sides all along.  Between fat pins that stand
  // for their members the chain's polarities chose them; at other ends the
  // connection's side is that of its pin looking from its pins out to the
  // fat wire, and looking from the fat wire in to the far pins its far pin
  // must be on the same side, or the members would cross.
  const auto left_of = [](int64_t ux, int64_t uy, int64_t px, int64_t py) { return ux * py - uy * px > 0; };
  const bool left_at_start = left_of(int64_t{at.fat_x[0]} - at.mid_from_x, int64_t{at.fat_y[0]} - at.mid_from_y,
                                     int64_t{c->from->x} - at.mid_from_x, int64_t{c->from->y} - at.mid_from_y);
  const bool left_at_end = left_of(int64_t{at.mid_to_x} - at.fat_x[1], int64_t{at.mid_to_y} - at.fat_y[1],
                                   int64_t{c->to->x} - at.mid_to_x, int64_t{c->to->y} - at.mid_to_y);
  // At a tee only the pins at the other end tell the sides.
  int mine = (at.tee_side == 0 ? left_at_end : left_at_start) ? 0 : 1;
  if (right_net) mine = right_net == c->net() ? 1 : 0;
  else if (at.tee_side < 0 && left_at_start != left_at_end) return false;
  wire_typ* const by_side[2] = {mine == 0 ? c : p, mine == 0 ? p : c};
  const term_typ* const end_pins[2] = {mine == 0 ? c->to : at.pt, mine == 0 ? at.pt : c->to};
  // An end the fat path reaches off its pins' layer, or leaves through a
  // via at its first corner, takes its member vias where they clear the
  // pads (a tee's end has its own vias).
  if (clear_pins) {
    const term_typ* const start_pins[2] = {mine == 0 ? c->from : at.pf, mine == 0 ? at.pf : c->from};
    const std::vector<dp_path_point> as_routed = path;
    if (at.tee_side != 0) path = clear_end_vias_of_pins(path, half_pitch, by_side, start_pins, true);
    if (at.tee_side != 1) path = clear_end_vias_of_pins(path, half_pitch, by_side, end_pins, false);
    if (at.tee_side != 0) path = clear_corner_vias_of_pins(path, half_pitch, by_side, true);
    if (at.tee_side != 1) path = clear_corner_vias_of_pins(path, half_pitch, by_side, false);
    // Nothing moved: the members would meet what they met before.
    if (path.size() == as_routed.size()) return false;
  }
  if (!dp_split_path(path, half_pitch, sides)) return false;
  // A fat via right at a tee is no place for member vias: they stand at
  // the members' junctions there.
  const size_t tee_via = !tee_near_layer(at, path) ? 0 : at.tee_side == 0 ? 1 : path.size() - 2;
  // The member vias stand on their spots about each fat via, spaced to
  // the room the members need; where the members so laid meet anything,
  // on the pitch grid, and then at the members' corners.
  // Members that cannot follow an end stretch carrying the pair mark join
  // their pins from their vias instead, in the round after every other has
  // failed (where they can follow it some way, they keep the line the
  // search gave).
  const bool marked = hug && (dp_pair_mark(path, false, at.pm.fat_width, half_pitch) ||
                              dp_pair_mark(path, true, at.pm.fat_width, half_pitch));
  for (const bool by_marks : {false, true}) {
    if (by_marks && !marked) break;
    member_via_places places = member_via_places::kSpaced;
    for (;;) {
      member_via_places used = member_via_places::kCorners;
      if (lay_members_along(at, path, sides, by_side, end_pins, tee_via, half_pitch, mine, trial, hug, places, &used,
                            by_marks))
        return true;
      if (used == member_via_places::kCorners) break;
      places = used == member_via_places::kSpaced ? member_via_places::kSpots : member_via_places::kCorners;
    }
  }
  return false;
}

// Whether the pair's last round of attempts is under way: the member vias
// at the fat wire's ends may move clear of the pins.
bool clear_pin_vias = false;
// Whether the members may bend round their partners' pads to their pins,
// in a round after every other has failed: a hugged join leaves the
// member's line beside its pin, which a way that lays the members
// straight to their pins does better.
bool hug_member_joins = false;

// The members along the fat path as routed; in the last round, where they
// meet something (their vias beside pins the search did not see), along
// the path with the changes of layer at its ends moved clear of the pins.
bool split_into_members(pair_attempt& at, const std::vector<dp_path_point>& fat_path, const net_typ* right_net,
                        bool trial = false, bool hug = false) {
  return split_members_once(at, fat_path, right_net, trial, false, hug) ||
         (clear_pin_vias && split_members_once(at, fat_path, right_net, trial, true, hug));
}

}  // namespace dp_fat

bool dp_simplify_pairs(wire_typ* routed) {
  using namespace dp_fat;
  if (!attempt.active) return false;
  pair_attempt at = attempt;
  attempt = pair_attempt{};
  wire_typ* const c = at.c;
  release_fat_wire_lengths();
  std::vector<dp_path_point> path;
  // The member on the right of the fat path's start, when the chain's
  // polarities chose it.
  const net_typ* right_net = nullptr;
  if (routed) {
    // Where the fat wire passes over the halves of pins too close for the
    // whole pair, it narrows to a neck between them.
    const std::vector<dp_neck_centre> necks = dp_neck_down_wires(routed);
    // A chain that does not reach one of its fat pins teed into the fat
    // wiring over the pair's wiring at that end: it starts or ends at the
    // junction there.
    term_typ* start = at.fat_from;
    term_typ* end = at.fat_to;
    const std::vector<term_typ*> ends = chain_ends(routed);
    const auto has = [&](const term_typ* t) { return std::find(ends.begin(), ends.end(), t) != ends.end(); };
    if (ends.size() == 2) {
      if (!has(start) && has(end)) at.tee_side = 0, start = ends[0] == end ? ends[1] : ends[0];
      else if (has(start) && !has(end)) at.tee_side = 1, end = ends[0] == start ? ends[1] : ends[0];
    }
    if (at.tee_side >= 0) {
      // The members' shapes under the fat wiring near the junction.
      const term_typ* tee = at.tee_side == 0 ? start : end;
      const int64_t reach = 2 * int64_t{at.pm.fat_width};
      for (shape_typ* s : at.neighbours[at.tee_side].covered) {
        const wire_typ* w = s->wire();
        const net_typ* net = w ? w->net() : nullptr;
        if (net != c->net() && net != at.p->net()) continue;
        // A ripped member's old string and its partner's wiring held aside
        // go once the new wiring stays: the tee cuts only wiring that stays.
        if (w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED || s->isDeleted()) continue;
        if (tee->x < s->xlo - reach || tee->x > s->xhi + reach || tee->y < s->ylo - reach || tee->y > s->yhi + reach)
          continue;
        at.tee_shapes[net == c->net() ? 0 : 1].push_back(s);
      }
    }
    path = fat_path(routed, start, end, necks, c);
    if (at.ends == pair_ends::kChannel) {
      if (at.tee_side != 0) path = start_in_channel(path, at.fat_from);
      if (at.tee_side != 1) path = dp_reverse_path(start_in_channel(dp_reverse_path(path), at.fat_to));
    }
    if (path.size() >= 2) {
      if (at.tee_side != 0) end_on_escape_rect(&path.front(), path[1], at.fat_from);
      if (at.tee_side != 1) end_on_escape_rect(&path.back(), path[path.size() - 2], at.fat_to);
      // The fat pins go before the members are laid: what their escapes
      // tell the member vias beside the pins is kept.
      for (int k = 0; k < 2; ++k) {
        const term_typ* fat = k == 0 ? at.fat_from : at.fat_to;
        if (at.tee_side == k || !fat) continue;
        at.escape[k] = term_escape_direction(fat);
        if (at.escape[k]) at.escape_orientation[k] = nearest_escape_orientation(fat, k == 0 ? path.front() : path.back());
      }
    }
    if (at.ends == pair_ends::kProbes && path.size() >= 2 && at.tee_side < 0) {
      // The fat wire leaves a fat pin where the first segment the members
      // are laid along heads: a first run that the path turns straight
      // back on is folded away.
      const std::vector<dp_path_point> laid = dp_fold_for_members(path);
      if (laid.size() >= 2) {
        at.fat_x[0] = laid[1].x, at.fat_y[0] = laid[1].y;
        at.fat_x[1] = laid[laid.size() - 2].x, at.fat_y[1] = laid[laid.size() - 2].y;
      }
      // The members take the order their fat pins can best lay them out
      // in along the chain's ends, on the hands that order gives them where
      // they are laid out of the start.
      dp_chain_polarities chain;
      if (assign_chain_polarities(path, at.fat_from, at.fat_to, at.pm.fat_width, &chain) == 0)
        right_net = polarity_first_net(c, chain.laid_start);
    }
  }
  // The fat path's ends as the fat terminals' copper cuts them (an end
  // that tees in keeps its junction).
  const dp_clip_terminal from_clip = at.tee_side == 0 ? dp_clip_terminal{} : dp_clip_terminal_of(at.fat_from);
  const dp_clip_terminal to_clip = at.tee_side == 1 ? dp_clip_terminal{} : dp_clip_terminal_of(at.fat_to);
  const bool from_pin_like = is_pin_like(at.fat_from);
  // The placeholder's wiring and ends go, and the layers and the search
  // are the connection's again.
  discard_new_wiring(at.fat, routed, at.fat_from, at.fat_to);
  dp_remove_placeholder_wiring(&placeholder_record, {at.fat, at.fat_from, at.fat_to},
                               {&at.neighbours[0], &at.neighbours[1]});
  dp_restore_pair_layer_widths();
  if (at.fat->shape) delete_shape_chain(at.fat->shape, true);
  at.fat->shape = nullptr;
  delete_wire(at.fat, true);
  set_rules_for_wire(c);
  maze.xmin = at.kept_window[0], maze.ymin = at.kept_window[1], maze.xmax = at.kept_window[2],
  maze.ymax = at.kept_window[3];
  set_attempt_via_costs(c->from, c->to);
  remove_fat_pin(at.fat_from);
  remove_fat_pin(at.fat_to);
  forget_pair_bytes();
  fresh_placeholder(c->net());
  if (path.size() < 2) return false;
  // Member centre lines that do not snap are laid off the wire grids.
  const bool off_grid = !dp_snap_to_grid_on;
  if (off_grid) dp_save_layer_grids();
  // Where the members follow the whole fat path, they are laid along it
  // trimmed where it first comes to its fat terminals' copper, so that they
  // leave their pins without the jogs of the path's last steps onto the fat
  // terminals; where they cannot reach their pins from there, along the
  // whole path.  A path the members cannot follow whole is no way, however
  // it is trimmed (its last steps are what tells).
  std::vector<dp_path_point> trimmed = path;
  // Stretched pads and escape channels already end the path where the
  // members are to leave it.
  if (path.size() >= 2 && (at.ends == pair_ends::kProbes || at.ends == pair_ends::kSquare)) {
    const int32_t margin = is_ic_mode() ? at.pm.fat_width / 2 : layer_route(path.front().layer).clearance;
    dp_trim_fat_wire_ends(&trimmed, from_clip, from_pin_like, to_clip, at.pm.fat_width, margin);
  }
  // A trim that takes a change of layer off an end would leave the members'
  // vias to the join at the pins: the path stays whole.
  const auto layer_changes = [](const std::vector<dp_path_point>& v) {
    int n = 0;
    for (size_t i = 1; i + 1 < v.size(); ++i) n += v[i].layer != v[i - 1].layer;
    return n;
  };
  if (layer_changes(trimmed) != layer_changes(path)) trimmed = path;
  const bool differs = trimmed.size() != path.size() ||
                       !std::equal(trimmed.begin(), trimmed.end(), path.begin(), [](const auto& u, const auto& v) {
                         return u.x == v.x && u.y == v.y && u.layer == v.layer;
                       });
  const bool split = differs ? split_into_members(at, path, right_net, true) &&
                                   (split_into_members(at, trimmed, right_net) || split_into_members(at, path, right_net))
                             : split_into_members(at, path, right_net);
  // Where the fat terminal stands between pads of a row along the path,
  // the whole path runs over a partner's pad and tells nothing: the
  // members leave the path where it first comes to the fat terminal and
  // bend round their partners' pads to their own.
  const bool hugged = !split && hug_member_joins && split_into_members(at, trimmed, right_net, false, true);
  if (off_grid) dp_restore_layer_grids();
  return split || hugged;
}

namespace dp_fat {

// The partner's pins, in the order of the connection's.
void partner_pins_in_order(const wire_typ* c, const wire_typ* p, term_typ** pf, term_typ** pt) {
  *pf = p->from;
  *pt = p->to;
  if (dist2((*pt)->x, (*pt)->y, c->from->x, c->from->y) + dist2((*pf)->x, (*pf)->y, c->to->x, c->to->y) <
      dist2((*pf)->x, (*pf)->y, c->from->x, c->from->y) + dist2((*pt)->x, (*pt)->y, c->to->x, c->to->y))
    std::swap(*pf, *pt);
}

// Pins far apart are no pair's end: the fat terminal would cover the room
// between them.
bool pair_ends_near(const wire_typ* c, const term_typ* pf, const term_typ* pt, const pair_measure& pm) {
  if (pm.pitch <= 0 || pm.fat_width <= 0) return false;
  const int64_t reach = int64_t{4} * pm.pitch;
  return dist2(pf->x, pf->y, c->from->x, c->from->y) <= reach * reach &&
         dist2(pt->x, pt->y, c->to->x, c->to->y) <= reach * reach;
}

// The box of the terminal's copper on the layer; none when it has none.
bool pad_box_on(const term_typ* t, int layer, box_typ* box) {
  const dp_clip_terminal clip = dp_clip_terminal_of(t);
  const box_typ* b = clip.on(layer);
  if (b) *box = *b;
  return b != nullptr;
}

// Where the pins at the pair's two ends stand so close together that a
// fat wire between them, cut back where it comes to the pins at either
// end, would be nothing (no longer than half its width), the members are
// joined pad to pad: each from its pin at the start to its pin at the end,
// in the order their connections lie across each other (dp_cmpTermEdges),
// along the way most of them go, as the walk over their pads' relations
// takes them, each after the first hugging the one joined before it.  The
// connection's wiring, the partner's laid wiring handed back; none (nothing
// left behind) where the ends are farther apart, the pins share no layer,
// the connections cannot be ordered, or a join finds no clean way.
wire_typ* dp_connect_by_edges(wire_typ* c, wire_typ* p, laid_member* laid_partner) {
  term_typ* pf = nullptr;
  term_typ* pt = nullptr;
  partner_pins_in_order(c, p, &pf, &pt);
  const pair_measure pm = measure_pair(c, p);
  if (!pair_ends_near(c, pf, pt, pm)) return nullptr;
  // The connection's layer where all four pins have copper on it, else
  // the lowest such.
  const auto all_on = [&](int z) {
    return on_layer(c->from, z) && on_layer(pf, z) && on_layer(c->to, z) && on_layer(pt, z);
  };
  int layer = all_on(c->layer) ? int{c->layer} : 0;
  for (int z = 1; z <= design_layer_count && !layer; ++z)
    if (all_on(z)) layer = z;
  if (!layer) return nullptr;
  box_typ pads[2][2];
  const term_typ* const pins[2][2] = {{c->from, pf}, {c->to, pt}};
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < 2; ++k)
      if (!pad_box_on(pins[e][k], layer, &pads[e][k])) return nullptr;
  const auto both = [](const box_typ& a, const box_typ& b) {
    return box_typ{std::min(a.xlo, b.xlo), std::min(a.ylo, b.ylo), std::max(a.xhi, b.xhi), std::max(a.yhi, b.yhi)};
  };
  const box_typ start = both(pads[0][0], pads[0][1]), end = both(pads[1][0], pads[1][1]);
  // The fat wire is cut back at each end to its clearance from the pins.
  const int64_t apart = std::max({int64_t{end.xlo} - start.xhi, int64_t{start.xlo} - end.xhi,
                                  int64_t{end.ylo} - start.yhi, int64_t{start.ylo} - end.yhi});
  if (apart > 2 * int64_t{layer_route(layer).clearance} + (pm.fat_width + 1) / 2) return nullptr;

  laid_member a{c, c->from, c->to, c->from, c->to, c->layer, c->width, c->state(), {}, {}, {}};
  laid_member b{p, pf, pt, p->from, p->to, p->layer, p->width, p->state(), {}, {}, {}};
  laid_member* const members[2] = {&a, &b};
  std::vector<dp_term_edge> edges;
  for (int k = 0; k < 2; ++k) edges.push_back({k, pins[0][k]->x, pins[0][k]->y, pins[1][k]->x, pins[1][k]->y});
  bool unordered = false;
  const edge_join_plan joins = plan_edge_joins(edges, pads[0], pads[1], &unordered);
  if (unordered) return nullptr;
  const std::vector<dp_term_edge>& order = joins.order;
  const int travel = joins.travel;
  const pad_join_plan& plan = joins.pads;
  bool laid = !plan.walk.empty();
  for (size_t i = 0; laid && i < plan.walk.size(); ++i) {
    const dp_walk_step& step = plan.walk[i];
    laid_member& m = *members[order[static_cast<size_t>(step.position)].member];
    const net_typ* neighbour =
        step.neighbour >= 0 ? members[order[static_cast<size_t>(step.neighbour)].member]->connection->net() : nullptr;
    const pad_leg leg = leg_of_step(step, plan, travel, neighbour);
    const dp_path_point from{m.start->x, m.start->y, layer}, to{m.end->x, m.end->y, layer};
    std::vector<dp_path_point> way = leg.reversed
                                         ? pad_to_pad_way(m.connection, to, from, layer, dir_reverse(travel), leg)
                                         : pad_to_pad_way(m.connection, from, to, layer, travel, leg);
    if (leg.reversed) way = dp_reverse_path(way);
    laid = way.size() >= 2 && lay_member(m, way);
  }
  if (!laid) {
    take_back(b);
    take_back(a);
    return nullptr;
  }
  for (wire_typ* w : b.wires) w->run_link = nullptr;
  *laid_partner = std::move(b);
  return c;
}

wire_typ* route_pair_once(wire_typ* c, wire_typ* p, bool no_rejection, bool last_pass, bool staggered,
                          pair_ends ends, const std::vector<dp_path_segment>* earlier, laid_member* laid_partner) {
  const bool stretch = ends == pair_ends::kStretch;
  const neck_connection_scope neck_scope(c);
  term_typ* pf = nullptr;
  term_typ* pt = nullptr;
  partner_pins_in_order(c, p, &pf, &pt);
  const pair_measure pm = measure_pair(c, p);
  if (!pair_ends_near(c, pf, pt, pm)) return nullptr;
  const int64_t reach = int64_t{4} * pm.pitch;

  net_typ* const ph = fresh_placeholder(c->net());
  int32_t clearance = 0;
  for (int z = 1; z <= design_layer_count; ++z) clearance = std::max(clearance, layer_route(z).clearance);
  const int32_t mid_from_x = static_cast<int32_t>((int64_t{c->from->x} + pf->x) / 2);
  const int32_t mid_from_y = static_cast<int32_t>((int64_t{c->from->y} + pf->y) / 2);
  const int32_t mid_to_x = static_cast<int32_t>((int64_t{c->to->x} + pt->x) / 2);
  const int32_t mid_to_y = static_cast<int32_t>((int64_t{c->to->y} + pt->y) / 2);
  // Pins of one component may leave through their pads stretched out past
  // its outline; other ends leave through the escape channel.
  int32_t fat_x[2] = {0, 0}, fat_y[2] = {0, 0};
  term_typ* fat_from = nullptr;
  term_typ* fat_to = nullptr;
  // A fat wire that cannot start leaves nothing behind: its pins, the
  // pair's saved bytes and the placeholder's wiring all go.
  auto give_up = [&]() -> wire_typ* {
    remove_fat_pin(fat_from);
    remove_fat_pin(fat_to);
    forget_pair_bytes();
    fresh_placeholder(c->net());
    return nullptr;
  };
  if (stretch) {
    const std::vector<dp_layer_pair_values> values = pair_layer_values(c, p);
    if (end_may_stretch(c->from, pf))
      fat_from = make_stretched_fat_pin(ph, c->from, pf, values, mid_to_x, mid_to_y, &fat_x[0], &fat_y[0]);
    if (end_may_stretch(c->to, pt))
      fat_to = make_stretched_fat_pin(ph, c->to, pt, values, mid_from_x, mid_from_y, &fat_x[1], &fat_y[1]);
    if (!fat_from && !fat_to) {
      return give_up();
    }
  }
  if (earlier) {
    // A member's earlier path shows where both can leave their pins: an
    // end it gives no channel at leaves through the square.
    fat_from = make_channel_fat_pin(ph, c, p, c->from, pf, *earlier, reach, &fat_x[0], &fat_y[0]);
    fat_to = make_channel_fat_pin(ph, c, p, c->to, pt, *earlier, reach, &fat_x[1], &fat_y[1]);
    if (!fat_from && !fat_to) {
      return give_up();
    }
  }
  if (ends == pair_ends::kProbes) {
    set_attempt_pair_values(pair_layer_values(c, p));
    fat_from = make_probed_fat_pin(ph, c->from, pf, c, p);
    fat_to = fat_from ? make_probed_fat_pin(ph, c->to, pt, c, p) : nullptr;
    if (!fat_from || !fat_to) {
      return give_up();
    }
    polarity_from_alignment(fat_from);
    polarity_from_alignment(fat_to);
  }
  if (!fat_from) {
    fat_from = make_pair_exit_square(ph, c->from, pf, mid_to_x, mid_to_y, pm.fat_width, pm.pitch, clearance,
                                     staggered);
    if (fat_from) fat_x[0] = fat_from->x, fat_y[0] = fat_from->y;
  }
  if (fat_from && !fat_to) {
    fat_to = make_pair_exit_square(ph, c->to, pt, mid_from_x, mid_from_y, pm.fat_width, pm.pitch, clearance,
                                   staggered);
    if (fat_to) fat_x[1] = fat_to->x, fat_y[1] = fat_to->y;
  }
  if (fat_from && fat_to) {
    drop_overlapping_escape_shapes(fat_from, fat_to);
    drop_overlapping_escape_shapes(fat_to, fat_from);
  }
  if (!fat_from || !fat_to) {
    return give_up();
  }
  // Plain fat pins and fat pins with an escape channel are searched in the
  // maze's pair mode: a channel's pin is left only along its channel, and
  // searched as any connection is, a fat wire finds no way out of a pad
  // over the member pins at all.  Stretched pads already lead the fat wire
  // to where the members can follow it (measured: in the pair mode the fat
  // wire left the escape rectangles beside them).
  const bool pair_mode = ends == pair_ends::kProbes || ends == pair_ends::kChannel;
  // The ends are two islands of the placeholder net.
  fat_from->subnet = 1;
  fat_to->subnet = 2;
  wire_typ* fat = add_wire(fat_from, fat_to, pm.fat_width, c->layer, ph, nullptr, nullptr, true);
  set_rules_for_wire(fat);
  hold_fat_wire_to_member_lengths(c, p, fat);
  drop_blocked_escape_shapes(ph, fat);
  // The layers take the fat width and the grid offsets that put the
  // members on grid lines while the fat wire is searched.
  wire_typ* const members[2] = {c, p};
  dp_set_pair_layer_widths(members, 2);
  // The fat wire's window also holds the connection's, which covers the
  // wiring a rip-up set aside; the connection gets its own back after.
  pair_attempt& at = attempt;
  at = pair_attempt{};
  at.active = true;
  at.c = c, at.p = p, at.pf = pf, at.pt = pt, at.pm = pm, at.ends = ends;
  at.fat = fat, at.fat_from = fat_from, at.fat_to = fat_to;
  at.fat_x[0] = fat_x[0], at.fat_x[1] = fat_x[1], at.fat_y[0] = fat_y[0], at.fat_y[1] = fat_y[1];
  at.mid_from_x = mid_from_x, at.mid_from_y = mid_from_y, at.mid_to_x = mid_to_x, at.mid_to_y = mid_to_y;
  at.kept_window[0] = maze.xmin, at.kept_window[1] = maze.ymin, at.kept_window[2] = maze.xmax,
  at.kept_window[3] = maze.ymax;
  at.laid_partner = laid_partner;
  set_maze_window_from_run_wire(fat, nullptr);
  maze.xmin = std::min(maze.xmin, at.kept_window[0]), maze.ymin = std::min(maze.ymin, at.kept_window[1]);
  maze.xmax = std::max(maze.xmax, at.kept_window[2]), maze.ymax = std::max(maze.ymax, at.kept_window[3]);
  set_attempt_via_costs(fat_from, fat_to);
  // The pair's wiring that already leaves the pins of either end is fat
  // wiring of the placeholder for the search, on the side of its end.
  {
    const std::vector<net_typ*> nets = {c->net(), p->net()};
    dp_make_fat_wires(ph, {c->from, pf}, nets, &at.neighbours[0], fat_from);
    dp_make_fat_wires(ph, {c->to, pt}, nets, &at.neighbours[1], fat_to);
    for (int e = 0; e < 2; ++e)
      for (term_typ* t : at.neighbours[e].ends) t->subnet = e + 1;
  }
  // From plain fat pins the fat wire is searched in the maze's pair
  // mode; from the other ends as any connection is, at the fat width.
  attempt_outcome out;
  bool ok = false;
  {
    // The fat pins cover their members' pins, which the fat wire leaves
    // from: the search sees only the fat pins.
    const pair_routing_scope pair_routing(pair_mode);
    show_fat_members(fat_from, false);
    show_fat_members(fat_to, false);
    ok = wire_attempt(fat, fat_from, fat_to, false, 0, no_rejection, last_pass, &out);
    show_fat_members(fat_from, true);
    show_fat_members(fat_to, true);
  }
  return dp_simplify_pairs(ok ? out.new_wiring : nullptr) ? c : nullptr;
}

// A member with an earlier path tries the escape channel it gives first;
// pins of one component whose pads may be stretched try that next; then
// the fat wire is searched from fat pins over the member pins, leaving
// only where the members can follow it out in order, and last from the
// square beyond the pins.  The long channel of staggered member vias can
// land the square on other copper beside the pins, or leave the fat wire
// no way in; the pair then tries again from the short one, as vias that
// fit side by side do.
wire_typ* route_pair_ways(wire_typ* c, wire_typ* p, bool no_rejection, bool last_pass,
                          const std::vector<dp_path_segment>* earlier, laid_member* laid_partner) {
  if (earlier && earlier->size() >= 2)
    if (wire_typ* laid = route_pair_once(c, p, no_rejection, last_pass, true, pair_ends::kChannel, earlier,
                                         laid_partner))
      return laid;
  if (end_may_stretch(c->from, p->from) || end_may_stretch(c->from, p->to) || end_may_stretch(c->to, p->from) ||
      end_may_stretch(c->to, p->to))
    if (wire_typ* laid = route_pair_once(c, p, no_rejection, last_pass, true, pair_ends::kStretch, nullptr,
                                         laid_partner))
      return laid;
  if (wire_typ* laid = route_pair_once(c, p, no_rejection, last_pass, true, pair_ends::kProbes, nullptr, laid_partner))
    return laid;
  if (wire_typ* laid = route_pair_once(c, p, no_rejection, last_pass, true, pair_ends::kSquare, nullptr, laid_partner))
    return laid;
  const pair_measure pm = measure_pair(c, p);
  const bool staggered = std::max({member_via_run(c->from, pm.pitch), member_via_run(c->to, pm.pitch),
                                   member_via_run(p->from, pm.pitch), member_via_run(p->to, pm.pitch)}) > 0;
  return staggered ? route_pair_once(c, p, no_rejection, last_pass, false, pair_ends::kSquare, nullptr, laid_partner)
                   : nullptr;
}

// Every way out of the pins as the fat wire is routed first; where none
// gives both members, every way again with the member vias at the fat
// wire's ends moved clear of the pins the search did not see.  (Moved
// first, a via goes along a run that a later way would have turned off
// at its own place.)  Where that gives none either, every way once more
// with the members free to bend round their partners' pads to their pins.
// A pair under length rules stays as its search made it: a member via
// moved along the fat wire, or a member bent round a pad, changes the
// members' lengths from the fat wire's, which the search held to their
// windows.  A ripped pair does not bend: it has its old wiring, laid as
// a pair, to keep (measured: a clean pass's pair bent round a stretched
// pad changed layer mid-way instead of beside the pads).
wire_typ* route_pair_with(wire_typ* c, wire_typ* p, bool no_rejection, bool last_pass,
                          const std::vector<dp_path_segment>* earlier, laid_member* laid_partner) {
  bool length_window = false;
  if (route_attempt.design_length_rules) {
    int32_t longest = 0, shortest = 0;
    for (wire_typ* m : {c, p})
      length_window = length_window ||
                      get_wire_length_limits(m, &longest, &shortest, false, true) != length_limit_code::kNone;
  }
  // Ends too close for a fat wire between them are joined pad to pad,
  // unless the members' lengths are to be held to their windows, which
  // only the fat wire's search does.
  if (!length_window)
    if (wire_typ* laid = dp_connect_by_edges(c, p, laid_partner)) return laid;
  if (wire_typ* laid = route_pair_ways(c, p, no_rejection, last_pass, earlier, laid_partner)) return laid;
  if (length_window) return nullptr;
  clear_pin_vias = true;
  wire_typ* laid = route_pair_ways(c, p, no_rejection, last_pass, earlier, laid_partner);
  // Stretched pads and escape channels lay the members out of their pads
  // already: only fat pins over the pins and the squares beyond them leave
  // the members to find their own way in.
  hug_member_joins = !earlier;
  for (const pair_ends ends : {pair_ends::kProbes, pair_ends::kSquare})
    if (!laid && hug_member_joins)
      laid = route_pair_once(c, p, no_rejection, last_pass, true, ends, nullptr, laid_partner);
  hug_member_joins = false;
  clear_pin_vias = false;
  return laid;
}

// The partner's wiring set aside while a ripped member's pair is routed
// again, and the partner's new wiring, until the attempt's wiring is kept
// or given up.
struct held_pair {
  bool active = false;
  std::vector<wire_typ*> old_wires;
  std::vector<int> old_states;
  std::vector<term_typ*> old_vias;
  laid_member partner;
} held;

term_typ* nearest_pin(net_typ* net, const term_typ* to) {
  term_typ* best = nullptr;
  int64_t best_d = std::numeric_limits<int64_t>::max();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || !w->shape || !w->from || !w->to) continue;
    for (term_typ* t : {w->from, w->to}) {
      if (!pin_end(t)) continue;
      const int64_t d = dist2(t->x, t->y, to->x, to->y);
      if (d < best_d) best_d = d, best = t;
    }
  }
  return best;
}

// The partner's wiring between the pins as one unbranched string through
// vias; false when there is none.  A pin may be a tee of the partner's
// wiring (a star's middle pin holds the strings to both its neighbours):
// of the strings leaving the start, the one that reaches the end is taken.
// A via or point on the way is passed only where nothing else meets it, as
// the string goes aside whole and its vias with it.
bool partner_string(net_typ* net, term_typ* start, term_typ* end, std::vector<wire_typ*>* wires,
                    std::vector<term_typ*>* vias) {
  const auto usable = [&](const wire_typ* w, const term_typ* at, const std::vector<wire_typ*>& taken) {
    return w->state() != WIRE_DELETED && w->state() != WIRE_HIDDEN && w->shape && (w->from == at || w->to == at) &&
           !w->fixed() && std::find(taken.begin(), taken.end(), w) == taken.end();
  };
  for (wire_typ* first = net->first_wire; first; first = first->next_in_net) {
    if (!usable(first, start, {})) continue;
    std::vector<wire_typ*> string{first};
    std::vector<term_typ*> through;
    term_typ* at = first->to == start ? first->from : first->to;
    bool broken = false;
    while (at != end && !broken && string.size() < 64) {
      // A neck's own wire hangs between two pseudo terminals.
      if (!at->isVia() && at->node() != XYZ) {
        broken = true;
        break;
      }
      through.push_back(at);
      wire_typ* next = nullptr;
      int ways = 0;
      for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
        if (usable(w, at, string)) ++ways, next = w;
      if (!next || ways != 1) {
        broken = true;
        break;
      }
      string.push_back(next);
      at = next->to == at ? next->from : next->to;
    }
    if (broken || at != end) continue;
    *wires = std::move(string);
    *vias = std::move(through);
    return true;
  }
  return false;
}


struct snap_switch_scope {
  bool saved = dp_snap_to_grid_on;
  explicit snap_switch_scope(const wire_typ* connection) { dp_init_snap_to_grid(connection); }
  ~snap_switch_scope() { dp_snap_to_grid_on = saved; }
  snap_switch_scope(const snap_switch_scope&) = delete;
  snap_switch_scope& operator=(const snap_switch_scope&) = delete;
};

void put_back_held_wiring() {
  for (size_t i = 0; i < held.old_wires.size(); ++i) {
    held.old_wires[i]->setType(held.old_states[i]);
    show_shapes(held.old_wires[i]->shape, true);
  }
  for (term_typ* v : held.old_vias) show_shapes(v->shape, true);
}

}  // namespace dp_fat

wire_typ* dp_route_pair(wire_typ* c, bool ripped, bool no_rejection, bool last_pass, bool* keep_old) {
  using namespace dp_fat;
  *keep_old = false;
  if (!c || c->shape || c->fixed() || !c->net() || held.active) return nullptr;
  // The pair's geometry snaps as the connection's setting says; what the
  // switch held before (another subsystem's connection) comes back after.
  const snap_switch_scope snap(c);
  laid_member partner;
  if (!ripped) {
    wire_typ* p = dp_partner_connection(c);
    return p ? route_pair_with(c, p, no_rejection, last_pass, nullptr, &partner) : nullptr;
  }
  // A ripped member goes again with its partner: the partner's wiring
  // between the corresponding pins is set aside for a connection of its
  // own, and comes back when the pair finds no way.
  net_typ* const net = partner_net(c);
  if (!net || !pin_end(c->from) || !pin_end(c->to)) return nullptr;
  term_typ* const start = nearest_pin(net, c->from);
  term_typ* const end = nearest_pin(net, c->to);
  std::vector<wire_typ*> wires;
  std::vector<term_typ*> vias;
  if (!start || !end || start == end || !partner_string(net, start, end, &wires, &vias)) return nullptr;
  std::vector<int> states;
  for (wire_typ* w : wires) {
    states.push_back(w->state());
    show_shapes(w->shape, false);
    w->setType(WIRE_HIDDEN);
  }
  for (term_typ* v : vias) show_shapes(v->shape, false);
  held.old_wires = wires;
  held.old_states = states;
  held.old_vias = vias;
  wire_typ* p = add_wire(start, end, wires.front()->width, wires.front()->layer, net, nullptr, nullptr, true);
  p->setType(WIRE_FRESH);
  // The partner's new connection stands for the connection its old string
  // realised, and its wiring is found as the partner's through that guide.
  join_member_guide(p, wires.front());
  *keep_old = true;
  // The partner's wiring set aside is the members' earlier path.
  const std::vector<dp_path_segment> earlier = path_segments_from(wires, start);
  wire_typ* const laid = route_pair_with(c, p, no_rejection, last_pass, &earlier, &partner);
  if (!laid) {
    delete_wire(p, true);
    put_back_held_wiring();
    held = held_pair{};
    return nullptr;
  }
  held.partner = std::move(partner);
  held.active = true;
  return laid;
}

bool dp_took_length_set_up() {
  const bool taken = dp_fat::length_set_up_taken;
  dp_fat::length_set_up_taken = false;
  return taken;
}

namespace dp_fat {
// What becomes of the partner's wiring that a ripped member's pair route set
// aside: kind 1 (the new wiring stays) deletes it, kind 0 (the new wiring
// goes) takes the partner's new wiring back and gives the old its place.
void dp_restore_member_wires(int kind);
}  // namespace dp_fat

void dp_end_pair_attempt(bool kept) {
  using namespace dp_fat;
  dp_restore_member_wires(kept ? 1 : 0);
  // Wiring given up leaves the cuts its tee made in the pair's wiring: a
  // cut that joins nothing else now goes, and so does its via.
  for (member_cut& cut : attempt_cuts) {
    if (!kept && cut_stands_alone(cut)) join_member_wire(&cut);
    cut = member_cut{};
  }
}

namespace dp_fat {

void dp_restore_member_wires(int kind) {
  if (!held.active) return;
  if (kind == 1) {
    // The partner's old wires are the pass's connections too (its work list
    // and the ordering list still name them, ahead of or behind this
    // attempt): they go as the rip-up's wires go, marked deleted with their
    // copper freed, so that every list passes over them until the command
    // purges the deleted records.  Their ends let go of them first, so no
    // pin or via keeps a link to wiring that went.
    for (wire_typ* w : held.old_wires) {
      w->setTerms(nullptr, nullptr, true);
      mark_wire_deleted(w, 2);
    }
    for (term_typ* v : held.old_vias) remove_drawn_terminal(v);
  } else {
    wire_typ* const p = held.partner.connection;
    take_back(held.partner);
    delete_wire(p, true);
    put_back_held_wiring();
  }
  held = held_pair{};
}

}  // namespace dp_fat
