#include "place/model/place_checks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/shapes/shape_clearance.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/model/place_model.h"
#include "place/model/place_rules.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"

namespace {

std::unordered_map<const place_typ*, uint16_t>& words() {
  static auto* w = new std::unordered_map<const place_typ*, uint16_t>;
  return *w;
}

struct comp_box {
  int32_t xlo, ylo, xhi, yhi;
};

bool box_of(const place_typ* c, comp_box& b) {
  int zlo = 0, zhi = 0;
  return component_bbox(c, &b.xlo, &b.ylo, &b.xhi, &b.yhi, &zlo, &zhi);
}

// The placement area: the placement boundary, else the board's.
comp_box placement_area() {
  const design_box d = plc_boundary_set() ? plc_boundary : pcb_boundary_box();
  return {d.xlo, d.ylo, d.xhi, d.yhi};
}

bool off_board(const comp_box& b) {
  const comp_box a = placement_area();
  if (a.xhi <= a.xlo || a.yhi <= a.ylo) return false;
  return b.xlo < a.xlo || b.ylo < a.ylo || b.xhi > a.xhi || b.yhi > a.yhi;
}

// The gap between two boxes; negative when they overlap.
int64_t box_gap(const comp_box& a, const comp_box& b) {
  const int64_t dx = std::max<int64_t>(int64_t{a.xlo} - b.xhi, int64_t{b.xlo} - a.xhi);
  const int64_t dy = std::max<int64_t>(int64_t{a.ylo} - b.yhi, int64_t{b.ylo} - a.yhi);
  return std::max(dx, dy);
}

bool layers_meet(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

// Two components' pads closer than the clearance (or touching): boxes
// that come that close are only a hint, round pads side by side may not.
bool pads_too_close(const place_typ* a, const place_typ* b, int32_t clearance) {
  for (const term_typ* p = a->pins; p; p = p->next_in_list)
    for (const shape_typ* s = p->shape; s; s = s->next)
      for (const term_typ* q = b->pins; q; q = q->next_in_list)
        for (const shape_typ* t = q->shape; t; t = t->next)
          if (layers_meet(s, t) && shapes_within_clearance(s, t, clearance)) return true;
  return false;
}

bool too_close(const place_typ* c, const comp_box& box) {
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next) {
    if (o == c || o->side != c->side) continue;
    comp_box other;
    if (!box_of(o, other)) continue;
    const int32_t clearance = std::max(plc_body_clearance(c, o, c->side), 0);
    if (box_gap(box, other) >= clearance) continue;
    if (pads_too_close(c, o, clearance)) return true;
  }
  return false;
}

// A rotation of whole quarter turns that the rule does not permit; any
// other rotation is not judged.
bool orientation_refused(const place_typ* c) {
  const uint8_t rule = plc_component_orient_rule(c, c->side);
  if (!rule || (rule & 0x10) || rule == 0xff) return false;
  if (c->rotation % 100 != 0) return false;
  const int degrees = c->rotation / 100;
  if (degrees % 90 != 0) return false;
  const int quarter = degrees / 90;
  const uint8_t own = static_cast<uint8_t>(1u << quarter);
  const uint8_t axis = quarter % 2 == 0 ? 0x40 : 0x80;  // horizontal: 0 and 180
  return !(rule & own) && !(rule & axis);
}

std::string text(const char* key, const char* a1 = nullptr) {
  char* t = message_text(key, a1);
  std::string out = t ? t : "";
  delete[] t;
  return out;
}

}  // namespace

uint16_t plc_check_component(const place_typ* c) {
  using namespace plc_violation_bits;
  uint16_t v = 0;
  comp_box box;
  const bool has_box = box_of(c, box);
  if (has_box && off_board(box)) return kOffBoard;
  if (has_box && too_close(c, box)) v |= kOverlap;
  if (!is_ic_mode()) {
    const int permitted = plc_component_permitted_side(c);
    if (permitted != 2 && permitted != c->side) v |= kSide;
  }
  if (orientation_refused(c)) v |= kOrient;
  return v;
}

uint16_t plc_violation_flags(const place_typ* c) {
  auto it = words().find(c);
  return it == words().end() ? 0 : it->second;
}

void plc_print_comp_violations(const place_typ* c, uint16_t bits) {
  using namespace plc_violation_bits;
  if (bits & kOffBoard) {
    emit_message("offBoardComp", c->name());
    return;
  }
  struct item {
    uint16_t bit;
    const char* key;
  };
  static const item errors[] = {{kKeepout, "onKeepout"},   {kOverlap, "overlapComp"},  {kSide, "violateSide"},
                                {kOrient, "violateOrient"}, {kHeight, "violateHeight"}, {kOverheat, "overheatRoom"},
                                {kRoom, "violateRoom"},    {kRoute, "violateRoute"},   {kPower, "violatePower"}};
  static const item warnings[] = {{kOffPower, "offPower"}, {kOffGrid, "offPlaceGrid"}, {kOffRoom, "offRoom"}};
  auto line = [&](const char* head, const char* key, const item* list, size_t n) {
    std::vector<std::string> parts{text(head, c->name())};
    for (size_t i = 0; i < n; ++i)
      if (bits & list[i].bit) parts.push_back(text(list[i].key));
    parts.resize(10);
    emit_message(key, parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parts[3].c_str(), parts[4].c_str(),
                 parts[5].c_str(), parts[6].c_str(), parts[7].c_str(), parts[8].c_str(), parts[9].c_str());
  };
  if (bits & kErrors) line("errorComp", "compErrors", errors, std::size(errors));
  if (bits & 0xf000) line("warningComp", "compWarnings", warnings, std::size(warnings));
}

int plc_check(bool selected_only) {
  int with_errors = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (selected_only && !c->isSelected()) continue;
    const uint16_t v = plc_check_component(c);
    words()[c] = v;
    if (v) plc_print_comp_violations(c, v);
    if (v & plc_violation_bits::kErrors) ++with_errors;
  }
  return with_errors;
}

void plc_reset_violations() { words().clear(); }
