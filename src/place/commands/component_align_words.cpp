// "align REFERENCE | coordinate VALUE": lines the selected unlocked
// components up with a reference component (its origin, centre or an
// extreme pin, as the align base says), or puts the first of them against a
// horizontal or vertical line.  A super cluster, named or standing for a
// member, lines up as one.  A component is moved only where the placement
// check finds no error; the command table makes the whole command one undo
// step.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/term.h"
#include "geometry/box.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/engine/place_engine_state.h"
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

// What lines up: a component, or a super cluster whose members move as
// one (its box around theirs, its origin where its base component's
// relative placement puts it, its pins all of theirs).
struct align_party {
  place_typ* component = nullptr;
  const macro_typ* super = nullptr;
  bool done = false;
};

std::vector<place_typ*> members_of(const align_party& p) {
  if (!p.super) return {p.component};
  return plc_cluster_members(*p.super);
}

box_typ party_box(const align_party& p) {
  bool any = false;
  box_typ box;
  for (const place_typ* c : members_of(p)) {
    const box_typ b = align_bounds_of(c);
    if (!any) box = b;
    box.xlo = std::min(box.xlo, b.xlo), box.ylo = std::min(box.ylo, b.ylo);
    box.xhi = std::max(box.xhi, b.xhi), box.yhi = std::max(box.yhi, b.yhi);
    any = true;
  }
  return box;
}

void party_origin(const align_party& p, int32_t* x, int32_t* y) {
  const place_typ* c = p.super ? macro_base_component(*p.super) : p.component;
  if (!c) c = p.component;
  *x = c->x, *y = c->y;
  if (!p.super) return;
  if (const place_fp_typ* fp = component_fp_if_any(c); fp && fp->has_relative)
    *x -= fp->relative.x, *y -= fp->relative.y;
}

// The extreme pin of the base (3 top left, 4 top right, 5 bottom left, 6
// bottom right) along the axis: on y the highest or lowest pin, ties to
// the side the base names; on x the leftmost or rightmost, ties to the top
// for the upper bases.
bool align_extreme_pin(const align_party& p, int base, bool y_axis, int32_t* x, int32_t* y) {
  const bool upper = base == 3 || base == 4, right = base == 4 || base == 6;
  const term_typ* best = nullptr;
  for (const place_typ* c : members_of(p))
    for (const term_typ* t = c->pins; t; t = t->next_in_list) {
      if (!best) {
        best = t;
        continue;
      }
      bool better;
      if (y_axis) {
        better = upper ? t->y > best->y : t->y < best->y;
        if (t->y == best->y) better = right ? t->x > best->x : t->x < best->x;
      } else {
        better = right ? t->x > best->x : t->x < best->x;
        if (t->x == best->x) better = upper ? t->y > best->y : t->y < best->y;
      }
      if (better) best = t;
    }
  if (!best) return false;
  *x = best->x, *y = best->y;
  return true;
}

// The party's own point of the base on the axis: its origin (1), the
// centre of its box (2) or its extreme pin (3 to 6; the origin without pins).
void align_point(const align_party& p, int base, bool y_axis, int32_t* x, int32_t* y) {
  party_origin(p, x, y);
  if (base == 2) {
    const box_typ b = party_box(p);
    *x = b.xlo + (b.xhi - b.xlo) / 2, *y = b.ylo + (b.yhi - b.ylo) / 2;
  } else if (base >= 3 && base <= 6) {
    align_extreme_pin(p, base, y_axis, x, y);
  }
}

// Moves the party by the offset when the placement check finds no error
// at any of its components' targets (recorded for undo), else leaves it
// where it stood.  A super cluster with a locked member stays.
bool try_align_offset(const align_party& p, int32_t dx, int32_t dy) {
  if (!dx && !dy) return true;
  std::vector<plc_move_target> targets;
  for (place_typ* c : members_of(p)) {
    if (plc_component_locked(c)) return false;
    targets.push_back({c, c->x + dx, c->y + dy, c->rotation * 0.01, c->side, c->mirror});
  }
  return plc_move_together(targets, true);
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

// Aligns each party to the first reference that accepts it; an aligned
// party becomes a reference for the rest.  The first rounds take only
// parties beside a reference on the axis tried, the later rounds any.
bool align_to_references(const align_party& reference, std::vector<align_party>& entries) {
  const int base = plc_settings.align_base;
  const bool by_column = (plc_settings.setting_flags & plc_setting_flag::kAlignByColumn) != 0;
  const bool one_axis = (plc_settings.setting_flags & plc_setting_flag::kAlignOneAxis) != 0;
  std::vector<align_party> references{reference};
  bool any = false;
  for (bool beside : {true, false}) {
    for (bool progress = true; progress;) {
      progress = false;
      for (align_party& e : entries) {
        if (e.done) continue;
        for (size_t r = 0; r < references.size() && !e.done; ++r) {
          const align_party ref = references[r];
          for (bool y_axis : {!by_column, by_column}) {
            const box_typ rb = party_box(ref), cb = party_box(e);
            if (beside && !(y_axis ? align_overlap(cb.ylo, cb.yhi, rb.ylo, rb.yhi) : align_overlap(cb.xlo, cb.xhi, rb.xlo, rb.xhi)))
              continue;
            int32_t rx = 0, ry = 0, ox = 0, oy = 0;
            align_point(ref, base, y_axis, &rx, &ry);
            align_point(e, base, y_axis, &ox, &oy);
            if (!try_align_offset(e, y_axis ? 0 : rx - ox, y_axis ? ry - oy : 0)) continue;
            e.done = true;
            if (one_axis) break;
          }
        }
        if (e.done) {
          references.push_back(e);
          progress = any = true;
        }
      }
    }
  }
  return any;
}

// A name's party: a super cluster by name, a member of one standing for
// its cluster, or a component.
bool party_named(const char* name, align_party* party) {
  *party = {};
  if (place_typ* c = find_component(name)) {
    const place_fp_typ* fp = component_fp_if_any(c);
    party->super = fp && !fp->super_cluster.empty() ? plc_find_super_cluster(fp->super_cluster.c_str()) : nullptr;
    party->component = c;
    return true;
  }
  party->super = plc_find_super_cluster(name);
  if (!party->super) return false;
  party->component = macro_base_component(*party->super);
  if (!party->component) {
    const std::vector<place_typ*> members = plc_cluster_members(*party->super);
    party->component = members.empty() ? nullptr : members.front();
  }
  return party->component != nullptr;
}

}  // namespace

int plc_align_word(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return 0;
  align_party reference;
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
    if (!party_named(token, &reference)) {
      emit_message("badRefComp", token);
      return 0;
    }
    if (base < 1 || base > 6) {
      emit_message("wrongAlignBase");
      return 0;
    }
  }
  // The selected components, a super cluster's members together as one.
  std::vector<align_party> entries;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->isSelected() || plc_component_locked(c) || c == reference.component) continue;
    align_party p;
    party_named(c->name(), &p);
    if (reference.component && (p.super ? p.super == reference.super : plc_same_super_cluster(c, reference.component)))
      continue;
    const bool known = p.super && std::any_of(entries.begin(), entries.end(),
                                              [&](const align_party& e) { return e.super == p.super; });
    if (!known) entries.push_back(p);
  }
  if (entries.empty()) {
    emit_message("selectionRequired", "align");
    return 0;
  }
  // Aligning refuses what breaks a rule, and says nothing of the places
  // it tried.
  const int saved = plc_engine.check_mask;
  plc_engine.check_mask = (saved | plc_check_option::kReject) & ~plc_check_option::kReport;
  bool moved = false;
  if (!reference.component) {
    // Against a line one command moves one party: the first selected.
    const align_party& p = entries.front();
    const box_typ b = party_box(p);
    const int32_t line = plc_settings.align_coordinate;
    const int32_t dx = base == 8 ? offset_to_line(b.xlo, b.xhi, line) : 0;
    const int32_t dy = base == 7 ? offset_to_line(b.ylo, b.yhi, line) : 0;
    moved = (dx || dy) && try_align_offset(p, dx, dy);
  } else {
    moved = align_to_references(reference, entries);
  }
  plc_engine.check_mask = saved;
  if (moved) plc_after_move();
  return 0;
}
