/*
 * Keeps the placement grid, one pitch and offset per axis for surface-mount and for through-pin
 * images, and snaps coordinates to it. The grid command enters at plc_grid_place and the design
 * file at plc_set_place_grid; both read the options first and change the setting only when these
 * parse. The setting is a single static object that plc_snap_coord reads on each call, so a new
 * grid takes effect at once. Placed components are not moved by a new grid; the command only marks
 * those that now lie off it.
 */
#include "place/model/placement_grid.h"

#include <algorithm>
#include <cstdio>

#include "database/component.h"
#include "database/keywords.h"
#include "database/library.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "place/engine/place_engine_state.h"
#include "place/model/place_grid_checks.h"
#include "place/model/place_model.h"
#include "reader/reader_services.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"

namespace {

// Bits of a mask, so that kSmd | kPin means both kinds.
constexpr int kSmd = 1, kPin = 2;

std::string user_value(int32_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.4f", to_user_units(v));
  return text;
}

// With a grid of 50 a step of 150 fits and one of 120 does not. A step of 0 always fits, and
// without a grid so does any step.
bool multiple_of(int32_t step, int32_t grid) { return grid <= 0 || step % grid == 0; }

// Images of the kinds whose own step is not a multiple of the grid lose it.
void clear_unfit_image_steps(int32_t grid, int kinds) {
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    const int kind = plc_image_through_pin(i) ? kPin : kSmd;
    if (!(kinds & kind)) continue;
    // A step of 0 makes plc_snap_coord fall back to the design grid. The two axes are judged
    // apart, so an image can keep one step and lose the other.
    if (!multiple_of(i->site_step_x, grid)) i->site_step_x = 0;
    if (!multiple_of(i->site_step_y, grid)) i->site_step_y = 0;
  }
}

struct grid_options {
  int kinds = kSmd | kPin;
  int direction = 0;  // 0 both, 1 x, 2 y
  int32_t offset = 0;
  bool offset_given = false;
};

int expect_option_close(char* token) {
  int code;
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "grid");
  return 0;
}

// Opening parentheses are skipped, and each option must be closed by its own ")", which
// expect_option_close consumes. A ")" met here is therefore the one that ends the design file's
// entry; in a command it falls through to the unknown-option report.
int read_grid_options(grid_options* o, bool check, plc_length_reader read_length) {
  char token[kTokenBuffer];
  int code;
  while (read_token(&code, token) == 0) {
    if (is_open(token)) continue;
    if (is_close(token) && !check) return 0;
    if (word_is(token, "image_type")) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("image_type");
      if (word_is(token, "all")) o->kinds = kSmd | kPin;
      else if (word_is(token, "pin")) o->kinds = kPin;
      else if (word_is(token, "smd")) o->kinds = kSmd;
      else {
        emit_message("unknownOption", "image_type", token);
        return 1;
      }
    } else if (word_prefix(token, "direction", 3)) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("direction");
      if (word_is(token, "x")) o->direction = 1;
      else if (word_is(token, "y")) o->direction = 2;
      else {
        emit_message("unknownOption", "direction", token);
        return 1;
      }
    } else if (word_prefix(token, "offset", 3)) {
      // No message is added here, as the reader has already reported its failure.
      if (read_length(&o->offset, "offset") != 0) return 1;
      o->offset_given = true;
    } else {
      emit_message("unknownOption", "grid", token);
      return 1;
    }
    if (expect_option_close(token) != 0) return 1;
  }
  // The design file's entry must end at its ")"; a command ends with its line.
  return check ? 0 : report_unexpected_eof("grid");
}

bool on_axis(const grid_options& o, int axis) { return o.direction == 0 || o.direction == axis + 1; }

// Only the axes the direction option names are touched. A pitch of 0 clears the offset too, while
// a new pitch without an offset option keeps the one already set.
void put(plc_grid_axis* axes, const grid_options& o, int32_t pitch) {
  for (int a = 0; a < 2; ++a) {
    if (!on_axis(o, a)) continue;
    axes[a].pitch = pitch;
    if (pitch == 0) axes[a].offset = 0;
    else if (o.offset_given) axes[a].offset = o.offset;
  }
}

}  // namespace

plc_place_grid_setting& plc_place_grid() {
  static plc_place_grid_setting setting;
  return setting;
}

void plc_reset_place_grid() { plc_place_grid() = plc_place_grid_setting{}; }

bool plc_image_through_pin(const image_typ* image) {
  if (!image) return false;
  // The database makes a pin whose pad lies on one layer an SMD pin.
  for (const term_typ* p = image->pins; p; p = p->next_in_list)
    if (p->node() != SMD) return true;
  return false;
}

namespace {

int set_grid(int32_t g, const grid_options& o) {
  plc_place_grid_setting& s = plc_place_grid();
  // Zero or less removes the grid of the kinds asked for; a negative value is also reported
  // outside IC mode.
  if (g <= 0) {
    if (g < 0 && !is_ic_mode()) {
      const char* kind = o.kinds == kPin ? "Through-pin" : o.kinds == kSmd ? "SMD" : "Through-pin and SMD";
      emit_message("setPlcGridZero", kind, user_value(g).c_str());
    }
    if (o.kinds & kSmd) put(s.smd, o, 0);
    if (o.kinds & kPin) put(s.pin, o, 0);
    return 0;
  }
  if (o.kinds & kSmd) {
    // Stand-in until the device generator keeps its control-variable table:
    // in IC mode the new grid is not handed to it.
    if (!is_ic_mode()) clear_unfit_image_steps(g, o.kinds == kSmd ? kSmd | kPin : kSmd);
    // Stored before the loop below, which measures the through-pin grid against the new value:
    // with 30 here a through-pin pitch of 100 is dropped, as 100 % 30 is 10.
    put(s.smd, o, g);
    // A through-pin grid finer than the surface-mount grid, or off its
    // lines, no longer fits.
    for (int a = 0; a < 2; ++a)
      if (s.pin[a].pitch > 0 && (s.pin[a].pitch < s.smd[a].pitch || !multiple_of(s.pin[a].pitch, s.smd[a].pitch)))
        s.pin[a] = plc_grid_axis{};
    if (o.kinds == kSmd) return 0;
  }
  if (o.kinds & kPin) {
    const int32_t smd = s.smd[0].pitch;
    // Needed only when the through-pin grid is set alone; with both kinds the surface-mount grid
    // has just received the same value. Over a grid of 50, 25 is too small, 75 does not match and
    // 100 is taken.
    if (!is_ic_mode() && smd > 0 && (o.kinds & kSmd) == 0) {
      if (g < smd) {
        emit_message("thruPinGridTooSmall", user_value(g).c_str(), user_value(smd).c_str());
        return 0;
      }
      if (g % smd != 0) {
        emit_message("thruPinGridnotMatch", user_value(g).c_str(), user_value(smd).c_str());
        return 0;
      }
    }
    if (!is_ic_mode()) clear_unfit_image_steps(g, kPin);
    put(s.pin, o, g);
  }
  return 0;
}

}  // namespace

int plc_set_place_grid(int32_t g, bool check, plc_length_reader read_length) {
  grid_options o;
  if (read_grid_options(&o, check, read_length) != 0) return 1;
  // A refusal by either check returns 0 and leaves the grid as it was. The design file's entry and
  // values of zero or less skip the checks.
  if (check && g > 0) {
    count_sizable_components();
    if (check_plc_grid_large(g, 1) != 0) return 0;
    if (check_plc_grid_cells(g) != 0) {
      emit_message("gridTooBig", user_value(g).c_str());
      return 0;
    }
  }
  // This has to be a copy: set_grid writes into the same static object, and a reference would show
  // no difference afterwards.
  const plc_place_grid_setting before = plc_place_grid();
  const int result = set_grid(g, o);
  // A grid that changed leaves the engine's set-up of its last run stale.
  const plc_place_grid_setting& after = plc_place_grid();
  for (int a = 0; a < 2; ++a)
    if (before.smd[a].pitch != after.smd[a].pitch || before.pin[a].pitch != after.pin[a].pitch)
      plc_engine.setup_state = 0;
  return result;
}

int32_t plc_snap_coord(const place_typ* c, int32_t v, int axis, int mode) {
  const plc_place_grid_setting& s = plc_place_grid();
  if (s.snapping_off) return v;
  const image_typ* image = c ? c->pimage : nullptr;
  const int32_t own = image ? (axis == 0 ? image->site_step_x : image->site_step_y) : 0;
  // The image's own step is used without the design grid's offset.
  if (own > 0) return snap_to_grid(v, own, 0, 0, mode, true, 0);
  const plc_grid_axis& g = (image && plc_image_through_pin(image) ? s.pin : s.smd)[axis == 0 ? 0 : 1];
  if (g.pitch <= 0) return v;
  return snap_to_grid(v, g.pitch, g.offset, 0, mode, false, 0);
}

int32_t plc_snap_nearest(const place_typ* c, int32_t v, int axis) { return plc_snap_coord(c, v, axis, 0); }

bool plc_off_grid(const place_typ* c) {
  // Components not yet placed count as on the grid, and so does every component while snapping is
  // off, because the snap then returns its input.
  if (!c || !(c->state_word & place_state::kPlaced)) return false;
  return plc_snap_nearest(c, c->x, 0) != c->x || plc_snap_nearest(c, c->y, 1) != c->y;
}

int plc_grid_place(const char* word) {
  if (!word_is(word, "place")) {
    skip_rest_of_line();
    return 0;
  }
  // Without a value the command changes nothing.
  char token[kTokenBuffer];
  int code = 0;
  // Looks one token ahead to see whether a value follows, then puts it back for the dimension
  // reader.
  if (read_token(&code, token) != 0) return 0;
  unread_token();
  int g = 0;
  if (read_dimension_or_report(&g, "grid") != 0) return 1;
  auto read_length = [](int32_t* value, const char* what) {
    int v = 0;
    if (read_dimension_or_report(&v, what) != 0) return 1;
    *value = v;
    return 0;
  };
  if (plc_set_place_grid(g, true, read_length) != 0) return 1;
  // The marks are renewed even after a refused grid, since that also returns 0. Setting or
  // clearing this one bit leaves the rest of placement_extra alone.
  constexpr uint32_t kOffGridMark = 1u << 13;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    c->placement_extra = plc_off_grid(c) ? (c->placement_extra | kOffGridMark) : (c->placement_extra & ~kOffGridMark);
  return 0;
}
