/*
 * Draws a thinned-out picture of the design while the view zooms or pans. A start sorts the
 * objects in view into size bins and chooses the smallest size worth drawing; the steps then draw
 * larger objects, sampled by permits that are dealt out per address bucket. A zoom step also
 * gathers the counts that the next step turns into permits. All this is kept in the single state
 * st, so start_motion_sketch must run before the steps, and the view's motion state decides which
 * path a step takes. animate_zoom runs a whole motion and ends with a repaint in motion state 0.
 */
#include "gui/draw/view_motion.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/component.h"
#include "database/display/colour_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "gui/draw/motion_state.h"
#include "gui/draw/repaint.h"
#include "gui/draw/shape_render.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_draw.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "gui/shell/app_state.h"
#include "reader/shape_descriptor.h"

namespace {

constexpr int kBins = 90;
// The bit of a special net's first flag word that keeps it out of the
// sketch.
constexpr uint32_t kNotSketched = 1u << 1;
// A prime, so that record addresses, which are aligned to powers of two, can still reach all the
// buckets.
constexpr int kBuckets = 257;

// What the sketch keeps from one step of a motion to the next: the size
// levels and sampling permits a step uses were gathered while the step
// before it drew.
struct sketch_state {
  view_window_rec window;  // W
  double aspect = 1.0, inverse_aspect = 1.0;
  int32_t unit = 1;  // design units per pixel
  int32_t threshold[kBins] = {};
  // As enter_histogram fills it, larger[i] is the number of objects with a side above
  // threshold[i], so the values never rise with i.
  int larger[kBins] = {};
  int bin = 0;  // the selected size bin s
  // In sparse mode a zoom draws objects above level_b without a permit. level_a carries the limit
  // that update_sketch_levels holds the level to.
  int level_a = 0, level_b = 0;
  bool sparse = false;
  // Per bucket: the objects counted as candidates, and the draws still allowed. spread_permits
  // uses up the first to make the second.
  int count[kBuckets] = {}, permit[kBuckets] = {};
  // Objects measured, objects found in the window, and layer drawings made; the last is held
  // against kSketchBudget.
  int statistics = 0, in_window = 0, shapes = 0;
  view_window_rec extended;  // E, the window of the next zoom step
  // The last zoom step taken: 1 for none yet, 0 for outwards, 2 for inwards.
  int direction = 1;
  bool few_components = false;
  // Set at the start of a pan. 1: components are sampled by permits. 0: components need no
  // permits, area pieces do. 2: both are few, and the design layers are drawn as well.
  int phase = 0;
};
sketch_state st;

// A thing the sketch draws: a component by its outline, or a piece of a
// special net's area polygon.
struct sketch_object {
  int32_t xlo, ylo, xhi, yhi;
  const void* record;  // what its bucket is taken from
  const place_typ* component = nullptr;
  const shape_typ* first = nullptr;  // a piece's first shape
  int piece_shapes = 0;
};

int64_t width_of(const sketch_object& o) { return static_cast<int64_t>(o.xhi) - o.xlo; }
int64_t height_of(const sketch_object& o) { return static_cast<int64_t>(o.yhi) - o.ylo; }

// A box that just touches the window's edge is not outside.
bool outside(const sketch_object& o, const view_window_rec& b) {
  return o.xhi < b.xlo || o.yhi < b.ylo || o.xlo > b.xhi || o.ylo > b.yhi;
}
bool strictly_inside(const sketch_object& o, const view_window_rec& b) {
  return b.xlo < o.xlo && b.ylo < o.ylo && o.xhi < b.xhi && o.yhi < b.yhi;
}
bool larger_than(const sketch_object& o, int i) {
  // One long side is enough. The test is strict, so at bin 0, whose threshold is 0, only an object
  // with no extent at all is small.
  return std::llabs(width_of(o)) > st.threshold[i] || std::llabs(height_of(o)) > st.threshold[i];
}
bool small(const sketch_object& o) { return !larger_than(o, st.bin); }

// Counts the object in each bin whose threshold it exceeds and stops at the first that holds both
// sides. At one unit per pixel a 10 by 50 object enters bins 0 to 35, since threshold 36 is 32 + 3
// * 6 = 50.
void enter_histogram(const sketch_object& o) {
  for (int i = 0; i < kBins; ++i) {
    if (st.threshold[i] >= std::llabs(width_of(o)) && st.threshold[i] >= std::llabs(height_of(o))) break;
    ++st.larger[i];
  }
}

// The list is built afresh at each call, so st holds no pointer into the database between steps.
std::vector<sketch_object> components() {
  std::vector<sketch_object> out;
  for (const place_typ* p = place_typ::firstPlace(); p; p = p->next) {
    box_typ b;
    if (!component_box(p, b)) continue;
    sketch_object o{b.xlo, b.ylo, b.xhi, b.yhi, p};
    o.component = p;
    out.push_back(o);
  }
  return out;
}

// The pieces of the area polygons of the special nets: a piece begins at a
// shape that carries the piece-start flag and runs up to the next such.
std::vector<sketch_object> area_pieces() {
  std::vector<sketch_object> out;
  for (const net_typ* n = first_special_net(); n; n = n->next) {
    const term_typ* t = n->first_term;
    if ((n->flags & kNotSketched) || !t || !t->shape || t->node() != AREA || !t->shape->keepoutStart()) continue;
    // There is no increment here: the inner loop leaves s at the start of the next piece, or null
    // at the end of the chain.
    for (const shape_typ* s = t->shape; s;) {
      sketch_object o{s->xlo, s->ylo, s->xhi, s->yhi, s};
      o.first = s;
      o.piece_shapes = 1;
      for (s = s->next; s && !s->keepoutStart(); s = s->next) {
        o.xlo = std::min(o.xlo, s->xlo), o.ylo = std::min(o.ylo, s->ylo);
        o.xhi = std::max(o.xhi, s->xhi), o.yhi = std::max(o.yhi, s->yhi);
        ++o.piece_shapes;
      }
      out.push_back(o);
    }
  }
  return out;
}

void read_window() { st.window = current_view_window(); }
// At least 1, since a unit of 0 would make all the size thresholds 0.
void read_unit() { st.unit = std::max(1, units_per_pixel()); }

// The exposed rectangle of the last scroll, kept within the window.
view_window_rec exposed_within_window() {
  view_window_rec r;
  get_scroll_exposed_rect(&r.xlo, &r.ylo, &r.xhi, &r.yhi);
  r.xlo = std::max(r.xlo, st.window.xlo), r.ylo = std::max(r.ylo, st.window.ylo);
  r.xhi = std::min(r.xhi, st.window.xhi), r.yhi = std::min(r.yhi, st.window.yhi);
  return r;
}

// The sketch shows boxes by their sides alone: a fill would hide what a
// later step samples beneath them.
void draw_outline_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  constexpr int kNoFill = 19;
  const int fill = world_fill();
  set_world_fill(kNoFill);
  draw_world_box(xlo, ylo, xhi, yhi, true);
  set_world_fill(fill);
}

// Draws the shape on each layer of its range, shown or not; the layer
// drawings made.
int draw_sketch_shape(const shape_typ* s) {
  const view_window_rec& w = st.window;
  if (s->xhi < w.xlo || s->yhi < w.ylo || s->xlo > w.xhi || s->ylo > w.yhi) return 0;
  if (s->zlo == 0 || s->zlo > s->zhi) return 0;
  const int kind = s->shapeKind();
  if (kind != PATH && kind != CIRCLE && kind != RECTANGLE) return 0;
  int made = 0;
  for (int layer = s->zlo; layer <= s->zhi; ++layer) {
    // With split views the layer's own view is loaded before drawing, and view 0 again after the
    // loop, so that the next shape starts from it.
    if (split_view_count() > 1) load_split_view(layer_split_view(layer));
    if (kind == PATH)
      draw_path_shape(s, 0, 0);
    else if (kind == CIRCLE)
      draw_world_circle(s->xpt, s->ypt, s->diameter / 2, false, 1);
    else
      draw_outline_box(s->xlo, s->ylo, s->xhi, s->yhi);
    count_world_shape();
    ++made;
  }
  if (split_view_count() > 1) load_split_view(0);
  return made;
}

void draw_component(const sketch_object& o) {
  const int layer = o.component->side != 0 ? design_layer_count : 1;
  set_world_colour(slot_rgb(layer_range_slot(layer, layer)));
  set_world_fill(0);
  for (const shape_typ* s = o.component->shapes; s; s = s->next) st.shapes += draw_sketch_shape(s);
  // A placed component keeps its outline in its image: it is sketched by
  // its box, which holds that outline and its pins.
  if (!o.component->shapes && !outside(o, st.window)) {
    draw_outline_box(o.xlo, o.ylo, o.xhi, o.yhi);
    count_world_shape();
    ++st.shapes;
  }
}

// A piece of many shapes leaves out its short sides: they would not show at
// the piece's size.
void draw_piece(const sketch_object& o, bool pan) {
  set_world_fill(0);
  // Beyond 10 shapes m is a fifth of the longer side: in a piece 1000 units long, a rectangle
  // under 200 both ways is skipped. With 10 shapes or fewer m is 0 and nothing is left out.
  const int64_t m = o.piece_shapes > 10 ? std::max(width_of(o), height_of(o)) / 5 : 0;
  const shape_typ* s = o.first;
  // The count must end the walk, because the chain runs on into the next piece.
  for (int k = 0; k < o.piece_shapes && s; ++k, s = s->next) {
    if (m > 0) {
      if (s->shapeKind() == RECTANGLE && s->xhi - s->xlo < m && s->yhi - s->ylo < m) continue;
      if (s->shapeKind() == PATH && std::llabs(static_cast<int64_t>(s->xsize) - s->xpt) < m &&
          std::llabs(static_cast<int64_t>(s->ysize) - s->ypt) < m)
        continue;
    }
    const int slot = pan && s->objKind() == OBJ_VIA_KEEPOUT ? colour_category::kViaKeepouts
                                                            : layer_range_slot(s->zlo, s->zhi);
    set_world_colour(slot_rgb(slot));
    st.shapes += draw_sketch_shape(s);
  }
}

void draw_object(const sketch_object& o, bool pan) {
  if (o.component)
    draw_component(o);
  else
    draw_piece(o, pan);
}

// Whether a zoom step may draw the object: large ones in sparse mode need
// no permit, the rest use up one of their bucket's.
bool permitted_in_zoom(const sketch_object& o) {
  if (st.sparse && larger_than(o, st.level_b)) return true;
  int& p = st.permit[sketch_bucket(o.record)];
  if (p <= 0) return false;
  --p;
  return true;
}
// The pan's test: here size frees no object from needing a permit.
bool permitted(const sketch_object& o) {
  int& p = st.permit[sketch_bucket(o.record)];
  if (p <= 0) return false;
  --p;
  return true;
}

void boundary_outline() {
  for (const shape_typ* s = design_boundaries().pcb_boundary; s; s = s->next) {
    set_world_colour(slot_rgb(layer_range_slot(s->zlo, s->zhi)));
    st.shapes += draw_sketch_shape(s);
  }
}

// Counts candidates over the whole list at once, for when no earlier step has left fitting counts.
// With pan false it also fills the histogram and sets the levels; with pan true it counts against
// a fixed small size and then settles the bin for drawing.
void classify(const std::vector<sketch_object>& objects, bool pan, bool pieces) {
  std::fill(std::begin(st.larger), std::end(st.larger), 0);
  st.statistics = 0;
  // Starting values that cannot win in update_sketch_levels: a zoom out takes the maximum with
  // level_a, a zoom in the minimum.
  if (view_motion_state() == 1)
    st.level_a = st.level_b = 0;
  else
    st.level_a = kBins - 1;
  std::fill(std::begin(st.count), std::end(st.count), 0);
  if (!pieces || pan) read_window();
  // The loop below overwrites the bin, so the one chosen at the motion's start is kept to be put
  // back.
  const int kept_bin = st.bin;
  const view_window_rec r = pan ? exposed_within_window() : view_window_rec{};
  int n = 0;
  for (const sketch_object& o : objects) {
    if (outside(o, st.window)) continue;
    ++n;
    if (pan && strictly_inside(o, r)) continue;
    ++st.statistics;
    // Counting uses threshold 6 or 4, which is that many pixels at the starting scale, whatever
    // bin will be drawn with.
    if (pan) st.bin = pieces ? 6 : 4;
    if (larger_than(o, st.bin)) {
      count_in_bucket(o.record);
      if (!pan) enter_histogram(o);
    }
  }
  // n covers all objects in the window, also those skipped above. From 100 pieces or 20 sampled
  // components the kept bin returns; with fewer, pieces stay at the bin the loop used and
  // components go to bin 0, so that smaller ones show.
  if (pan) {
    if (pieces) {
      if (n >= 100) st.bin = kept_bin;
      spread_permits(200);
    } else if (st.phase == 1) {
      st.bin = n >= 20 ? kept_bin : 0;
      spread_permits(50);
    } else {
      // No permits are spread here, as sketch_pan asks components for them in phase 1 only.
      st.bin = 0;
    }
  } else {
    spread_permits(200);
    update_sketch_levels();
  }
}

void clear_step_statistics() {
  std::fill(std::begin(st.larger), std::end(st.larger), 0);
  std::fill(std::begin(st.count), std::end(st.count), 0);
  st.statistics = st.in_window = st.shapes = 0;
}

// Must classify the same kind of object that the step will sample: pieces when the components are
// few, else components.
void classify_by_count() {
  if (st.few_components)
    classify_area_pieces(false);
  else
    classify_components(false);
}

// The zoom sketches: `out` walks a zoom out (statistics over E before the
// window test), otherwise a zoom in (statistics of what stays inside E).
void sketch_zoom(const std::vector<sketch_object>& objects, bool out) {
  for (const sketch_object& o : objects) {
    if (out) {
      // E encloses the window here, so the statistics come before the window test: objects just
      // outside the window are the ones the next step may bring in.
      if (outside(o, st.extended)) continue;
      ++st.statistics;
      enter_histogram(o);
      if (larger_than(o, st.bin)) count_in_bucket(o.record);
      if (outside(o, st.window)) continue;
      ++st.in_window;
      if (small(o)) continue;
    } else {
      if (outside(o, st.window)) continue;
      ++st.in_window;
      if (small(o)) continue;
      // E is the smaller box here. An object outside it is expected to leave the view with the
      // next step, so it must not add to the counts.
      if (!outside(o, st.extended)) {
        ++st.statistics;
        count_in_bucket(o.record);
        enter_histogram(o);
      }
    }
    if (!permitted_in_zoom(o)) continue;
    // The budget is tested last, so the statistics stay complete after it has run out; a permit is
    // spent even then.
    if (st.shapes < kSketchBudget) draw_object(o, false);
  }
}

// The few components are drawn without a size limit or permits. Only the pieces are sampled, and
// both kinds add to in_window.
void sketch_few(bool out) {
  for (const sketch_object& o : components()) {
    if (outside(o, st.window)) continue;
    ++st.in_window;
    if (st.shapes < kSketchBudget) draw_object(o, false);
  }
  sketch_zoom(area_pieces(), out);
}

void sketch_pan(const std::vector<sketch_object>& objects, bool pieces) {
  read_window();
  const bool steps = view_motion_state() == 3;
  const view_window_rec r = steps ? exposed_within_window() : view_window_rec{};
  for (const sketch_object& o : objects) {
    if (outside(o, st.window)) continue;
    if (steps && strictly_inside(o, r)) continue;
    // Size is tested before the permit, so a small object does not use one up.
    if (small(o)) continue;
    if ((pieces || st.phase == 1) && !permitted(o)) continue;
    if (st.shapes >= kSketchBudget) continue;
    draw_object(o, pieces);
  }
}

void sketch_components_zoom_out() { sketch_zoom(components(), true); }
void sketch_components_zoom_in() { sketch_zoom(components(), false); }
void sketch_few_components_zoom_out() { sketch_few(true); }
void sketch_few_components_zoom_in() { sketch_few(false); }
void sketch_components_pan() { sketch_pan(components(), false); }
void sketch_area_pieces_pan() { sketch_pan(area_pieces(), true); }

void common_end() {
  // in_window also counts objects that were too small or had no permit, so a heavily thinned
  // sketch is not mistaken for a nearly empty window.
  if (st.in_window < 30) {
    draw_design_layers();
    if (st.in_window < 5) draw_unrouted_connections();
  } else {
    boundary_outline();
  }
}

}  // namespace

// A record keeps its bucket for as long as it stays at its address, which lets the counts of one
// step serve as permits in the next.
int sketch_bucket(const void* record) { return static_cast<int>(reinterpret_cast<uintptr_t>(record) % kBuckets); }
void count_in_bucket(const void* record) { ++st.count[sketch_bucket(record)]; }

// Takes the first bin whose count is within 19 of the target, or, when the counts jump past that
// range, the bin before the jump. With target 125 and counts 300, 200, 90, the 90 is 35 short, so
// bin 1 with its 200 objects is chosen.
void choose_size_bin(int target) {
  target = std::min(target, st.statistics);
  for (int i = 0; i < kBins; ++i) {
    if (std::abs(st.larger[i] - target) < 20) {
      st.bin = i;
      return;
    }
    if (st.larger[i] <= target) {
      st.bin = std::max(i - 1, 0);
      return;
    }
  }
  st.bin = kBins - 1;
}

// Deals one permit per bucket in rounds until the total is given or the counts are used up, so
// that a crowded bucket cannot take them all. Counts of 3 and 1 with a total of 3 give permits of
// 2 and 1.
void spread_permits(int total) {
  std::fill(std::begin(st.permit), std::end(st.permit), 0);
  int given = 0;
  for (bool gave = true; gave && given < total;) {
    gave = false;
    for (int b = 0; b < kBuckets && given < total; ++b)
      if (st.count[b] > 0) --st.count[b], ++st.permit[b], ++given, gave = true;
  }
}

// Looks for the first bin that at most 20 objects exceed, but never goes below the drawing bin.
// Between resets the level can only rise in a zoom out and only fall in states 2 and 4, so it does
// not swing from step to step.
void update_sketch_levels() {
  if (st.statistics <= 20) {
    st.level_a = st.level_b = 0;
    st.sparse = false;
    return;
  }
  int b = kBins - 1;
  for (int i = 0; i < kBins; ++i)
    if (st.larger[i] <= 20) {
      b = i;
      break;
    }
  st.level_b = std::max(b, st.bin);
  const int state = view_motion_state();
  if (state == 1)
    st.level_a = st.level_b = std::max(st.level_a, st.level_b);
  else if (state == 2 || state == 4)
    st.level_a = st.level_b = std::min(st.level_a, st.level_b);
  else
    st.level_a = st.level_b;
  // A zoom in may have held the level so low that more than 40 objects exceed it; then these need
  // permits like the rest.
  st.sparse = st.larger[st.level_b] <= 40;
}

// For a pan the result is the phase: 1 with more than 150 components in view, else 0, which sends
// the start on to the area pieces.
int histogram_components(bool pan) {
  std::fill(std::begin(st.larger), std::end(st.larger), 0);
  st.bin = 0;
  const std::vector<sketch_object> objects = components();
  for (const sketch_object& o : objects) {
    if (outside(o, st.window)) continue;
    ++st.statistics;
    enter_histogram(o);
  }
  if (pan && st.statistics <= 150) return 0;
  choose_size_bin(pan ? 150 : 125);
  // This recounts with the new bin, so it has to follow choose_size_bin.
  classify_components(false);
  return 1;
}

// In a pan, statistics still holds the components counted just before, so the limit of 100 is for
// components and pieces together.
int histogram_area_pieces(bool pan) {
  std::fill(std::begin(st.larger), std::end(st.larger), 0);
  for (const sketch_object& o : area_pieces()) {
    if (outside(o, st.window)) continue;
    ++st.statistics;
    enter_histogram(o);
  }
  if (pan && st.statistics <= 100) {
    choose_size_bin(st.statistics);
    return 2;
  }
  choose_size_bin(pan ? 150 : 125);
  classify_area_pieces(false);
  return 0;
}

void classify_components(bool pan) { classify(components(), pan, false); }
void classify_area_pieces(bool pan) { classify(area_pieces(), pan, true); }

int start_motion_sketch(bool pan) {
  int x0, y0, x1, y1;
  get_split_rect(0, &x0, &y0, &x1, &y1);
  const int width = std::max(1, std::abs(x1 - x0)), height = std::max(1, std::abs(y1 - y0));
  st.aspect = static_cast<double>(width) / height;
  if (!(st.aspect > 0)) st.aspect = 1e-10;
  st.inverse_aspect = 1.0 / st.aspect;
  read_window();
  read_unit();
  const int32_t u = st.unit;
  // In pixels the thresholds run 0 to 29 by ones, 32 to 119 by threes and 124 to 240 by fours.
  // They are set only here and keep the starting scale, so a bin means the same design size
  // throughout the motion.
  for (int i = 0; i < 30; ++i) {
    st.threshold[i] = i * u;
    st.threshold[30 + i] = 32 * u + 3 * u * i;
    st.threshold[60 + i] = 124 * u + 4 * u * i;
  }
  std::fill(std::begin(st.count), std::end(st.count), 0);
  std::fill(std::begin(st.permit), std::end(st.permit), 0);
  st.statistics = st.in_window = st.shapes = 0;
  st.direction = 1;
  if (pan) {
    st.phase = histogram_components(true);
    if (st.phase == 0) st.phase = histogram_area_pieces(true);
  } else {
    st.few_components = design_component_count() <= 30;
    if (st.few_components)
      histogram_area_pieces(false);
    else
      histogram_components(false);
  }
  return 1;
}

void prepare_zoom_out_step() {
  read_unit();
  read_window();
  // E grows by 30 pixels above and below and by 30 times the aspect at the sides, which keeps the
  // window's proportions: 45 pixels at the sides for an aspect of 1.5.
  const int32_t u = st.unit, across = static_cast<int32_t>(30 * u * st.aspect);
  st.extended = {st.window.xlo - across, st.window.ylo - 30 * u, st.window.xhi + across, st.window.yhi + 30 * u};
  // After a zoom in, the counts were taken over a smaller E and do not fit, so everything is
  // classified afresh. After a zoom out they become this step's permits. On the first step the
  // permits from the start still stand.
  if (st.direction == 2) classify_by_count();
  if (st.direction == 0) {
    spread_permits(200);
    update_sketch_levels();
  }
  st.direction = 0;
  // Cleared only now, because the permits and levels above are made from these numbers; the
  // permits themselves stay.
  clear_step_statistics();
}

void prepare_zoom_in_step() {
  read_unit();
  read_window();
  const int32_t u = st.unit, up = static_cast<int32_t>(30 * u * st.inverse_aspect);
  st.extended = {st.window.xlo + 30 * u, st.window.ylo + up, st.window.xhi - 30 * u, st.window.yhi - up};
  const int state = view_motion_state();
  // State 4 classifies at each step and so never relies on the counts of the step before.
  if (st.direction == 0 || state == 4) classify_by_count();
  if (st.direction == 2 && state != 4) {
    spread_permits(200);
    update_sketch_levels();
  }
  st.direction = 2;
  clear_step_statistics();
}

void begin_sketch_step() {
  st.shapes = 0;
  open_world_budget(kSketchBudget);
}

void draw_motion_sketch() {
  const int state = view_motion_state();
  if (state == 0) return;
  if (state == 6 || state == 3) {
    if (state == 3 && st.phase != 2) classify_components(true);
    sketch_components_pan();
    if (st.phase == 2) {
      draw_design_layers();
      return;
    }
    if (st.phase == 0) {
      // The bin, counts and permits are shared by both kinds of object, so this must wait until
      // the components have been drawn.
      if (state == 3) classify_area_pieces(true);
      sketch_area_pieces_pan();
    }
    boundary_outline();
    return;
  }
  const bool out = state == 1;
  if (out)
    prepare_zoom_out_step();
  else
    prepare_zoom_in_step();
  if (st.few_components)
    out ? sketch_few_components_zoom_out() : sketch_few_components_zoom_in();
  else
    out ? sketch_components_zoom_out() : sketch_components_zoom_in();
  common_end();
}

motion_sketch_figures motion_sketch_now() {
  motion_sketch_figures f;
  f.bin = st.bin;
  f.level_a = st.level_a, f.level_b = st.level_b;
  f.sparse = st.sparse;
  f.phase = st.phase;
  f.few_components = st.few_components;
  f.statistics = st.statistics, f.in_window = st.in_window, f.shapes = st.shapes;
  // Permits already spent are gone from this sum; it shows what is left.
  for (int b = 0; b < kBuckets; ++b) f.permits += st.permit[b];
  return f;
}

int sketch_permit(int bucket) { return st.permit[std::clamp(bucket, 0, kBuckets - 1)]; }
int32_t sketch_threshold(int bin) { return st.threshold[std::clamp(bin, 0, kBins - 1)]; }
// The array must hold kBins (90) entries, as all of them are copied.
void set_sketch_histogram(const int* larger, int statistics) {
  std::copy(larger, larger + kBins, st.larger);
  st.statistics = statistics;
}
void set_sketch_bucket_counts(const int* counts) { std::copy(counts, counts + kBuckets, st.count); }

void animate_zoom(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (xlo > xhi) std::swap(xlo, xhi);
  if (ylo > yhi) std::swap(ylo, yhi);
  const view_window_rec from = current_view_window();
  // Three pixels, but at least three units. A target this close on all four sides starts no
  // motion, and sizes closer than this make it a pan.
  const int64_t t = std::max(3, 3 * units_per_pixel());
  auto near = [t](int64_t a, int64_t b) { return std::llabs(a - b) <= t; };
  if (near(from.xlo, xlo) && near(from.ylo, ylo) && near(from.xhi, xhi) && near(from.yhi, yhi)) return;
  constexpr int kSteps = 30;
  // The division truncates: a shift of 100 units moves 3 per step and 87 after 29 steps. The last
  // step goes to the exact box and closes the gap.
  const int64_t sx0 = (static_cast<int64_t>(xlo) - from.xlo) / kSteps, sy0 = (static_cast<int64_t>(ylo) - from.ylo) / kSteps;
  const int64_t sx1 = (static_cast<int64_t>(xhi) - from.xhi) / kSteps, sy1 = (static_cast<int64_t>(yhi) - from.yhi) / kSteps;
  const int64_t fw = static_cast<int64_t>(from.xhi) - from.xlo, fh = static_cast<int64_t>(from.yhi) - from.ylo;
  const int64_t tw = static_cast<int64_t>(xhi) - xlo, th = static_cast<int64_t>(yhi) - ylo;
  const bool pan = std::llabs(fw - tw) < t && std::llabs(fh - th) < t;
  if (pan) {
    start_motion_sketch(true);
    // State 6 sketches the whole window once; state 3 then has each step sketch as part of a
    // scroll.
    set_view_motion_state(6);
    begin_sketch_step();
    gui_display::repaint_view(2);
    set_view_motion_state(3);
  } else {
    // Set before the start, because the classification made there reads the state to choose its
    // levels.
    set_view_motion_state(tw < fw ? 2 : 1);
    start_motion_sketch(false);
    begin_sketch_step();
    gui_display::repaint_view(2);
  }
  for (int step = 1; step <= kSteps; ++step) {
    // A pan step paints two strips; the budget holds for the step.
    begin_sketch_step();
    if (step < kSteps)
      gui_display::zoom_to_box(static_cast<int32_t>(from.xlo + sx0 * step), static_cast<int32_t>(from.ylo + sy0 * step),
                               static_cast<int32_t>(from.xhi + sx1 * step), static_cast<int32_t>(from.yhi + sy1 * step),
                               true);
    else
      gui_display::zoom_to_box(xlo, ylo, xhi, yhi, true);
  }
  // Both the budget and the motion state must be ended before the last repaint: in state 0
  // draw_motion_sketch returns at once.
  close_world_budget();
  set_view_motion_state(0);
  app_begin_busy();
  gui_display::repaint_view(2);
  app_end_busy();
}
