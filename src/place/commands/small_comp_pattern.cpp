/*
 * Takes down how small components stand round one large component and repeats that arrangement
 * round others. Assigning reads a component list, picks out its single large component and stores
 * the rest by name with their offsets from it, in one state that both commands share. Applying
 * reads a list of target components, drops those that do not match the stored large one, then
 * works out a pose for each member and looks for an unplaced equivalent that fits there. An assign
 * has to succeed before apply has anything to copy. Both command words run through run_undoable.
 */
#include "place/commands/small_comp_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "database/component.h"
#include "database/keywords.h"
#include "database/library.h"
#include "database/placement/angles.h"
#include "database/placement/place_data.h"
#include "database/rotate.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/engine/engine_services.h"
#include "place/engine/place_engine_state.h"
#include "place/model/floor_plan_model.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "undo/state_snapshot.h"
#include "undo/undoable_scope.h"
#include "undo/value_snapshot.h"

namespace {

// Created on first use and never deleted, so a reference to it stays good until the program ends;
// assigning and undoing overwrite the value in place.
small_comp_pattern_state& pattern() {
  static auto* p = new small_comp_pattern_state;
  return *p;
}

bool is_large(const place_typ* c) { return c->electrical && (c->electrical->type & elec_type::kLarge) != 0; }

// Repeats are dropped and the order of first mention is kept, so a component named twice still
// becomes one member.
void add_unique(std::vector<place_typ*>* list, place_typ* c) {
  if (std::find(list->begin(), list->end(), c) == list->end()) list->push_back(c);
}

// "sel" or "(component name ...)"; 1 on an error (reported where there is
// something to say).  With other_groups, a group of another keyword is
// passed over and gives no components, as apply takes it.
int read_components(std::vector<place_typ*>* list, bool* from_selection, bool other_groups = false) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
  if (word_prefix(token, "selected", 3)) {
    *from_selection = true;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->isSelected()) add_unique(list, c);
    return 0;
  }
  if (!is_open(token)) return 1;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
  if (!word_prefix(token, "component", 4)) {
    // With other_groups an empty group "()" is accepted and gives no components; without it, both
    // an empty group and another keyword are errors.
    if (!other_groups || is_close(token)) return is_close(token) && other_groups ? 0 : 1;
    // The group's own opening bracket is already read, hence the start at 1. In "(net (a b) c)"
    // the depth goes 1, 2, 1, 0 and the loop ends on the last bracket.
    for (int depth = 1; depth > 0;) {
      if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
      if (is_open(token)) ++depth;
      else if (is_close(token)) --depth;
    }
    return 0;
  }
  for (;;) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
    if (is_close(token)) return 0;
    // One unknown name fails the whole list. The names before it are already in the list, but the
    // callers return on 1 without using them.
    place_typ* c = find_component(token);
    if (!c) {
      emit_message("compNotDefine", token);
      return 1;
    }
    add_unique(list, c);
  }
}

// Both sides' images the same, or, for images made apart, the same
// consolidation number, side kind and outline.
bool same_image_data(const place_typ* a, const place_typ* b) {
  // A shared image on either side is enough; a side where both have none does not count as a
  // match.
  for (int side = 0; side < 2; ++side)
    if (a->images[side] && a->images[side] == b->images[side]) return true;
  if (a->pimage == b->pimage) return a->pimage != nullptr;
  const image_typ* p = a->pimage;
  const image_typ* q = b->pimage;
  // A consolidation number of 0 matches nothing, not even another 0.
  if (!p || !q || !p->consolidation || p->consolidation != q->consolidation || p->side_kind != q->side_kind)
    return false;
  int32_t pb[4], qb[4];
  // Outlines are compared by their bounding boxes only, corner by corner, so a box of the same
  // size at another offset counts as different.
  rect_list_bbox(p->outline, &pb[0], &pb[1], &pb[2], &pb[3]);
  rect_list_bbox(q->outline, &qb[0], &qb[1], &qb[2], &qb[3]);
  return std::equal(pb, pb + 4, qb);
}

// The type bits that take part in comparisons; a difference in other bits is ignored.
constexpr elec_type_word kTypeFlags =
    elec_type::kLarge | elec_type::kSmall | elec_type::kDiscrete | elec_type::kCapacitor | elec_type::kResistor;

bool same_value(const place_elec_typ* a, const place_elec_typ* b) {
  // Two missing values are equal, while a missing one differs from a given one. The text
  // comparison below ignores case.
  if (!a->value || !b->value) return !a->value && !b->value;
  return strcasecmp(a->value, b->value) == 0;
}

// Both components need electrical data and all the kTypeFlags bits must agree. This is stricter
// than the test in takes_the_copy.
bool same_property_type(const place_typ* a, const place_typ* b) {
  const place_elec_typ* p = a->electrical;
  const place_elec_typ* q = b->electrical;
  return p && q && (p->type & kTypeFlags) == (q->type & kTypeFlags) && same_value(p, q);
}

// Compares names rather than pointers, since the pattern holds only names.
bool in_pattern(const small_comp_pattern_state& p, const place_typ* c) {
  if (compare_component_names(p.large.c_str(), c->name())) return true;
  return std::any_of(p.members.begin(), p.members.end(),
                     [c](const small_comp_member& m) { return compare_component_names(m.component.c_str(), c->name()); });
}

bool in_super_cluster(const place_typ* c) {
  const place_fp_typ* fp = component_fp_if_any(c);
  return fp && !fp->super_cluster.empty();
}

// The first refusal of a large component the pattern is to be copied
// round, reported; true when it may take the copy.
bool takes_the_copy(const small_comp_pattern_state& p, const place_typ* large, const place_typ* c) {
  // A component without electrical data passes here, and the type and value tests further down are
  // skipped for it too.
  if (c->electrical && !(c->electrical->type & elec_type::kLarge)) {
    emit_message("notALargeComp", c->name());
    return false;
  }
  if (!plc_is_placed(c)) {
    emit_message("offBoardComp", c->name());
    return false;
  }
  // This also refuses the pattern's own large component, so the arrangement is not copied onto
  // itself.
  if (in_pattern(p, c)) {
    emit_message("compInSmallPattern", c->name());
    return false;
  }
  if (!same_image_data(large, c)) {
    emit_message("diffSmallCopyInfo", large->name(), c->name(), "images");
    return false;
  }
  const place_elec_typ* a = c->electrical;
  const place_elec_typ* b = large->electrical;
  // One common flag is enough: kLarge against kLarge | kDiscrete passes here, though
  // same_property_type would refuse it.
  if (a && b && !(a->type & b->type & kTypeFlags)) {
    emit_message("diffSmallCopyInfo", c->name(), large->name(), "property types");
    return false;
  }
  if (a && b && !same_value(a, b)) {
    emit_message("diffSmallCopyInfo", c->name(), large->name(), "component values");
    return false;
  }
  return true;
}

// Where the member goes round the large component: its offset carried
// through the large component's turn (and mirrored when it stands on the
// other side than the pattern's), on the side and at the turn it then
// takes.
struct copy_pose {
  int32_t x = 0, y = 0;
  // In degrees, whereas components and pattern members hold hundredths of a degree.
  double rotation = 0.0;
  int side = 0;
};

copy_pose copy_pose_of(const place_typ* pattern_large, const place_typ* large, const small_comp_member& m,
                       const place_typ* member) {
  // A pattern taken at rotation 0 and a target at 9000 give a turn of 90.0 degrees.
  const double turn = (large->rotation - pattern_large->rotation) * 0.01;
  const bool other_side = large->side != pattern_large->side;
  copy_pose to;
  rotate_offset(large->x, large->y, m.dx, m.dy, &to.x, &to.y, turn, other_side ? 1 : 0);
  to.side = other_side ? !member->side : member->side;
  const double own = member->rotation * 0.01;
  // Equal sides here mean that the member stands on the same side as its own large component,
  // mirrored or not. With a turn of 90 and an own rotation of 45 that gives 135; a member on the
  // opposite side counts the turn backwards and gets 360 - 90 + 45 = 315.
  to.rotation = normalize_angle(to.side == large->side ? turn + own : 360.0 - turn + own, 360.0);
  return to;
}

// The first unplaced component equal to the member that the placement
// check lets stand at the pose, placed there; false when none fits.
bool fill_member(const small_comp_pattern_state& p, const place_typ* member, const copy_pose& to) {
  // The list order decides: the first candidate that passes the filters and the placement check
  // wins, and no better fit is looked for.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (c == member || !c->pimage || plc_is_placed(c) || in_pattern(p, c) || in_super_cluster(c) ||
        !same_image_data(member, c) || !same_property_type(member, c))
      continue;
    const int32_t x = c->x, y = c->y;
    const double rotation = c->rotation * 0.01;
    const int side = c->side;
    // The trial moves the candidate unrecorded; it goes back before the
    // recorded placing, so that undo finds it where it stood.
    const int violations = plc_try_position(c, to.x, to.y, to.rotation, to.side);
    plc_place(c, x, y, rotation, side, c->mirror, 0);
    if (violations) continue;
    plc_undoable_place_comp(c, to.x, to.y, to.rotation, to.side, c->mirror);
    // Marking it placed keeps the searches for the following members and targets from picking the
    // same component again.
    plc_set_placed(c, true);
    return true;
  }
  return false;
}

int apply_pattern() {
  std::vector<place_typ*> list;
  bool from_selection = false;
  if (read_components(&list, &from_selection, true) != 0) return 1;
  plc_pass_over_statement();
  if (list.empty()) {
    emit_message("noCompSelOrSpec");
    return 0;
  }
  const small_comp_pattern_state& p = pattern();
  const place_typ* large = p.exists ? find_component(p.large.c_str()) : nullptr;
  if (!large || p.members.empty()) {
    emit_message("oneCharString",
                 "You must define a small component pattern with command assign_small_comp_pattern first");
    return 0;
  }
  // Each refused component is reported by takes_the_copy and dropped; the rest of the list is
  // still processed.
  std::erase_if(list, [&](const place_typ* c) { return !takes_the_copy(p, large, c); });
  if (list.empty()) {
    emit_message("oneCharString", "There is no large component to be processed.");
    return 0;
  }
  bool moved = false;
  for (const place_typ* r : list)
    for (const small_comp_member& m : p.members) {
      const place_typ* member = find_component(m.component.c_str());
      // The |= runs fill_member for each member even after an earlier one succeeded; a
      // short-circuiting || would stop after the first placing. A member whose name is no longer
      // found is skipped.
      if (member) moved |= fill_member(p, member, copy_pose_of(large, r, m, member));
    }
  // Done once after all the placings, and not at all when nothing was placed.
  if (moved) plc_after_move();
  emit_message("oneCharString", "command apply_small_component_pattern finished.");
  return 0;
}

}  // namespace

const small_comp_pattern_state& plc_small_comp_pattern() { return pattern(); }
void plc_set_small_comp_pattern(const small_comp_pattern_state& p) { pattern() = p; }

int plc_assign_pattern() {
  std::vector<place_typ*> list;
  bool from_selection = false;
  if (read_components(&list, &from_selection) != 0) return 1;
  if (list.empty()) {
    emit_message("noCompSelOrSpec");
    return 0;
  }
  auto large = list.end();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!is_large(*it)) continue;
    if (large != list.end()) {
      emit_message("oneCharString", "There are more than two large components specified in assign_small_comp_pattern.");
      return 0;
    }
    large = it;
  }
  if (large == list.end()) {
    emit_message("oneCharString", "There is no large component specified in assign_small_comp_pattern.");
    return 0;
  }
  // Brings the large component to the front and keeps the order of the others: C1 C2 U1 C3 becomes
  // U1 C1 C2 C3.
  std::rotate(list.begin(), large, large + 1);
  const place_typ* l = list.front();
  // Built apart from the shared state, which is replaced only at the end, so the returns above
  // leave the previous pattern whole.
  small_comp_pattern_state p;
  p.exists = true;
  p.from_selection = from_selection;
  p.large = l->name();
  // A list with nothing but the large component is stored with no members, and apply then refuses
  // it as undefined.
  for (size_t i = 1; i < list.size(); ++i) {
    const place_typ* s = list[i];
    small_comp_member m;
    m.component = s->name();
    m.dx = s->x - l->x;
    m.dy = s->y - l->y;
    m.side = s->side;
    // The remainder keeps the value within 0 to 35999, which fits 16 bits: 45000 becomes 9000.
    m.rotation = static_cast<uint16_t>(s->rotation % 36000);
    m.placed = (s->state_word & place_state::kPlaced) != 0;
    p.members.push_back(m);
  }
  pattern() = p;
  return 0;
}

int plc_assign_pattern_recorded() {
  using pattern_snapshot =
      value_snapshot<small_comp_pattern_state, plc_small_comp_pattern, plc_set_small_comp_pattern>;
  // The snapshot is constructed before plc_assign_pattern runs, and it reaches the pattern through
  // the getter and setter named in its type.
  return record_unless_failed(new pattern_snapshot("small-component pattern"), plc_assign_pattern);
}

int plc_assign_small_comp_pattern_word(const char*) {
  return run_undoable("assign_small_comp_pattern", plc_assign_pattern_recorded);
}

int plc_apply_small_comp_pattern_word(const char*) {
  return run_undoable("apply_small_comp_pattern", apply_pattern);
}

// Matching is by name, so the component must still carry its name when this is called; a null
// component or name changes nothing.
void plc_drop_pattern_of_component(const place_typ* c) {
  small_comp_pattern_state& p = pattern();
  if (!c || !c->name()) return;
  const bool member = std::any_of(p.members.begin(), p.members.end(), [c](const small_comp_member& m) {
    return compare_component_names(m.component.c_str(), c->name());
  });
  // The whole pattern goes, not just the one member. The exists flag stays as it was, but apply
  // stops at the empty member list.
  if (member) {
    p.large.clear();
    p.members.clear();
  }
}
