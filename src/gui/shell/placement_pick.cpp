#include "gui/shell/placement_pick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gui/draw/ghosts.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "database/component.h"
#include "database/display/colour_table.h"
#include "database/net.h"
#include "database/placement_hooks.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "place/commands/component_push.h"
#include "place/commands/pick_mode_lines.h"
#include "place/commands/place_command_words.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/user_mode.h"

namespace {

constexpr int kAlignMode = 55, kFlipMode = 60, kLockMode = 62, kMirrorMode = 63, kMoveMode = 64, kMoveSuperMode = 65, kPlaceMode = 66,
              kPlaceListMode = 67, kPushMode = 68, kPivotMode = 69, kTradeMode = 70, kFirstSwapMode = 71, kLastSwapMode = 74;
// A box no wider and no taller than this many pixels is a click.
constexpr int kClickPixels = 16;

enum class pick_state { idle, area, second_area, moving, drop };

// The pick in progress: the box in pixels while one is drawn, the mode it
// was begun in (a pick begun in another mode is not finished in this one)
// and the components it picked.
struct plc_pick {
  pick_state state = pick_state::idle;
  int mode = -1;
  int32_t start_x = 0, start_y = 0, current_x = 0, current_y = 0;
  place_typ* picked = nullptr;
  std::vector<place_typ*> items;
  // The point the picked component is held by when picked and now (design
  // units), and its pose now.
  int32_t point_x = 0, point_y = 0, now_x = 0, now_y = 0;
  double rotation = 0.0;
  int side = 0;
  // The mirror asked of it, a code of the mirror word (0 none).
  int mirror = 0;
  // Set while the pivot mode turns what a place pick holds: the drop hands
  // the turn back to that pick, which goes on in its own mode.
  bool pivot_from_move = false;
  // The pivot mode's line from the point held to the cursor, so that the
  // user sees what the turn faces; its ends are fixed, and it is taken away
  // by itself, the ghosts of other tools left as they are.
  void* pivot_line = nullptr;
  // The outlines of what is held, drawn where it stands and moved as a
  // whole by the ghost offset, and those of the neighbours a push would
  // move, drawn where they would go.
  std::vector<ghost_typ*> held_ghosts, pushed_ghosts;
  // Set while the menu shown is the pick's own, so that ending the pick
  // takes away no other tool's menu.
  bool menu_shown = false;
} pick;

// The palette's colour of ghost outlines.
constexpr int kGhostOutlineSlot = 62;

// Whether what is held is drawn with its guides: a choice of the view, kept
// from one pick to the next.
bool guides_while_moving = false;

void drop_ghosts(std::vector<ghost_typ*>& ghosts) {
  for (ghost_typ* g : ghosts) ghost_remove(g);
  ghosts.clear();
}

void show_menu(const char* name) {
  gui_set_menu(name);
  pick.menu_shown = name != nullptr;
}

// The sides of a box turned about a point, and its diagonals with cross
// set; its ends move with the ghost offset unless fixed.
void add_turned_box(std::vector<ghost_typ*>& out, const box_typ& b, int32_t about_x, int32_t about_y, double turn,
                    int mirror, int colour, bool cross, bool fixed) {
  const int32_t xs[4] = {b.xlo, b.xhi, b.xhi, b.xlo}, ys[4] = {b.ylo, b.ylo, b.yhi, b.yhi};
  int32_t px[4], py[4];
  for (int k = 0; k < 4; ++k)
    rotate_offset(about_x, about_y, xs[k] - about_x, ys[k] - about_y, &px[k], &py[k], turn, mirror);
  const int f = fixed ? 1 : 0;
  for (int k = 0; k < 4; ++k)
    out.push_back(::ghost_add_line(px[k], py[k], f, px[(k + 1) % 4], py[(k + 1) % 4], f, colour, 0));
  if (!cross) return;
  out.push_back(::ghost_add_line(px[0], py[0], f, px[2], py[2], f, colour, 0));
  out.push_back(::ghost_add_line(px[1], py[1], f, px[3], py[3], f, colour, 0));
}

// A pad in its layer's colour, or, while its net is highlighted, in the
// highlight colour, so that the held pins of the nets looked at stand out.
int pin_slot(const term_typ* t, const shape_typ* s) {
  const net_typ* n = t->net();
  if (n && (n->flags & net_flags::kHighlighted)) return colour_category::kHighlight;
  return layer_range_slot(s->zlo, s->zhi);
}

// A component's outline boxes in the ghost colour and its pads in their
// layers' colours (see pin_slot), the pin at its origin crossed, turned
// about a point (and mirrored across it, for a flip) and shifted by
// (dx, dy).
void add_component_ghost(std::vector<ghost_typ*>& out, const place_typ* c, int32_t about_x, int32_t about_y,
                         double turn, int mirror, int32_t dx, int32_t dy, bool fixed) {
  auto shifted = [&](const box_typ& b) { return box_typ(b.xlo + dx, b.ylo + dy, b.xhi + dx, b.yhi + dy); };
  for (const shape_typ* s = c->body; s; s = s->next)
    add_turned_box(out, shifted(*s), about_x, about_y, turn, mirror, kGhostOutlineSlot, false, fixed);
  for (const term_typ* t = c->pins; t; t = t->next_in_list)
    for (const shape_typ* s = t->shape; s; s = s->next)
      add_turned_box(out, shifted(*s), about_x, about_y, turn, mirror, pin_slot(t, s),
                     t->x == c->x && t->y == c->y, fixed);
}

bool holds(const std::vector<const place_typ*>& held, const term_typ* t) {
  return t && t->component() && std::find(held.begin(), held.end(), t->component()) != held.end();
}

// The unrouted guides from the held pins to other components: a guide to a
// component that stays runs from the moving pin to the standing one, a guide
// between two held components moves at both ends.  Each is drawn once.
void add_guide_ghosts(std::vector<ghost_typ*>& out, const std::vector<const place_typ*>& held, int32_t about_x,
                      int32_t about_y, double turn, int mirror) {
  std::vector<const net_typ*> nets;
  for (const place_typ* c : held)
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      if (t->net() && std::find(nets.begin(), nets.end(), t->net()) == nets.end()) nets.push_back(t->net());
  for (const net_typ* n : nets)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->shape || w->state() == WIRE_DELETED || w->fixed()) continue;
      const term_typ* ends[2] = {w->termFrom(), w->termTo()};
      if (!ends[0] || !ends[1] || !ends[0]->component() || !ends[1]->component() ||
          ends[0]->component() == ends[1]->component())
        continue;
      const bool moving[2] = {holds(held, ends[0]), holds(held, ends[1])};
      if (!moving[0] && !moving[1]) continue;
      int32_t x[2], y[2];
      for (int k = 0; k < 2; ++k) {
        x[k] = ends[k]->x, y[k] = ends[k]->y;
        if (moving[k]) rotate_offset(about_x, about_y, x[k] - about_x, y[k] - about_y, &x[k], &y[k], turn, mirror);
      }
      out.push_back(::ghost_add_line(x[0], y[0], moving[0] ? 0 : 1, x[1], y[1], moving[1] ? 0 : 1,
                                     colour_category::kGuide, 0));
    }
}

// The held ghosts go to the point now held.
void follow_held() { ghost_move_to(pick.now_x - pick.point_x, pick.now_y - pick.point_y); }

// What follows the cursor: the group picked, or, for a component alone,
// the members of its super cluster with it.
std::vector<const place_typ*> held_components() {
  if (!pick.items.empty()) return {pick.items.begin(), pick.items.end()};
  if (!pick.picked) return {};
  const std::vector<place_typ*> with = plc_moved_with(pick.picked);
  return {with.begin(), with.end()};
}

// The held components drawn as they stand, turned by the turn asked about
// the point they are held by and mirrored by the mirror flags, at ghost
// offset 0, with their guides when the view shows them.
void draw_held(double turn, int mirror) {
  drop_ghosts(pick.held_ghosts);
  ghost_move_to(0, 0);
  const std::vector<const place_typ*> held = held_components();
  for (const place_typ* c : held)
    add_component_ghost(pick.held_ghosts, c, pick.point_x, pick.point_y, turn, mirror, 0, 0, false);
  if (guides_while_moving) add_guide_ghosts(pick.held_ghosts, held, pick.point_x, pick.point_y, turn, mirror);
  ghost_show();
}

// The held components drawn in the pose asked of them, where the cursor
// holds them: a flip mirrors them across the point held, and so does the
// mirror asked, by the axes it changes on the picked component.
void redraw_held() {
  const place_typ* c = pick.picked;
  int mirror = pick.side != c->side ? 1 : 0;
  if (pick.mirror) mirror ^= (plc_mirror_after(c, pick.mirror) ^ c->mirror) & 3;
  draw_held(pick.rotation - c->rotation / 100.0, mirror);
  follow_held();
}

// The offset goes back to 0 only after ghosts of the pick: another tool's
// moving ghosts stay where that tool put them.
void drop_pick_ghosts() {
  const bool drawn = !pick.held_ghosts.empty() || !pick.pushed_ghosts.empty();
  drop_ghosts(pick.held_ghosts);
  drop_ghosts(pick.pushed_ghosts);
  if (drawn) ghost_move_to(0, 0);
}

void drop_pivot_line() {
  if (pick.pivot_line) ghost_clear(pick.pivot_line);
  pick.pivot_line = nullptr;
}

void show_pivot_line(int32_t x, int32_t y) {
  drop_pivot_line();
  pick.pivot_line = ghost_add_line(pick.now_x, pick.now_y, x, y);
}

bool drawing_box() { return pick.state == pick_state::area || pick.state == pick_state::second_area; }

void begin_box(const canvas_event& e, pick_state state) {
  int32_t wx = 0, wy = 0;
  pixel_to_world(e.x, e.y, &wx, &wy);
  pick.state = state;
  pick.mode = user_mode();
  pick.start_x = pick.current_x = e.x;
  pick.start_y = pick.current_y = e.y;
  rubber_rect_init(wx, wy);
}

// A pick begun afresh at the pixel while another is held: what was held is
// let go with its line and its turn, and the box starts there.  The mode it
// was picked in needs no restoring, as a pick never outlives its mode.
void pick_restart(const canvas_event& e) {
  drop_pivot_line();
  drop_pick_ghosts();
  if (pick.menu_shown) show_menu(nullptr);
  pick.picked = nullptr;
  pick.items.clear();
  pick.point_x = pick.point_y = pick.now_x = pick.now_y = 0;
  plc_clear_delta_degree();
  begin_box(e, pick_state::area);
}

void follow_box(const canvas_event& e) {
  int32_t wx = 0, wy = 0;
  pixel_to_world(e.x, e.y, &wx, &wy);
  rubber_rect_move(wx, wy);
  pick.current_x = e.x, pick.current_y = e.y;
}

// The box's corners in design units, the press corner first; the box is
// erased.
void end_box(const canvas_event& e, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, bool* click) {
  rubber_clear();
  pixel_to_world(pick.start_x, pick.start_y, x1, y1);
  pixel_to_world(e.x, e.y, x2, y2);
  *click = std::abs(e.x - pick.start_x) <= kClickPixels && std::abs(e.y - pick.start_y) <= kClickPixels;
}

// Selects what the box holds and picks the first selected unlocked
// component with every other one; nothing picked leaves the pick idle.
void pick_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool click, bool shift) {
  if (shift) plc_select_rect_toggle(x1, y1, x2, y2);
  else plc_select_rect(x1, y1, x2, y2, click, false);
  pick.picked = plc_first_selected_unlocked();
  pick.items = pick.picked ? plc_selected_unlocked_components() : std::vector<place_typ*>{};
  pick.state = pick.picked ? pick_state::moving : pick_state::idle;
  if (pick.picked) plc_measure_connection_length(false);
}

// The area pick shared by the pivot, flip, trade and align modes.
void area_step(const canvas_event& e) {
  if (pick.state == pick_state::idle && e.type == canvas_event::press) {
    plc_pick_reset();
    begin_box(e, pick_state::area);
  } else if (pick.state == pick_state::area && e.type == canvas_event::motion) {
    follow_box(e);
  } else if (pick.state == pick_state::area && e.type == canvas_event::release) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool click = false;
    end_box(e, &x1, &y1, &x2, &y2, &click);
    pick.state = pick_state::moving;
    pick_rect(x1, y1, x2, y2, click, (e.modifiers & 1) != 0);
  }
}

// The pick ends with the moved components unselected unless keep-selected.
// A trade line forgets the pick as it runs, so the moved ones are those
// picked before it.
void finish_pick(const std::vector<place_typ*>& moved) {
  plc_unselect_moved(moved);
  plc_measure_connection_length(true);
  plc_cancel_pick();
}

void hold_picked(place_typ* c) {
  pick.picked = c;
  pick.mode = user_mode();
  plc_pick_point(c, &pick.point_x, &pick.point_y);
  pick.now_x = pick.point_x, pick.now_y = pick.point_y;
  pick.rotation = c->rotation / 100.0;
  pick.side = c->side;
  pick.mirror = 0;
  if (pick.mode == kMoveMode || pick.mode == kPlaceMode || pick.mode == kPlaceListMode || pick.mode == kPivotMode)
    plc_status_cursorcomp(c);
  draw_held(0.0, 0);
}

// Offers the next component to place; none left leaves the mode idle.
void place_next() {
  place_typ* c = plc_next_to_place();
  pick.state = c ? pick_state::moving : pick_state::idle;
  pick.picked = nullptr;
  if (!c) {
    if (pick.menu_shown) show_menu(nullptr);
    return;
  }
  hold_picked(c);
  show_menu(plc_place_menu());
}

void cursor_read_out(const canvas_event& e) {
  int32_t wx = 0, wy = 0;
  pixel_to_world(e.x, e.y, &wx, &wy);
  view_update_coord(wx, wy);
}

}  // namespace

void plc_pick_reset() {
  if (drawing_box()) rubber_clear();
  drop_pivot_line();
  drop_pick_ghosts();
  if (pick.menu_shown) gui_set_menu(nullptr);
  pick = plc_pick{};
  plc_clear_pick_status();
}

void plc_cancel_pick() {
  plc_pick_reset();
  plc_reset_place_location(user_mode() == kPlaceMode);
}

void plc_pick_lock_swap_mode(const canvas_event& e, int kind) {
  int32_t wx = 0, wy = 0;
  pixel_to_world(e.x, e.y, &wx, &wy);
  if (pick.state == pick_state::idle && e.type == canvas_event::press) {
    begin_box(e, pick_state::area);
  } else if (pick.state == pick_state::area && e.type == canvas_event::motion) {
    follow_box(e);
  } else if (pick.state == pick_state::area && e.type == canvas_event::release) {
    int32_t x1 = 0, y1 = 0;
    pixel_to_world(pick.start_x, pick.start_y, &x1, &y1);
    plc_pick_reset();
    if (kind == 0) plc_journal_lock_toggle(x1, y1, wx, wy);
    else plc_journal_area_swap(kind, x1, y1, wx, wy);
  }
  view_update_coord(wx, wy);
}

void plc_pick_flip_mode(const canvas_event& e) {
  area_step(e);
  if (pick.state == pick_state::moving) {
    plc_journal_relocate(0, 0, 1, 0.0);
    finish_pick(pick.items);
  }
  cursor_read_out(e);
}

void plc_pick_mirror_mode(const canvas_event& e) {
  area_step(e);
  // A refused mirror ends the pick all the same.
  if (pick.state == pick_state::moving) {
    plc_journal_relocate(0, 0, 0, 0.0, plc_default_mirror());
    finish_pick(pick.items);
  }
  cursor_read_out(e);
}

void plc_pick_trade_mode(const canvas_event& e) {
  if (pick.state == pick_state::idle || pick.state == pick_state::area) {
    area_step(e);
    if (pick.state == pick_state::moving && plc_standalone_count(pick.items) == 2) {
      const std::vector<place_typ*> moved = pick.items;
      plc_journal_trade();
      finish_pick(moved);
    }
  } else if (pick.state == pick_state::moving && e.type == canvas_event::press) {
    begin_box(e, pick_state::second_area);
  } else if (pick.state == pick_state::second_area && e.type == canvas_event::motion) {
    follow_box(e);
  } else if (pick.state == pick_state::second_area && e.type == canvas_event::release) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool click = false;
    end_box(e, &x1, &y1, &x2, &y2, &click);
    pick.items.clear();
    plc_select_rect(x1, y1, x2, y2, click, true);
    pick.picked = plc_first_selected_unlocked();
    if (pick.picked) {
      pick.state = pick_state::drop;
      pick.items = plc_selected_unlocked_components();
      plc_measure_connection_length(false);
      const std::vector<place_typ*> moved = pick.items;
      plc_journal_trade();
      finish_pick(moved);
    } else {
      pick.state = pick_state::idle;
    }
  }
  cursor_read_out(e);
}

void plc_pick_align_mode(const canvas_event& e) {
  if (pick.state == pick_state::idle || pick.state == pick_state::area) {
    area_step(e);
  } else if (pick.state == pick_state::moving && e.type == canvas_event::press) {
    int32_t wx = 0, wy = 0;
    pixel_to_world(e.x, e.y, &wx, &wy);
    const place_typ* reference = plc_find_component_at(wx, wy);
    if (!reference) {
      emit_message("pickRefComp");
    } else {
      pick.state = pick_state::drop;
      plc_journal_align(reference);
      plc_measure_connection_length(true);
      plc_cancel_pick();
    }
  }
  cursor_read_out(e);
}

namespace {

// The cursor in design units; while a component is held, snapped so that
// the grid holds the point it is held by, not the cursor.
void held_cursor(const canvas_event& e, int32_t* wx, int32_t* wy) {
  pixel_to_world(e.x, e.y, wx, wy);
  if (pick.state == pick_state::idle || pick.state == pick_state::area || !pick.picked) return;
  const int32_t off_x = pick.point_x - pick.picked->x, off_y = pick.point_y - pick.picked->y;
  *wx = placement_calls::plc_snap_nearest(nullptr, *wx - off_x, 0) + off_x;
  *wy = placement_calls::plc_snap_nearest(nullptr, *wy - off_y, 1) + off_y;
}

// What the push mode drags: the group picked, those with an image.
std::vector<place_typ*> pushed_group() {
  std::vector<place_typ*> group;
  for (place_typ* c : pick.items)
    if (c->pimage) group.push_back(c);
  return group;
}

// The push mode's cursor: the held group goes as far towards it, along
// the larger part of the way, as the components in its way can be pushed,
// and they are shown where they would go.  Nothing is moved.  A drag as
// far across as up is no push's: the group stays where it was shown.
void push_cursor(int32_t wx, int32_t wy) {
  const int32_t dx = wx - pick.point_x, dy = wy - pick.point_y;
  if (dx == dy && dx != 0) {
    if (trace_output_on) out_printf("# No diagnal push yet!\n");
    return;
  }
  drop_ghosts(pick.pushed_ghosts);
  const plc_push_reach reach = dx == 0 && dy == 0 ? plc_push_reach{} : plc_push_preview(pushed_group(), dx, dy);
  for (const plc_push_move& m : reach.pushed)
    add_component_ghost(pick.pushed_ghosts, m.component, 0, 0, 0.0, 0, m.dx, m.dy, true);
  pick.now_x = pick.point_x + reach.dx, pick.now_y = pick.point_y + reach.dy;
  follow_held();
}

}  // namespace

void plc_pick_place_mode(const canvas_event& e) {
  int32_t wx = 0, wy = 0;
  held_cursor(e, &wx, &wy);
  if (pick.state == pick_state::idle) {
    place_next();
  } else if (pick.state == pick_state::moving && (e.type == canvas_event::press || e.type == canvas_event::motion)) {
    if (e.type == canvas_event::press) pick.state = pick_state::drop;
    pick.now_x = wx, pick.now_y = wy;
    follow_held();
  } else if (pick.state == pick_state::drop && e.type == canvas_event::release) {
    // The origin goes where the held point was dropped; a refused spot
    // leaves the component unplaced, to be offered again.
    const place_typ* c = pick.picked;
    plc_journal_place(c, pick.now_x - (pick.point_x - c->x), pick.now_y - (pick.point_y - c->y), pick.side,
                      pick.rotation, pick.mirror);
    place_next();
  }
  cursor_read_out(e);
}

void plc_pick_push_mode(const canvas_event& e) {
  int32_t wx = 0, wy = 0;
  held_cursor(e, &wx, &wy);
  if (pick.state == pick_state::idle || pick.state == pick_state::area) {
    area_step(e);
    if (pick.state == pick_state::moving) hold_picked(pick.picked);
  } else if (pick.state == pick_state::moving && (e.type == canvas_event::press || e.type == canvas_event::motion)) {
    if (e.type == canvas_event::press) pick.state = pick_state::drop;
    push_cursor(wx, wy);
  } else if (pick.state == pick_state::drop && e.type == canvas_event::release) {
    place_typ* c = pick.picked;
    const int32_t x = c->x, y = c->y;
    plc_journal_push(pick.now_x - pick.point_x, pick.now_y - pick.point_y);
    // The pushed group stays selected, as the push leaves it.  A push that
    // moved nothing leaves the group held where it was, to be dropped
    // again.
    if (c->x != x || c->y != y) {
      plc_measure_connection_length(true);
      plc_cancel_pick();
    } else {
      pick.state = pick_state::moving;
    }
  }
  cursor_read_out(e);
}

void plc_pick_pivot_mode(const canvas_event& e) {
  int32_t wx = 0, wy = 0;
  pixel_to_world(e.x, e.y, &wx, &wy);
  if (pick.pivot_from_move && !pick.picked) {
    // Nothing left to turn: the pick goes back to its own mode.
    pick.pivot_from_move = false;
    pick.state = pick_state::moving;
    set_select_mode(pick.mode);
  } else if (pick.state == pick_state::idle || pick.state == pick_state::area) {
    area_step(e);
    if (pick.state == pick_state::moving) {
      hold_picked(pick.picked);
      show_menu("pivot_comp_menu");
    }
  } else if (pick.state == pick_state::moving && e.type == canvas_event::press) {
    // Shift begins another pick where it was pressed.
    if ((e.modifiers & 1) && !pick.pivot_from_move) pick_restart(e);
    else pick.state = pick_state::drop;
  } else if (pick.state == pick_state::moving && e.type == canvas_event::motion && pick.picked) {
    // The component turns to face the cursor from the point it is held at,
    // by whole steps of the increment from the way it lies now.
    const int step = plc_pivot_increment();
    const double towards = std::atan2(double(wy - pick.now_y), double(wx - pick.now_x)) * 180.0 / M_PI;
    const int angle = plc_snap_angle_to_increment((static_cast<int>(std::lround(towards)) + 360) % 360, step);
    const int lies = pick.picked->rotation / 100;
    const int target = (angle + lies - plc_snap_angle_to_increment(lies, step) + 360) % 360;
    const double before = pick.rotation;
    pick.rotation = plc_snap_angle_to_increment(target, step) % 360;
    if (pick.rotation != before) redraw_held();
    plc_status_delta_degree((static_cast<int>(pick.rotation) - lies + 360) % 360);
    show_pivot_line(wx, wy);
  } else if (pick.state == pick_state::drop && e.type == canvas_event::release && pick.pivot_from_move) {
    // The turn is the place pick's to drop: it goes on in its own mode,
    // holding the component turned.
    pick.pivot_from_move = false;
    drop_pivot_line();
    plc_clear_delta_degree();
    pick.state = pick_state::moving;
    set_select_mode(pick.mode);
    redraw_held();
  } else if (pick.state == pick_state::drop && e.type == canvas_event::release) {
    const double before = pick.picked->rotation / 100.0;
    plc_journal_relocate(0, 0, pick.side != pick.picked->side ? 1 : 0, pick.rotation - before + 360.0, pick.mirror);
    // A refused turn leaves the component picked for another try.
    if (std::lround(pick.picked->rotation / 100.0) % 360 == std::lround(pick.rotation) % 360) finish_pick(pick.items);
    else pick.state = pick_state::moving;
  }
  cursor_read_out(e);
}

namespace {

// The ghost words' actions on the pick in progress.  A turn, a flip or a
// mirror is shown at once and taken by the drop, so it applies where a drop
// takes it: in the place and pivot modes.
void ghost_action(int code, int kind, double angle) {
  // What was held is let go with its ghosts and menu: the mode it goes to
  // picks afresh.
  if (code == plc_ghost::kIdle) return plc_pick_reset();
  if (pick.state == pick_state::idle || !pick.picked) return;
  place_typ* c = pick.picked;
  const int mode = user_mode();
  if (code == plc_ghost::kPivotMode) {
    // Only a pick that drops where the cursor holds it hands its turn on.
    if (mode != kPlaceMode && mode != kPlaceListMode) return;
    pick.pivot_from_move = true;
    set_select_mode(kPivotMode);
    return;
  }
  if (code == plc_ghost::kGuides) {
    guides_while_moving = kind == 2 ? !guides_while_moving : kind == 1;
    redraw_held();
    return;
  }
  if (code == plc_ghost::kTurn || code == plc_ghost::kFlip || code == plc_ghost::kMirror) {
    if (mode != kPlaceMode && mode != kPlaceListMode && mode != kPivotMode) return;
    if (code == plc_ghost::kTurn) pick.rotation = std::fmod(std::fmod(pick.rotation + angle, 360.0) + 360.0, 360.0);
    else if (code == plc_ghost::kFlip) pick.side ^= kind;
    else if (kind >= 1 && kind <= 3) pick.mirror = (pick.mirror & 3) ^ kind;
    else if (kind == 4 || kind == 8) pick.mirror = kind;
    redraw_held();
    return;
  }
  const std::vector<place_typ*> moved = pick.items.empty() ? plc_moved_with(c) : pick.items;
  if (code == plc_ghost::kKeep && mode == kPlaceMode && plc_places_at_location()) {
    plc_journal_place(c, c->x, c->y, c->side, c->rotation / 100.0);
    place_next();
  } else if (code == plc_ghost::kKeep && mode == kPlaceListMode) {
    place_next();
  } else if (code == plc_ghost::kUnplace && mode == kPlaceMode && plc_places_at_location()) {
    plc_journal_unplace(c);
  }
  plc_unselect_moved(moved);
}

}  // namespace

void plc_pick_dispatch(const canvas_event& e) {
  plc_set_pick_hooks(ghost_action, plc_cancel_pick);
  const int mode = user_mode();
  // A pick begun in another mode is not finished in this one, but for the
  // turn a place pick asked of the pivot mode.
  if (pick.mode != mode && !(pick.pivot_from_move && mode == kPivotMode)) plc_pick_reset();
  if (mode == kLockMode) {
    plc_pick_lock_swap_mode(e, 0);
    return;
  }
  if (mode >= kFirstSwapMode && mode <= kLastSwapMode) {
    plc_pick_lock_swap_mode(e, mode - kFirstSwapMode + 1);
    return;
  }
  if (mode == kFlipMode) return plc_pick_flip_mode(e);
  if (mode == kMirrorMode) return plc_pick_mirror_mode(e);
  if (mode == kPlaceMode || mode == kPlaceListMode) return plc_pick_place_mode(e);
  if (mode == kPushMode) return plc_pick_push_mode(e);
  if (mode == kPivotMode) return plc_pick_pivot_mode(e);
  if (mode == kTradeMode) return plc_pick_trade_mode(e);
  if (mode == kAlignMode) return plc_pick_align_mode(e);
  if (mode == kMoveSuperMode) return;
  gui_event_handler(e);
}
