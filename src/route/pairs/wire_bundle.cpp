#include "route/pairs/wire_bundle.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"

namespace {

// Coordinates of a bundle member in the bundle's own frame: along the run
// and across it.
struct river_member {
  wire_typ* wire = nullptr;
  int32_t from_across = 0, to_across = 0;
  int32_t from_along = 0, to_along = 0;
  // A run straight across the span the two pads share, when it holds the
  // wire: no jog then.
  bool straight = false;
  int32_t straight_at = 0;
  int level = 0;
  // Where the first leg runs across the bundle.
  int32_t first_leg() const { return straight ? straight_at : from_across; }
};

const shape_typ* shape_on_layer(const term_typ* t, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) return s;
  return nullptr;
}

// The wire's path points in design coordinates, run along y when vertical.
struct bundle_frame {
  bool vertical = true;
  int32_t x(int32_t along, int32_t across) const { return vertical ? across : along; }
  int32_t y(int32_t along, int32_t across) const { return vertical ? along : across; }
};

int path_dir(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2) return y2 > y1 ? DIR_N : DIR_S;
  return x2 > x1 ? DIR_E : DIR_W;
}

// The member's path as (along, across) corners; a jog at along = jog.
std::vector<std::pair<int32_t, int32_t>> member_corners(const river_member& m, int32_t jog) {
  if (m.straight) return {{m.from_along, m.straight_at}, {m.to_along, m.straight_at}};
  if (m.from_across == m.to_across) return {{m.from_along, m.from_across}, {m.to_along, m.to_across}};
  return {{m.from_along, m.from_across}, {jog, m.from_across}, {jog, m.to_across}, {m.to_along, m.to_across}};
}

// Lays the member's wire; false (nothing left behind) when it would meet
// anything.
bool lay_member(const river_member& m, int32_t jog, const bundle_frame& f) {
  wire_typ* w = m.wire;
  const int layer = w->layer;
  const std::vector<std::pair<int32_t, int32_t>> corners = member_corners(m, jog);
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    const int32_t x1 = f.x(corners[i].first, corners[i].second), y1 = f.y(corners[i].first, corners[i].second);
    const int32_t x2 = f.x(corners[i + 1].first, corners[i + 1].second);
    const int32_t y2 = f.y(corners[i + 1].first, corners[i + 1].second);
    if (x1 == x2 && y1 == y2) continue;
    shape_typ* s = create_path_shape(w, OBJ_WIRE, x1, y1, x2, y2, w->width, path_dir(x1, y1, x2, y2), layer);
    s->next = nullptr;
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
  if (!head) return false;
  for (shape_typ* s = head; s; s = s->next) zone_add_shape(s);
  if (list_has_conflict(head, 0, 0)) {
    for (shape_typ* s = head; s; s = s->next) unzone_shape(s);
    delete_shape_chain(head, false);
    return false;
  }
  w->shape = head;
  w->setType(WIRE_ATTEMPTED);
  return true;
}

}  // namespace

int route_wire_bundle(wire_typ* const* connections, int n) {
  std::vector<river_member> members;
  for (int i = 0; i < n; ++i) {
    wire_typ* w = connections[i];
    if (!w || w->shape || !w->from || !w->to || w->state() == WIRE_DELETED || w->layer == 0 || w->width <= 0) continue;
    members.push_back({w});
  }
  if (members.empty()) return 0;
  // The run's axis is the longer extent of the first member.
  const wire_typ* first = members.front().wire;
  bundle_frame frame;
  frame.vertical = std::llabs(int64_t{first->to->y} - first->from->y) >= std::llabs(int64_t{first->to->x} - first->from->x);
  const int layer = first->layer;
  const layer_route_fields& route = layer_route(layer);
  for (river_member& m : members) {
    const term_typ* a = m.wire->from;
    const term_typ* b = m.wire->to;
    m.from_along = frame.vertical ? a->y : a->x;
    m.to_along = frame.vertical ? b->y : b->x;
    m.from_across = frame.vertical ? a->x : a->y;
    m.to_across = frame.vertical ? b->x : b->y;
    // Pads that face each other across a small shift are joined straight
    // through the middle of what they share.
    const shape_typ* sa = shape_on_layer(a, m.wire->layer);
    const shape_typ* sb = shape_on_layer(b, m.wire->layer);
    if (sa && sb && m.from_across != m.to_across) {
      const int32_t half = m.wire->width / 2;
      const int32_t lo = std::max(frame.vertical ? sa->xlo : sa->ylo, frame.vertical ? sb->xlo : sb->ylo) + half;
      const int32_t hi = std::min(frame.vertical ? sa->xhi : sa->yhi, frame.vertical ? sb->xhi : sb->yhi) - half;
      if (lo <= hi) {
        m.straight = true;
        m.straight_at = lo + (hi - lo) / 2;
      }
    }
  }
  // All members shift the same way; the one furthest that way leads and
  // jogs first, nearest the run's start, and a neighbour whose jog would
  // come within a pitch of the leg before it jogs one pitch later.
  int shift = 0;
  for (const river_member& m : members)
    if (!m.straight && m.to_across != m.from_across) shift = m.to_across > m.from_across ? 1 : -1;
  std::stable_sort(members.begin(), members.end(), [shift](const river_member& p, const river_member& q) {
    return shift >= 0 ? p.from_across > q.from_across : p.from_across < q.from_across;
  });
  const int32_t pitch = std::max(route.pitch, first->width + route.clearance);
  int top = 0;
  for (size_t i = 1; i < members.size(); ++i) {
    river_member& m = members[i];
    const river_member& before = members[i - 1];
    const bool jogs = !m.straight && m.to_across != m.from_across;
    const bool near = shift > 0 ? int64_t{m.to_across} + pitch > before.first_leg()
                                : int64_t{m.to_across} - pitch < before.first_leg();
    m.level = !jogs ? before.level : near ? before.level + 1 : 0;
    top = std::max(top, m.level);
  }
  // The staircase is centred on the middle of the run and climbs from its
  // start.
  const river_member& lead = members.front();
  const int64_t step = lead.to_along >= lead.from_along ? pitch : -int64_t{pitch};
  const int64_t base = (int64_t{lead.from_along} + lead.to_along) / 2 - int64_t{top} * step / 2;
  int made = 0;
  for (const river_member& m : members)
    if (lay_member(m, static_cast<int32_t>(base + int64_t{m.level} * step), frame)) ++made;
  return made;
}
