/*
 * Decides whether the steps and offsets of wire and via grids agree with a manufacturing pitch,
 * and whether wires, vias and test points sit on their grids. The pitch checks turn a grid name
 * into the layer, width or via it governs, then pass each axis to a wire or via check that returns
 * a conflict code and can emit a message. The position tests pick a grid separately for x and y,
 * the object's own before the global one, and record a reason for the first axis that fails. Two
 * file-level states matter: the flags that hold repeated global messages back, and a switch that
 * makes the position tests skip axes whose grid conflicts with the pitch.
 */
#include "rules/grid_tests.h"

#include <cstring>
#include <strings.h>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/direction.h"
#include "geometry/shape.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "selection/visit.h"

namespace {

// Global conflicts already reported, per axis selector (x, y, both), for
// wire grids and for via grids.
bool reported[2][3] = {};

const char* axis_text(int axis) { return axis == grid_axis::kX ? "x " : axis == grid_axis::kY ? "y " : ""; }
// Any selector other than x or y lands in slot 2, so a conflict reported for both axes at once
// does not silence a later one for x or y alone.
int axis_slot(int axis) { return axis == grid_axis::kX ? 0 : axis == grid_axis::kY ? 1 : 2; }

// Raised only while shape_off_any_grid runs: an axis whose grid cannot
// agree with the pitch is then not judged.
bool compatibility = false;

const char* layer_name(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && l->name ? l->name : "";
}

int32_t rule_width(const rule_typ* r) { return r ? r->width : -1; }

// The default wire width of a layer: its rule's when above 1, else the
// design rule's when at least 2 (strict), or any positive width (loose).
int32_t default_wire_width(int layer, bool strict) {
  // With an own width of 1 and a design width of 8, strict gives 8 and loose gives 1. A result of
  // 0 means neither rule has a usable width.
  const layer_typ* l = layer_record(layer);
  const int32_t own = rule_width(l ? l->layer_rule : nullptr);
  if (strict ? own > 1 : own > 0) return own;
  const int32_t fall = rule_width(pcb_design_rule);
  if (strict ? fall >= 2 : fall > 0) return fall;
  return 0;
}

// Brings the C++ remainder, which is negative for a negative v, into 0 to m - 1: for m = 10, -3
// gives 7, the same as 7 does. The divisor must be positive.
int32_t mod_pos(int64_t v, int32_t m) {
  const int64_t r = v % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}

// A pitch of 0 or less puts no limit on the value, and testing it first also keeps the division
// from seeing zero.
bool multiple(int64_t v, int32_t m) { return m <= 0 || v % m == 0; }

// A null padstack holds no layer, and check_via_grid_against_pitch relies on that before it reads
// the via's name and shapes.
bool pad_holds_layer(const padstack_typ* p, int layer) {
  for (const shape_typ* s = p ? p->shapes : nullptr; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) return true;
  return false;
}

// A step conflict: with the name of the one layer or via, or once per axis
// selector for all of them (kind 0 wire grids, 1 via grids).
void report_step_conflict(int kind, int axis, bool all, const char* one_key, const char* all_key, const char* name) {
  // The single form emits on each call; only the form for all layers or vias uses the flags, which
  // stay set until reset_grid_conflict_reports.
  if (!all) {
    emit_message(one_key, axis_text(axis), name);
  } else if (!reported[kind][axis_slot(axis)]) {
    reported[kind][axis_slot(axis)] = true;
    emit_message(all_key, axis_text(axis));
  }
}

}  // namespace

void reset_grid_conflict_reports() { std::memset(reported, 0, sizeof reported); }

// The difference is taken in 64 bits so that extreme coordinates cannot overflow. A step of 0 or
// less accepts every value. With step 25 and offset 5, 130 is on the grid since 125 is a multiple
// of 25, while 125 is off it.
bool on_grid(int32_t value, int32_t step, int32_t offset) {
  return step <= 0 || (int64_t{value} - offset) % step == 0;
}

int check_wire_grid_against_pitch(int layer, int32_t width, int32_t step, int32_t offset, int32_t pitch, int axis,
                                  bool report, bool all_layers) {
  if (step <= 0 || pitch <= 0) return 0;
  // The step is tested before the edges because the edge test looks at one grid line only, which
  // speaks for the others just when they lie whole pitches apart.
  if (step % pitch != 0) {
    if (report) report_step_conflict(0, axis, all_layers, "wireGridConflictByLayer", "wireGridConflict", layer_name(layer));
    return 2;
  }
  int32_t p;
  int by_centre;
  // Only by_centre is used from this call; the tests go on with the pitch the caller passed. A
  // layer judged by centre lines has no edge test.
  get_layer_pitch(&p, &by_centre, layer);
  if (by_centre != 0) return 0;
  // A width of 0 asks for the layer's strict default. If that is 0 as well, h is 0 and the offset
  // itself must be a multiple of the pitch.
  const int32_t w = width > 0 ? width : default_wire_width(layer, true);
  const int32_t h = w >> 1;
  // This is the low edge of a wire centred on the offset. With pitch 5, offset 0 and width 10 the
  // edge is at -5 and fits; with width 8 it is at -4 and the result is 1.
  if (multiple(int64_t{offset} - h, pitch)) return 0;
  if (report) emit_message("wireEdgeConflict", axis_text(axis), layer_name(layer));
  return 1;
}

int check_via_grid_against_pitch(const padstack_typ* via, int32_t step, int axis, int32_t offset, int32_t pitch,
                                 bool report, bool all_vias, int layer) {
  // A via without a shape on the layer cannot conflict there, so it gives 0 even when the step is
  // no multiple of the pitch.
  if (step <= 0 || pitch <= 0 || !pad_holds_layer(via, layer)) return 0;
  const char* via_name = via->name ? via->name : "";
  if (step % pitch != 0) {
    if (report) report_step_conflict(1, axis, all_vias, "viaGridConflictByVia", "viaGridConflict", via_name);
    return 2;
  }
  int32_t p;
  int by_centre;
  get_layer_pitch(&p, &by_centre, layer);
  if (by_centre != 0) return 0;
  for (const shape_typ* s = via->shapes; s; s = s->next) {
    if (!(s->zlo <= layer && layer <= s->zhi)) continue;
    // The low edges are tested with the via placed at the grid offset: xlo -12 with offset 2 gives
    // -10, which fits a pitch of 5. An axis that was not asked for cannot fail.
    const bool x_bad = axis != grid_axis::kY && !multiple(int64_t{s->xlo} + offset, pitch);
    const bool y_bad = axis != grid_axis::kX && !multiple(int64_t{s->ylo} + offset, pitch);
    if (!x_bad && !y_bad) continue;
    if (report) {
      const char* text = x_bad && axis == grid_axis::kX ? "x " : y_bad && axis == grid_axis::kY ? "y " : "";
      emit_message("viaEdgeConflict", text, layer_name(layer), via_name);
    }
    // The first failing shape ends the test, so a via gives at most one edge message per call.
    return 1;
  }
  return 0;
}

// Goes through all via definitions even after a failure, so one call reports each via that does
// not fit. The layer matters only for the wire width at the end.
bool check_pitch_widths(int32_t pitch, int layer) {
  if (pitch <= 0) return true;
  bool failed = false;
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    const padstack_typ* p = v->p_pads;
    if (!p || !p->shapes) continue;
    const char* name = p->name ? p->name : "";
    const shape_typ* first = p->shapes;
    bool x_diff = false, y_diff = false;
    for (const shape_typ* s = first; s; s = s->next) {
      if (!multiple(int64_t{s->xhi} - s->xlo, pitch) || !multiple(int64_t{s->yhi} - s->ylo, pitch)) {
        emit_message("viaWidthConflict", name);
        failed = true;
        // The width message replaces the alignment messages for this via, so differences found on
        // earlier shapes are dropped.
        x_diff = y_diff = false;
        break;
      }
      // Shapes must share the same position within a pitch. For pitch 10, low edges at -3 and 7
      // agree, but -3 and 5 do not (7 against 5).
      if (mod_pos(s->xlo, pitch) != mod_pos(first->xlo, pitch)) x_diff = true;
      if (mod_pos(s->ylo, pitch) != mod_pos(first->ylo, pitch)) y_diff = true;
    }
    if (x_diff) emit_message("viaWidthDiffLayerConflict", name), failed = true;
    if (y_diff) emit_message("viaWidthDiffLayerConflict", name), failed = true;
  }
  // The loose default is used here, so a width of 1 counts and fails against any larger pitch.
  const int32_t w = default_wire_width(layer, false);
  if (w > 0 && w % pitch != 0) {
    emit_message("wireWidthConflict", layer_name(layer));
    return false;
  }
  return !failed;
}

namespace {

// A grid's axes tested against the pitch: equal steps and offsets once as
// both axes, otherwise each axis with a positive step.
template <typename Check>
void per_axis(const grid_info_typ* g, Check check) {
  // Equal axes are passed on without a look at the step, so the check called must accept a step of
  // 0 or less; both pitch checks return 0 for it.
  if (g->x_step == g->y_step && g->x_offset == g->y_offset) {
    check(g->x_step, g->x_offset, grid_axis::kBoth);
    return;
  }
  if (g->x_step > 0) check(g->x_step, g->x_offset, grid_axis::kX);
  if (g->y_step > 0) check(g->y_step, g->y_offset, grid_axis::kY);
}

bool starts_with_nocase(const char* s, const char* prefix) { return strncasecmp(s, prefix, std::strlen(prefix)) == 0; }

// The design layer whose name the text starts with, followed by its end or
// by "-"; the rest (after the "-") through *rest.
int layer_named_at(const char* text, const char** rest) {
  // Layers are tried in number order. For "L10-8", a layer "L1" matches as a prefix but is
  // followed by "0", so the search goes on to "L10" and leaves "8" in *rest. Without a match *rest
  // is not written.
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    if (!l || !l->name) continue;
    const size_t n = std::strlen(l->name);
    if (std::strncmp(text, l->name, n) != 0) continue;
    if (text[n] == 0 || text[n] == '-') {
      *rest = text[n] == '-' ? text + n + 1 : text + n;
      return z;
    }
  }
  return 0;
}

}  // namespace

// The name decides what is tested: "wire" and "via" are the global grids, "wire-" is followed by a
// layer, a width or both, and "via-" by a padstack name. Other names, and grids without one, are
// ignored.
void recheck_grid_against_pitch(const grid_info_typ* g, int32_t pitch, int layer) {
  if (!g || !g->name) return;
  const char* name = g->name;
  if (starts_with_nocase(name, "wire")) {
    if (name[4] == 0) {
      const grid_info_typ* own = layer_own_wire_grid(layer);
      // A negative step in the layer's own grid leaves that axis to the global grid. A step of 0
      // still counts as the layer's own, so the global grid is not judged on that axis.
      const bool free_x = !own || own->x_step < 0, free_y = !own || own->y_step < 0;
      per_axis(g, [&](int32_t step, int32_t offset, int axis) {
        if ((axis == grid_axis::kX && !free_x) || (axis == grid_axis::kY && !free_y)) return;
        // The joint check is dropped only when the layer overrides both axes; one free axis is
        // enough to need it.
        if (axis == grid_axis::kBoth && !free_x && !free_y) return;
        check_wire_grid_against_pitch(layer, 0, step, offset, pitch, axis, true, true);
      });
      return;
    }
    if (name[4] != '-') return;
    const char* rest = nullptr;
    const int named = layer_named_at(name + 5, &rest);
    if (named && named != layer) return;
    // After a layer name the rest is the width, otherwise the whole text is: "wire-8" gives 8 and
    // "wire-top-8" gives 8 for layer "top". "wire-top" leaves an empty text, which reads as 0 and
    // so selects the default width.
    const int32_t width = static_cast<int32_t>(std::atol(named ? rest : name + 5));
    per_axis(g, [&](int32_t step, int32_t offset, int axis) {
      check_wire_grid_against_pitch(layer, width, step, offset, pitch, axis, true, !named);
    });
    return;
  }
  if (!starts_with_nocase(name, "via")) return;
  if (name[3] == 0) {
    for (const term_typ* v = first_via_definition(); v; v = v->next_in_list) {
      const padstack_typ* p = v->p_pads;
      if (!p) continue;
      const grid_info_typ* own = via_grid_owner(p)->via_grid;
      bool stop = false;
      per_axis(g, [&](int32_t step, int32_t offset, int axis) {
        const bool free_x = !own || own->x_step < 0, free_y = !own || own->y_step < 0;
        if ((axis == grid_axis::kX && !free_x) || (axis == grid_axis::kY && !free_y)) return;
        if (axis == grid_axis::kBoth && !free_x && !free_y) return;
        // A step conflict comes from the step and pitch alone, so the other vias on the layer
        // would only repeat it and the loop ends. An edge conflict depends on the via's shapes, so
        // the loop continues after one.
        if (check_via_grid_against_pitch(p, step, axis, offset, pitch, true, true, layer) == 2) stop = true;
      });
      if (stop) break;
    }
    return;
  }
  if (name[3] != '-') return;
  const padstack_typ* p = find_padstack(name + 4);
  if (!p) return;
  per_axis(g, [&](int32_t step, int32_t offset, int axis) {
    check_via_grid_against_pitch(p, step, axis, offset, pitch, true, false, layer);
  });
}

void recheck_all_grids_against_pitch(int32_t pitch, int layer) {
  struct args {
    int32_t pitch;
    int layer;
  } a{pitch, layer};
  // The callback captures nothing, so the pitch and layer travel through the user pointer. They
  // live on this stack frame and are valid only until the walk returns.
  for_each_grid([](grid_info_typ* g, void* u) {
    const auto* x = static_cast<const args*>(u);
    recheck_grid_against_pitch(g, x->pitch, x->layer);
  }, &a);
}

// -- off-grid tests -------------------------------------------------------------------

bool via_off_grid(const term_typ* via) {
  if (!via) return false;
  const padstack_typ* pad = via->p_pads;
  const padstack_typ* owner = via_grid_owner(pad);
  const grid_info_typ* own = owner ? owner->via_grid : nullptr;
  const grid_info_typ* global = global_via_grid();
  // Each axis picks its grid separately, so a via can follow its own grid in x and the global one
  // in y.
  for (int a = 0; a < 2; ++a) {
    const bool x_axis = a == 0;
    const grid_info_typ* g = nullptr;
    int code = 0;
    // An own step of 0 still wins over the global grid, and on_grid then accepts any position on
    // that axis.
    if (own && (x_axis ? own->x_step : own->y_step) >= 0) {
      g = own;
      // The codes name the grid that was missed, and y adds 1: an own grid gives 13 or 15 for x,
      // the global one 17 for x and 18 for y.
      code = pad && pad->array_base ? 13 : 15;
    } else if (global && (x_axis ? global->x_step : global->y_step) >= 0) {
      g = global;
      code = 17;
    }
    if (!g) continue;
    const int32_t step = x_axis ? g->x_step : g->y_step;
    const int32_t offset = x_axis ? g->x_offset : g->y_offset;
    if (compatibility && pad) {
      bool conflicts = false;
      // One conflicting layer in the pad's span is enough to leave the axis unjudged, since no
      // position could satisfy both the grid and the pitch there. Reporting is off because this is
      // only a query.
      for (int z = pad->zlo; z >= 1 && z <= pad->zhi && !conflicts; ++z)
        conflicts = check_via_grid_against_pitch(pad, step, x_axis ? grid_axis::kX : grid_axis::kY, offset,
                                                 layer_mfg_pitch(z), false, false, z) != 0;
      if (conflicts) continue;
    }
    const int32_t v = x_axis ? via->x : via->y;
    if (on_grid(v, step, offset)) continue;
    // The remainder keeps the sign of the difference: position 3 with offset 5 and step 10 records
    // -2. The step is positive here, because on_grid has already accepted any other.
    visit_record_grid_reason(code + (x_axis ? 0 : 1), step, static_cast<int32_t>((int64_t{v} - offset) % step));
    return true;
  }
  return false;
}

bool path_end_off_wire_grid(int32_t x, int32_t y, int layer, int32_t width, int dir) {
  const grid_info_typ* own = layer_own_wire_grid(layer);
  const grid_info_typ* global = global_wire_grid();
  for (int a = 0; a < 2; ++a) {
    const bool x_axis = a == 0;
    // A segment running east or west may end at any x, so only y is tested, and the reverse holds
    // for north and south. Any other direction has both axes tested.
    if (x_axis && (dir == DIR_E || dir == DIR_W)) continue;
    if (!x_axis && (dir == DIR_N || dir == DIR_S)) continue;
    const grid_info_typ* g = nullptr;
    int code = 0;
    // The reason codes are 9 for the layer's own grid and 11 for the global one, plus 1 for y.
    if (own && (x_axis ? own->x_step : own->y_step) >= 0) g = own, code = 9;
    else if (global && (x_axis ? global->x_step : global->y_step) >= 0) g = global, code = 11;
    if (!g) continue;
    const int32_t step = x_axis ? g->x_step : g->y_step;
    const int32_t offset = x_axis ? g->x_offset : g->y_offset;
    if (compatibility && check_wire_grid_against_pitch(layer, width, step, offset, layer_mfg_pitch(layer),
                                                       x_axis ? grid_axis::kX : grid_axis::kY, false, false) != 0)
      continue;
    const int32_t v = x_axis ? x : y;
    if (on_grid(v, step, offset)) continue;
    visit_record_grid_reason(code + (x_axis ? 0 : 1), step, static_cast<int32_t>((int64_t{v} - offset) % step));
    return true;
  }
  return false;
}

bool shape_off_any_grid(const shape_typ* s) {
  if (!s) return false;
  // The destructor lowers the switch on every way out, including the early returns, so later
  // direct calls of the off-grid tests judge all axes again.
  struct raise {
    raise() { compatibility = true; }
    ~raise() { compatibility = false; }
  } up;
  if (shape_off_grid(s, true) != 0) return true;
  // A term that is not a via has been fully judged by shape_off_grid already; only vias go on to a
  // grid of their own.
  if (s->objKind() == OBJ_TERM) {
    const term_typ* t = s->term();
    return t && t->isVia() && via_off_grid(t);
  }
  if (s->objKind() == OBJ_WIRE)
    return path_end_off_wire_grid(s->xpt, s->ypt, s->zlo, s->diameter, s->dir()) ||
           path_end_off_wire_grid(s->xsize, s->ysize, s->zlo, s->diameter, s->dir());
  return false;
}

bool via_position_off_grid(const term_typ* via) {
  if (!via) return false;
  // Outside IC mode the via's centre is held to the wire grid of its lowest layer, with width and
  // direction passed as 0. In IC mode its shapes are tested one by one instead.
  if (!is_ic_mode()) return path_end_off_wire_grid(via->x, via->y, via->zlo, 0, 0);
  for (const shape_typ* s = via->shape; s; s = s->next)
    if (shape_off_grid(s, true) != 0) return true;
  return false;
}

bool term_off_testpoint_grid(const term_typ* term) {
  const grid_info_typ* g = testpoint_grid();
  if (!term || !g) return false;
  // The offset is not applied here: test points are checked against the
  // plain multiples of the step.
  if (g->x_step > 1 && term->x % g->x_step != 0) return true;
  // Steps of 0 and 1 are left out: 0 could not be divided by, and every coordinate is a multiple
  // of 1.
  if (g->y_step > 1 && term->y % g->y_step != 0) return true;
  return false;
}

// Stand-in until fanout keeps the pin grids of images and SMD pads: no pin
// lies off a grid.
bool pin_off_grid(const term_typ*) { return false; }
