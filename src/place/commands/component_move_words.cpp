// The words that move components by command.  "place NAME X Y SIDE ROTATION
// [(mirror M)]" puts one component, or a super cluster as a whole, at a
// pose; "flip [NAME] SIDE" puts components on a side and "pivot [NAME]
// ANGLE" turns them, each where it stands; without a name they move the
// selected components that are not locked.  "relocate DX DY SIDE ROTATION
// [(mirror M)]" moves the selected unlocked components, and the selected
// IO ports, by an offset; "trade
// [NAME [NAME]]" makes two components or super clusters change places.  The
// command table makes each one undo step.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/keywords.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "interactive/edit/component_wire_moves.h"
#include "interactive/edit/io_port_moves.h"
#include "place/commands/attached_wiring.h"
#include "place/commands/moved_wiring.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/engine/place_engine_state.h"
#include "place/model/analysis_views.h"
#include "place/model/fit_view.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_checks.h"
#include "reader/placement_section.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "undo/undo_commands.h"

namespace {

// The check options: a placement that breaks a rule is refused, and the
// check reports what it found.
constexpr int kRejectOption = plc_check_option::kReject;
constexpr int kReportOption = plc_check_option::kReport;

// "top" or "front" is the front, "bottom" or "back" the back; any other
// token is a number, below 2 the front.  False for a token that is neither.
bool read_side(int* side) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return false;
  if (word_is(token, "top") || word_is(token, "front")) *side = 0;
  else if (word_is(token, "bottom") || word_is(token, "back")) *side = 1;
  else {
    char* end = nullptr;
    const long value = std::strtol(token, &end, 10);
    if (end == token || *end) return false;
    *side = value < 2 ? 0 : 1;
  }
  if (is_ic_mode()) *side = 0;
  return true;
}

// An optional "(mirror M)" group, read as commands read it (PCB designs
// ignore it, with a message): the mirror operation, 0 for none.  Any other
// token after the pose is passed over.  False for a malformed group.
bool read_mirror_group(int* mirror) {
  *mirror = 0;
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return true;
  if (!is_open(token)) return plc_pass_over_statement(), true;
  if (read_token(&code, token) != 0 || !word_is(token, "mirror")) return false;
  if (parse_place_mirror(mirror, true) != 0) return false;
  if (read_token(&code, token) != 0 || !is_close(token)) return false;
  plc_pass_over_statement();
  return true;
}

// Set while the user keeps a dropped component where overlaps are allowed.
bool drop_keeps = false;

// The selected components that are not locked, in list order.
std::vector<place_typ*> selected_unlocked() {
  std::vector<place_typ*> set;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected() && !plc_component_locked(c)) set.push_back(c);
  return set;
}

// The components a flip or pivot moves: the named one, else every selected
// component that is not locked.  Empty after a report.
std::vector<place_typ*> moving_set(place_typ* named) {
  std::vector<place_typ*> set;
  if (named) {
    if (plc_component_locked(named)) emit_message("CompLocked", named->name());
    else set.push_back(named);
    return set;
  }
  set = selected_unlocked();
  if (set.empty()) out_printf("# NOTE: No component was selected.\n");
  return set;
}

// Reads a word; when it names a component, that component and the next
// word.  False when the line ends first.
bool read_named(char* token, place_typ** named) {
  int code = 0;
  *named = nullptr;
  if (read_token(&code, token) != 0) return false;
  *named = find_component(token);
  return !*named || read_token(&code, token) == 0;
}

using move_target = plc_move_target;

// The wiring of the moved components after the move stands.
void wiring_follows(const std::vector<move_target>& targets) {
  std::vector<place_typ*> moved;
  for (const move_target& t : targets)
    if (std::find(moved.begin(), moved.end(), t.component) == moved.end()) moved.push_back(t.component);
  plc_update_moved_wiring(moved);
}

bool move_together(const std::vector<move_target>& targets, bool follow = true) {
  if (targets.empty()) return false;
  // Without the refusal there is nothing to try: the move is recorded
  // straight away (a trial would build each component twice more).
  if (!(plc_engine.check_mask & kRejectOption) || drop_keeps) {
    for (const move_target& t : targets)
      plc_undoable_place_comp(t.component, t.x, t.y, t.rotation, t.side, t.mirror);
    if (follow) wiring_follows(targets);
    return true;
  }
  std::vector<move_target> from;
  from.reserve(targets.size());
  for (const move_target& t : targets) {
    place_typ* c = t.component;
    from.push_back({c, c->x, c->y, c->rotation * 0.01, c->side, c->mirror, false});
  }
  const place_typ* refused = nullptr;
  uint16_t violations = 0;
  {
    std::vector<place_typ*> tried;
    for (const move_target& t : targets) tried.push_back(t.component);
    const plc_wiring_left_behind wiring(tried);
    // The trial places are not recorded: the components go back before the
    // recorded move, so that undo finds each where it stood.
    for (const move_target& t : targets) plc_place(t.component, t.x, t.y, t.rotation, t.side, t.mirror, 0);
    for (const move_target& t : targets)
      if ((violations = plc_check_component(t.component) & plc_violation_bits::kErrors) != 0) {
        refused = t.component;
        break;
      }
  }
  for (auto it = from.rbegin(); it != from.rend(); ++it)
    plc_place(it->component, it->x, it->y, it->rotation, it->side, it->mirror, 0);
  if (refused) {
    if (plc_engine.check_mask & kReportOption) plc_print_comp_violations(refused, violations);
    return false;
  }
  for (const move_target& t : targets)
    plc_undoable_place_comp(t.component, t.x, t.y, t.rotation, t.side, t.mirror);
  if (follow) wiring_follows(targets);
  return true;
}

// While components are worked by their centre, a part turned, flipped or
// mirrored turns about the centre of its body rather than its origin: the
// target moves by where the centre stands now less where the new pose
// would put it.  A member of a super cluster on a chip keeps its origin.
void about_the_centre(move_target* t) {
  place_typ* c = t->component;
  if (!(plc_settings.setting_flags & plc_setting_flag::kWorkOriginCentre)) return;
  if (t->rotation == c->rotation * 0.01 && t->side == c->side && t->mirror == c->mirror) return;
  const place_fp_typ* fp = component_fp_if_any(c);
  if (is_ic_mode() && fp && !fp->super_cluster.empty()) return;
  box_typ now(c->x, c->y, c->x, c->y), turned = now;
  if (!plc_component_body_box(c, now)) return;
  const int32_t x = c->x, y = c->y;
  const double rotation = c->rotation * 0.01;
  const int side = c->side, mirror = c->mirror;
  // Measured in the new pose where the part stands, unrecorded, then put
  // back.
  plc_place(c, x, y, t->rotation, t->side, t->mirror, 0);
  const bool measured = plc_component_body_box(c, turned);
  plc_place(c, x, y, rotation, side, mirror, 0);
  if (!measured) return;
  const auto centre = [](int32_t lo, int32_t hi) { return lo + (hi - lo) / 2; };
  t->x += centre(now.xlo, now.xhi) - centre(turned.xlo, turned.xhi);
  t->y += centre(now.ylo, now.yhi) - centre(turned.ylo, turned.yhi);
}

// Each component turned by the angle or put on the side (2 the other one)
// where it stands.
void move_in_place(const std::vector<place_typ*>& set, int side, double turn) {
  std::vector<move_target> targets;
  for (place_typ* c : set) {
    double rotation = c->rotation * 0.01 + turn;
    if (rotation >= 360.0) rotation -= 360.0;
    const int to_side = side == 2 ? !c->side : side < 0 ? c->side : side;
    targets.push_back({c, c->x, c->y, rotation, to_side, c->mirror});
    about_the_centre(&targets.back());
  }
  if (move_together(targets)) plc_after_move();
}

}  // namespace

// On a chip the operation names the cell's own axes, so a cell standing at
// a quarter turn flips the other axis of the layout.
int plc_mirror_after(const place_typ* c, int operation) {
  const int code = c->mirror;
  if (is_ic_mode() && (operation == 1 || operation == 2) && (c->rotation == 9000 || c->rotation == 27000))
    operation ^= 3;
  if (operation >= 1 && operation <= 3) return code ^ operation;
  if (operation == 4) return 4;
  if (operation == 8) return 0;
  return code;
}

void plc_set_drop_keeps(bool on) { drop_keeps = on; }

bool plc_move_together(const std::vector<plc_move_target>& targets, bool follow) {
  return move_together(targets, follow);
}

void plc_after_move(int kind) {
  plc_engine.setup_state = 0;
  // The histogram's counts are those of the placement before the move; the
  // next drawing of the histogram evaluates again.
  plc_eval_flag(1, false);
  switch (kind) {
    case 0:
    case 2: repaint_view(2); break;
    case 1: plc_fit_view(); break;
    case 3: {
      int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
      view_window(&xlo, &ylo, &xhi, &yhi);
      const design_box& b = design_bounds;
      if (xlo != b.xlo || ylo != b.ylo || xhi != b.xhi || yhi != b.yhi) repaint_view(2);
      break;
    }
    default: break;
  }
}

int plc_flip_word(const char*) {
  char token[kTokenBuffer];
  place_typ* named = nullptr;
  if (!read_named(token, &named)) return 0;
  int side = -1;
  if (word_is(token, "top") || word_is(token, "front") || word_is(token, "0")) side = 0;
  else if (word_is(token, "bottom") || word_is(token, "back") || word_is(token, "1")) side = 1;
  else if (word_is(token, "toggle")) side = 2;
  plc_pass_over_statement();
  if (side < 0) return 0;
  move_in_place(moving_set(named), side, 0.0);
  return 0;
}

int plc_pivot_word(const char*) {
  char token[kTokenBuffer];
  place_typ* named = nullptr;
  if (!read_named(token, &named)) return named ? 1 : 0;
  char* end = nullptr;
  const long value = std::strtol(token, &end, 10);
  if (end == token || *end) return 1;
  plc_pass_over_statement();
  int angle = static_cast<int>(value % 360);
  if (angle < 0) angle += 360;
  move_in_place(moving_set(named), -1, angle);
  return 0;
}

namespace {

// The IO ports a relocation carries: every selected IO-port terminal with
// shapes that is neither fixed nor locked in place, while IO ports are
// picked with components.
std::vector<term_typ*> selected_io_ports() {
  std::vector<term_typ*> ports;
  if (!plc_settings.io_port_active) return ports;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() == METAL && (t->flags2 & term_flags2::kPort) && !(t->flags2 & term_flags2::kPortLocked) &&
          !t->fixed() && t->isSelected() && t->shape)
        ports.push_back(t);
  return ports;
}

// IO ports alone: a plain translation, along the larger offset only while
// moves keep to one axis.  The ports are judged where they land and go
// back when they may not stay.
void relocate_io_ports(const std::vector<term_typ*>& ports, int32_t dx, int32_t dy) {
  if (plc_settings.setting_flags & plc_setting_flag::kMoveOrthogonal) {
    if (std::abs(int64_t{dx}) < std::abs(int64_t{dy})) dx = 0;
    else if (std::abs(int64_t{dy}) < std::abs(int64_t{dx})) dy = 0;
  }
  if (!dx && !dy) return;
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  if (!irt_move_io_ports(ports, dx, dy) || !irt_check_io_ports(ports)) {
    restore_checkpoint(cp);
    emit_message("noIOPortMove", "relocate");
    return;
  }
  release_checkpoint(cp);
  plc_after_move();
}

}  // namespace

// "relocate DX DY SIDE ROTATION [(mirror M)]": every selected unlocked
// component moves by the offset and turns by the angle about its origin (a
// non-zero side puts it on its other side); the selected IO ports move by
// the offset with them.  Everything moves, or nothing does.
int plc_relocate_word(const char*) {
  int dx = 0, dy = 0, toggle = 0, mirror = 0;
  double turn = 0.0;
  if (read_dimension(&dx) != 0 || read_dimension(&dy) != 0 || read_int(&toggle) != 0 || read_real(&turn) != 0 ||
      !read_mirror_group(&mirror)) {
    plc_pass_over_statement();
    return 0;
  }
  const std::vector<place_typ*> set = selected_unlocked();
  const std::vector<term_typ*> ports = selected_io_ports();
  if (set.empty() && ports.empty()) {
    emit_message("selectionRequired", "relocate");
    return 0;
  }
  if (set.empty()) {
    relocate_io_ports(ports, dx, dy);
    return 0;
  }
  // A plain translation while move_wires is on takes the wiring at the
  // moved pins along (with splashing on, the neighbours make way instead).
  if (plc_settings.move_wires != irt_move_wires_mode::kOff && turn == 0.0 && !toggle && !mirror &&
      !plc_settings.splash_mode && irt_components_carry_wiring(set)) {
    if (plc_settings.setting_flags & plc_setting_flag::kMoveOrthogonal) {
      if (std::abs(int64_t{dx}) < std::abs(int64_t{dy})) dx = 0;
      else if (std::abs(int64_t{dy}) < std::abs(int64_t{dx})) dy = 0;
    }
    if (!dx && !dy) return 0;
    if (irt_move_with_wiring(set, ports, dx, dy, plc_settings.move_wires) == 0) plc_after_move();
    return 0;
  }
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  // A port that cannot be moved refuses the whole move without a word.
  if (!ports.empty() && !irt_move_io_ports(ports, dx, dy)) {
    restore_checkpoint(cp);
    return 0;
  }
  std::vector<move_target> targets;
  for (place_typ* c : set) {
    double rotation = std::fmod(c->rotation * 0.01 + turn, 360.0);
    if (rotation < 0) rotation += 360.0;
    targets.push_back({c, c->x + dx, c->y + dy, rotation, toggle ? !c->side : c->side, plc_mirror_after(c, mirror)});
    about_the_centre(&targets.back());
  }
  if (!move_together(targets)) {
    restore_checkpoint(cp);
    return 0;
  }
  if (!ports.empty() && !irt_check_io_ports(ports)) {
    restore_checkpoint(cp);
    emit_message("noIOPortMove", "relocate");
    return 0;
  }
  release_checkpoint(cp);
  plc_after_move();
  return 0;
}

namespace {

// Where every member of a super cluster goes for the cluster to stand at
// the pose: the pose carried through the member's relative placement.
// Members without one stay where they are.
void super_member_targets(const macro_typ& cluster, int32_t x, int32_t y, double rotation, int side, int mirror,
                          std::vector<move_target>* targets) {
  for (place_typ* c : plc_cluster_members(cluster)) {
    const place_fp_typ* fp = component_fp_if_any(c);
    if (!fp || !fp->has_relative) continue;
    const member_pose to = plc_super_member_placement(fp->relative, x, y, rotation, side, mirror);
    targets->push_back({c, to.x, to.y, to.rotation, to.side, to.mirror, true});
  }
}

// The members go as one: all of them, placed, or none.
bool place_super_cluster(const macro_typ& cluster, int32_t x, int32_t y, double rotation, int side, int mirror) {
  std::vector<move_target> targets;
  super_member_targets(cluster, x, y, rotation, side, mirror, &targets);
  if (!move_together(targets)) return false;
  for (const move_target& t : targets) plc_set_placed(t.component, true);
  return true;
}

}  // namespace

int plc_place_word(const char*) {
  char name[kTokenBuffer];
  int code = 0;
  if (read_token(&code, name) != 0) return 1;
  place_typ* c = find_component(name);
  const macro_typ* super = c ? nullptr : plc_find_super_cluster(name);
  if (!c && !super) {
    emit_message("notCompNorSuper", name);
    return 1;
  }
  int x = 0, y = 0, side = 0;
  double rotation = 0.0;
  if (read_dimension(&x) != 0 || read_dimension(&y) != 0 || !read_side(&side) || read_real(&rotation) != 0) return 1;
  int mirror = 0;
  if (!read_mirror_group(&mirror)) return 1;
  if (super) {
    const std::vector<place_typ*> members = plc_cluster_members(*super);
    if (std::any_of(members.begin(), members.end(), plc_component_locked)) {
      emit_message("CompLocked", super->name.c_str());
      return 0;
    }
    if (place_super_cluster(*super, x, y, rotation, side, mirror)) plc_after_move();
    return 0;
  }
  // Without a mirror the component keeps the one it has.
  if (!mirror) mirror = c->mirror;
  if (plc_component_locked(c)) {
    emit_message("CompLocked", c->name());
    return 0;
  }
  // One component goes through the same check as a move of several: a
  // spot that breaks a rule is refused and the component stays.
  if (!move_together({{c, x, y, rotation, side, mirror, true}})) return 0;
  plc_set_placed(c, true);
  plc_after_move();
  return 0;
}

namespace {

// One side of a trade: a component, or a super cluster standing where its
// base component and that one's relative placement put it.
struct trade_party {
  place_typ* component = nullptr;
  const macro_typ* super = nullptr;
  bool operator==(const trade_party&) const = default;
};

struct cluster_pose {
  int32_t x = 0, y = 0;
  double rotation = 0.0;
  int side = 0, mirror = 0;
};

cluster_pose pose_of(const trade_party& p) {
  const place_typ* c = p.component;
  if (p.super) {
    c = macro_base_component(*p.super);
    const place_fp_typ* fp = c ? component_fp_if_any(c) : nullptr;
    if (fp && fp->has_relative) {
      const relative_place& r = fp->relative;
      double turn = std::fmod(std::fmod(c->rotation * 0.01 - r.rotation, 360.0) + 360.0, 360.0);
      if (r.side && turn != 0.0) turn = 360.0 - turn;
      const int mirror = c->mirror >= 1 && c->mirror <= 3 ? (c->mirror ^ r.mirror) : r.mirror;
      return {c->x - r.x, c->y - r.y, turn, c->side ^ r.side, mirror};
    }
  }
  if (!c) return {};
  return {c->x, c->y, c->rotation * 0.01, c->side, c->mirror};
}

// The locked component that keeps the party where it stands, if any.
const place_typ* locked_in(const trade_party& p) {
  if (!p.super) return plc_component_locked(p.component) ? p.component : nullptr;
  for (const place_typ* c : plc_cluster_members(*p.super))
    if (plc_component_locked(c)) return c;
  return nullptr;
}

// A name's party: a component, its super cluster when it is a member of
// one, or a super cluster by name.
bool party_named(const char* name, trade_party* party) {
  *party = {};
  if (place_typ* c = find_component(name)) {
    const place_fp_typ* fp = component_fp_if_any(c);
    party->super = fp && !fp->super_cluster.empty() ? find_cluster(fp->super_cluster.c_str()) : nullptr;
    if (!party->super) party->component = c;
    return true;
  }
  party->super = plc_find_super_cluster(name);
  return party->super != nullptr;
}

// The selected unlocked components outside super clusters, then the
// selected super clusters none of whose members is locked.
std::vector<trade_party> selected_parties() {
  std::vector<trade_party> set;
  for (place_typ* c : selected_unlocked()) {
    const place_fp_typ* fp = component_fp_if_any(c);
    if (!fp || fp->super_cluster.empty()) set.push_back({c, nullptr});
  }
  for (const macro_typ& m : floor_plan().clusters)
    if ((m.type & cluster_type::kSuper) && (m.state & 0x20) && !locked_in({nullptr, &m})) set.push_back({nullptr, &m});
  return set;
}

// Where the party's components go for it to stand at the pose.
void party_targets(const trade_party& p, const cluster_pose& to, double rotation, std::vector<move_target>* targets) {
  if (p.super) super_member_targets(*p.super, to.x, to.y, rotation, to.side, to.mirror, targets);
  else targets->push_back({p.component, to.x, to.y, rotation, to.side, to.mirror});
}

// The box around the party's bodies where they stand; false when none
// has one.
bool party_box(const trade_party& p, box_typ* box) {
  const std::vector<place_typ*> members = p.super ? plc_cluster_members(*p.super) : std::vector<place_typ*>{p.component};
  bool any = false;
  for (const place_typ* c : members) {
    box_typ b;
    if (!c || !plc_component_body_box(c, b)) continue;
    if (!any) *box = b;
    box->xlo = std::min(box->xlo, b.xlo), box->ylo = std::min(box->ylo, b.ylo);
    box->xhi = std::max(box->xhi, b.xhi), box->yhi = std::max(box->yhi, b.yhi);
    any = true;
  }
  return any;
}

// Whether a component's pins lie in rows (1, wide) or in columns (2,
// tall) where it stands: the pins whose shapes reach the lowest and the
// highest pin y make the rows, those reaching the leftmost and rightmost
// pin x the columns; the longer wins, and on a tie the body box decides by
// more than 5 % of its length (0 for a square).
int pin_row_class(const place_typ* c) {
  const term_typ* first = c->pins;
  int32_t xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  for (const term_typ* t = first; t; t = t->next_in_list) {
    if (t == first) xlo = xhi = t->x, ylo = yhi = t->y;
    xlo = std::min(xlo, t->x), xhi = std::max(xhi, t->x), ylo = std::min(ylo, t->y), yhi = std::max(yhi, t->y);
  }
  int left = 0, right = 0, bottom = 0, top = 0;
  for (const term_typ* t = first; t; t = t->next_in_list) {
    bool l = false, r = false, b = false, u = false;
    for (const shape_typ* s = t->shape; s; s = s->next) {
      l = l || (s->xlo <= xlo && xlo <= s->xhi), r = r || (s->xlo <= xhi && xhi <= s->xhi);
      b = b || (s->ylo <= ylo && ylo <= s->yhi), u = u || (s->ylo <= yhi && yhi <= s->yhi);
    }
    left += l, right += r, bottom += b, top += u;
  }
  const int rows = std::max(bottom, top), columns = std::max(left, right);
  if (columns < rows) return 1;
  if (rows < columns) return 2;
  box_typ box;
  if (!plc_component_body_box(c, box)) return 0;
  const double w = static_cast<double>(box.xhi) - box.xlo, h = static_cast<double>(box.yhi) - box.ylo;
  if (w - h > 0.05 * w) return 1;
  if (h - w > 0.05 * h) return 2;
  return 0;
}

// The orientation class a trade compares: 1 lying wide, 2 standing tall,
// as the party stands now; 0 for a square one or one turned by no whole
// quarter turn.  A super cluster is judged by the box around its members.
int orientation_class(const trade_party& p, const cluster_pose& pose) {
  const double r = std::fmod(pose.rotation, 90.0);
  if (std::fabs(r) > 1e-6 && std::fabs(r - 90.0) > 1e-6) return 0;
  if (!p.super) return p.component ? pin_row_class(p.component) : 0;
  box_typ box;
  if (!party_box(p, &box)) return 0;
  const int64_t w = int64_t{box.xhi} - box.xlo, h = int64_t{box.yhi} - box.ylo;
  return w > h ? 1 : h > w ? 2 : 0;
}

// While components are worked by their centre, a party that differs from
// the other in image, rotation, mirror or side goes where its body's
// centre lands on the centre of the other's body: it is tried at its new
// pose unrecorded, measured and put back.
void centre_on(const trade_party& p, const box_typ& other, cluster_pose* to, double rotation) {
  std::vector<move_target> trial;
  party_targets(p, *to, rotation, &trial);
  std::vector<move_target> from;
  for (const move_target& t : trial) {
    place_typ* c = t.component;
    from.push_back({c, c->x, c->y, c->rotation * 0.01, c->side, c->mirror});
  }
  for (const move_target& t : trial) plc_place(t.component, t.x, t.y, t.rotation, t.side, t.mirror, 0);
  box_typ there;
  const bool measured = party_box(p, &there);
  for (auto it = from.rbegin(); it != from.rend(); ++it)
    plc_place(it->component, it->x, it->y, it->rotation, it->side, it->mirror, 0);
  if (!measured) return;
  const auto centre = [](int32_t lo, int32_t hi) { return lo + (hi - lo) / 2; };
  to->x += centre(other.xlo, other.xhi) - centre(there.xlo, there.xhi);
  to->y += centre(other.ylo, other.yhi) - centre(there.ylo, there.yhi);
}

bool alike(const trade_party& a, const trade_party& b, const cluster_pose& pa, const cluster_pose& pb) {
  if (a.super || b.super || !a.component || !b.component) return false;
  return a.component->pimage == b.component->pimage && pa.rotation == pb.rotation && pa.mirror == pb.mirror &&
         pa.side == pb.side;
}

}  // namespace

// "trade [NAME [NAME]]": two named components or super clusters, or else
// the two selected, change places, each taking the other's location (its
// body's centre while parts are worked by their centre), side and mirror;
// a wide and a tall one exchange their rotations too.
int plc_trade_word(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  std::vector<trade_party> pair;
  bool named = false;
  for (int i = 0; i < 2 && read_token(&code, token) == 0; ++i) {
    named = true;
    trade_party p;
    if (!party_named(token, &p)) emit_message("compNotFound", token);
    else if (const place_typ* locked = locked_in(p)) emit_message("fixedComp", locked->name());
    else if (pair.empty() || !(pair.front() == p)) pair.push_back(p);
  }
  plc_pass_over_statement();
  // A misspelt name trades nothing rather than the selection.
  if (!named) pair = selected_parties();
  if (pair.size() != 2) {
    emit_message("twoRequiredComp");
    return 0;
  }
  const cluster_pose a = pose_of(pair[0]), b = pose_of(pair[1]);
  // A part lying wide and one standing tall exchange their rotations, so
  // that each spot keeps the way its part lay; otherwise each keeps its own.
  const int class_a = orientation_class(pair[0], a), class_b = orientation_class(pair[1], b);
  const bool exchange = class_a && class_b && class_a != class_b;
  const double rotation_a = exchange ? b.rotation : a.rotation, rotation_b = exchange ? a.rotation : b.rotation;
  cluster_pose to_a = b, to_b = a;
  box_typ box_a, box_b;
  if ((plc_settings.setting_flags & plc_setting_flag::kWorkOriginCentre) &&
      !alike(pair[0], pair[1], a, b) && party_box(pair[0], &box_a) &&
      party_box(pair[1], &box_b)) {
    centre_on(pair[0], box_b, &to_a, rotation_a);
    centre_on(pair[1], box_a, &to_b, rotation_b);
  }
  std::vector<move_target> targets;
  party_targets(pair[0], to_a, rotation_a, &targets);
  party_targets(pair[1], to_b, rotation_b, &targets);
  if (!move_together(targets)) return 0;
  for (const move_target& t : targets)
    if (t.mark_placed) plc_set_placed(t.component, true);
  plc_after_move();
  return 0;
}

void plc_bring_super_to_anchor(const macro_typ& cluster) {
  const place_typ* base = macro_base_component(cluster);
  if (!base) return;
  const cluster_pose at = pose_of({nullptr, &cluster});
  std::vector<move_target> all, moving;
  super_member_targets(cluster, at.x, at.y, at.rotation, at.side, at.mirror, &all);
  for (const move_target& t : all) {
    const place_typ* c = t.component;
    const bool there = c->x == t.x && c->y == t.y && c->side == t.side && c->mirror == t.mirror &&
                       std::lround(t.rotation * 100.0) % 36000 == c->rotation;
    if (!there && !plc_component_locked(c)) moving.push_back(t);
  }
  // The cluster's shape is the one its definition gives: the members go
  // there whatever the check would say, and the check runs afterwards.
  const int saved = plc_engine.check_mask;
  plc_engine.check_mask &= ~kRejectOption;
  const bool moved = move_together(moving);
  plc_engine.check_mask = saved;
  if (!moved) return;
  const bool placed = plc_is_placed(base);
  for (const move_target& t : moving) plc_set_placed(t.component, placed);
  plc_after_move();
}
