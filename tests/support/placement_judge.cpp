/*
 * Scores the placement of the design held in the global database. Two judges walk the component
 * list, each with its own test of which components stand on the board, and hand those to a shared
 * pairwise overlap count. That count runs last, so an overlap reaches first_fault only when the
 * walk recorded nothing. A design must be loaded and its rules compiled before either judge runs;
 * the file comparison does this itself, then judges one database before and after reading the
 * placement file.
 */
#include "support/placement_judge.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "place/commands/place_ops.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/model/place_checks.h"
#include "rules/compiled_rules.h"
#include "shell/load_design.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"

namespace fs = std::filesystem;

body_box body_box_of(const place_typ* c) {
  body_box b{};
  int zlo, zhi;
  component_bbox(c, &b.xlo, &b.ylo, &b.xhi, &b.yhi, &zlo, &zhi);
  return b;
}

// The comparisons are strict, so boxes that only share an edge do not meet: x ranges 0 to 10 and
// 10 to 20 fail on 10 < 10.
bool boxes_meet(const body_box& a, const body_box& b) {
  return a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi;
}

namespace {

bool through_hole(const place_typ* c) { return plc_image(plc_side_image(c, c->side)).mount_kind == 0; }

}  // namespace

bool bodies_may_meet(const place_typ* a, const place_typ* b) {
  return a->side == b->side || through_hole(a) || through_hole(b);
}

std::vector<place_typ*> all_components() {
  std::vector<place_typ*> all;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) all.push_back(c);
  return all;
}

namespace {

// boxes[i] belongs to standing[i], and j starts at i + 1 so that a pair is tried once: three
// bodies that all meet one another add 3, not 6.
void count_overlaps(const std::vector<place_typ*>& standing, placement_judgement& r) {
  std::vector<body_box> boxes;
  boxes.reserve(standing.size());
  for (const place_typ* c : standing) boxes.push_back(body_box_of(c));
  for (size_t i = 0; i < standing.size(); ++i)
    for (size_t j = i + 1; j < standing.size(); ++j)
      if (bodies_may_meet(standing[i], standing[j]) && boxes_meet(boxes[i], boxes[j])) {
        ++r.overlaps;
        if (r.first_fault.empty())
          r.first_fault = std::string(standing[i]->name()) + " overlaps " + standing[j]->name();
      }
}

// Case is ignored; a null or unlisted unit gives 0, meaning that the scale is not known.
double millimetres_per_unit(const char* unit) {
  struct named {
    const char* name;
    double mm;
  };
  for (const named& u : {named{"um", 0.001}, named{"mm", 1}, named{"cm", 10}, named{"mil", 0.0254},
                         named{"inch", 25.4}, named{"nm", 1e-6}})
    if (unit && strcasecmp(unit, u.name) == 0) return u.mm;
  return 0;
}

}  // namespace

int64_t placement_half_perimeter() {
  int64_t sum = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bool any = false;
    int64_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!t->isPinOrSmd() || !t->component()) continue;
      // The first counted pin sets all four bounds, since starting from 0 would stretch the box to
      // the origin. Pins at (300, 700) and (700, 700) add 400 + 0; a net with one pin adds 0.
      xlo = any ? std::min<int64_t>(xlo, t->x) : t->x;
      ylo = any ? std::min<int64_t>(ylo, t->y) : t->y;
      xhi = any ? std::max<int64_t>(xhi, t->x) : t->x;
      yhi = any ? std::max<int64_t>(yhi, t->y) : t->y;
      any = true;
    }
    if (any) sum += (xhi - xlo) + (yhi - ylo);
  }
  return sum;
}

placement_judgement judge_engine_placement() {
  placement_judgement r;
  r.length = placement_half_perimeter();
  std::vector<place_typ*> placed;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    ++r.components;
    // An unplaced component leaves the loop here, so its rule errors, keepouts and overlaps are
    // not counted.
    if (!plc_is_placed(c)) {
      if (r.first_fault.empty()) r.first_fault = std::string(c->name()) + " not placed";
      if (!(plc_check_component(c) & plc_violation_bits::kOffBoard)) ++r.left_on_board;
      continue;
    }
    placed.push_back(c);
    if (plc_check_component(c) & plc_violation_bits::kErrors) {
      ++r.rule_breaks;
      if (r.first_fault.empty()) r.first_fault = std::string(c->name()) + " breaks a placement rule";
    }
    const body_box b = body_box_of(c);
    // Side 1 is tried on the last layer, the other side on layer 1. A keepout with first_layer 0
    // covers every layer; otherwise both ends of its range count, so layer 4 is inside 3 to 4 but
    // outside 1 to 3.
    const int layer = c->side == 1 ? design_layer_count : 1;
    for (const plc_keepout_box& k : plc_keepout_list())
      if ((k.first_layer == 0 || (layer >= k.first_layer && layer <= k.last_layer)) &&
          boxes_meet(b, {k.xlo, k.ylo, k.xhi, k.yhi})) {
        ++r.on_keepouts;
        if (r.first_fault.empty()) r.first_fault = std::string(c->name()) + " on a keepout";
        // One hit is enough: on_keepouts counts components, not the keepouts they touch.
        break;
      }
  }
  r.placed = static_cast<int>(placed.size());
  count_overlaps(placed, r);
  return r;
}

placement_judgement judge_board_placement() {
  placement_judgement r;
  r.length = placement_half_perimeter();
  std::vector<place_typ*> on_board;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    ++r.components;
    const uint16_t v = plc_check_component(c);
    // This bit is tested before kErrors, so an off-board component adds no rule break, though it
    // can still fill first_fault.
    if (v & plc_violation_bits::kOffBoard) {
      if (r.first_fault.empty()) r.first_fault = std::string(c->name()) + " off the board";
      continue;
    }
    on_board.push_back(c);
    if (v & plc_violation_bits::kErrors) {
      ++r.rule_breaks;
      if (r.first_fault.empty()) r.first_fault = std::string(c->name()) + " breaks a placement rule";
    }
  }
  r.placed = static_cast<int>(on_board.size());
  count_overlaps(on_board, r);
  return r;
}

void load_design_quietly(const fs::path& design) {
  reset_startup_settings();
  startup.design_dir = design.parent_path().string();
  {
    output_capture quiet;
    reset_units();
    set_master_unit("MIL", 1);
    load_design(design.string().c_str());
    // As the command step does before a typed command: the checks read the
    // compiled rules.
    if (rule_cache_stale()) cache_rule_info();
  }
  plc_engine_reset();
}

designer_and_placed judge_placement_file(const fs::path& design, const fs::path& placement) {
  designer_and_placed r;
  design_builder db{0};
  load_design_quietly(design);
  const int32_t resolution = master_resolution();
  // With mil and 10 units per mil this is 0.0254 / 10 = 0.00254 mm. It stays 0 when the unit is
  // not listed or the resolution is not positive.
  if (resolution > 0) r.resolution_mm = millimetres_per_unit(master_unit_name()) / resolution;
  r.designer = judge_board_placement();
  // Starting at -1 makes a command that never sets the result count as not read. The second
  // judgement is made either way, so check read before using placed.
  int result = -1;
  run_command_line(("read placement " + placement.string()).c_str(), &result);
  r.read = result == 0;
  r.placed = judge_board_placement();
  return r;
}
