/*
 * Sizes the halos of the images in repeated trials until the board's utilization suits the goal.
 * The setup routine derives its limits and units from the utilization, counts and groups the
 * images, then runs the loop; the loop grows each image's halo, enters the fixed components in the
 * grid, measures, and lets the step control change the halo factor and direction. Nearly
 * everything passes through the one shared engine state, so the order of assignments matters. The
 * run of kind 0 has to come before that of kind 1, which reads the utilization and the initial
 * keepout cells it left behind.
 */
#include "place/engine/improve.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/engine/area_estimate.h"
#include "place/engine/cell_scale.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/grid_stats.h"
#include "place/engine/halo_sizing.h"
#include "place/engine/halo_step.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/util_goal.h"
#include "place/model/place_rules.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

plc_engine_state& improve_engine() { return plc_engine; }

// Pending events are handled before the flag is read, so a stop request still waiting in the queue
// is seen at this check. Callers leave at once when it is true, with the engine state as far as it
// had got.
bool improve_interrupted() {
  process_pending_events();
  return plc_stop_requested();
}


bool mode_456() {
  const int m = improve_engine().mode_code;
  return m == 4 || m == 5 || m == 6;
}

double image_cell_area(const image_typ* image) {
  const plc_image_area& a = plc_image_area_of(image);
  return a.cell_w * a.cell_h;
}

// The two access spacings of an image and the smaller of them, the base
// spacing: the pad and body spacings of its pair rules, else the larger of
// the spacings its place rules ask on the two sides.
struct image_access_spacings {
  // A base of 0 means that the image asks no access spacing on at least one of the two; the loop
  // then leaves out the inflation and may let the standard spacing fall to 0.
  int32_t first = 0, second = 0, base = 0;
};

image_access_spacings access_spacings_of(const image_typ* image) {
  image_access_spacings s;
  if (plc_image_has_pair_rules(image)) {
    int32_t a = 0, b = 0, c = 0;
    // Of the three spacings returned, only the outer two are kept; the middle one is not used.
    // With 6 and 10 the base becomes 6.
    plc_image_access_spacing(image, -1, &a, &b, &c);
    s.first = a, s.second = c;
  } else {
    s.first = s.second = std::max(plc_required_spacing(nullptr, image, 0), plc_required_spacing(nullptr, image, 1));
  }
  s.base = std::min(s.first, s.second);
  return s;
}

// Cuts toward zero and does not round: 7.9 gives 7 and -7.9 gives -7. The value has to fit 32
// bits.
int32_t trunc_units(double v) { return static_cast<int32_t>(v); }

// The shares are percentages of half the counted area, so an even split of surface-mount parts
// reads 100 on both sides. On a one-sided board both shares are 0 and this is false.
bool a_side_crowded() { return improve_engine().side_share_front > 65 || improve_engine().side_share_back > 65; }

// The unit a minimum growth takes: the spacing unit, a half more for each
// of a factor above 3 and above 6, scaled down with a factor below 1.
int32_t minimum_growth_unit(bool widen) {
  // With a unit of 100 and widening asked, a factor of 4 gives 150 and a factor of 7 gives 200; a
  // factor of 0.5 gives 50 whether or not widening is asked.
  const plc_engine_state& e = improve_engine();
  if (e.halo_factor < 1.0) return trunc_units(e.halo_factor * e.spacing_unit);
  int32_t unit = e.spacing_unit;
  if (widen && e.halo_factor > 3) unit += e.spacing_unit / 2;
  if (widen && e.halo_factor > 6) unit += e.spacing_unit / 2;
  return unit;
}

// The utilization of every image, kept in the engine state.
void measure_all(bool refresh) {
  // This replaces util_pct, into which the loop later puts its own figure with keepouts and border
  // ring. A caller that still needs the loop's figure has to read util_last instead.
  plc_engine_state& e = improve_engine();
  const plc_utilization_result u = plc_utilization(0, 1.0, refresh, nullptr, false);
  e.util_pct = u.pct, e.util_int_pct = u.int_pct, e.util_movable_pct = u.movable_pct;
  e.util_area = u.area;
}

// To be called after the halo edges of an image have moved: the cells are fitted first, because
// the utilization of this one image is then taken anew.
void refresh_image_cells(const image_typ* image) {
  plc_image_fit_cells(plc_image(image));
  plc_utilization(0, 1.0, true, image, true);
}

// Whether the pin-access sizing leaves the image's halo as it stands.
bool small_for_pin_access(const image_typ* image, const plc_image_data& d, const plc_halo_edges& edges) {
  const plc_engine_state& e = improve_engine();
  const int pins = image->pin_count;
  const bool through = d.mount_kind == 0;
  // The two refusals come first on purpose: a surface-mount image with 6 pins is sized even when
  // simple_halo is 1, whereas one with 5 pins is then left alone.
  if (e.ic_mode && e.expansion == 1 && pins >= 2) return false;
  if (!through && pins > 5) return false;
  // The count of group members is kept at the leader, so a mere member has to look there; an image
  // without a leader stands for itself.
  const image_typ* leader = d.group_leader ? d.group_leader : image;
  if (through && pins < 50 && edges.placed == 0) return true;
  if (e.simple_halo == 1) return true;
  if (through && pins < 50 && plc_image(leader).group_count > 4) return true;
  if (through && e.util_ref > e.util_dense_mark) return true;
  return d.fixed_use && pins < 10;
}

// The pin-access sizing of one image: room for a via and wires beside its
// pins, scaled by the halo factor.  Returns the image's minimum spacing m.
int32_t size_for_pin_access(const image_typ* image, plc_image_data& d, int32_t s, const plc_halo_edges& edges) {
  // The room is half a pitch plus wires and vias, less half the spacing s that the halo already
  // holds. With R 100, W 10, V 20 and s 0, A is 50 + 30 + 40 = 120 and B is 50 + 20 + 20 = 90. A
  // serves surface-mount images outside the middling range, that is with few pins or with 50 and
  // more.
  const plc_engine_state& e = improve_engine();
  const double R = current_resolution() * e.unit_pitch;
  const double W = e.wire_width, V = e.via_size;
  const int32_t A = trunc_units(R / 2 + 3 * W + 2 * V - s / 2.0);
  const int32_t B = trunc_units(R / 2 + V + 2 * W - s / 2.0);
  const int pins = image->pin_count;
  const bool through = d.mount_kind == 0;
  const bool middling = (!through && pins >= 6 && pins <= 49) || (e.ic_mode && e.expansion == 1 && pins >= 2 && pins <= 49);
  int32_t m = through || middling ? B : A;
  m = trunc_units(m * e.halo_factor);
  // Halved after the factor was applied: a B of 90 at factor 2 becomes 180 and then 90.
  if (middling) m /= 2;
  bool wide = false, tall = false;
  plc_image_pad_kinds(image, &wide, &tall);
  int32_t target_x = m, target_y = m;
  // On a two-sided board with a crowded front, wide pads get two and a half pitches more across: R
  // 100 and m 90 give 340. An image without wide pads is only made to count as wide, with the
  // plain target m.
  if (e.improve_kind == 1 && e.side_share_front > 65 && e.side_count == 2) {
    if (wide) target_x = trunc_units(2.5 * R + m);
    else wide = true;
  }
  // Reached by surface-mount images with 6 to 9 pins, which pass the earlier smallness test
  // because of their pin count. Their halo is not grown here.
  if (d.fixed_use && pins < 10) return m;
  // Images used by fixed components take the plain B both ways, so the halo factor, the halving
  // and the wider target above are dropped for them.
  if (d.fixed_use) m = target_x = target_y = B;
  // A large s turns the room negative: with the numbers above and s 300, B is 90 - 150 = -60,
  // which must not pull the halo inward.
  m = std::max(m, 0);
  target_x = std::max(target_x, 0), target_y = std::max(target_y, 0);
  plc_halo_grow_to_target(d, wide, tall, edges, target_x, target_y, 0, 0, nullptr);
  plc_halo_grow_minimum(d, 0, minimum_growth_unit(true), 0, false, edges, nullptr);
  return m;
}

}  // namespace

// Where an electrical record exists, its type flag alone decides; the limit of four pins applies
// only without one. A component with neither record nor image is not large.
bool plc_counts_as_large(const place_typ* c) {
  if (c->electrical) return (c->electrical->type & elec_type::kLarge) != 0;
  return c->pimage && c->pimage->pin_count >= 4;
}

// Returns the pitch in user units. An unknown or missing unit name starts from 1.0, and an empty
// board extent returns the starting value, because no cell count can be formed from it.
double plc_unit_pitch() {
  const plc_engine_state& e = improve_engine();
  const char* unit = current_unit_name();
  const auto is = [unit](const char* name) { return unit && strcasecmp(unit, name) == 0; };
  int surface_mount = 0, large_count = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (plc_counts_as_large(c)) ++large_count;
    if (const image_typ* i = plc_side_image(c, c->side); i && plc_image(i).mount_kind == 1) ++surface_mount;
  }
  // Stand-in until the pitch choice counts the connected large components
  // and the paired nets: every large component counts, no net is paired.
  double pitch = 1.0;
  if (is("inch")) pitch = surface_mount > 0 ? 0.01 : 0.1;
  else if (is("mil")) pitch = large_count < 200 ? 10.0 : 25.0;
  else if (is("cm")) pitch = 1.0;
  else if (is("mm")) pitch = large_count < 45 ? 0.5 : 0.25;
  else if (is("um")) pitch = 1000.0;
  const double width = to_user_units(e.plc_extent.xhi - e.plc_extent.xlo);
  const double height = to_user_units(e.plc_extent.yhi - e.plc_extent.ylo);
  if (width <= 0 || height <= 0) return pitch;
  constexpr double kMaxCells = 400000.0, kFewCells = 1000.0;
  const auto cells = [&](double p) { return std::max(1.0, width / p) * std::max(1.0, height / p); };
  const double base = pitch;
  // Too few cells: the finest divisor is tried first and the first one giving more than 1000 cells
  // is kept. A board of 2 by 2 inches at 0.1 has 400 cells, so k starts at 2, the pitch becomes
  // 0.05 and the count 1600. With 600 cells k starts at 1 and the pitch stays.
  if (cells(pitch) < kFewCells) {
    for (int k = std::max(1, static_cast<int>(kFewCells / cells(pitch))); k >= 1; --k) {
      pitch = base / k;
      if (cells(pitch) > kFewCells) break;
    }
  }
  const double fine = pitch;
  // Too many cells: the pitch is multiplied by 2, 3 and so on until at most 400000 remain. 1000 by
  // 1000 cells stop at factor 2 with 250000. The bound on k ends the search in any case.
  for (int k = 2; cells(pitch) > kMaxCells && k < 1000; ++k) pitch = fine * k;
  return pitch;
}

// Besides returning the factor this sets halo_scaled, which turns on the standard spacing in the
// loop and permits more than one iteration. Calling it just to look up a value would change the
// run.
double plc_halo_factor_by_utilization(double u, double util_goal) {
  improve_engine().halo_scaled = 1;
  static const struct {
    double below, factor;
  } kTable[] = {{40, 3.5}, {45, 3.25}, {50, 3.0}, {55, 2.25}, {60, 2.0}, {65, 1.75}, {70, 1.5}, {75, 1.25}};
  double factor = 1.0;
  for (const auto& row : kTable)
    if (u < row.below) {
      factor = row.factor;
      break;
    }
  // Only factors up to 2.0 get the extra tenth per missing percent: 72 with a goal of 75 gives
  // 1.25 + 0.3 = 1.55, while 52 keeps its 2.25.
  if (u < util_goal && factor <= 2.0) factor += (util_goal - u) * 0.1;
  return factor;
}

void plc_side_area_percent() {
  plc_engine_state& e = improve_engine();
  double total = 0.0, front = 0.0, back = 0.0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (c->fixed()) continue;
    const image_typ* image = plc_side_image(c, c->side);
    if (!image) continue;
    const double area = image_cell_area(image);
    const bool through = plc_image(image).mount_kind == 0;
    // Through-hole parts take room on both sides and so count twice in the total. On a one-sided
    // board every part goes this way, which leaves front and back at 0.
    if (through || e.side_count == 1) {
      total += 2 * area;
      continue;
    }
    total += area;
    // Stand-in until the placement model gives each component its
    // permitted sides: a surface-mount component counts on its own side.
    (c->side == 1 ? back : front) += area;
  }
  // A second walk is needed because through-hole area joins the front only if both sides hold
  // surface-mount area, and that is known only after the first walk.
  if (front > 0 && back > 0 && e.side_count == 2)
    for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      const image_typ* image = c->fixed() ? nullptr : plc_side_image(c, c->side);
      if (image && plc_image(image).mount_kind == 0) front += image_cell_area(image);
    }
  // The 0.5 keeps the divisions below defined when no movable component has an image; both shares
  // are then 0.
  const double half = total > 0 ? total / 2 : 0.5;
  e.side_share_front = front * 100 / half;
  e.side_share_back = back * 100 / half;
}

void plc_count_image_kinds(int improve_kind) {
  plc_engine_state& e = improve_engine();
  e.th_count = e.smd_count = e.big_count = e.fixed_large_count = 0;
  e.th_area = e.smd_area = 0.0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const image_typ* image = plc_side_image(c, c->side);
    if (!image) continue;
    // Both side images are marked, whichever side the component is on. The flag is provisional
    // until the last walk below.
    if (c->fixed())
      for (int side = 0; side < 2; ++side)
        if (const image_typ* i = plc_side_image(c, side)) plc_image(i).fixed_use = 1;
    if (!plc_counts_as_large(c)) continue;
    if (c->fixed()) ++e.fixed_large_count;
    const bool through = plc_image(image).mount_kind == 0;
    ++(through ? e.th_count : e.smd_count);
    if (!c->fixed() && image->pin_count > 50) ++e.big_count;
    if (improve_kind == 1) (through ? e.th_area : e.smd_area) += image_cell_area(image);
  }
  // Clears the mark on images that a movable large component uses too. It has to be a walk of its
  // own: within the first one, the result would depend on the order of the components.
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (!c->fixed() && plc_counts_as_large(c))
      for (int side = 0; side < 2; ++side)
        if (const image_typ* i = plc_side_image(c, side)) plc_image(i).fixed_use = 0;
  if (e.th_count == 0 && e.smd_count == 0) e.th_count = e.smd_count = 1, e.th_area = e.smd_area = 1.0;
}

// The first component not yet in a group leads a new one, and every later component is compared
// with it by its front image. Groups therefore depend on the list order, and on the halos as they
// stand at the call.
void plc_group_images() {
  plc_engine_state& e = improve_engine();
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    plc_image_data& d = plc_image(i);
    d.group_count = 0, d.group_leader = nullptr;
    plc_image_area_of(i).extra_fraction = 0.0;
  }
  // Stand-in until the placement model gives each component its permitted
  // sides and its class's permit test: every component may take either
  // side and passes the test, so sides never part a group and no
  // surface-mount image claims extra area.
  const auto same_halo = [](const plc_image_data& a, const plc_image_data& b) {
    return a.mount_kind == b.mount_kind && a.xhi - a.xlo == b.xhi - b.xlo && a.yhi - a.ylo == b.yhi - b.ylo;
  };
  // Caches the spacings, which the pairwise comparison asks for again and again. The references
  // handed out stay valid while further images are inserted, as unordered_map guarantees for its
  // elements; the leader's reference below relies on this.
  std::unordered_map<const image_typ*, image_access_spacings> spacings;
  const auto spacing = [&spacings](const image_typ* image) -> const image_access_spacings& {
    auto it = spacings.find(image);
    if (it == spacings.end()) it = spacings.emplace(image, access_spacings_of(image)).first;
    return it->second;
  };
  std::unordered_set<const place_typ*> marked;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const image_typ* leader = plc_side_image(c, 0);
    if (!leader || !marked.insert(c).second) continue;
    plc_image_data& ld = plc_image(leader);
    ld.group_count = 1, ld.group_leader = leader;
    const image_typ* leader_back = plc_side_image(c, 1);
    // An image that serves both sides is led as a front image only.
    if (leader_back == leader) leader_back = nullptr;
    if (leader_back) plc_image(leader_back).group_leader = leader_back;
    const image_access_spacings& ls = spacing(leader);
    bool first_member = true;
    for (const place_typ* o = c->next; o; o = o->next) {
      const image_typ* image = plc_side_image(o, 0);
      if (!image || marked.count(o)) continue;
      const image_access_spacings& os = spacing(image);
      // Width and height of the halo are compared, not its edge positions, so two images with
      // shifted origins may still share a group.
      if (!same_halo(plc_image(image), ld) || os.first != ls.first || os.second != ls.second) continue;
      // Counts components, not images: three components with the same image make a count of 3.
      ++ld.group_count;
      // The back leader's count goes up once per group, with the first further member, however
      // many follow.
      if (first_member && leader_back) ++plc_image(leader_back).group_count;
      first_member = false;
      if (image != leader) plc_image(image).group_leader = leader;
      const image_typ* back = plc_side_image(o, 1);
      if (back && back != image && leader_back && back != leader_back) plc_image(back).group_leader = leader_back;
      marked.insert(o);
    }
  }
  // Starts at 1, so it stays at least 1 when no movable component is left to place.
  e.max_movable_pins = 1;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (!c->fixed() && !plc_is_placed(c))
      if (const image_typ* i = plc_side_image(c, c->side)) e.max_movable_pins = std::max(e.max_movable_pins, i->pin_count);
  int number = 0;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    plc_image_data& d = plc_image(i);
    plc_image_area& a = plc_image_area_of(i);
    if (d.group_leader && d.group_count != 0 && a.instances != 0) a.extra_fraction /= a.instances;
    d.image_number = ++number;
  }
}

void plc_image_pad_kinds(const image_typ* image, bool* wide, bool* tall) {
  *wide = *tall = false;
  if (plc_image(image).mount_kind == 0) {
    *wide = *tall = true;
    return;
  }
  const place_typ* first = nullptr;
  // The pads are measured on one component that carries the image. Without such a component both
  // results stay false.
  for (const place_typ* c = place_typ::firstPlace(); c && !first; c = c->next)
    if (c->pimage == image) first = c;
  if (!first) return;
  // Rotation is held in hundredths of a degree: 27000 becomes 270.
  const int degrees = (first->rotation / 100) % 360;
  const bool turned = degrees == 90 || degrees == 270;
  for (const term_typ* p = first->pins; p; p = p->next_in_list) {
    int32_t xlo = p->x, ylo = p->y, xhi = p->x, yhi = p->y;
    bool any = false;
    // The shapes of one pin stand together in the list, so the walk ends at the first shape of
    // another owner.
    for (const shape_typ* s = p->shape; s && s->p_object == p; s = s->next) {
      xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
      xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
      any = true;
    }
    if (!any) continue;
    // The shapes lie as the component is turned, so a quarter turn is undone: a pad 60 by 20 in
    // the image measures 20 by 60 at 90 degrees and is swapped back to count as wide. A square pad
    // counts as wide.
    int32_t w = xhi - xlo, h = yhi - ylo;
    if (turned) std::swap(w, h);
    (w >= h ? *wide : *tall) = true;
  }
}

// Expects the state that the setup prepared. Each iteration builds the halos, marks the grid,
// measures and steps the factor; the halos of the iteration that ends the loop remain unless the
// reset near its end was taken.
void plc_improve_loop(int improve_kind) {
  plc_engine_state& e = improve_engine();
  const int spread_entry = e.spread_more, refine_entry = e.refine_on;
  e.improve_iter = 1;
  if (e.improve_iter_max < 1) return;
  // The previous image's standard spacing caps a shrinking one; the first
  // image of a run has none before it.
  int32_t previous_s = INT32_MAX, previous_m = 0;
  const double pitch_user = e.engine_pitch > 0 ? e.engine_pitch : 1.0;
  for (;;) {
    // Both flags may be raised near the end of an iteration. Restoring them here means that only a
    // raise in the last iteration outlives the loop.
    e.spread_more = spread_entry, e.refine_on = refine_entry;
    e.border_cells = 0;
    e.ring_cells = 0.0;
    for (const image_typ* image = image_typ::firstImage(); image; image = image->next) {
      if (improve_interrupted()) {
        e.util_last = e.util_pct;
        return;
      }
      plc_image_data& d = plc_image(image);
      const image_access_spacings sp = access_spacings_of(image);
      if (sp.base != 0) {
        plc_inflate_halo(d, sp.first, sp.second);
        // Half the base spacing in cells, rounded, and the largest over the images: a base of 3
        // units at pitch 0.5 gives 3 / 1 + 0.5, cut to 3.
        e.border_cells = std::max(e.border_cells, static_cast<int>(to_user_units(sp.base) / (2 * pitch_user) + 0.5));
      }
      // The standard spacing of the image.
      int32_t s = e.halo_scaled ? e.spacing_unit : 0;
      if (e.halo_scaled) {
        // Growing in both this and the recorded direction doubles the spacing. It goes straight to
        // the maximum if it is still below that but above the previous image's m.
        if (e.halo_direction == 1.0 && e.halo_direction_prev == 1.0 && e.util_ref < 70) {
          s *= 2;
          if (s < e.spacing_max && s > previous_m) s = e.spacing_max;
        } else if (e.halo_direction == -1.0) {
          if (e.util_pct > 70 && e.halo_factor < 1.0) s = trunc_units(s * e.halo_factor);
          // Keeps the spacing from rising from one image to the next while a dense board is being
          // shrunk. The cap also carries over from the last image of one iteration to the first of
          // the next.
          if (e.util_pct > 70) s = std::min(s, previous_s);
          if (e.util_pct > 90 && sp.base == 0) s = 0;
          if (e.simple_halo == 0 && e.slot_capacity < e.main_slots_needed && sp.base == 0) s = 0;
        }
      }
      if (e.simple_halo == 1) s = 0;
      // Recorded before the raises to the maximum below, so that a raised value does not become
      // the cap for the next image.
      previous_s = s;
      if (improve_kind == 1 && e.halo_scaled && s < e.spacing_max) {
        if ((e.util_ref < 55 && e.halo_direction == 1.0) || e.spacing_forced == 1) s = e.spacing_max;
        if (e.spacing_forced == 1) e.forced_spacing = e.spacing_max;
        // The access spacing was already put into the halo by the inflation above, hence it is
        // taken off the maximum.
        if (e.spacing_forced == 0 && s < e.spacing_max &&
            (a_side_crowded() || e.side_share_back > 5 || mode_456()))
          s = e.spacing_max - sp.base;
      }
      // Growth by the standard spacing.
      e.spacing_unit_scaled = e.halo_factor < 1.0 ? trunc_units(e.spacing_unit * e.halo_factor) : e.spacing_unit;
      if (e.halo_factor < 1.0) s = trunc_units(s * e.halo_factor);
      const bool excluded = plc_image_excluded(image);
      if (improve_kind == 1 && !excluded && !d.fixed_use) {
        // The growths that follow do not exclude one another: a sparse board with a crowded side
        // goes through several in the same iteration, and their sum is what the utilization shows.
        if ((e.simple_halo == 0 && e.util_ref < 55) || e.spacing_forced == 1) {
          if (e.spacing_forced == 1) plc_halo_grow_step(d, 0, e.forced_spacing, e.spacing_unit, false);
          else plc_halo_grow_step(d, 0, s, e.spacing_unit_scaled, false);
        }
        if (a_side_crowded() && (e.simple_halo == 0 || e.spacing_forced == 1)) plc_halo_grow_step(d, 0, s, s, false);
        if (mode_456()) plc_halo_grow_step(d, 0, s, s, false);
        if (e.simple_halo == 0 && e.util_ref < 65 && s <= e.spacing_max) plc_halo_grow_half(d, 0, s, s, 1.0, nullptr);
      }
      // Room beside the pads of surface-mount images.
      const plc_halo_edges edges = plc_image_edge_flags(image);
      // The factor is applied once more for the pad room: a spacing of 100 at factor 0.8 went to
      // 80 for the growth and is 64 here, or less if it was also reduced while shrinking.
      if (e.halo_factor < 1.0) s = trunc_units(s * e.halo_factor);
      if (e.halo_scaled && !excluded && e.simple_halo == 0 && d.mount_kind == 1 &&
          (e.spread_more_phase == 0 || (improve_kind == 1 && e.util_ref < e.util_dense_mark && !d.fixed_use))) {
        bool wide = false, tall = false;
        plc_image_pad_kinds(image, &wide, &tall);
        // Half the spacing goes to each edge in whole units, so 51 widens the halo by 25 on either
        // side, 50 in all.
        if (wide) d.xhi += s / 2, d.xlo -= s / 2;
        if (tall) d.yhi += s / 2, d.ylo -= s / 2;
      }
      int32_t m = 0;
      if (e.size_growth == 1 && !excluded) {
        // From here s is the access spacing already in the halo, which the pin-access formula
        // subtracts by half; the standard spacing is no longer needed.
        s = sp.base;
        if (!small_for_pin_access(image, d, edges)) m = size_for_pin_access(image, d, s, edges);
      }
      previous_m = m;
      refresh_image_cells(image);
      if (e.size_growth == 1) {
        d.image_spacing = m;
        d.image_spacing_cells = e.spacing_cells;
      }
    }
    measure_all(false);
    if (e.size_growth == 1)
      for (const image_typ* image = image_typ::firstImage(); image; image = image->next) {
        // A second walk gives the images their minimum growth without the increase for large
        // factors. The cells are refreshed again because the halo may have moved since the first
        // walk.
        plc_image_data& d = plc_image(image);
        if (plc_image_excluded(image) || (d.fixed_use && image->pin_count < 10)) continue;
        if (is_ic_mode() && e.expansion != 1) continue;
        plc_halo_grow_minimum(d, 0, minimum_growth_unit(false), 0, false, plc_image_edge_flags(image), nullptr);
        refresh_image_cells(image);
      }
    if (improve_interrupted()) break;
    e.zone_phase = 0;
    // The grid is emptied before the fixed components are entered; the other way round their marks
    // would be lost.
    plc_grid_clear_components(e.grid.grid_rows, e.grid.grid_cols);
    if (improve_interrupted()) break;
    plc_enter_fixed_components(nullptr);
    if (improve_interrupted()) break;
    if (improve_kind == 0) {
      plc_mark_keepout_cells();
      e.keepout_cells = e.keepout_cells_front + (e.side_count == 2 ? e.keepout_cells_back : 0.0);
      // Kept from the run of kind 0, since the utilization formula below uses it in both kinds.
      e.keepout_cells_initial = e.keepout_cells;
      // How the grid is used before anything is placed: the margins and the
      // short gaps the goal of the next phase reads.
      plc_grid_row_counts(0, 0);
      plc_grid_column_counts(0, 0);
      for (int plane = 0; plane < (e.side_count == 2 ? 2 : 1); ++plane) {
        plc_grid_row_counts(plane, 2);
        plc_grid_column_counts(plane, 2);
      }
      plc_find_grid_margins();
      double measured = 0.0;
      plc_congestion_flags(true, &measured);
    }
    measure_all(false);
    if (improve_interrupted()) break;
    if (improve_kind == 0) e.util_area_saved = e.util_area;
    if (improve_kind == 1 && e.simple_halo == 0) {
      int fitted = 0;
      plc_fit_cell_scale(&fitted, 1);
      if (improve_interrupted()) break;
      const int w = std::max(1, e.main_cell_w_int), h = std::max(1, e.main_cell_h_int);
      // Whole main cells that fit inside the border, less those the keepouts cost: 100 by 80
      // usable cells, border 2 and a main cell of 7 by 6 give 14 * 13 = 182, and 420 keepout cells
      // take off 5, leaving 177.
      e.slot_capacity = ((e.usable_cols - e.border_cells) / w) * ((e.usable_rows - e.border_cells) / h) -
                        static_cast<int>(e.keepout_cells / (2.0 * w * h));
    }
    // The cells of a frame of that width around the grid: 10 rows, 20 columns and a border of 1
    // give 2 * 28 = 56, which is 200 less the inner 8 * 18.
    e.ring_cells = 2.0 * e.border_cells * (e.grid.grid_rows + e.grid.grid_cols - 2.0 * e.border_cells);
    if (e.total_cells > 0)
      e.util_pct = (e.keepout_cells_initial + e.util_area + e.ring_cells - e.keepout_occupied_cells) * 100 / e.total_cells;
    e.util_last = e.util_pct;
    if (improve_kind == 1) plc_side_area_percent();
    // The step multiplier: larger steps while the utilization hardly moves.
    if (e.halo_direction < 0) {
      if (e.util_pct > 100) {
        if (e.util_change < 2.0) e.halo_multiplier *= 2;
        e.halo_multiplier = std::min(e.halo_multiplier, 4.0);
      } else {
        e.halo_multiplier = 1.0;
      }
    } else {
      if (e.util_pct > 70) e.halo_multiplier = 1.0;
      if (e.util_change < 2.0 && e.util_pct < 70) {
        // Doubles up to 16; the next doubling gives 32 and at once adds 8, so 40 follows, then 48
        // and so on in steps of 8.
        if (e.halo_multiplier < 20.0) e.halo_multiplier *= 2;
        if (e.halo_multiplier >= 20.0) e.halo_multiplier += 8.0;
      }
    }
    // Has to follow the choice above, as it overrides it: small factors move in single steps.
    if (e.halo_factor <= 1.5) e.halo_multiplier = 1.0;
    plc_step_state step;
    step.util = e.util_pct, step.util_int = e.util_int_pct;
    step.side_front = e.side_share_front, step.side_back = e.side_share_back;
    step.congested_at_setup = e.congested_at_setup, step.congested = e.congested, step.waste_flag = e.waste_flag;
    step.simple_halo = e.simple_halo, step.slot_capacity = e.slot_capacity, step.placeable_count = e.placeable_count;
    step.shrink_pointless = plc_halo_shrink_test(e.util_phase_goal);
    plc_step_args args;
    args.k = e.slot_capacity, args.lower = e.util_phase_floor, args.target = e.util_phase_goal;
    args.setup_util = e.util_ref, args.reference = e.util_dense_mark, args.mode = improve_kind;
    args.increment = e.halo_multiplier, args.change = e.util_change, args.iteration = e.improve_iter;
    double direction = e.halo_direction;
    e.loop_stop = plc_halo_step_control(step, args, &direction, &e.halo_factor);
    e.halo_direction = direction;
    // The recorded direction follows the first two changes only. From the third on it stays, and
    // each iteration whose direction differs from it counts as a further change.
    if (direction != e.halo_direction_prev) {
      ++e.direction_changes;
      if (e.direction_changes < 3) e.halo_direction_prev = direction;
    }
    if (e.trace_detail)
      out_printf("## halo iteration %d: utilization %.2f%%, factor %.3f, direction %+.0f\n", e.improve_iter, e.util_pct,
                 e.halo_factor, e.halo_direction);
    // Leaves before the halos are reset, so the accepted sizes stay in place.
    if (e.loop_stop == 1) break;
    e.util_change = std::fabs(e.util_pct - e.util_prev);
    e.util_prev2 = e.util_prev, e.util_prev = e.util_pct;
    if (e.spacing_forced == 1 && e.util_pct > e.util_phase_goal + 2 && e.util_pct < 85) e.spread_more = e.refine_on = 1;
    const bool last = e.improve_iter >= e.improve_iter_max;
    // Growth adds to the outlines, so they are reset before another iteration. In the last one the
    // grown halos are kept, except when utilization lies above the goal in the cases listed or
    // simple_halo is 1.
    if (improve_kind == 1 && e.simple_halo <= 1 &&
        (!last || (e.util_pct < 85 && e.util_pct > e.util_phase_goal && e.spacing_forced == 0) ||
         (e.util_pct > 85 && e.util_pct > e.util_phase_goal) || e.simple_halo == 1)) {
      e.border_cells = plc_reset_halos(e.improve_iter, e.improve_iter_max, 1, nullptr, false);
      if (improve_interrupted()) break;
      // The step control is not given a change of exactly 0 in the early iterations; 1.0 is still
      // below the 2.0 that lets the multiplier grow.
      if (e.util_change == 0 && e.improve_iter < 9) e.util_change = 1.0;
      measure_all(true);
      measure_all(false);
    }
    if (improve_kind == 0 && e.simple_halo == 1)
      e.border_cells = plc_reset_halos(e.improve_iter, e.improve_iter_max, 1, nullptr, false);
    if (improve_interrupted()) break;
    if (++e.improve_iter > e.improve_iter_max) break;
  }
  e.util_last = e.util_pct;
}

// Values are derived in dependency order: utilization and side shares, then halo factor, goal,
// unit pitch, spacing unit, iteration limit and largest spacing. Moving one of these steps would
// feed the next with values from an earlier run.
void plc_improve_setup(int improve_kind) {
  plc_engine_state& e = improve_engine();
  e.improve_kind = improve_kind;
  e.trace_detail = improve_kind == 1 && e.trace_on >= 2 ? 1 : 0;
  e.keepout_share = 0.0;
  e.direction_changes = 0;
  e.halo_scaled = 0;
  e.slot_capacity = 1;
  e.halo_factor = 1.0, e.halo_multiplier = 2.0;
  e.size_growth = 1;
  e.spread_more_phase = 0;
  e.util_ref = 0.0;
  if (improve_kind == 1) {
    // Never above 1: a goal of 70 at 87.5 percent gives 0.8.
    e.size_scale = e.util_pct > 0 ? std::min(1.0, e.util_goal / e.util_pct) : 1.0;
    e.util_ref = e.util_pct;
    e.spread_more_phase = e.spread_more;
    plc_side_area_percent();
  } else {
    e.size_growth = 0;
  }
  if (improve_interrupted()) return;
  // The count that follows sets this mark for fixed components and clears it only for images with
  // large movable ones, so old marks must go first.
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) plc_image(i).fixed_use = 0;
  plc_count_image_kinds(improve_kind);
  if (improve_kind == 1) plc_set_util_goal();
  if (improve_kind == 1) {
    // Between 85 and 93 percent size growth goes off and comes back only with a crowded side. At
    // 90 percent, with a goal below that, the factor is then 1.0, yet the lookup has also
    // permitted repeated iterations.
    if (e.util_pct > 85) e.size_growth = 0;
    if (a_side_crowded() && e.util_pct < 93) e.size_growth = 1;
    if (e.size_growth == 1) {
      if (e.util_pct > 0 && e.util_pct <= 85) e.halo_factor = plc_halo_factor_by_utilization(e.util_pct, e.util_goal);
      if (e.util_pct <= 93 && a_side_crowded()) {
        e.simple_halo = 0;
        e.halo_factor = plc_halo_factor_by_utilization(e.util_pct, e.util_goal);
      }
    }
  }
  if (e.simple_halo == 1) e.halo_factor = 1.0;
  // The blocked margins the last fit measured hold no component.
  e.usable_rows = e.grid.grid_rows - e.lo_margin_rows - e.hi_margin_rows - 2;
  e.usable_cols = e.grid.grid_cols - e.lo_margin_cols - e.hi_margin_cols - 2;
  e.border_cells = 0;
  plc_group_images();
  if (improve_interrupted()) return;
  e.util_dense_mark = 74.0;
  e.util_phase_goal = e.util_goal;
  // A small one-sided board aims lower: a goal of 70 becomes 67 with a floor of 62, and util_goal
  // itself is lowered too.
  if (e.side_count == 1 && e.spread_more_phase == 0 && e.placeable_count < 100) e.util_phase_goal -= 3;
  e.util_goal = e.util_phase_goal;
  e.util_phase_floor = e.util_phase_goal - 5;
  e.via_size = plc_min_via_size();
  e.wire_width = plc_outer_wire_width(0);
  const double pitch_user = e.engine_pitch > 0 ? e.engine_pitch : 1.0;
  e.via_size_cells = to_user_units(e.via_size) / pitch_user;
  e.wire_width_cells = to_user_units(e.wire_width) / pitch_user;
  e.access_width = 3 * e.wire_width + 2 * e.via_size;
  e.unit_pitch = plc_unit_pitch();
  const double R = current_resolution() * e.unit_pitch;
  e.spacing_unit = trunc_units(2 * R);
  int32_t o = e.access_width;
  if (e.spread_more_phase == 0 && e.util_ref < e.util_dense_mark)
    o = trunc_units(std::max(e.access_width, e.spacing_unit) * e.halo_factor);
  e.spacing_cells = to_user_units(o) / pitch_user;
  e.spacing_unit_scaled = e.spacing_unit;
  // One iteration if nothing is scaled; otherwise the limit grows with the factor, 2.25 giving 27.
  e.improve_iter_max = e.halo_scaled == 0 || e.simple_halo == 1 ? 1 : trunc_units(12 * e.halo_factor);
  e.halo_direction = e.halo_direction_prev = -1.0;
  e.util_prev = e.util_prev2 = 0.0;
  // The loop starts out shrinking unless the board is scaled and below its goal.
  if (e.halo_scaled == 1 && e.util_pct < e.util_phase_goal) e.halo_direction = 1.0;
  e.ref_cell_min = static_cast<int>(std::min(e.ref_cell_w, e.ref_cell_h));
  const bool front_crowded = improve_kind == 1 && e.side_share_front > 65 && e.side_count == 2;
  e.halo_cells = e.ref_cell_min;
  if (improve_kind == 0 || e.side_count == 1) e.halo_cells = 0;
  if (front_crowded || e.spacing_forced == 1 || mode_456() || e.simple_halo == 1) e.halo_cells = e.ref_cell_min;
  e.spacing_steps = e.halo_cells >= 1 && e.spacing_forced == 0 ? 1 : 2;
  if (front_crowded) e.spacing_steps = 2;
  // Uses the step count chosen just above, which is set back to 1 afterwards when there are halo
  // cells. With 4 halo cells and one step the maximum is 5 pitches; with none it is 2 pitches, the
  // same as the spacing unit.
  e.spacing_max = trunc_units(current_resolution() * (e.spacing_steps + e.halo_cells) * e.unit_pitch);
  if (e.halo_cells >= 1) e.spacing_steps = 1;
  if (improve_kind == 1 && e.simple_halo == 0) {
    const double main = std::max(1.0, e.main_cell_w) * std::max(1.0, e.main_cell_h);
    // Taken from the 1 set at the start, so it can reach 0 or below. The first iteration tests
    // this value before the loop fits the cells and computes a new one.
    e.slot_capacity -= static_cast<int>(e.keepout_cells / (2 * main));
  }
  e.util_change = 10.0;
  // Each iteration sizes the halos from the base outlines.
  if (improve_kind == 1) plc_reset_halos(0, 1, 1, nullptr, false);
  if (improve_interrupted()) return;
  plc_improve_loop(improve_kind);
  if (e.spacing_forced == 0 && (e.simple_halo == 1 || e.mode_code == 50 || mode_456()))
    for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
      if (!is_ic_mode() || e.expansion == 1)
        plc_halo_grow_minimum(plc_image(i), 0, e.spacing_unit, 0, false, plc_image_edge_flags(i), nullptr);
      refresh_image_cells(i);
    }
  // Puts the plain measurement in place of the loop's figure; the tests from here on read this
  // one.
  measure_all(true);
  if (improve_kind == 1 && e.util_pct > e.util_phase_goal) plc_side_area_percent();
  if (improve_interrupted()) return;
  // Guards the division that follows against an empty board.
  if (e.util_pct < 0.0001) e.util_pct = 0.01;
  if (e.util_pct < e.util_goal) e.area_scale = e.util_goal / e.util_pct;
  e.spread_more_phase = 0;
  // The tests on refine_on run from weak to strong, a later one overriding an earlier one, down to
  // the end of the function.
  if (!(e.spread_more == 1 && e.spacing_forced == 1)) e.refine_on = 0;
  if (e.util_pct >= 83 && e.util_int_pct > 80 && e.util_ref > e.util_dense_mark + 8) e.refine_on = 1;
  if (e.spacing_forced == 1 && e.util_pct > 74) e.refine_on = 1;
  const double keepouts = e.keepout_cells_front + e.keepout_cells_back;
  // The cap is changed only when keepouts take more than a tenth of the cells: a congested board
  // with a goal of 70 gets 73, others 80.
  if (keepouts > e.total_cells / 10)
    e.halo_resize_cap = e.congested == 1 && e.util_phase_goal < 75 ? e.util_phase_goal + 3 : 80.0;
  const double cap = e.halo_resize_cap;
  // Halos are sized further only where both sides have room and the utilization is still more than
  // 3 below the goal.
  if (e.simple_halo == 0 && improve_kind == 1 && e.side_share_front < 65 && e.side_share_back < 65 &&
      e.util_pct - e.util_ref < 10 && e.waste_pct_saved < 3 && e.util_pct < e.util_goal - 3 &&
      (e.util_pct < cap || e.util_movable_pct < cap - 3 || e.util_int_pct < cap - 3))
    plc_size_halos();
  plc_halo_pitch_adjust();
  e.keepout_share = e.total_cells > 0 ? keepouts / e.total_cells : 0.0;
  // The share of 0.1 separates this test from the next, so at most one of the two applies.
  if (a_side_crowded() && e.keepout_share <= 0.1) e.refine_on = 0;
  if (e.keepout_share > 0.1 && e.congested == 1 && (e.placeable_count < 50 || e.util_pct > 75))
    e.spread_more = 1, e.refine_on = 1;
}
