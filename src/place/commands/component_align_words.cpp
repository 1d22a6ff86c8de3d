// "align REFERENCE | coordinate VALUE": lines the selected unlocked
// components up with a reference component (its origin, centre or an
// extreme pin, as the align base says), or puts the first of them against a
// horizontal or vertical line.  A component is moved only where the
// placement check finds no error; the command table makes the whole command
// one undo step.
#include <cstdint>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/term.h"
#include "geometry/box.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_checks.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

box_typ align_bounds_of(const place_typ* c) {
  box_typ body(c->x, c->y, c->x, c->y);
  plc_component_body_box(c, body);
  return body;
}

// The extreme pin of the base (3 top left, 4 top right, 5 bottom left, 6
// bottom right) along the axis: on y the highest or lowest pin, ties to
// the side the base names; on x the leftmost or rightmost, ties to the top
// for the upper bases.
bool align_extreme_pin(const place_typ* c, int base, bool y_axis, int32_t* x, int32_t* y) {
  const bool upper = base == 3 || base == 4, right = base == 4 || base == 6;
  const term_typ* best = nullptr;
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    if (!best) {
      best = p;
      continue;
    }
    bool better;
    if (y_axis) {
      better = upper ? p->y > best->y : p->y < best->y;
      if (p->y == best->y) better = right ? p->x > best->x : p->x < best->x;
    } else {
      better = right ? p->x > best->x : p->x < best->x;
      if (p->x == best->x) better = upper ? p->y > best->y : p->y < best->y;
    }
    if (better) best = p;
  }
  if (!best) return false;
  *x = best->x, *y = best->y;
  return true;
}

// The component's own point of the base on the axis: its origin (1), the
// centre of its box (2) or its extreme pin (3 to 6; the origin without pins).
void align_point(const place_typ* c, int base, bool y_axis, int32_t* x, int32_t* y) {
  *x = c->x, *y = c->y;
  if (base == 2) {
    const box_typ b = align_bounds_of(c);
    *x = b.xlo + (b.xhi - b.xlo) / 2, *y = b.ylo + (b.yhi - b.ylo) / 2;
  } else if (base >= 3 && base <= 6) {
    align_extreme_pin(c, base, y_axis, x, y);
  }
}

// Puts the component at the location when the placement check finds no
// error there (recorded for undo), else leaves it where it stood.
bool try_align_location(place_typ* c, int32_t x, int32_t y) {
  if (x == c->x && y == c->y) return true;
  const int32_t ox = c->x, oy = c->y;
  const double rotation = c->rotation * 0.01;
  plc_place(c, x, y, rotation, c->side, c->mirror, 0);
  const bool accepted = (plc_check_component(c) & plc_violation_bits::kErrors) == 0;
  plc_place(c, ox, oy, rotation, c->side, c->mirror, 0);
  if (accepted) plc_undoable_place_comp(c, x, y, rotation, c->side, c->mirror);
  return accepted;
}

// The offset that puts the nearer edge of the component's box on the line
// (bottom or left on a tie); none when an edge lies on it already.
int32_t offset_to_line(int32_t lo, int32_t hi, int32_t line) {
  if (lo == line || hi == line) return 0;
  if (line < lo) return line - lo;
  if (line > hi) return line - hi;
  return line - lo <= hi - line ? line - lo : line - hi;
}

bool align_overlap(int32_t alo, int32_t ahi, int32_t blo, int32_t bhi) { return alo <= bhi && blo <= ahi; }

struct align_entry {
  place_typ* c;
  bool done = false;
};

// Aligns each entry to the first reference that accepts it; an aligned
// entry becomes a reference for the rest.  The first rounds take only
// components beside a reference on the axis tried, the later rounds any.
bool align_to_references(place_typ* reference, std::vector<align_entry>& entries) {
  const int base = plc_settings.align_base;
  const bool by_column = (plc_settings.setting_flags & plc_setting_flag::kAlignByColumn) != 0;
  const bool one_axis = (plc_settings.setting_flags & plc_setting_flag::kAlignOneAxis) != 0;
  std::vector<place_typ*> references{reference};
  bool any = false;
  for (bool beside : {true, false}) {
    for (bool progress = true; progress;) {
      progress = false;
      for (align_entry& e : entries) {
        if (e.done) continue;
        for (size_t r = 0; r < references.size() && !e.done; ++r) {
          const place_typ* ref = references[r];
          for (bool y_axis : {!by_column, by_column}) {
            const box_typ rb = align_bounds_of(ref), cb = align_bounds_of(e.c);
            if (beside && !(y_axis ? align_overlap(cb.ylo, cb.yhi, rb.ylo, rb.yhi) : align_overlap(cb.xlo, cb.xhi, rb.xlo, rb.xhi)))
              continue;
            int32_t rx = 0, ry = 0, ox = 0, oy = 0;
            align_point(ref, base, y_axis, &rx, &ry);
            align_point(e.c, base, y_axis, &ox, &oy);
            const int32_t x = y_axis ? e.c->x : rx + e.c->x - ox;
            const int32_t y = y_axis ? ry + e.c->y - oy : e.c->y;
            if (!try_align_location(e.c, x, y)) continue;
            e.done = true;
            if (one_axis) break;
          }
        }
        if (e.done) {
          references.push_back(e.c);
          progress = any = true;
        }
      }
    }
  }
  return any;
}

place_typ* align_super_anchor(place_typ* c) {
  const place_fp_typ* fp = component_fp_if_any(c);
  if (!fp || fp->super_cluster.empty()) return c;
  const macro_typ* m = find_cluster(fp->super_cluster.c_str());
  place_typ* base = m ? macro_base_component(*m) : nullptr;
  return base ? base : c;
}

}  // namespace

int plc_align_word(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return 0;
  place_typ* reference = nullptr;
  const int base = plc_settings.align_base;
  if (word_is(token, "coordinate")) {
    if (read_dimension(&plc_settings.align_coordinate) != 0) {
      plc_pass_over_statement();
      emit_message("needXYCoord");
      return 0;
    }
    plc_pass_over_statement();
    if (base != 7 && base != 8) {
      emit_message("wrongAlignBase");
      return 0;
    }
  } else {
    plc_pass_over_statement();
    // Stand-in until super clusters are moved as one: a super cluster's
    // name, or a member's, stands for the cluster's base component alone.
    if (place_typ* c = find_component(token)) {
      reference = align_super_anchor(c);
    } else if (const macro_typ* m = plc_find_super_cluster(token)) {
      reference = macro_base_component(*m);
    }
    if (!reference) {
      emit_message("badRefComp", token);
      return 0;
    }
    if (base < 1 || base > 6) {
      emit_message("wrongAlignBase");
      return 0;
    }
  }
  std::vector<align_entry> entries;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c != reference && c->isSelected() && !plc_component_locked(c) &&
        !(reference && plc_same_super_cluster(c, reference)))
      entries.push_back({c});
  if (entries.empty()) {
    emit_message("selectionRequired", "align");
    return 0;
  }
  if (!reference) {
    // Against a line one command moves one component: the first selected.
    place_typ* c = entries.front().c;
    const box_typ b = align_bounds_of(c);
    const int32_t line = plc_settings.align_coordinate;
    const int32_t dx = base == 8 ? offset_to_line(b.xlo, b.xhi, line) : 0;
    const int32_t dy = base == 7 ? offset_to_line(b.ylo, b.yhi, line) : 0;
    if (try_align_location(c, c->x + dx, c->y + dy) && (dx || dy)) plc_after_move();
    return 0;
  }
  if (align_to_references(reference, entries)) plc_after_move();
  return 0;
}
