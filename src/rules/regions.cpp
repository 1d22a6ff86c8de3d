/*
 * Keeps the list of rule regions and answers which rule holds at a point, by laying the rules of
 * the regions there over one another: plain regions first, then class regions, then net regions.
 * Wires are split where they cross region boxes, so that a piece can take the region's width.
 * Combined rules are cached and a tile index lists the regions by area; both depend on the region
 * list, so a change to it has to drop them. Undo snapshots hold pointers to live regions, which is
 * why a region removed by command stays allocated while undo records.
 */
#include "rules/regions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/rule_answer_epoch.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "geometry/octagon.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_holder.h"
#include "runtime/pool.h"
#include "database/zones/zone.h"
#include "runtime/display_hooks.h"
#include "database/routing/net_merge.h"
#include "database/routing/wire_grid.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "rules/rule_snapshot.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "selection/selection.h"
#include "undo/undo_commands.h"

bool regions_present = false;
bool region_or_image_rules_present = false;

namespace {
// The creation counter and the generated-name buffer live for the run of
// one design.
int region_sequence = 0;
char auto_name[32] = "AutoRegion1";
// Goes on with the first new_region, and off when forget_region empties the list, on a reset, or
// when refresh_region_rule_caches finds no region.
bool region_rules_on = false;

rule_region* last_region() {
  rule_region* r = rule_region_list;
  while (r && r->next) r = r->next;
  return r;
}

// The rules the lookups combined, kept until the regions change so that the
// callers may hold them for the duration of one query; equal combinations
// share one record.
struct combined_rule {
  rule_typ* rule;
  // True when the segment lists are copies made by overlay; otherwise they are shared with the
  // source rule and must not be freed with this record.
  bool owns_segments;
};
std::vector<combined_rule> combined_rules;

// Every change to the region list passes here or through new_region: the
// clearances remembered per shape are kept only while no region exists.
void drop_combined_rules() {
  // The raised epoch marks answers remembered elsewhere as out of date. The records freed below
  // are the ones combine_regions_at returned, so no caller may hold such a pointer across a region
  // change.
  ++rule_answer_epoch;
  region_index_changed();
  for (combined_rule& c : combined_rules) {
    if (c.owns_segments) rule_typ::free_segment_lists(c.rule);
    rule_typ::destroy(c.rule);
  }
  combined_rules.clear();
}

constexpr uint32_t kSegmentOffBits = rule_flag_bits::kParallelNoiseOff | rule_flag_bits::kParallelSegmentOff |
                                     rule_flag_bits::kTandemNoiseOff | rule_flag_bits::kTandemSegmentOff;

// An overlay that never trims a segment list shared with another rule: a
// source that switches segments off first gives the target lists of its own.
void overlay(combined_rule& target, const rule_typ* source) {
  if ((source->rule_flags & kSegmentOffBits) && !target.owns_segments) {
    target.rule->parallel_segments = copy_segment_list(target.rule->parallel_segments);
    target.rule->tandem_segments = copy_segment_list(target.rule->tandem_segments);
    target.owns_segments = true;
  }
  rule_typ::merge(target.rule, source, &default_rule(), false);
}

// One accumulator of the lookup: the region rules of one precedence level.
struct accumulator {
  combined_rule acc{nullptr, false};
  int winner = -1;

  // The region with the higher sequence wins, whichever comes first. For 2 then 5, rule 5 is laid
  // over 2; for 5 then 2, a clone of 2 is made and the accumulated 5 laid over it, which gives the
  // same values.
  void add(const rule_region* region, const rule_typ* rule) {
    if (!acc.rule) {
      acc.rule = rule_typ::clone(rule);
      winner = region->sequence;
      return;
    }
    if (region->sequence > winner) {
      overlay(acc, rule);
      winner = region->sequence;
      return;
    }
    // The earlier winner stands: the loser only fills the gaps.
    combined_rule under{rule_typ::clone(rule), false};
    overlay(under, acc.rule);
    if (acc.owns_segments) rule_typ::free_segment_lists(acc.rule);
    rule_typ::destroy(acc.rule);
    acc = under;
  }
};

bool applies_to(const rule_region* region, const net_typ* net, accumulator** slot, accumulator* plain,
                accumulator* by_class, accumulator* by_net) {
  // The net is tested before the class, so a region with both counts as a net region. A query
  // without a net gets nothing from either kind, and a region with neither counts as plain unless
  // kNotPlain is set.
  if (region->net) {
    *slot = by_net;
    return net && region->net == net;
  }
  if (region->cls) {
    *slot = by_class;
    return net && net_in_class(net, region->cls);
  }
  *slot = plain;
  return !(region->flags & region_flag_bits::kNotPlain);
}

// Region shapes hold area; a polygon region's outline paths only mark where
// wires are cut.
bool area_shape(const shape_typ* s) { return !s->pathOutline(); }

bool inside_design(int32_t x, int32_t y) {
  return x >= design_bounds.xlo && x <= design_bounds.xhi && y >= design_bounds.ylo && y <= design_bounds.yhi;
}

// The combination of the regions at the point; none when none contributes.
rule_typ* combine_regions_at(int32_t x, int32_t y, int layer, const net_typ* net, bool snap, bool* contributed) {
  accumulator plain, by_class, by_net;
  for (const rule_region* r = rule_region_list; r; r = r->next)
    for (const shape_typ* s = r->shapes; s; s = s->next) {
      if (!r->rule || !area_shape(s) || layer < s->zlo || layer > s->zhi) continue;
      const box_typ b = region_box(s, layer, snap);
      if (x < b.xlo || x > b.xhi || y < b.ylo || y > b.yhi) continue;
      // With snapping, the snapped box stands for the whole shape. Without it, the box is a quick
      // rejection and the exact outline decides, which matters for shapes that do not fill their
      // box.
      if (!snap && !s->contains(x, y)) continue;
      accumulator* slot = nullptr;
      if (applies_to(r, net, &slot, &plain, &by_class, &by_net)) slot->add(r, r->rule);
      break;  // one shape of a region is enough
    }
  accumulator* levels[] = {&plain, &by_class, &by_net};
  combined_rule result{nullptr, false};
  // From general to specific, so the later level wins. Plain width 8 and clearance 6, class width
  // 10 and net clearance 5 combine to width 10 and clearance 5.
  for (accumulator* a : levels) {
    if (!a->acc.rule) continue;
    if (!result.rule) {
      result = a->acc;
      // Ownership passes to result; the emptied accumulator is skipped by the clean-up loop, which
      // would otherwise free the rule being returned.
      a->acc = {nullptr, false};
      continue;
    }
    overlay(result, a->acc.rule);
  }
  for (accumulator* a : levels)
    if (a->acc.rule) {
      if (a->acc.owns_segments) rule_typ::free_segment_lists(a->acc.rule);
      rule_typ::destroy(a->acc.rule);
    }
  if (contributed) *contributed = result.rule != nullptr;
  if (!result.rule) return nullptr;
  // An equal record already in the cache is returned and the new one freed, so equal combinations
  // give the same pointer and the cache grows with distinct rules, not with queries.
  for (const combined_rule& c : combined_rules)
    if (rule_typ::same_content(c.rule, result.rule)) {
      if (result.owns_segments) rule_typ::free_segment_lists(result.rule);
      rule_typ::destroy(result.rule);
      return c.rule;
    }
  combined_rules.push_back(result);
  return result.rule;
}

// Whether the region's rule applies to the net's wires.
bool region_applies_to_net(const rule_region* region, const net_typ* net) {
  if (region->net) return region->net == net;
  if (region->cls) return net_in_class(net, region->cls);
  return true;
}

// The orthogonal or 45-degree path shapes that a cut may split.
bool cuttable(const shape_typ* s) {
  if (!s || !s->isPath()) return false;
  // For a path, xsize and ysize are the far end point, and the 64-bit differences cannot overflow
  // at large coordinates. A step of 30, -30 passes and 30, 20 does not; at such a slope the
  // crossing with a box side may fall between integer coordinates.
  const int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
  return dx == 0 || dy == 0 || dx == dy || dx == -dy;
}

// Splits the wire of the shape at the point of its centre line (not at its
// ends) with a junction terminal there; the piece after the point becomes
// a wire of its own.  The new wire, or none.
wire_typ* split_wire_at(shape_typ* shape, int32_t x, int32_t y) {
  wire_typ* wire = shape->wire();
  if (!wire || (x == shape->xpt && y == shape->ypt) || (x == shape->xsize && y == shape->ysize)) return nullptr;
  bool found = false, created = false;
  term_typ* joint = get_terminal(x, y, shape->zlo, 2, wire->net(), &found, &created, 0);
  if (!joint || joint == wire->from || joint == wire->to) return nullptr;
  if (make_tjunction(shape, joint, false, nullptr) != 1) return nullptr;
  if (log_level > 2) out_printf("##seperate at x=%d y=%d \n", x, y);
  // The piece after the joint is the wire that starts there.
  for (wire_typ* w = wire->net() ? wire->net()->first_wire : nullptr; w; w = w->next_in_net)
    if (w != wire && w->from == joint && w->shape && w->shape->xpt == x && w->shape->ypt == y) return w;
  return nullptr;
}

// Where the shape's centre line crosses the vertical line x = c (or the
// horizontal line y = c), strictly between the shape's ends.
bool crossing(const shape_typ* s, bool vertical_line, int32_t c, int32_t* x, int32_t* y) {
  const int64_t x0 = s->xpt, y0 = s->ypt, x1 = s->xsize, y1 = s->ysize;
  if (vertical_line) {
    // A shape parallel to the line, or one that only touches it with an end, does not cross. From
    // (0,0) to (100,100), c = 40 gives (40,40), while c = 100 gives nothing.
    if (x0 == x1 || c <= std::min(x0, x1) || c >= std::max(x0, x1)) return false;
    *x = c;
    *y = static_cast<int32_t>(y0 + (c - x0) * (y1 - y0) / (x1 - x0));
  } else {
    if (y0 == y1 || c <= std::min(y0, y1) || c >= std::max(y0, y1)) return false;
    *y = c;
    *x = static_cast<int32_t>(x0 + (c - y0) * (x1 - x0) / (y1 - y0));
  }
  return true;
}

// Cuts the wire's shapes at the sides of the box (on the layer); the wires
// made of the pieces after each cut are added to the list.
void cut_wire_at_box(wire_typ* wire, const box_typ& box, std::vector<wire_typ*>* pieces) {
  // A split changes the chain being walked, so the scan starts again from the wire's first shape.
  // It ends because the cut point becomes an end of the pieces, and crossing does not count ends.
  // The piece split off is not scanned here; the callers do that.
  bool again = true;
  while (again) {
    again = false;
    for (shape_typ* s = wire->shape; s && !again; s = s->next) {
      if (!cuttable(s)) continue;
      const struct {
        bool vertical;
        int32_t c, lo, hi;
      } sides[] = {{true, box.xlo, box.ylo, box.yhi},
                   {true, box.xhi, box.ylo, box.yhi},
                   {false, box.ylo, box.xlo, box.xhi},
                   {false, box.yhi, box.xlo, box.xhi}};
      for (const auto& side : sides) {
        int32_t x, y;
        if (!crossing(s, side.vertical, side.c, &x, &y)) continue;
        const int32_t along = side.vertical ? y : x;
        // crossing works with the endless line, so a hit beyond the side's own span is dropped:
        // with a box of 0 to 100, meeting x = 100 at y = 150 is no cut.
        if (along < side.lo || along > side.hi) continue;
        if (wire_typ* added = split_wire_at(s, x, y)) {
          pieces->push_back(added);
          again = true;  // the shape chain changed: look at the wire again
          break;
        }
      }
    }
  }
}

void cut_wire_pieces(wire_typ* wire, std::vector<wire_typ*>* pieces) {
  if (!wire || !wire->shape || wire->shieldKind() != 0) return;
  const net_typ* net = wire->net();
  // A new piece goes back on the work list, because it may still cross the far side of the same
  // region or another region. pieces receives the new wires but not the original one.
  std::vector<wire_typ*> todo{wire};
  while (!todo.empty()) {
    wire_typ* w = todo.back();
    todo.pop_back();
    for (const rule_region* r = rule_region_list; r; r = r->next) {
      if (!r->rule || !region_applies_to_net(r, net)) continue;
      for (const shape_typ* rs = r->shapes; rs; rs = rs->next) {
        if (!area_shape(rs) || w->layer < rs->zlo || w->layer > rs->zhi) continue;
        std::vector<wire_typ*> made;
        cut_wire_at_box(w, region_box(rs, w->layer, false), &made);
        for (wire_typ* m : made) {
          pieces->push_back(m);
          todo.push_back(m);
        }
      }
    }
  }
}

void unlink_region(rule_region* region) {
  ++rule_answer_epoch;
  for (rule_region** p = &rule_region_list; *p; p = &(*p)->next)
    if (*p == region) {
      *p = region->next;
      region->next = nullptr;
      return;
    }
}

// Regions taken out of the list while undo records are made: kept for the
// run, since a snapshot may link them in again.
std::vector<rule_region*>& retired_regions() {
  static auto* retired = new std::vector<rule_region*>;
  return *retired;
}

void unindex_region(rule_region* region) {
  for (shape_typ* s = region->shapes; s; s = s->next)
    if (s->zoned()) unzone_shape(s);
  region->indexed = false;
}

void retire_region(rule_region* region) {
  unlink_region(region);
  unindex_region(region);
  if (std::find(retired_regions().begin(), retired_regions().end(), region) == retired_regions().end())
    retired_regions().push_back(region);
  drop_combined_rules();
}

// Takes the region out of the list: freed, or kept while undo records it.
void discard_region(rule_region* region) {
  // A snapshot holds the region's address and links it in again on undo, so freeing it while undo
  // records would leave that address dangling.
  if (ZORUndo_recording_active) {
    retire_region(region);
    return;
  }
  unlink_region(region);
  delete_region(region);
}

void clear_region_marks() {
  rule_region_list = nullptr;
  regions_present = false;
  region_rules_on = false;
  drop_combined_rules();
}
}  // namespace

rule_region* find_region(const char* name) {
  if (!name) return nullptr;
  for (rule_region* r = rule_region_list; r; r = r->next)
    if (r->name && std::strcmp(r->name, name) == 0) return r;
  return nullptr;
}

rule_region* new_region(const char* name) {
  if (!name) return new_auto_region();
  auto* r = new rule_region;
  r->name = string_arena_add(name);
  // Sequences rise with creation, which makes the newer region win over an older one of the same
  // precedence level.
  r->sequence = ++region_sequence;
  region_rules_on = true;
  ++rule_answer_epoch;
  region_index_changed();
  if (rule_region* last = last_region()) last->next = r;
  else rule_region_list = r;
  return r;
}

rule_region* new_auto_region() {
  constexpr size_t kPrefix = 10;  // "AutoRegion"
  // An empty list reuses the current name and a non-empty one counts on, however its regions were
  // named: after one named region the first generated name is AutoRegion2.
  if (rule_region_list) {
    const long n = std::strtol(auto_name + kPrefix, nullptr, 10);
    std::snprintf(auto_name + kPrefix, sizeof auto_name - kPrefix, "%ld", n + 1);
  }
  return new_region(auto_name);
}

// Does not unlink: the caller takes the region out of the list first or, as reset_regions does,
// resets the head afterwards. Shapes leave the zone index before they are deleted, or the index
// would keep pointers to freed shapes.
void delete_region(rule_region* region) {
  if (!region) return;
  for (shape_typ* s = region->shapes; s;) {
    shape_typ* n = s->next;
    if (s->zoned()) unzone_shape(s);
    // The shapes share their region's rule: it goes once, below.
    s->keepRule(nullptr);
    delete_shape(s);
    s = n;
  }
  if (region->given) delete_shape(region->given);
  rule_typ::destroy(region->rule);
  delete region;
  drop_combined_rules();
}

// Returns 0 when done, 1 when the name is unknown and -1 when the question about deleting all
// regions is declined. The name is matched without regard to case, unlike in find_region, and is
// not used when one is false.
int forget_region(const char* name, bool one) {
  if (one) {
    rule_region* found = nullptr;
    for (rule_region* r = rule_region_list; r && !found; r = r->next)
      if (name && r->name && strcasecmp(r->name, name) == 0) found = r;
    if (!found) {
      emit_message("unknownObjectType", "region", name ? name : "");
      token_error_context_off();
      return 1;
    }
    discard_region(found);
    if (!rule_region_list) region_rules_on = false;
    invalidate_rule_cache();
    if (!router_view_hold) repaint_view(2);
    return 0;
  }
  if (confirm_message("okToDeleteAllRegions") != 0) return -1;
  while (rule_region_list) discard_region(rule_region_list);
  clear_region_marks();
  region_or_image_rules_present = false;
  invalidate_rule_cache();
  repaint_view(2);
  return 0;
}

void enter_region_index(rule_region* region) {
  if (!region || region->indexed) return;
  region_index_changed();
  for (shape_typ* s = region->shapes; s; s = s->next)
    if (!s->zoned()) zone_add_shape(s);
  region->indexed = true;
}

bool overlaps_region_shape(const shape_typ* shape, const rule_region* region) {
  if (!region || !shape) return false;
  for (const shape_typ* s = region->shapes; s; s = s->next)
    if (shape->zhi >= s->zlo && s->zhi >= shape->zlo && shape->meets(*s)) return true;
  return false;
}

bool overlaps_any_region(const shape_typ* shape) {
  for (const rule_region* r = rule_region_list; r; r = r->next)
    if (overlaps_region_shape(shape, r)) return true;
  return false;
}

box_typ region_box(const shape_typ* region_shape, int layer, bool snap) {
  box_typ b(region_shape->xlo, region_shape->ylo, region_shape->xhi, region_shape->yhi);
  if (snap) snap_box_to_wire_grid(&b.xlo, &b.ylo, &b.xhi, &b.yhi, layer, 0, snap_mode::kUp);
  return b;
}

bool shape_crosses_region_edge(const shape_typ* shape, bool snap) {
  if (!shape) return false;
  const int layer = shape->zlo;
  for (const rule_region* r = rule_region_list; r; r = r->next)
    for (const shape_typ* s = r->shapes; s; s = s->next) {
      if (!area_shape(s) || layer < s->zlo || layer > s->zhi) continue;
      const box_typ b = region_box(s, layer, snap);
      if (shape->xlo > b.xhi || b.xlo > shape->xhi || shape->ylo > b.yhi || b.ylo > shape->yhi) continue;
      // Lying wholly within the box is no crossing; sticking out of it or covering it is. For a
      // box from 0 to 100, a shape from 20 to 60 does not cross and one from 90 to 110 does.
      // Touching counts as contact, so 100 to 120 crosses too.
      const bool x_inside = shape->xlo >= b.xlo && shape->xhi <= b.xhi;
      const bool y_inside = shape->ylo >= b.ylo && shape->yhi <= b.yhi;
      if (!(x_inside && y_inside)) return true;
    }
  return false;
}

bool point_on_region_edge(int32_t x, int32_t y, int layer) {
  for (const rule_region* r = rule_region_list; r; r = r->next)
    for (const shape_typ* s = r->shapes; s; s = s->next) {
      if (!area_shape(s) || layer < s->zlo || layer > s->zhi) continue;
      // Other lookups here use the raw or the grid-snapped box, so a side of either counts.
      for (bool snap : {false, true}) {
        const box_typ b = region_box(s, layer, snap);
        if (x < b.xlo || x > b.xhi || y < b.ylo || y > b.yhi) continue;
        if (x == b.xlo || x == b.xhi || y == b.ylo || y == b.yhi) return true;
      }
    }
  return false;
}

rule_typ* combined_region_rule_at(int32_t x, int32_t y, int layer, const net_typ* net, bool snap) {
  // Null means that no region rule applies: none exists, the point is off the design, or no region
  // there fits the net. The returned record belongs to the cache and must not be freed by the
  // caller.
  if (!rule_regions_exist() || !inside_design(x, y)) return nullptr;
  return combine_regions_at(x, y, layer, net, snap, nullptr);
}

const rule_typ* region_layer_rule_at(int32_t x, int32_t y, int layer, bool with_widths, const net_typ* net) {
  // Holds the last combination of layer and region rules. A later call that finds a region frees
  // it, so a caller must finish with the result, or copy it, before asking again.
  static combined_rule scratch{nullptr, false};
  layer_typ* rec = layer_record(layer);
  const rule_typ* base = rec && rec->working_rule ? rec->working_rule
                         : rec && rec->layer_rule ? rec->layer_rule
                                                  : &design_default_rule();
  const rule_typ* result = base;
  bool contributed = false;
  if (region_rules_active() && inside_design(x, y)) {
    if (const rule_typ* regions = combine_regions_at(x, y, layer, net, false, &contributed)) {
      if (scratch.rule) {
        if (scratch.owns_segments) rule_typ::free_segment_lists(scratch.rule);
        rule_typ::destroy(scratch.rule);
      }
      // The layer's rule forms the ground and the regions go over it, so values the regions leave
      // open come from the layer.
      scratch = {rule_typ::clone(base), false};
      overlay(scratch, regions);
      result = scratch.rule;
    }
  }
  if (with_widths && rec) {
    // The layer's current values are no longer what the wire's compile left.
    ++rule_answer_epoch;
    const double factor = rule_scale;
    // A factor of 0 means no scaling. The product is truncated: 7 at a factor of 1.5 gives 10.
    auto scale = [factor](int32_t v) { return factor != 0.0 ? static_cast<int32_t>(v * factor) : v; };
    const rule_typ* own = rec->layer_rule ? rec->layer_rule : base;
    rec->current_clearance = scale(base->clearance[RULE_WIRE][RULE_WIRE]);
    const int32_t width = result->width > 0 ? result->width : own->width;
    int32_t clearance = scale(result->clearance[RULE_WIRE][RULE_WIRE]);
    if (clearance <= 0) clearance = scale(own->clearance[RULE_WIRE][RULE_WIRE]);
    if (contributed && clearance > rec->current_clearance) rec->current_clearance = clearance;
    rec->current_width = width;
    rec->current_pitch = width + clearance;
    // Integer division gives 3 for a width of 7 and also for 8.
    rec->current_half_width = (width + 1) / 2 - 1;
  }
  return result;
}

bool region_rules_active() { return region_rules_on; }

void cut_wire_at_regions(wire_typ* wire) {
  std::vector<wire_typ*> pieces;
  cut_wire_pieces(wire, &pieces);
}

void cut_wires_at_region(rule_region* region, bool skip_if_done) {
  if (!region || !region->rule) return;
  if (skip_if_done && (region->flags & region_flag_bits::kWiresCut)) return;
  for (const shape_typ* rs = region->shapes; rs; rs = rs->next) {
    if (!area_shape(rs)) continue;
    const box_typ box = region_box(rs, rs->zlo, false);
    // The wires are gathered, without repeats, before a cut is made, because splitting changes the
    // shapes and wires the zone search is walking.
    std::vector<wire_typ*> wires;
    ZoneSearch* z = zone_search_box(box.xlo, box.ylo, box.xhi, box.yhi, rs->zlo, 0, OBJ_WIRE);
    while (shape_typ* s = zone_search_next(z))
      if (s->objKind() == OBJ_WIRE && s->wire() && s->zlo >= rs->zlo && s->zlo <= rs->zhi &&
          std::find(wires.begin(), wires.end(), s->wire()) == wires.end())
        wires.push_back(s->wire());
    z->release();
    for (wire_typ* w : wires) {
      if (w->shieldKind() != 0 || !region_applies_to_net(region, w->net())) continue;
      std::vector<wire_typ*> made;
      cut_wire_at_box(w, box, &made);
      // made grows while it is walked, so it goes by index: a push_back may move the storage and
      // would break an iterator. Pieces of pieces are thus reached too.
      for (size_t i = 0; i < made.size(); ++i) cut_wire_at_box(made[i], box, &made);
    }
  }
  region->flags |= region_flag_bits::kWiresCut;
}

void cut_all_regions() {
  for (rule_region* r = rule_region_list; r; r = r->next) cut_wires_at_region(r, false);
}

void apply_region_widths(wire_typ* wire, std::vector<wire_typ*>* made) {
  if (!rule_regions_exist() || !wire || !wire->shape) return;
  // The list starts with the wire itself, so the loop below treats the shortened original like the
  // new pieces; it is left out again when made is filled.
  std::vector<wire_typ*> pieces{wire};
  cut_wire_pieces(wire, &pieces);
  for (wire_typ* w : pieces) {
    const shape_typ* first = w->shape;
    if (!first) continue;
    // An end of a piece may lie exactly on a region side, which counts as inside for the pieces on
    // both sides of the cut, so the middle of the first shape is asked instead. The sum is taken
    // in 64 bits, since two large coordinates could overflow 32.
    const int32_t mx = static_cast<int32_t>((static_cast<int64_t>(first->xpt) + first->xsize) / 2);
    const int32_t my = static_cast<int32_t>((static_cast<int64_t>(first->ypt) + first->ysize) / 2);
    // Only a region that gives a width changes the piece: elsewhere the
    // wire keeps the width its own rules gave it (the layer's rule would
    // take a net's or a class's width away).
    const rule_typ* region = combined_region_rule_at(mx, my, w->layer, w->net(), false);
    const int32_t width = region ? region->width : -1;
    if (width <= 0 || width == w->width) continue;
    const bool zoned = first->zoned();
    w->width = width;
    for (shape_typ* s = w->shape; s; s = s->next) {
      // The shape leaves the index before its box changes and goes back after updateBox, so the
      // index does not keep an outdated extent.
      if (zoned) unzone_shape(s);
      s->setDiameter(width);
      s->updateBox();
      if (zoned) zone_add_shape(s);
    }
  }
  if (made) made->insert(made->end(), pieces.begin() + 1, pieces.end());
}

void apply_region_widths(wire_typ* const* wires, int count) {
  for (int i = 0; i < count; ++i) apply_region_widths(wires[i], nullptr);
}

void refresh_region_rule_caches(bool only_if_active) {
  if (only_if_active && !region_rules_on) return;
  region_rules_on = rule_region_list != nullptr;
  for (rule_region* r = rule_region_list; r; r = r->next)
    for (shape_typ* s = r->shapes; s; s = s->next) s->keepRule(r->rule);
  drop_combined_rules();
}

// -- the region tile index ----------------------------------------------------------------

namespace {

// A cell of a tile's region list.
struct region_link {
  region_link* next;
  const rule_region* region;
};

RegionManager* the_region_manager = nullptr;

// The octagon of a box, in the tiling's doubled units.
octagon_bounds octagon_of_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  // The last two ranges bound y - x and x + y at the box corners, so they do not clip it. The box
  // 10, 20, 30, 40 gives x 20 to 60, y 40 to 80, y - x from -10 to 30 and x + y from 30 to 70.
  octagon_bounds o;
  o.xlo = 2 * xlo, o.xhi = 2 * xhi, o.ylo = 2 * ylo, o.yhi = 2 * yhi;
  o.alo = ylo - xhi, o.ahi = yhi - xlo, o.blo = xlo + ylo, o.bhi = xhi + yhi;
  return o;
}

// Read once, at start-up.
bool region_debug_asked() {
  static const bool asked = std::getenv("REGION_DEBUG") != nullptr;
  return asked;
}

}  // namespace

RegionManager::RegionManager() : links_(new typed_pool("RegionManagerLinks", sizeof(region_link), 500)) {
  region_debug_asked();
}

RegionManager::~RegionManager() {
  // The holder may point at the plane, so it lets go before the plane is deleted.
  if (plane_) space_tile_holder().release(plane_);
  delete plane_;
  delete links_;
}

void RegionManager::build() {
  const int layers = design_layer_count;
  // Layers count from 1, hence the extra record. A plane with enough records is emptied and used
  // again.
  if (!plane_ || plane_->recordCount() < layers + 1) {
    if (plane_) space_tile_holder().release(plane_);
    delete plane_;
    plane_ = new SpaceTilePlane(layers + 1);
  } else {
    plane_->reset();
  }
  // The tiles' region lists live in this pool, so it is reset together with the plane that points
  // into it.
  links_->reset();
  if (region_debug_asked()) space_tile_holder().set(plane_);
  else space_tile_holder().release(plane_);
  const design_box& b = design_bounds;
  for (int i = 1; i <= layers; ++i) {
    plane_->setLayerRange(i, i, i, 3);
    if (SpaceTile* t = plane_->newRecordTile(b.xlo, b.ylo, b.xhi, b.yhi, i)) t->userData1 = nullptr;
  }
  for (const rule_region* r = rule_region_list; r; r = r->next)
    for (const shape_typ* s = r->shapes; s; s = s->next)
      for (int l = std::max<int>(s->zlo, 1); l <= std::min<int>(s->zhi, layers); ++l) {
        SpaceTile* chain = plane_->collect(octagon_of_box(s->xlo, s->ylo, s->xhi, s->yhi), l, false, false);
        for (SpaceTile* t = chain; t; t = t->next) {
          t->state &= static_cast<uint8_t>(~space_state::kCollected);
          bool listed = false;
          // The tile's user pointer serves as the first link, so an empty list and an append are
          // one case. The walk stops at the end, where the new cell keeps the order of the region
          // list, or after an entry for the same region, left by another of its shapes.
          region_link** tail = reinterpret_cast<region_link**>(&t->userData1);
          for (; *tail && !listed; tail = &(*tail)->next) listed = (*tail)->region == r;
          if (listed) continue;
          auto* cell = static_cast<region_link*>(links_->alloc());
          cell->next = nullptr;
          cell->region = r;
          *tail = cell;
        }
      }
  built_ = true;
}

void RegionManager::ensure_built() {
  if (!built_) build();
}

std::vector<const rule_region*> RegionManager::regions_at(int32_t x, int32_t y, int layer) const {
  std::vector<const rule_region*> out;
  // This does not build the index: call ensure_built first, or the answer is empty. The regions
  // found are candidates by bounding box, not filtered by rule, net or exact outline.
  if (!built_ || !plane_) return out;
  SpaceTile* chain = plane_->collect(octagon_of_box(x, y, x, y), layer, false, false);
  for (SpaceTile* t = chain; t; t = t->next) {
    t->state &= static_cast<uint8_t>(~space_state::kCollected);
    for (const region_link* c = static_cast<const region_link*>(t->userData1); c; c = c->next)
      if (std::find(out.begin(), out.end(), c->region) == out.end()) out.push_back(c->region);
  }
  return out;
}

RegionManager& region_manager() {
  if (!the_region_manager) the_region_manager = new RegionManager;
  return *the_region_manager;
}

void region_index_changed() {
  if (the_region_manager) the_region_manager->clear();
}

void reset_regions() {
  for (rule_region* r = rule_region_list; r;) {
    rule_region* next = r->next;
    delete_region(r);
    r = next;
  }
  // delete_region does not unlink, so the list head still points at a freed region until this
  // clears it.
  clear_region_marks();
  region_sequence = 0;
  std::strcpy(auto_name, "AutoRegion1");
  region_or_image_rules_present = false;
}

namespace {

class region_snapshot : public state_snapshot {
 public:
  region_snapshot() {
    std::memcpy(auto_name_, auto_name, sizeof auto_name);
    for (rule_region* r = rule_region_list; r; r = r->next) {
      saved_region saved{r, {}, r->given, r->direction, r->net, r->cls, r->class_to_class, r->indexed, r->sequence,
                         r->flags};
      // The order is kept in a vector, because the next links of the live shapes can change after
      // the capture.
      for (shape_typ* s = r->shapes; s; s = s->next) saved.shapes.push_back(s);
      regions_.push_back(saved);
      rules_.add_region(r);
    }
  }

  state_snapshot* capture_live() const override { return new region_snapshot; }
  const char* describe() const override { return "regions"; }

  void restore() const override {
    while (rule_region_list) {
      rule_region* r = rule_region_list;
      const bool kept = std::any_of(regions_.begin(), regions_.end(), [r](const saved_region& s) { return s.region == r; });
      if (kept) {
        unindex_region(r);
        unlink_region(r);
      } else {
        // A region that is not part of this snapshot is retired rather than freed, since another
        // snapshot may still hold it.
        retire_region(r);
      }
    }
    rule_region** tail = &rule_region_list;
    for (const saved_region& saved : regions_) {
      rule_region* r = saved.region;
      // Shapes now on the chain leave the zone index before the chain is replaced; one that is not
      // in the saved chain could not be reached through the region afterwards.
      unindex_region(r);
      shape_typ** link = &r->shapes;
      for (shape_typ* s : saved.shapes) {
        *link = s;
        link = &s->next;
      }
      *link = nullptr;
      r->given = saved.given;
      r->direction = saved.direction;
      r->net = saved.net;
      r->cls = saved.cls;
      r->class_to_class = saved.class_to_class;
      r->sequence = saved.sequence;
      r->flags = saved.flags;
      r->next = nullptr;
      *tail = r;
      tail = &r->next;
      auto& retired = retired_regions();
      retired.erase(std::remove(retired.begin(), retired.end(), r), retired.end());
    }
    rules_.restore();
    // Indexing waits until the chains and rules are restored, and it covers the regions that were
    // indexed at the capture.
    for (const saved_region& saved : regions_)
      if (saved.indexed) enter_region_index(saved.region);
    region_sequence = sequence_;
    std::memcpy(auto_name, auto_name_, sizeof auto_name);
    region_rules_on = rules_on_;
    regions_present = present_;
    region_or_image_rules_present = rules_present_;
    drop_combined_rules();
    invalidate_rule_cache();
    repaint_view(2);
  }

 private:
  struct saved_region {
    rule_region* region;
    std::vector<shape_typ*> shapes;
    shape_typ* given;
    int direction;
    net_typ* net;
    net_class_typ* cls;
    bool class_to_class;
    bool indexed;
    int sequence;
    uint8_t flags;
  };
  std::vector<saved_region> regions_;
  rule_snapshot rules_;
  // The initialisers here take the values at construction; the name buffer is an array and is
  // copied in the constructor instead.
  int sequence_ = region_sequence;
  char auto_name_[sizeof auto_name];
  bool rules_on_ = region_rules_on;
  bool present_ = regions_present;
  bool rules_present_ = region_or_image_rules_present;
};

}  // namespace

state_snapshot* capture_regions() { return new region_snapshot; }
