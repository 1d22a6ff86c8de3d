/*
 * Finds straight rows of evenly spaced pins, joins parallel rows into pipelines, and answers how
 * much room a wire has when it passes between those pins. A build runs in a fixed order over one
 * shared store: rows are found, widened, merged, topped up with leftover rows, then measured and
 * cut into slots one pin pitch long. The query functions read that model and look up the wires now
 * in the zone index slot by slot, caching each answer under a global pass number. Advancing that
 * number with next_master_pipe_flag makes the cached widths stale, so it has to follow changes to
 * the wiring. A change of design or of the row settings leads to a new build.
 */
#include "route/control/pipelines.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/guides.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"

namespace {

constexpr const char* kPipelineNet = "pipeline_Guides";

// The two unique_ptr vectors own the row and pipeline records; the views and maps borrow from them
// and must be cleared together with them. The shapes inside the records are raw pointers that no
// destructor frees, so free_built has to delete them by hand.
struct pipeline_store {
  std::vector<std::unique_ptr<pin_row>> rows;
  std::vector<std::unique_ptr<pipeline_info>> pipes;
  std::vector<pin_row*> row_view;
  std::vector<pipeline_info*> pipe_view;
  std::unordered_map<const shape_typ*, pin_row*> by_slot;
  std::unordered_map<const shape_typ*, pipeline_info*> by_rect;
  // Doubles as the mark of the design the model belongs to: forget_if_design_changed compares it
  // with the net of the current design.
  net_typ* net = nullptr;
  int merge_generation = 0;
  bool built = false;
  // The row settings the model was built with; a model built with others
  // is built again when next asked for.
  int built_minimum = 0;
  int built_track = 0;
};

pipeline_store& store() {
  static pipeline_store s;
  return s;
}

// Number of the current cache pass. It lives outside the store, so a rebuild does not reset it. At
// 0 slot_free_width takes nothing from its cache.
uint32_t master_flag = 0;

// A new design takes the special nets, and the shapes with them: what was
// built for the old one is forgotten, not freed.
void forget_if_design_changed() {
  pipeline_store& s = store();
  // Assigning an empty store destroys the row and pipeline records but leaves their shapes alone.
  // Calling free_built here instead would touch shapes that went away with the old nets.
  if (s.built && guide_special_net(kPipelineNet, false) != s.net) s = pipeline_store{};
}

// Each shape leaves the zone index before it is deleted, or later searches would hand out a
// dangling pointer. The net, the built mark and the settings stay as they were; rebuild_pipelines
// sets them right after.
void free_built() {
  pipeline_store& s = store();
  for (auto& r : s.rows) {
    for (shape_typ* shape : {r->shape, r->slot_shape}) {
      if (!shape) continue;
      if (shape->zoned()) unzone_shape(shape);
      delete_shape(shape);
    }
  }
  for (auto& p : s.pipes) {
    if (p->rect->zoned()) unzone_shape(p->rect);
    delete_shape(p->rect);
  }
  s.rows.clear();
  s.pipes.clear();
  s.row_view.clear();
  s.pipe_view.clear();
  s.by_slot.clear();
  s.by_rect.clear();
}

// The layer's own rule is asked first, then the design rule. A negative answer counts as unset,
// and when both are unset the result is 0, so callers can add it up without a check.
int32_t layer_rule_clearance(int layer, int kind_a, int kind_b) {
  const layer_typ* record = layer_record(layer);
  const rule_typ* rule = record && record->layer_rule ? record->layer_rule : pcb_design_rule;
  int32_t c = rule ? rule_clearance(rule, kind_a, kind_b) : -1;
  if (c < 0 && pcb_design_rule && rule != pcb_design_rule) c = rule_clearance(pcb_design_rule, kind_a, kind_b);
  return std::max(c, 0);
}

// The layer's wire pitch: the compiled one, or before the rules are
// compiled for a pass, the width and clearance of the rule in force.
int32_t wire_pitch(int layer) {
  if (layer_route(layer).pitch > 0) return layer_route(layer).pitch;
  const layer_typ* record = layer_record(layer);
  const rule_typ* rule = record && record->layer_rule ? record->layer_rule : pcb_design_rule;
  // Only the width falls back here. The clearance falls back on its own inside
  // layer_rule_clearance, so the two parts of the sum can come from different rules.
  if (!rule || rule->width == rule_typ::kUnset) rule = pcb_design_rule;
  const int32_t width = rule && rule->width != rule_typ::kUnset ? rule->width : 0;
  return std::max(width, 0) + layer_rule_clearance(layer, RULE_WIRE, RULE_WIRE);
}

// Direction 1 is a row whose pins follow each other along y; any other value is treated as running
// along x.
bool vertical(const pin_row& r) { return r.direction == 1; }
// Along the row, and across it.
int32_t along(const pin_row& r, int32_t x, int32_t y) { return vertical(r) ? y : x; }
int32_t along_lo(const pin_row& r, const shape_typ* s) { return vertical(r) ? s->ylo : s->xlo; }
int32_t along_hi(const pin_row& r, const shape_typ* s) { return vertical(r) ? s->yhi : s->xhi; }
int32_t across_centre(const pin_row& r, const shape_typ* s) {
  return vertical(r) ? (s->xlo + s->xhi) / 2 : (s->ylo + s->yhi) / 2;
}

// The seed's first pad shape on the layer.
const shape_typ* pad_on_layer(const term_typ* t, int layer) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= layer && s->zhi >= layer) return s;
  return nullptr;
}

// Rounds towards minus infinity, for a positive b. With a pitch of 100, an offset of -30 gives
// slot -1; plain division would give 0 and place a position ahead of the row inside its first
// slot.
int32_t floor_div(int64_t a, int64_t b) { return static_cast<int32_t>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// Grows a row from one seed pin and keeps it if the pins are evenly spaced and at least minimum in
// number. A rejected row leaves its other pins unflagged, so each can still be tried as a seed of
// its own.
void make_pin_row(term_typ* pin, int direction, const place_typ* component, int layer, int minimum, int32_t reach) {
  const pin_row_found found = find_pin_row(pin, reach, direction, nullptr, component, true, layer, layer, false);
  auto row = std::make_unique<pin_row>();
  row->pin = pin;
  row->layer = layer;
  row->direction = found.direction;
  if (!check_row_pitch(*row, found.xlo, found.ylo, found.xhi, found.yhi) || row->count < minimum) return;
  // Flags the pins whose origin lies in the accepted row, so that the loops in find_rows do not
  // start the same row again from another of its pins.
  ZoneSearch* z = zone_search_box(found.xlo, found.ylo, found.xhi, found.yhi, layer, 0, 0);
  if (z) {
    while (shape_typ* s = zone_search_next(z)) {
      term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
      if (t && t->x >= found.xlo && t->x <= found.xhi && t->y >= found.ylo && t->y <= found.yhi) term_flag_set(t);
    }
    z->release();
  }
  term_flag_set(pin);
  // The shape keeps the raw row pointer. That pointer stays good after the move into the store,
  // because the move passes on ownership without relocating the record.
  row->shape = create_rect_shape(row.get(), OBJ_NO_RULES, found.xlo, found.ylo, found.xhi, found.yhi, layer, layer);
  row->shape->setDir(vertical(*row) ? 1 : 3);
  row->shape->setDiameter(std::min(found.xhi - found.xlo, found.yhi - found.ylo));
  store().rows.push_back(std::move(row));
}

// The direction a component's rows take: along its long side when it is
// four times longer than wide, else across the layer's direction.
int component_direction(const place_typ* c, int layer) {
  // Judges by the spread of the pin origins. Pins spread over 100 by 500 give direction 1, since
  // 400 is less than 500; 100 by 300 is too square and falls through to the layer. Without a
  // component or without pins the layer decides as well.
  if (c) {
    int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
    for (const term_typ* t = c->pins; t; t = t->next_in_list) {
      xlo = std::min(xlo, t->x), xhi = std::max(xhi, t->x);
      ylo = std::min(ylo, t->y), yhi = std::max(yhi, t->y);
    }
    if (xlo <= xhi) {
      const int64_t w = int64_t{xhi} - xlo, h = int64_t{yhi} - ylo;
      if (w * 4 < h) return 1;
      if (h * 4 < w) return 2;
    }
  }
  const layer_typ* record = layer_record(layer);
  if (!record) return 0;
  if (record->direction == LAYER_VERTICAL) return 2;
  if (record->direction == LAYER_HORIZONTAL) return 1;
  return 0;
}

int pin_count(const place_typ* c) {
  int n = 0;
  for (const term_typ* t = c->pins; t; t = t->next_in_list) ++n;
  return n;
}

// Works layer by layer with fresh pin flags, so a through pin can belong to one row on each layer
// it reaches. Components with more than 14 pins are searched first and by themselves; the pins
// left over are gathered from the index afterwards, unless a component selection limits the work.
void find_rows(int minimum, int neighbour_track) {
  const bool selected_only = any_component_selected();
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    // With a wire pitch of 20 and a track setting of 8, the search from a pin reaches 160.
    const int32_t reach = wire_pitch(layer) * neighbour_track;
    term_flag_client client;
    client.acquire(__FILE__, __LINE__);
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      if (selected_only && !c->isSelected()) continue;
      if (pin_count(c) <= 14) continue;
      const int direction = component_direction(c, layer);
      for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
        if (pin->zlo > layer || pin->zhi < layer || term_flag_test_and_set(pin, false)) continue;
        make_pin_row(pin, direction, c, layer, minimum, reach);
      }
    }
    if (!selected_only) {
      const design_box b = signal_boundary_box();
      std::vector<term_typ*> loose;
      ZoneSearch* z = zone_search_box(b.xlo, b.ylo, b.xhi, b.yhi, layer, 0, 0);
      if (z) {
        while (shape_typ* s = zone_search_next(z)) {
          term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
          if (!t || t->node() == XYZ || t->node() == METAL || t->node() == AREA) continue;
          if (t->node() == VIA && !t->fixed()) continue;
          loose.push_back(t);
        }
        z->release();
      }
      // The index hands shapes out in its own order; rows are found from
      // the lowest pin so that the result does not hang on it.
      std::sort(loose.begin(), loose.end(), [](const term_typ* a, const term_typ* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
      });
      // A pin with several shapes on the layer comes out of the search several times. Sorting puts
      // its equal pointers side by side, which unique needs.
      loose.erase(std::unique(loose.begin(), loose.end()), loose.end());
      for (term_typ* t : loose) {
        if (term_flag_test_and_set(t, false)) continue;
        const place_typ* c = t->component();
        // Pins of large components had their turn in the loop above with their component as a
        // limit, so they must not seed a row here without it.
        if (c && pin_count(c) > 14) continue;
        // The null component lets this row run over pins of different components, such as a line
        // of small parts.
        make_pin_row(t, c ? component_direction(c, layer) : 0, nullptr, layer, minimum, reach);
      }
    }
    client.release();
  }
}

void widen_rows() {
  pipeline_store& s = store();
  for (auto& r : s.rows) {
    if (r->count == 0) continue;
    // Half a pitch and one more on each side makes rows that lie one pitch apart overlap. At pitch
    // 100 the margin is 51, so two neighbours reach 102 towards each other and gather_rows meets
    // one when it searches the box of the other.
    const int32_t w = r->pitch / 2 + 1;
    const shape_typ* g = r->shape;
    r->slot_shape = vertical(*r) ? create_rect_shape(r.get(), OBJ_NO_RULES, g->xlo - w, g->ylo, g->xhi + w, g->yhi,
                                                     r->layer, r->layer)
                                 : create_rect_shape(r.get(), OBJ_NO_RULES, g->xlo, g->ylo - w, g->xhi, g->yhi + w,
                                                     r->layer, r->layer);
    r->slot_shape->setDir(g->dir());
    s.by_slot[r->slot_shape] = r.get();
    zone_add_shape(r->slot_shape);
  }
}

// Percent of the longer of the two that their spans along the row share.
bool overlaps_along(const pin_row& a, const pin_row& b, int percent) {
  const int64_t lo = std::max(along_lo(a, a.shape), along_lo(b, b.shape));
  const int64_t hi = std::min(along_hi(a, a.shape), along_hi(b, b.shape));
  const int64_t longer = std::max(along_hi(a, a.shape) - along_lo(a, a.shape), along_hi(b, b.shape) - along_lo(b, b.shape));
  return hi >= lo && (hi - lo) * 100 >= longer * percent;
}

bool same_pad(const pin_row& a, const pin_row& b) { return a.pin->p_pads == b.pin->p_pads; }

// Collects the rows next to the seed on both sides, then calls itself from the farthest row taken
// on each side, so a group spreads step by step. Overlap is measured against the row the current
// step started from, so the first and last row of a long group may share less than the limits ask.
void gather_rows(pin_row* seed, std::vector<pin_row*>& group) {
  pipeline_store& s = store();
  const shape_typ* slot = seed->slot_shape;
  std::vector<pin_row*> met;
  ZoneSearch* z = zone_search_box(slot->xlo, slot->ylo, slot->xhi, slot->yhi, seed->layer, 0, 0);
  if (z) {
    while (shape_typ* o = zone_search_next(z)) {
      // The index also returns pins and wires; the map lets through just the widened row boxes.
      // Rows already marked in this merge belong to a group and are passed over, which is also
      // what ends the recursion.
      auto it = s.by_slot.find(o);
      if (it == s.by_slot.end() || o->dir() != slot->dir()) continue;
      pin_row* r = it->second;
      if (r->merge_mark == s.merge_generation) continue;
      if (std::find(met.begin(), met.end(), r) == met.end()) met.push_back(r);
    }
    z->release();
  }
  const int32_t centre = across_centre(*seed, seed->shape);
  std::vector<pin_row*> before, beyond;
  for (pin_row* r : met) (across_centre(*r, r->shape) <= centre ? before : beyond).push_back(r);
  // Nearest first on both sides.
  std::sort(before.begin(), before.end(), [&](const pin_row* a, const pin_row* b) {
    return across_centre(*a, a->shape) > across_centre(*b, b->shape);
  });
  std::sort(beyond.begin(), beyond.end(), [&](const pin_row* a, const pin_row* b) {
    return across_centre(*a, a->shape) < across_centre(*b, b->shape);
  });
  auto passes = [&](const pin_row* r, int percent) { return same_pad(*r, *seed) && overlaps_along(*r, *seed, percent); };
  std::vector<pin_row*> run;
  // The first row that fails ends the run, even if a farther one would pass, so a group does not
  // skip over a foreign row.
  for (pin_row* r : before) {
    if (!passes(r, 65)) break;
    run.push_back(r);
  }
  // The farthest row of the run on the near side must overlap more.
  while (!run.empty() && !passes(run.back(), 80)) run.pop_back();
  std::vector<pin_row*> far_run;
  for (pin_row* r : beyond) {
    if (!passes(r, 65)) break;
    far_run.push_back(r);
  }
  // Both runs are marked before either recursion starts. Otherwise the search from one side could
  // take rows of the other side and enter them in the group twice.
  for (pin_row* r : run) r->merge_mark = s.merge_generation, group.push_back(r);
  for (pin_row* r : far_run) r->merge_mark = s.merge_generation, group.push_back(r);
  if (!run.empty()) gather_rows(run.back(), group);
  if (!far_run.empty()) gather_rows(far_run.back(), group);
}

void make_pipeline(std::vector<pin_row*>& group) {
  pipeline_store& s = store();
  // The reference is bound to the seed's record, not to the first place of the vector, so the sort
  // below does not change which row it means.
  const pin_row& seed = *group.front();
  // Rows are kept in rising order across the pipeline. pipeline_rows_blocked stops early on the
  // strength of this order, and measure_pipelines and pipeline_track treat consecutive entries as
  // neighbours.
  std::sort(group.begin(), group.end(), [](const pin_row* a, const pin_row* b) {
    return across_centre(*a, a->shape) < across_centre(*b, b->shape);
  });
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  auto pipe = std::make_unique<pipeline_info>();
  pipe->min_gap = INT32_MAX;
  for (pin_row* r : group) {
    xlo = std::min(xlo, r->shape->xlo), ylo = std::min(ylo, r->shape->ylo);
    xhi = std::max(xhi, r->shape->xhi), yhi = std::max(yhi, r->shape->yhi);
    pipe->max_pitch = std::max(pipe->max_pitch, r->pitch);
    pipe->min_gap = std::min(pipe->min_gap, r->gap);
  }
  // The row boxes are stretched lengthwise by half a pad plus one wire pitch, which leaves space
  // for a wire past the end pins. With pitch 100, gap 40 and wire pitch 20 that is 30 + 20 = 50 at
  // each end.
  const int32_t widen = (seed.pitch - seed.gap) / 2 + wire_pitch(seed.layer);
  if (vertical(seed)) ylo -= widen, yhi += widen;
  else xlo -= widen, xhi += widen;
  pipe->rect = create_rect_shape(pipe.get(), OBJ_NO_RULES, xlo, ylo, xhi, yhi, seed.layer, seed.layer);
  // The rectangle takes the opposite direction to its rows, because wires cross a pipeline at
  // right angles to the lines of pins.
  pipe->rect->setDir(vertical(seed) ? 3 : 1);
  pipe->rect->setDiameter(std::min(xhi - xlo, yhi - ylo));
  pipe->rows = group;
  s.by_rect[pipe->rect] = pipe.get();
  s.pipes.push_back(std::move(pipe));
}

void merge_rows() {
  pipeline_store& s = store();
  ++s.merge_generation;
  for (auto& r : s.rows) {
    if (r->count == 0 || r->merge_mark == s.merge_generation) continue;
    r->merge_mark = s.merge_generation;
    std::vector<pin_row*> group{r.get()};
    gather_rows(r.get(), group);
    // A row that found no partner makes no pipeline here; split_pipelines may still attach it to
    // one.
    if (group.size() >= 2) make_pipeline(group);
  }
}

// Rows left out of every group join a pipeline they mostly lie along: the
// pipeline grows across to cover them.
void split_pipelines() {
  // Runs after the merge and before the measuring, since it changes both the rectangle and the row
  // list that the measuring reads. A row joins the first pipeline that accepts it.
  pipeline_store& s = store();
  std::unordered_set<const pin_row*> members;
  for (auto& p : s.pipes) members.insert(p->rows.begin(), p->rows.end());
  for (auto& p : s.pipes) {
    // Refers to the record itself, so it stays the same row even when an insertion below puts
    // another one at the front.
    const pin_row& lead = *p->rows.front();
    shape_typ* rect = p->rect;
    for (auto& r : s.rows) {
      if (r->count == 0 || members.count(r.get()) || !r->slot_shape) continue;
      const shape_typ* slot = r->slot_shape;
      if (r->layer != lead.layer || r->direction != lead.direction || !same_pad(*r, lead)) continue;
      if (slot->xhi < rect->xlo || slot->xlo > rect->xhi || slot->yhi < rect->ylo || slot->ylo > rect->yhi) continue;
      const int64_t lo = std::max(along_lo(lead, rect), along_lo(*r, r->shape));
      const int64_t hi = std::min(along_hi(lead, rect), along_hi(*r, r->shape));
      const int64_t length = along_hi(*r, r->shape) - along_lo(*r, r->shape);
      // At least 60 percent of the row's own length must lie inside the pipeline. A row from 0 to
      // 1000 beside a rectangle from 500 to 2000 shares 500 and is left out.
      if (hi < lo || (hi - lo) * 100 < length * 60) continue;
      members.insert(r.get());
      // Growth is across the rows alone; the length stays. The wider rectangle is used at once for
      // the rows still to come in this loop, so one addition can bring the next within touch.
      if (vertical(lead)) rect->set(std::min(rect->xlo, r->shape->xlo), rect->ylo, std::max(rect->xhi, r->shape->xhi), rect->yhi);
      else rect->set(rect->xlo, std::min(rect->ylo, r->shape->ylo), rect->xhi, std::max(rect->yhi, r->shape->yhi));
      rect->setCentreFromBox();
      rect->setXYsize(rect->xhi - rect->xlo, rect->yhi - rect->ylo);
      rect->setDiameter(std::min(rect->xhi - rect->xlo, rect->yhi - rect->ylo));
      // Inserts at the sorted place to keep the rising order across the pipeline.
      auto at = std::lower_bound(p->rows.begin(), p->rows.end(), r.get(), [](const pin_row* a, const pin_row* b) {
        return across_centre(*a, a->shape) < across_centre(*b, b->shape);
      });
      p->rows.insert(at, r.get());
      p->max_pitch = std::max(p->max_pitch, r->pitch);
      p->min_gap = std::min(p->min_gap, r->gap);
    }
  }
}

// The gap between the pads of two neighbouring rows, across them.
int32_t row_distance(const pin_row& a, const pin_row& b) {
  // A row without a pad shape on its layer counts as having no distance, which brings the passage
  // of its pipeline down to 0 or less.
  if (!a.pin_shape || !b.pin_shape) return 0;
  const int32_t ha = vertical(a) ? (a.pin_shape->xhi - a.pin_shape->xlo) : (a.pin_shape->yhi - a.pin_shape->ylo);
  const int32_t hb = vertical(b) ? (b.pin_shape->xhi - b.pin_shape->xlo) : (b.pin_shape->yhi - b.pin_shape->ylo);
  const int32_t ca = vertical(a) ? a.pin->x : a.pin->y, cb = vertical(b) ? b.pin->x : b.pin->y;
  // Pad halves are rounded up so the gap is never overstated. Pads 61 wide with centres 200 apart
  // give 200 - 31 - 31 = 138.
  return std::max(0, std::abs(cb - ca) - (ha + 1) / 2 - (hb + 1) / 2);
}

void measure_pipelines() {
  for (auto& p : store().pipes) {
    const pin_row& lead = *p->rows.front();
    const int32_t start = along_lo(lead, p->rect), end = along_hi(lead, p->rect);
    int32_t lo_centre = INT32_MAX, hi_centre = INT32_MIN;
    for (pin_row* r : p->rows) {
      r->pin_shape = pad_on_layer(r->pin, r->layer);
      // The first pin inside the pipeline, and the pin-grid position at or
      // before its start where slot 0 begins.
      r->slot_start = r->first - static_cast<int32_t>((int64_t{r->first} - start + r->pitch - 1) / r->pitch) * r->pitch;
      // This is the index of the last slot, not the number of slots, hence the one extra entry
      // below. An end of 1470 with slot 0 at 900 and pitch 100 gives 5, so slots 0 to 5 exist.
      r->slot_count = static_cast<int>((int64_t{end} - r->slot_start) / r->pitch);
      r->slots.assign(static_cast<size_t>(r->slot_count) + 1, pipeline_slot{});
      r->generation = 0;
      const int32_t centre = r->slot_start + r->pitch / 2;
      lo_centre = std::min(lo_centre, centre), hi_centre = std::max(hi_centre, centre);
    }
    p->offset_spread = hi_centre - lo_centre;
    p->first_aligned = -1;
    p->misaligned = false;
    for (size_t i = 1; i < p->rows.size(); ++i) {
      const pin_row& r = *p->rows[i];
      if (p->first_aligned < 0 && r.first == lead.first) p->first_aligned = static_cast<int>(i);
      // A row is aligned when its pitch equals the lead's and its first pin is a whole number of
      // pitches away. At pitch 100, first pins at 1000 and 1300 fit, while 1000 and 1050 do not.
      if (r.pitch != lead.pitch || (int64_t{r.first} - lead.first) % lead.pitch != 0) p->misaligned = true;
    }
    p->min_row_distance = INT32_MAX;
    for (size_t i = 1; i < p->rows.size(); ++i)
      p->min_row_distance = std::min(p->min_row_distance, row_distance(*p->rows[i - 1], *p->rows[i]));
    // The narrowest spot a wire has to fit through, whether between two rows or between two pins
    // of one row. pipeline_jump_box tests against it before looking at single slots.
    p->passage = std::min(p->min_row_distance, p->min_gap);
  }
}

void zone_pipelines(bool on) {
  // Only misaligned pipelines stand in the index: the search meets the
  // regular ones through their rows.
  for (auto& p : store().pipes) {
    // Pipelines already in the wanted state are skipped, so repeated calls neither add a rectangle
    // twice nor remove a missing one.
    if (!p->misaligned || p->rect->zoned() == on) continue;
    if (on) zone_add_shape(p->rect);
    else unzone_shape(p->rect);
  }
}

// The fewest pins of a row (0: no rows) and the row search's reach in
// layer pitches, as the settings give them now.
int row_minimum() {
  const int pins = get_ctrl_value("pipelines");
  return pins < 0 ? 3 : pins;
}
int row_reach() {
  const int track = get_ctrl_value("neighbor_track");
  return track < 1 ? 8 : track;
}

void rebuild_pipelines() {
  pipeline_store& s = store();
  free_built();
  s.net = guide_special_net(kPipelineNet, true);
  // Set before the early return, so that a minimum of 0 counts as a finished, empty model and is
  // not built again on each request.
  s.built = true;
  s.built_minimum = row_minimum();
  s.built_track = row_reach();
  if (s.built_minimum == 0 || !s.net) return;
  // The searches read the index, which a word that routes nothing may
  // not have filled yet.
  zone_whole_design(false);
  find_rows(s.built_minimum, s.built_track);
  widen_rows();
  merge_rows();
  split_pipelines();
  // The widened boxes have served their purpose once the rows are merged. They leave the index so
  // later searches do not meet them, but the shapes stay owned by their rows until free_built.
  for (auto& r : s.rows)
    if (r->slot_shape && r->slot_shape->zoned()) unzone_shape(r->slot_shape);
  measure_pipelines();
  for (auto& r : s.rows) s.row_view.push_back(r.get());
  for (auto& p : s.pipes) s.pipe_view.push_back(p.get());
  zone_pipelines(true);
}

// Refreshes the clearances a row's slots are judged by.
void refresh_row(pin_row& r) {
  // A surface pad and a through pin can have different clearances to wires, so the kind is taken
  // from the row's seed pin and stands for the whole row.
  const int kind = r.pin->node() == SMD ? RULE_SMD : RULE_PIN;
  r.pin_clearance = layer_rule_clearance(r.layer, kind, RULE_WIRE);
  r.wire_clearance = layer_rule_clearance(r.layer, RULE_WIRE, RULE_WIRE);
  // Half a wire width is what each slot must offer on top of its clearances when a pair is routed.
  r.pair_allowance = layer_route(r.layer).wire_width / 2;
  r.generation = master_flag;
}

}  // namespace

// Mode -1 takes the rectangles out of the index and keeps the model. Mode 1 reuses the model, or
// builds it when it is missing or the settings have changed. Mode 0, or a mode with bit 8, builds
// anew; other modes do nothing. A rebuild invalidates row and pipeline pointers handed out
// earlier.
void build_pipelines(int mode) {
  if (is_ic_mode()) return;
  forget_if_design_changed();
  // Has to be tested before the bit test at the end, because -1 has bit 8 set too and would start
  // a rebuild.
  if (mode == -1) {
    zone_pipelines(false);
    return;
  }
  if (mode == 1) {
    const pipeline_store& s = store();
    if (!s.built || s.built_minimum != row_minimum() || s.built_track != row_reach()) rebuild_pipelines();
    else zone_pipelines(true);
    return;
  }
  if (mode == 0 || (mode & 8)) rebuild_pipelines();
}

bool pipelines_exist() {
  forget_if_design_changed();
  return !store().pipes.empty();
}

const std::vector<pin_row*>& pin_rows() {
  forget_if_design_changed();
  return store().row_view;
}

const std::vector<pipeline_info*>& pipelines() {
  forget_if_design_changed();
  return store().pipe_view;
}

// Looks the address up without reading the shape; a shape that is no pipeline rectangle gives
// null.
pipeline_info* pipeline_of(const shape_typ* rect) {
  auto it = store().by_rect.find(rect);
  return it == store().by_rect.end() ? nullptr : it->second;
}

// Needs the pin, layer and direction of the row filled in by the caller. Takes the distance from
// the seed to its nearest neighbour as the pitch and accepts the row if all pins follow it. The
// pitch, gap, count and first position are written on success alone.
bool check_row_pitch(pin_row& row, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  std::vector<term_typ*> terms;
  ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, row.layer, 0, 0);
  if (z) {
    while (shape_typ* s = zone_search_next(z)) {
      term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
      if (!t || t->x < xlo || t->x > xhi || t->y < ylo || t->y > yhi) continue;
      // A pin can show up once for each of its shapes and would otherwise look like two pins at
      // one place.
      if (std::find(terms.begin(), terms.end(), t) == terms.end()) terms.push_back(t);
    }
    z->release();
  }
  if (terms.size() < 2) return false;
  std::vector<int32_t> at;
  for (const term_typ* t : terms) at.push_back(along(row, t->x, t->y));
  std::sort(at.begin(), at.end());
  const int32_t seed_at = along(row, row.pin->x, row.pin->y);
  int32_t pitch = INT32_MAX;
  for (int32_t a : at)
    if (a != seed_at) pitch = std::min(pitch, std::abs(a - seed_at));
  const int count = static_cast<int>(at.size());
  const int64_t span = int64_t{at.back()} - at.front();
  // A quick test of the total length: pins at 0, 100 and 300 with the seed at 0 give 100 * 2 = 200
  // against a span of 300. It also turns down pins that all share one position, where the pitch
  // was never set.
  if (int64_t{pitch} * (count - 1) != span) return false;
  // The total can match by chance. Pins at 0, 50, 200 and 300 with the seed at 200 give pitch 100
  // and the right span of 300, but the first step is 50.
  for (size_t i = 1; i < at.size(); ++i)
    if (at[i] - at[i - 1] != pitch) return false;
  int32_t pad = 0;
  for (const shape_typ* s = row.pin->shape; s; s = s->next)
    if (s->zlo <= row.layer && s->zhi >= row.layer) pad = std::max(pad, vertical(row) ? s->yhi - s->ylo : s->xhi - s->xlo);
  row.first = at.front();
  row.pitch = pitch;
  row.gap = pitch - pad;
  row.count = count;
  return true;
}

// Returns the row's place in the pipeline counted from 1, so that 0 can mean no match. The pin
// must have the same pads as the row's seed, lie on the same line and stand on one of the row's
// pin positions.
int same_pitch(const pipeline_info& pipe, const term_typ* t) {
  if (!t) return 0;
  for (size_t i = 0; i < pipe.rows.size(); ++i) {
    const pin_row& r = *pipe.rows[i];
    if (r.pitch <= 0 || r.count <= 0 || t->zlo > r.layer || t->zhi < r.layer) continue;
    if (t->p_pads != r.pin->p_pads) continue;
    const int32_t across = vertical(r) ? t->x : t->y;
    if (across != (vertical(r) ? r.pin->x : r.pin->y)) continue;
    const int64_t at = int64_t{along(r, t->x, t->y)} - r.first;
    // With the first pin at 1000, pitch 100 and 5 pins, a pin at 1300 is position 3 and matches;
    // 1500 would be position 5, one past the end.
    if (at < 0 || at % r.pitch != 0 || at / r.pitch >= r.count) continue;
    return static_cast<int>(i) + 1;
  }
  return 0;
}

// Free length along the row in slot j, 0 for a slot that does not exist. The result can be
// negative when the slot is overfull. It also records the numbers of pins and wires in the slot,
// which the callers read after the call.
int32_t slot_free_width(pin_row& row, int j) {
  if (j < 0 || j >= static_cast<int>(row.slots.size())) return 0;
  pipeline_slot& slot = row.slots[static_cast<size_t>(j)];
  // Within one pass the stored width is returned without a search, so wires added since then go
  // unnoticed until the pass number moves on.
  if (slot.generation == master_flag && master_flag != 0) return slot.free_width;
  if (row.generation != master_flag) refresh_row(row);
  const int32_t lo = row.slot_start + j * row.pitch, hi = lo + row.pitch;
  const shape_typ* g = row.shape;
  const int32_t xlo = vertical(row) ? g->xlo : lo, xhi = vertical(row) ? g->xhi : hi;
  const int32_t ylo = vertical(row) ? lo : g->ylo, yhi = vertical(row) ? hi : g->yhi;
  std::unordered_set<const void*> wires, pins;
  int64_t widths = 0;
  int32_t wire_lo = INT32_MAX, wire_hi = INT32_MIN, used_obstacles = 0;
  ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, row.layer, 0, 0);
  if (z) {
    while (shape_typ* s = zone_search_next(z)) {
      // The rectangles of the rows and pipelines themselves are OBJ_NO_RULES shapes; they lie over
      // the slot and must not count as something that fills it.
      if (s->isFixedTermShape() || s->objKind() == OBJ_NO_RULES) continue;
      if (s->zlo > row.layer || s->zhi < row.layer) continue;
      if (s->xhi < xlo || s->xlo > xhi || s->yhi < ylo || s->ylo > yhi) continue;
      const int k = s->objKind();
      const int32_t slo = vertical(row) ? s->ylo : s->xlo, shi = vertical(row) ? s->yhi : s->xhi;
      if (k == OBJ_WIRE) {
        // Several segments of one wire may cross the slot; its width is added for the first one
        // met.
        if (wires.insert(s->p_object).second) widths += s->diameter;
        wire_lo = std::min(wire_lo, slo), wire_hi = std::max(wire_hi, shi);
      } else if (k == OBJ_TERM && s->term() && s->term()->node() == row.pin->node()) {
        const term_typ* t = s->term();
        // Slot borders fall on pin positions, and both ends are included, so a slot between two
        // pins of the row counts both of them.
        if (along(row, t->x, t->y) >= lo && along(row, t->x, t->y) <= hi) pins.insert(t);
      } else if (k == OBJ_TERM || k == OBJ_KEEPOUT || k == OBJ_WIRE_KEEPOUT) {
        used_obstacles += std::max(0, std::min(shi, hi) - std::max(slo, lo));
      }
    }
    z->release();
  }
  slot.pins = static_cast<int>(pins.size());
  slot.wires = static_cast<int>(wires.size());
  // Each bounding pin takes half a pad from the slot. With pitch 100 and gap 40 the pad is 60, so
  // no pin leaves 100, one pin 70, and two pins 40.
  const int32_t span = slot.pins == 0 ? row.pitch : slot.pins == 1 ? row.pitch - (row.pitch - row.gap) / 2 : row.gap;
  int32_t free = span;
  if (!wires.empty() || used_obstacles > 0) {
    int64_t used = 0;
    if (!wires.empty()) {
      used = widths + static_cast<int64_t>(wires.size() - 1) * row.wire_clearance;
      // Wire widths plus the spaces between them can exceed the stretch the wires really cover, so
      // the smaller figure counts. Two wires of 10 with clearance 8 make 28, but if they lie
      // within 25, then 25 is used.
      used = std::min<int64_t>(used, int64_t{wire_hi} - wire_lo);
    }
    used += used_obstacles;
    free = static_cast<int32_t>(span - 2 * int64_t{row.pin_clearance} - used);
  }
  slot.free_width = free;
  slot.generation = master_flag;
  return free;
}

// Counts the rows that stop a wire of the given width inside the box. 0 means it gets through;
// once two rows block, the answer may be an estimate for the whole box. The flag left_pipeline
// tells that the box ran past the slots of a row examined before the return.
int pipeline_rows_blocked(const pipeline_info& pipe, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                          int32_t wire_width, bool* left_pipeline) {
  if (left_pipeline) *left_pipeline = false;
  int blocked = 0;
  for (pin_row* r : pipe.rows) {
    const shape_typ* g = r->shape;
    if (xhi < g->xlo || xlo > g->xhi || yhi < g->ylo || ylo > g->yhi) {
      const int32_t probe_end = vertical(*r) ? xhi : yhi;
      // Rows are sorted across the pipeline, so when the box ends before this row, the later ones
      // lie farther away still.
      if (probe_end < across_centre(*r, g)) return blocked;
      continue;
    }
    const int32_t lo = vertical(*r) ? ylo : xlo, hi = vertical(*r) ? yhi : xhi;
    const int m = floor_div(int64_t{lo} - r->slot_start, r->pitch);
    const int n = floor_div(int64_t{hi} - r->slot_start, r->pitch);
    bool passable = false;
    // A box that sticks out past the first or last slot cannot be judged there, and the row counts
    // as blocked.
    if (m < 0 || n > r->slot_count) {
      if (left_pipeline) *left_pipeline = true;
    } else {
      if (r->generation != master_flag) refresh_row(*r);
      if (route_attempt.pair_routing) {
        // A pair needs two slots: a single one is widened to its neighbours.
        const int lo = m == n ? std::max(0, m - 1) : m, hi = m == n ? std::min(r->slot_count, n + 1) : n;
        int room = 0;
        for (int j = lo; j <= hi; ++j) {
          const int32_t free = slot_free_width(*r, j);
          const bool full_gap = r->slots[static_cast<size_t>(j)].pins >= 2;
          if (free >= r->pair_allowance + (full_gap ? 2 * r->pin_clearance : r->wire_clearance)) ++room;
        }
        passable = room >= 2;
      } else {
        for (int j = m; j <= n && !passable; ++j) {
          const int32_t free = slot_free_width(*r, j);
          const bool full_gap = r->slots[static_cast<size_t>(j)].pins >= 2;
          passable = free >= wire_width + (full_gap ? 2 * r->pin_clearance : r->wire_clearance);
        }
      }
    }
    if (passable) continue;
    if (++blocked < 2) continue;
    // Two rows already stop the box: judge the rest by its share of the
    // pipeline's width.
    if (pipe.rows.size() != 2) {
      const shape_typ* rect = pipe.rect;
      const int64_t box = vertical(*r) ? int64_t{xhi} - xlo : int64_t{yhi} - ylo;
      const int64_t whole = vertical(*r) ? int64_t{rect->xhi} - rect->xlo : int64_t{rect->yhi} - rect->ylo;
      // For 6 rows and a box covering 500 of a width of 1000, the estimate is 6 * 500 / 1000 = 3.
      // It never falls below the 2 already found.
      if (whole > 0) blocked = std::max<int>(blocked, static_cast<int>(static_cast<int64_t>(pipe.rows.size()) * box / whole));
    }
    return blocked;
  }
  return blocked;
}

// Stretches the given box in direction dir up to the far edge of the pipeline and trims it
// sideways to the rectangle. Succeeds if the stretched box crosses the rows and no row in it
// blocks. The result is written to out on success alone, ordered xlo, ylo, xhi, yhi.
bool pipeline_jump_box(const pipeline_info& pipe, int dir, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                       int32_t wire_width, int32_t clearance, int32_t out[4]) {
  if (pipe.rows.empty() || dir < 1 || dir > 4) return false;
  // Vertical rows are crossed going along x.
  const bool pipe_along_x = vertical(*pipe.rows.front());
  const bool probe_along_x = dir == 3 || dir == 4;
  if (pipe_along_x != probe_along_x) return false;
  // A wire of 15 with clearance 10 needs 35, so a passage of 40 lets it go on to the slot test.
  if (int64_t{pipe.passage} < 2 * int64_t{clearance} + wire_width) return false;
  const shape_typ* r = pipe.rect;
  int32_t b[4] = {xlo, ylo, xhi, yhi};
  switch (dir) {
    case 1:
      // A pipeline that ends at or before the near side of the box has nothing to jump over in
      // this direction; the other cases test the same for theirs.
      if (r->yhi <= ylo) return false;
      b[3] = r->yhi;
      break;
    case 2:
      if (r->ylo >= yhi) return false;
      b[1] = r->ylo;
      break;
    case 3:
      if (r->xhi <= xlo) return false;
      b[2] = r->xhi;
      break;
    default:
      if (r->xlo >= xhi) return false;
      b[0] = r->xlo;
      break;
  }
  if (probe_along_x) b[1] = std::max(b[1], r->ylo), b[3] = std::min(b[3], r->yhi);
  else b[0] = std::max(b[0], r->xlo), b[2] = std::min(b[2], r->xhi);
  if (b[0] > b[2] || b[1] > b[3]) return false;
  bool left = false;
  if (pipeline_rows_blocked(pipe, b[0], b[1], b[2], b[3], wire_width, &left) > 0 || left) return false;
  for (int i = 0; i < 4; ++i) out[i] = b[i];
  return true;
}

// Charges unit for each slot in the box that already holds a wire, so a jump through used gaps
// costs more than one through empty ones. A box as long as the rows or longer costs nothing.
int pipeline_jump_cost(const pipeline_info& pipe, const int32_t box[4], int unit) {
  if (pipe.rows.empty() || unit <= 0) return 0;
  const pin_row& lead = *pipe.rows.front();
  const shape_typ* r = pipe.rect;
  const int64_t span = vertical(lead) ? int64_t{box[3]} - box[1] : int64_t{box[2]} - box[0];
  const int64_t inner = vertical(lead) ? int64_t{r->yhi} - r->ylo : int64_t{r->xhi} - r->xlo;
  if (span >= inner) return 0;
  int64_t occupied = 0;
  for (pin_row* row : pipe.rows) {
    if (row->pitch <= 0) continue;
    const int32_t lo = vertical(*row) ? box[1] : box[0], hi = vertical(*row) ? box[3] : box[2];
    const int m = std::max(0, floor_div(int64_t{lo} - row->slot_start, row->pitch));
    const int n = std::min(row->slot_count, floor_div(int64_t{hi} - row->slot_start, row->pitch));
    for (int j = m; j <= n; ++j) {
      // Called for its side effect: it brings the wire count of the slot up to date for the
      // current pass. The width itself is not needed.
      slot_free_width(*row, j);
      if (row->slots[static_cast<size_t>(j)].wires > 0) ++occupied;
    }
  }
  // The sum is formed in 64 bits and capped at 2048, so a crowded pipeline cannot overflow the
  // cost.
  return static_cast<int>(std::min<int64_t>(occupied * unit, 2048));
}

// Starts a new cache pass. Stored slot widths and row clearances become stale by comparison,
// without visiting them.
void next_master_pipe_flag() {
  if (!pipelines_exist()) return;
  // When the number starts over, every stored mark is wiped. Otherwise a slot last filled in an
  // early pass would look current as soon as its number came round again. It restarts at 1, since
  // 0 turns the cache off.
  if (master_flag >= static_cast<uint32_t>(INT_MAX)) {
    master_flag = 1;
    for (auto& r : store().rows) {
      r->generation = 0;
      std::fill(r->slots.begin(), r->slots.end(), pipeline_slot{});
    }
    return;
  }
  ++master_flag;
  if (trace_output_on && master_flag % 10000 == 0) out_printf("## master_pipe_flag %u\n", master_flag);
}

uint32_t master_pipe_flag() { return master_flag; }
// Returning to an earlier value makes slots still marked with that value count as current again.
void set_master_pipe_flag(uint32_t value) { master_flag = value; }

void report_pipelines() {
  emit_message("pipelinesBuilt", std::to_string(pin_rows().size()).c_str(),
               std::to_string(pipelines().size()).c_str());
}

// Picks a wire position in the middle between two pins near the given position along the rows. The
// first row with a pin at or just below the position decides; if no row has one, the position
// comes back unchanged.
int32_t pipeline_track(const pipeline_info& pipe, int32_t position, int32_t low, int32_t high, int32_t grid) {
  for (size_t i = 0; i < pipe.rows.size(); ++i) {
    const pin_row& r = *pipe.rows[i];
    if (r.pitch <= 0) continue;
    // The pin-grid position at or below the position, and whether the row
    // has a pin there.
    const int32_t at = r.slot_start + floor_div(int64_t{position} - r.slot_start, r.pitch) * r.pitch;
    if (at < r.first || int64_t{at} > int64_t{r.first} + int64_t{r.count - 1} * r.pitch) continue;
    int64_t track = int64_t{at} + r.pitch / 2;
    if (i + 1 < pipe.rows.size()) {
      const pin_row& n = *pipe.rows[i + 1];
      if (n.pitch > 0) {
        // The middle is averaged with that of the next row, a compromise for staggered rows. For
        // position 1030 at pitch 100, a row starting at 900 gives 1050 and one starting at 950
        // gives 1000, so the track is 1025.
        const int64_t next = n.slot_start + int64_t{floor_div(int64_t{position} - n.slot_start, n.pitch)} * n.pitch + n.pitch / 2;
        track = (track + next) / 2;
      }
    }
    if (track > low && track < high) {
      // Grid steps are counted from low, not from zero, and rounded down. With low 1003 and grid
      // 10, 1025 becomes 1023, which cannot fall below low.
      if (grid > 0) track = low + (track - low) / grid * grid;
      return static_cast<int32_t>(track);
    }
    return track >= high ? high : low;
  }
  return position;
}
