// "push NAME DX DY" and the push mode's "edit_push DX DY": moves a
// component (or the selected ones) along one axis (y unless the x part of
// the offset is the larger) and pushes every unlocked component in its way
// ahead of it, in a chain, far enough to keep the place rules' spacing.
// A locked component stops the push: then the component goes as far as the
// chain can go.  The command table makes the whole push one undo step.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/keywords.h"
#include "geometry/box.h"
#include "place/commands/component_push.h"
#include "place/commands/pick_mode_lines.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_checks.h"
#include "place/model/place_rules.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

constexpr int kDeepestChain = 64;

// The axis and sense of a push: along y unless |dx| is larger; a tie, and
// no offset at all, push towards higher y.
struct push_way {
  bool along_x = false;
  int sense = 1;
};

push_way push_way_of(int32_t dx, int32_t dy) {
  if (std::llabs(dy) < std::llabs(dx)) return {true, dx >= 0 ? 1 : -1};
  return {false, dy >= 0 ? 1 : -1};
}

// Where a box starts and ends along the push, in its sense.
int32_t near_edge(const box_typ& b, const push_way& w) {
  return w.sense > 0 ? (w.along_x ? b.xlo : b.ylo) : -(w.along_x ? b.xhi : b.yhi);
}
int32_t far_edge(const box_typ& b, const push_way& w) {
  return w.sense > 0 ? (w.along_x ? b.xhi : b.yhi) : -(w.along_x ? b.xlo : b.ylo);
}

box_typ body_box(const place_typ* c) {
  box_typ b(c->x, c->y, c->x, c->y);
  plc_component_body_box(c, b);
  return b;
}

// The box moved by the distance along the push, stretched over the way it
// goes.
box_typ swept(box_typ b, int32_t distance, const push_way& w) {
  const int32_t d = distance * w.sense;
  int32_t& lo = w.along_x ? b.xlo : b.ylo;
  int32_t& hi = w.along_x ? b.xhi : b.yhi;
  if (d > 0) hi += d;
  else lo += d;
  return b;
}

// Stand-in until pushing sweeps each pin, keepout and conductor and lets
// wiring and the board's objects stop a push: component bodies are set
// against each other only, and a member of a super cluster pushes alone.
class pusher {
 public:
  explicit pusher(const push_way& way) : way_(way) {}

  // Whether the component can go the distance, pushing what lies ahead;
  // every component that must move keeps the largest distance asked of it.
  bool push(place_typ* c, int32_t distance, int depth) {
    if (depth > kDeepestChain) return false;
    auto [it, fresh] = moves_.emplace(c, distance);
    if (!fresh) {
      if (it->second >= distance) return true;
      it->second = distance;
    }
    const box_typ own = body_box(c), sweep = swept(own, distance, way_);
    for (place_typ* o = place_typ::firstPlace(); o; o = o->next) {
      if (o == c || !o->pimage || o->isSelected() || !plc_components_share_a_side(c, o)) continue;
      const box_typ other = body_box(o);
      // What lies behind the pusher's leading edge is not in its way.
      if (far_edge(other, way_) <= far_edge(own, way_)) continue;
      const int32_t gap = std::max<int32_t>(1, plc_clear_between({c}, {o}, c->side));
      if (box_gap(sweep, other) >= gap) continue;
      if (plc_component_locked(o)) return false;
      const int32_t needed = far_edge(own, way_) + distance + gap - near_edge(other, way_);
      if (needed > 0 && !push(o, needed, depth + 1)) return false;
    }
    return true;
  }

  void reset() { moves_.clear(); }

  // Each component the moves take, by how far along each axis.
  std::vector<plc_push_move> moves() const {
    std::vector<plc_push_move> out;
    for (const auto& [c, distance] : moves_) {
      if (distance <= 0) continue;
      const int32_t d = distance * way_.sense;
      out.push_back({c, way_.along_x ? d : 0, way_.along_x ? 0 : d});
    }
    return out;
  }

  void apply() const {
    for (const plc_push_move& m : moves())
      plc_undoable_place_comp(m.component, m.component->x + m.dx, m.component->y + m.dy, m.component->rotation * 0.01,
                              m.component->side, m.component->mirror);
  }

 private:
  push_way way_;
  std::map<place_typ*, int32_t> moves_;
};

// The farthest the set can go: halving between where the components
// stand and where they were asked to go; the pusher is left holding the
// moves of that distance.
int32_t farthest_reach(pusher& p, const std::vector<place_typ*>& set, const push_way& way, int32_t wanted) {
  auto reaches = [&](int32_t distance) {
    p.reset();
    for (place_typ* c : set)
      if (!p.push(c, distance, 0)) return false;
    return true;
  };
  int32_t good = 0, bad = wanted;
  if (reaches(wanted)) good = wanted;
  while (bad - good > 1) {
    const int32_t middle = good + (bad - good) / 2;
    (reaches(middle) ? good : bad) = middle;
  }
  if (good == 0 || !reaches(good)) return 0;
  return good;
}

// The components go by the offset along its larger axis, as far as the
// chain ahead of them lets them go, all by the same distance; true when
// they moved.
bool push_components(const std::vector<place_typ*>& set, int32_t dx, int32_t dy) {
  const push_way way = push_way_of(dx, dy);
  pusher p(way);
  if (farthest_reach(p, set, way, static_cast<int32_t>(std::llabs(way.along_x ? dx : dy))) == 0) return false;
  p.apply();
  plc_after_move();
  return true;
}

}  // namespace

plc_push_reach plc_push_preview(const std::vector<place_typ*>& set, int32_t dx, int32_t dy) {
  plc_push_reach reach;
  const push_way way = push_way_of(dx, dy);
  pusher p(way);
  const int32_t good = farthest_reach(p, set, way, static_cast<int32_t>(std::llabs(way.along_x ? dx : dy)));
  if (good == 0) return reach;
  reach.dx = way.along_x ? good * way.sense : 0;
  reach.dy = way.along_x ? 0 : good * way.sense;
  for (const plc_push_move& m : p.moves())
    if (std::find(set.begin(), set.end(), m.component) == set.end()) reach.pushed.push_back(m);
  return reach;
}

int plc_push_word(const char*) {
  char name[kTokenBuffer];
  int code = 0;
  if (read_token(&code, name) != 0) return 0;
  place_typ* c = find_component(name);
  if (const macro_typ* m = c ? nullptr : plc_find_super_cluster(name)) c = macro_base_component(*m);
  if (!c) {
    plc_pass_over_statement();
    emit_message("notCompNorSuper", name);
    return 0;
  }
  int dx = 0, dy = 0;
  const bool offset = read_dimension(&dx) == 0 && read_dimension(&dy) == 0;
  plc_pass_over_statement();
  if (!offset || !c->pimage) return 0;
  if (plc_component_locked(c)) {
    emit_message("CompLocked", c->name());
    return 0;
  }
  push_components({c}, dx, dy);
  return 0;
}

// "edit_push DX DY": the push mode's drop.  The selected unlocked
// components go together, pushing what lies ahead of them; the selected
// ones do not push each other.
int plc_edit_push_word(const char*) {
  int dx = 0, dy = 0;
  const bool offset = read_dimension(&dx) == 0 && read_dimension(&dy) == 0;
  plc_pass_over_statement();
  if (!offset) return 0;
  std::vector<place_typ*> set;
  for (place_typ* c : plc_selected_unlocked_components())
    if (c->pimage) set.push_back(c);
  if (set.empty()) {
    emit_message("selectionRequired", "edit_push");
    return 0;
  }
  push_components(set, dx, dy);
  return 0;
}
