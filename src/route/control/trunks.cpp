/*
 * Decides whether a connection that runs nearly straight along one axis should be routed as part
 * of a longer trunk. Both ends are first carried outward through unrouted connections in line with
 * it, then wiring already hanging on the ends reached is searched for a piece that gets level with
 * the opposite end. The outcome is left in the connection's terms, route_attempt.trunk_mode and
 * trunk_routed_box.
 */
#include "route/control/trunks.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "database/term.h"
#include "database/wire.h"
#include "database/routing/router_state.h"
#include "geometry/shape.h"
#include "runtime/links.h"

// Written only together with trunk_mode 4; the other exits of trunk_reorder leave the earlier box
// in place.
box_typ trunk_routed_box;

namespace {

// How many wires the reach test walks before it gives up.
constexpr int kTrunkDepthLimit = 1000;

// The first shape replaces the bare point and later ones widen it, up to 20 shapes; a term without
// shapes stays a point.
box_typ end_box(const term_typ* t) {
  box_typ b(t->x, t->y, t->x, t->y);
  int n = 0;
  for (const shape_typ* s = t->shape; s && n < 20; s = s->next, ++n) {
    if (n == 0) b = *s;
    else b.unite(*s);
  }
  return b;
}

// Spans 0..10 and 25..40 give 15; touching or overlapping spans give 0, so the result is not a
// signed distance.
int32_t gap(int32_t lo, int32_t hi, int32_t lo2, int32_t hi2) {
  if (hi < lo2) return lo2 - hi;
  if (hi2 < lo) return lo - hi2;
  return 0;
}

bool extends_along(const box_typ& b, const box_typ& trunk, int direction) {
  return direction == 1 ? b.ylo < trunk.ylo || b.yhi > trunk.yhi : b.xlo < trunk.xlo || b.xhi > trunk.xhi;
}

box_typ wiring_box(const wire_typ* w) {
  box_typ b = *w->shape;
  for (const shape_typ* s = w->shape->next; s; s = s->next) b.unite(*s);
  return b;
}

// One search serves both ends, so the box and the visited list from the first follow() also
// restrict the second.
struct trunk_search {
  const wire_typ* connection;
  int direction;
  box_typ box;
  std::vector<const wire_typ*> visited;

  bool seen(const wire_typ* w) const { return std::find(visited.begin(), visited.end(), w) != visited.end(); }

  // Carries an end on through the unrouted connections in line with the
  // trunk; answers the last end reached.
  term_typ* follow(term_typ* end) {
    for (bool moved = true; moved;) {
      moved = false;
      for (const link_typ* l = end->wireLinks(); l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (!w || w == connection || w->shape || w->state() != WIRE_FRESH || !w->from || !w->to ||
            w->from == w->to || (w->route_marks & wire_attempt_bits::kBundleMember) || w->fixed() || seen(w))
          continue;
        // Marked before the alignment test, so a rejected wire is not tried again either; each
        // pass uses up a wire, which ends the loop even on a ring.
        visited.push_back(w);
        const connection_alignment a = ends_alignment(w->from, w->to);
        // With direction 1 and a trunk spanning y 0..100, a candidate at 50..100 is refused, while
        // 90..180 is taken and the trunk grows to 0..180.
        if (a.ratio > kTrunkAlignment || a.direction != direction || !extends_along(a.box, box, direction)) continue;
        // Stand-in until global routing can join one connection's global
        // path onto another's: a connection with a global path is carried
        // on as one without, whatever path the next one follows.
        box.unite(a.box);
        // The link list belonged to the old end, so the scan must break off and restart from the
        // new one.
        end = w->otherEnd(end);
        moved = true;
        break;
      }
    }
    return end;
  }

  // Routed wiring hanging on the end (through its junctions) that already
  // reaches the target's level across the direction.
  bool reaches(term_typ* end, const term_typ* target, box_typ* found) const {
    // Only the coordinate along the trunk is compared: for direction 1 and a target at y 500, a
    // wire spanning y 120..500 counts wherever it lies in x.
    const int32_t level = direction == 1 ? target->y : target->x;
    std::vector<const wire_typ*> walked;
    std::vector<term_typ*> ends{end};
    for (size_t i = 0; i < ends.size(); ++i)
      for (const link_typ* l = ends[i]->wireLinks(); l; l = l->next) {
        auto* w = static_cast<const wire_typ*>(l->item);
        if (!w || !w->shape || w->state() == WIRE_DELETED ||
            std::find(walked.begin(), walked.end(), w) != walked.end())
          continue;
        // Giving up reads as "not reached", so the caller simply goes on to its next case.
        if (static_cast<int>(walked.size()) >= kTrunkDepthLimit) return false;
        walked.push_back(w);
        const box_typ b = wiring_box(w);
        if (direction == 1 ? b.ylo <= level && level <= b.yhi : b.xlo <= level && level <= b.xhi) {
          *found = b;
          return true;
        }
        if (term_typ* next = w->otherEnd(ends[i]); next && next != ends[i] &&
                                                    std::find(ends.begin(), ends.end(), next) == ends.end())
          ends.push_back(next);
      }
    return false;
  }
};

}  // namespace

connection_alignment ends_alignment(const term_typ* from, const term_typ* to) {
  const box_typ a = end_box(from), b = end_box(to);
  const int32_t gx = gap(a.xlo, a.xhi, b.xlo, b.xhi), gy = gap(a.ylo, a.yhi, b.ylo, b.yhi);
  connection_alignment r;
  // Gaps of 10 in x and 200 in y give direction 1 and ratio 0.05. The strict comparison keeps the
  // divisor above zero; equal gaps leave the record's defaults.
  if (gx < gy) r.direction = 1, r.ratio = static_cast<double>(gx) / gy;
  else if (gy < gx) r.direction = 2, r.ratio = static_cast<double>(gy) / gx;
  r.box = a;
  r.box.unite(b);
  return r;
}

void trunk_reorder(wire_typ* connection) {
  if (!connection || !connection->from || !connection->to) return;
  const connection_alignment a = ends_alignment(connection->from, connection->to);
  if (a.ratio > kTrunkAlignment) return;
  trunk_search search{connection, a.direction, a.box, {}};
  term_typ* const from = connection->from;
  term_typ* const to = connection->to;
  term_typ* trunk_from = search.follow(from);
  term_typ* trunk_to = search.follow(to);
  box_typ found;
  if (search.reaches(trunk_from, trunk_to, &found)) {
    // The terms are swapped so that the end with the wiring comes second, as it already does in
    // the mirrored case below.
    trunk_routed_box = found;
    route_attempt.trunk_mode = 4;
    connection->setTerms(to, from, true);
  } else if (search.reaches(trunk_to, trunk_from, &found)) {
    trunk_routed_box = found;
    route_attempt.trunk_mode = 4;
  } else if ((trunk_from != from || trunk_to != to) && trunk_from != trunk_to) {
    // Here the connection itself moves to the outermost ends; the test before it keeps both terms
    // from becoming the same one.
    connection->setTerms(trunk_from, trunk_to, true);
    route_attempt.trunk_mode = 1;
  }
}
