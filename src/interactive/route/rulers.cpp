/*
 * Runs the ruler commands: each handler reads its points, settles whether the step counts for
 * undo, then changes the ruler list or the two-click state and redraws what changed. The first
 * click stores its point in the shared ruler state, pointer motion stretches a ghost line from
 * there, and the second click inserts the ruler and clears that state. Adding and deleting sit
 * between begin_undoable_command and finish_undoable_command; pointer motion, showing and hiding
 * are declared neutral instead. A handler returns 1 for coordinates it cannot read, before it
 * touches any state.
 */
#include "interactive/route/rulers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "database/interactive/irt_state.h"
#include "interactive/route/command_coords.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/command_registry.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/irt_state_undo.h"
#include "undo/undo_commands.h"

namespace {

// The && keeps the reading order: x is taken first, and y is not read when x fails.
bool read_ruler_point(int32_t* x, int32_t* y) { return read_command_coord(x) && read_command_coord(y); }

// Stand-in until the design view draws a ruler's tick marks and distance
// labels: a shown ruler is drawn as its line alone.
void draw_ruler(const ruler_typ& r) {
  if (r.draw) r.draw(r.x1, r.y1, r.x2, r.y2);
  else draw_line(r.x1, r.y1, r.x2, r.y2, 0);
}

void erase_ruler(const ruler_typ& r) {
  // The two ends come in click order, so min and max turn them into a proper box.
  repaint_area(std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2));
}

// A ruler runs horizontally, vertically or at exactly 45 degrees.
bool ruler_direction_allowed(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Widened before subtracting, since ends at -2000000000 and 2000000000 lie further apart than 32
  // bits hold. From (0, 0), (300, -300) gives 300 and 300 and is allowed; (300, 200) is refused.
  const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1), dy = std::llabs(static_cast<int64_t>(y2) - y1);
  return dx == 0 || dy == 0 || dx == dy;
}

// Deletes the rulers that `which` picks from the list, in one undoable
// command; with no ruler at all only the trace line says so.
template <class Which>
int delete_rulers(const char* name, Which which) {
  cancel_undo_neutral();
  if (!first_ruler()) {
    if (trace_output_on) out_printf("## wn, (%s) ruler list (str_ruler_list) is empty\n", name);
    declare_undo_neutral();
    return 0;
  }
  begin_undoable_command(name);
  // The picker is asked again after each deletion, so it must return null at some point to end the
  // loop.
  while (ruler_typ* r = which()) {
    // Copied first, because the ends and the hidden flag are still needed once the ruler is
    // deleted.
    const ruler_typ gone = *r;
    delete_ruler(r->id);
    if (!gone.hidden) erase_ruler(gone);
  }
  finish_undoable_command();
  return 0;
}

// Shows or hides every ruler; the view is not design data, so this is no
// step of undo.
int show_rulers(bool shown) {
  declare_undo_neutral();
  for (ruler_typ* r = first_ruler(); r; r = r->next) {
    // Skips rulers already in the wanted state: when showing, one with hidden false is passed over
    // and not drawn twice.
    if (r->hidden != shown) continue;
    r->hidden = !shown;
    if (shown) draw_ruler(*r);
    else erase_ruler(*r);
  }
  return 0;
}

}  // namespace

int edit_ruler_point1_command(const char*) {
  int32_t x = 0, y = 0;
  if (!read_ruler_point(&x, &y)) return 1;
  cancel_undo_neutral();
  begin_undoable_command("edit_ruler_point1");
  // Both ends start at the click; ghost_ruler_add_command then moves the second one.
  set_ruler_state(true, x, y, x, y);
  finish_undoable_command();
  return 0;
}

int ghost_ruler_point1_command(const char*) {
  int32_t x = 0, y = 0;
  if (!read_ruler_point(&x, &y)) return 1;
  declare_undo_neutral();
  return 0;
}

int ghost_ruler_add_command(const char*) {
  int32_t x = 0, y = 0;
  if (!read_ruler_point(&x, &y)) return 1;
  declare_undo_neutral();
  ruler_state_typ& st = ruler_state();
  if (!st.seen_first_click) {
    if (trace_output_on) out_printf("### (ghost_ruler_add) internal error, rstate.bSeen1stClick=0\n");
    return 0;
  }
  // The pointer's place is no step of undo.
  st.x2 = x, st.y2 = y;
  ghost_clear(nullptr);
  ghost_add_line(st.x1, st.y1, x, y);
  return 0;
}

int edit_ruler_add_command(const char*) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!read_ruler_point(&x1, &y1) || !read_ruler_point(&x2, &y2)) return 1;
  cancel_undo_neutral();
  // Tested before the direction, which a ruler of no length would pass. Either refusal leaves the
  // ruler state alone, so the first click still holds for another try.
  if (x1 == x2 && y1 == y2) {
    emit_message("pointsOverlap");
    declare_undo_neutral();
    return 0;
  }
  if (!ruler_direction_allowed(x1, y1, x2, y2)) {
    emit_message("allAngleRuler");
    declare_undo_neutral();
    return 0;
  }
  begin_undoable_command("edit_ruler_add");
  ghost_clear(nullptr);
  const ruler_typ* r = insert_ruler(x1, y1, x2, y2, false, nullptr, 0, false);
  draw_ruler(*r);
  set_ruler_state(false, 0, 0, 0, 0);
  finish_undoable_command();
  return 0;
}

int edit_ruler_delete_all_command(const char*) {
  return delete_rulers("edit_ruler_delete_all", [] { return first_ruler(); });
}

int edit_ruler_delete_last_command(const char*) {
  // The list holds the newest first.
  bool done = false;
  // The flag ends the loop after one ruler; without it the whole list would go, as in
  // edit_ruler_delete_all.
  return delete_rulers("edit_ruler_delete_last", [&done]() -> ruler_typ* {
    if (done) return nullptr;
    done = true;
    return first_ruler();
  });
}

int edit_ruler_hide_all_command(const char*) { return show_rulers(false); }
int edit_ruler_show_all_command(const char*) { return show_rulers(true); }

namespace {

int edit_ruler_dump_command(const char*) { return 0; }

void register_ruler_commands() {
  const struct {
    const char* name;
    irt_word_handler parser;
  } commands[] = {
      {"edit_ruler_point1", edit_ruler_point1_command},
      {"ghost_ruler_point1", ghost_ruler_point1_command},
      {"ghost_ruler_add", ghost_ruler_add_command},
      {"edit_ruler_add", edit_ruler_add_command},
      {"edit_ruler_delete_all", edit_ruler_delete_all_command},
      {"edit_ruler_delete_last", edit_ruler_delete_last_command},
      {"edit_ruler_hide_all", edit_ruler_hide_all_command},
      {"edit_ruler_show_all", edit_ruler_show_all_command},
      {"edit_ruler_dump", edit_ruler_dump_command},
  };
  for (const auto& c : commands) irt_set_handler(c.name, c.parser);
}

}  // namespace

void install_ruler_commands() { add_command_family(register_ruler_commands); }
