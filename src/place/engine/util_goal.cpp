/*
 * Chooses the target utilization, in percent, from the mix of part sizes, mounting kinds and free
 * space. plc_set_util_goal gathers the figures from the engine state and the database, has
 * plc_dominant_cell_size split the image areas around the most common size, and hands everything
 * to plc_choose_util_goal. That function reads only its arguments, so the rules can be followed
 * without the engine. The result then replaces the goal and the keepout fraction in plc_engine.
 */
#include "place/engine/util_goal.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "place/engine/area_estimate.h"
#include "place/engine/halo_sizing.h"
#include "place/engine/improve.h"
#include "place/engine/place_engine_state.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"

namespace {

// Small designs get a fixed goal by their count of large components; the
// counts 10, 25 and 45 and up keep what the earlier rules gave.
double size_rule(int n, double goal) {
  if (n < 10) return 50.0;
  if (n >= 11 && n <= 24) return 70.0;
  if (n >= 26 && n <= 44) return 75.0;
  return goal;
}

// Each of the three design sizes past 175, 300 and 400 placeable parts
// leaves room for a little more.
double many_parts(int placeable) {
  return 2.5 * ((placeable > 175) + (placeable > 300) + (placeable > 400));
}

}  // namespace

// The rules run in sequence and later ones adjust or replace what earlier ones gave, so their
// order is part of the result. With improve_kind below 1 the given goal comes back unchanged and
// only the keepout fraction is worked out.
plc_util_goal_result plc_choose_util_goal(const plc_util_goal_inputs& in, double goal) {
  plc_util_goal_result r;
  r.keepout_fraction = in.total_cells > 0 ? (in.keepout_front + in.keepout_back) / in.total_cells : 0.0;
  if (in.improve_kind < 1) {
    r.goal = goal;
    return r;
  }
  r.in_band_area = in.in_band_area;
  r.out_band_area = in.out_band_area;
  const double sized = in.in_band_area + in.out_band_area;
  const double p_in = sized > 0 ? in.in_band_area * 100 / sized : 0.0;
  const double p_ex = sized > 0 ? in.excluded_area * 100 / sized : 0.0;
  const double mounted = in.th_area + in.smd_area;
  const double p_tha = mounted > 0 ? in.th_area * 100 / mounted : 0.0;
  const int n = in.th_count + in.smd_count;
  // Cut to a whole number: 303 of 400 parts is 75.75 percent but counts as 75, which does not pass
  // the tests for more than 75.
  const int p_thc = n > 0 ? in.th_count * 100 / n : 0;
  const double gap = in.util_pct - in.util_int_pct;
  // The same pitch written in inches or in mils; the codes come from unit_code.
  const bool coarse = (in.user_unit_code == 1 && in.pitch_user == 0.1) || (in.user_unit_code == 2 && in.pitch_user == 100.0);
  const int placeable = in.placeable_count;

  if (p_thc > 75 && p_tha > 75) {
    if (p_in > 20) goal = 80;
    if (p_in > 40) goal = 85;
    if (p_in > 60 && coarse) goal = 90;
    if (coarse) goal = 95;
    if (gap < 5 && p_thc < 99.95) goal -= 5;
    if (in.smd_in_unit == 1) {
      if (goal > 80) goal -= 5;
    } else {
      if (gap > 8) goal += 5;
      if (gap > 14) goal += 5;
      goal += many_parts(placeable);
      if (placeable > 450 && gap > 4 && goal < 85) goal += 2.5;
    }
    goal = size_rule(n, goal);
  } else if (p_thc <= 75 || p_tha < 75) {
    if (in.side_count == 2) {
      goal = 80;
      // Between 20 and 40 percent the goal climbs from 70 by a quarter point per percent: 30 gives
      // 72.5.
      if (p_in > 20) goal = p_in < 40 ? (p_in - 20) * 0.25 + 70 : 70;
      if (p_in > 40) goal = 75;
      goal += many_parts(placeable);
      if (placeable > 450) {
        if (gap > 4 && goal <= 85) goal += 2.5;
        if (goal <= 86 && gap > 4) goal += 4.0;
      }
      if (gap > 6) {
        if (p_ex > 20 && p_ex <= 40) {
          if (goal <= 85) goal += 5;
        } else if (p_ex > 40 && p_ex <= 60) {
          if (goal <= 85) goal += 6;
        } else if (p_ex > 60 && p_ex <= 80) {
          if (goal < 90) goal += 7;
        } else if (p_ex > 80 && p_ex <= 90) {
          if (goal < 90) goal += 8;
        } else if (p_ex > 90) {
          if (goal < 90) goal += 9;
          // Only reached when the 9 points were not enough: 75 becomes 84 and then 95, while 82
          // becomes 91 and stays.
          if (goal < 90) goal = 95;
        }
      }
      if (p_thc > 75 && coarse) goal = 95;
      if (gap < 5 && p_thc > 75) goal -= 5;
      goal = size_rule(n, goal);
      if (in.spacing_forced == 1 && in.util_pct < 80) goal += 6;
    } else {
      goal = 80;
      if (p_in > 20) goal = p_in < 40 ? (p_in - 20) * 0.25 + 75 : 75;
      if (gap > 6) goal += 5;
      // Replaces the goal, so the 5 points for the gap above last only while p_in is at most 40. A
      // p_in of 50 gives 82.5.
      if (p_in > 40) goal = p_in < 60 ? (p_in - 40) * 0.25 + 80 : 80;
      if (p_in > 60 && coarse) goal = 85;
      if (p_thc > 75 && coarse) goal = 90;
      // The three limits add up: a gap_pct of 2.6 costs 10 points and 3.6 costs 15.
      goal -= 5.0 * ((in.gap_pct > 1.0) + (in.gap_pct > 2.5) + (in.gap_pct > 3.5));
      if (in.smd_in_unit == 1 && goal > 80) goal -= 5;
      if (p_thc > 75) {
        if (gap < 5) goal -= 5;
        if (gap > 8) goal += 5;
        if (gap > 14) goal += 5;
      }
      goal = size_rule(n, goal);
      if (in.gap_area_pct > 3.0 && in.gap_pct < 3.0) goal -= 5;
    }
  }
  // One side crowded by the movable surface-mount area: a goal over 100
  // lets the halos shrink until the parts fit.
  const double front = in.side_share_front, back = in.side_share_back;
  if (front < 100 && back < 100 && (front > 65 || back > 65)) goal = r.keepout_fraction >= 0.1 ? 92.5 : 108.0;
  if (in.mode == 4 || in.mode == 5 || in.mode == 6) {
    goal = 75;
    if (p_in > 50 && n > 45) goal = 80;
    if (p_in > 60 && n > 45 && p_tha > 60) goal = 85;
  }
  if (in.congested == 1) {
    if (n < 50) goal = 75;
    else if (n >= 51 && n <= 99) goal = 78;
  }
  if (in.gap_pct > 4.0 && in.spread_more == 0) goal -= 5;
  if (in.waste_pct > 7.0 && in.spread_more == 0) goal -= 3;
  // Deductions accumulate while spread_more is 0: with 100 placeable parts, gap_pct 4.5 and
  // waste_pct 8, a goal of 85 goes to 80, 77 and then 72.
  if (in.waste_pct > 2.0 && goal > 75 && placeable < 200) goal -= 5;
  if (in.spread_more == 1) {
    // Starts over and discards the goal so far. Below, the last matching line wins: 30 large
    // components at 50 percent utilization get 79 first and end at 75.
    goal = n > 125 && in.waste_pct <= 0.5 ? 87 : 84;
    if (in.waste_pct > 3.0 && goal > 80 && placeable < 200) goal -= 5;
    if (in.util_pct < 55) goal = 79;
    if (n >= 26 && n <= 49) goal = 75;
    if (n >= 11 && n <= 24) goal = 70;
    if (n < 10) goal = 55;
  }
  if (in.big_count > 2 && in.spread_more == 0 && goal > 80 && p_in <= 4) goal -= 7.5;
  r.goal = goal;
  return r;
}

// Finds the most common width and height by instances, takes the more common of the two as the
// centre, and sorts the image areas by whether they lie near it. Excluded images have no vote, but
// their area is still summed separately.
plc_dominant_sizes plc_dominant_cell_size(const plc_size_entry* images, int count, bool skip_fixed) {
  plc_dominant_sizes d;
  auto takes_part = [&](const plc_size_entry& e) { return !e.excluded && !(skip_fixed && e.fixed_use); };
  double total = 0;
  // Starting the counts at -1 lets the first entry set a size even when no later entry matches it.
  // On a tie the earlier entry keeps its place.
  int best_w = 0, best_w_count = -1, best_h = 0, best_h_count = -1;
  for (int i = 0; i < count; ++i) {
    const plc_size_entry& p = images[i];
    if (!takes_part(p)) continue;
    total += p.instances;
    int same_w = 0, same_h = 0;
    for (int j = i + 1; j < count; ++j) {
      const plc_size_entry& q = images[j];
      if (q.excluded || q.fixed_use) continue;
      if (q.w == p.w) same_w += q.instances;
      if (q.h == p.h) same_h += q.instances;
    }
    if (same_w > best_w_count) best_w_count = same_w, best_w = p.w;
    if (same_h > best_h_count) best_h_count = same_h, best_h = p.h;
  }
  if (total <= 0) total = 1;
  // The counts are still -1 when no entry took part; raised to 0, they give shares of 0.
  best_w_count = std::max(best_w_count, 0);
  best_h_count = std::max(best_h_count, 0);
  d.height_share = best_h_count / total;
  d.width_share = best_w_count / total;
  const bool rows = best_h_count > best_w_count;
  const double centre = rows ? best_h : best_w;
  // The band is 15 percent either way, cut to whole numbers, with both ends included: a centre of
  // 25 gives 21 to 28.
  const double lo = std::trunc(centre - 0.15 * centre), hi = std::trunc(centre + 0.15 * centre);
  double in_band = 0, out_band = 0, below = 0, excluded = 0;
  for (int i = 0; i < count; ++i) {
    const plc_size_entry& p = images[i];
    const double area = double(p.w) * p.h * p.instances;
    if (p.excluded) {
      excluded += area;
      continue;
    }
    if (skip_fixed && p.fixed_use) continue;
    const double size = rows ? p.h : p.w;
    if (size >= lo && size <= hi) {
      in_band += area;
    } else {
      out_band += area;
      if (size < lo) below += area;
    }
  }
  // An empty sum is reported as 1, so with no images at all both bands are 1 and p_in comes out as
  // 50.
  d.in_band = in_band == 0 ? 1.0 : in_band;
  d.out_band = out_band == 0 ? 1.0 : out_band;
  d.below_band = below == 0 ? 1.0 : below;
  d.excluded = excluded == 0 ? 1.0 : excluded;
  return d;
}

namespace {

int unit_code() {
  // The position plus one is the code, and the tests for codes 1 and 2 rely on INCH and MIL
  // standing first. A missing or unlisted name gives 0.
  static const char* const kUnits[] = {"INCH", "MIL", "CM", "MM", "UM", "NM"};
  const char* name = current_unit_name();
  for (int i = 0; i < 6; ++i)
    if (name && strcasecmp(name, kUnits[i]) == 0) return i + 1;
  return 0;
}

}  // namespace

void plc_set_util_goal() {
  plc_engine_state& e = plc_engine;
  plc_util_goal_inputs in;
  in.improve_kind = 1;
  int smd_parts = 0;
  std::vector<const image_typ*> fixed_images;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const image_typ* image = plc_side_image(c, c->side);
    if (!image) continue;
    const bool through = plc_image(image).mount_kind == 0;
    if (!through) ++smd_parts;
    if (c->fixed()) fixed_images.push_back(image);
  }
  // The counts and areas copied next are read from the engine state, so this call has to stay
  // ahead of them.
  plc_count_image_kinds(1);
  in.th_count = e.th_count, in.smd_count = e.smd_count, in.big_count = e.big_count;
  in.th_area = e.th_area, in.smd_area = e.smd_area;
  std::vector<plc_size_entry> sizes;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    const plc_image_area& a = plc_image_area_of(i);
    plc_size_entry s;
    s.w = static_cast<int>(a.cell_w), s.h = static_cast<int>(a.cell_h);
    s.instances = a.instances;
    s.excluded = plc_image_excluded(i);
    // Images are matched by address: one fixed component is enough to mark its image as in fixed
    // use.
    for (const image_typ* f : fixed_images) s.fixed_use |= f == i;
    sizes.push_back(s);
  }
  const plc_dominant_sizes d =
      plc_dominant_cell_size(sizes.data(), static_cast<int>(sizes.size()), e.fixed_large_count < e.placeable_count);
  in.in_band_area = d.in_band, in.out_band_area = d.out_band, in.excluded_area = d.excluded;
  in.keepout_front = e.keepout_cells_front;
  in.keepout_back = e.side_count == 2 ? e.keepout_cells_back : 0.0;
  in.total_cells = e.total_cells;
  in.util_pct = e.util_pct, in.util_int_pct = e.util_int_pct;
  in.side_count = e.side_count;
  in.placeable_count = e.placeable_count;
  in.user_unit_code = unit_code();
  in.pitch_user = e.engine_pitch;
  in.smd_in_unit = (in.user_unit_code == 1 || in.user_unit_code == 2) && smd_parts > 0 ? 1 : 0;
  in.spread_more = e.spread_more;
  in.mode = e.mode_code;
  in.side_share_front = e.side_share_front, in.side_share_back = e.side_share_back;
  in.congested = e.congested;
  in.gap_pct = e.gap_pct, in.waste_pct = e.waste_pct;
  // The goal in force goes in as the starting value, and some paths keep or adjust it, so a
  // repeated call can build on the previous result.
  const plc_util_goal_result r = plc_choose_util_goal(in, e.util_goal);
  e.util_goal = r.goal;
  e.keepout_fraction = r.keepout_fraction;
}
