/*
 * Settles after a measure whether the halo loop goes on, which way and by how much. The stop tests
 * run first and return before anything is written, so a stop leaves direction, step and state
 * untouched. Only a round that goes on shifts last_step into prev_step, may turn the direction
 * and, in mode 1, adapts the step to the new direction. The shrink test stands apart: it reads the
 * images and plc_engine, not the step state.
 */
#include "place/engine/halo_step.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "database/library.h"
#include "place/engine/place_engine_state.h"

int plc_halo_step_control(plc_step_state& s, const plc_step_args& a, double* direction, double* step) {
  if (a.mode == 0) return 1;
  if (s.shrink_pointless && a.iteration > 10) return 1;
  const double U = s.util, I = s.util_int, T = a.target, L = a.lower, D = a.setup_util, E = a.reference;
  // The comparisons are strict, so a side at exactly 65 is neither low nor high.
  const bool both_low = s.side_front < 65 && s.side_back < 65;
  const bool either_high = s.side_front > 65 || s.side_back > 65;
  const bool either_low = s.side_front < 65 || s.side_back < 65;
  const bool shrinking = *direction < 0, growing = !shrinking;
  const int setup = s.congested_at_setup;
  if (setup == 0 && s.simple_halo == 0) {
    if (L < U && both_low && U < T) return 1;
    if (U > 65 && either_high && U < 73) return 1;
    if (shrinking && U <= T && (both_low || either_high) && T - 7 < U) return 1;
    if (shrinking && U <= 72 && either_high && U > 65) return 1;
  } else if (shrinking && setup == 0 && s.simple_halo == 1) {
    if (U <= T && either_low) return 1;
    if (U <= 72 && either_high) return 1;
  } else if (setup == 1) {
    if (L < U && s.simple_halo == 0 && U <= T) return 1;
    if (L < I && a.change == 0 && s.simple_halo == 0 && I <= T) return 1;
    if (shrinking && U <= L) return 1;
  }
  if (a.change == 0 && U < T) return 1;
  if (U < 80 && s.placeable_count > 50 && *step <= 1.0 && s.congested == 0 && s.waste_flag == 0 &&
      std::fabs(U - T) < 2)
    return 1;
  // Shrinking passes at once. With setup 1, L 60 and T 70, growing stops at U 65 but goes on at U
  // 55.
  const bool goes_on = !growing || T < U || ((U <= 86 || (setup != 0 && E <= D)) && (U <= L || setup != 1));
  if (!goes_on) return 1;
  s.prev_step = s.last_step;
  s.last_step = *step;
  // The gap of 5 damps swinging: with setup 0 and T 70, growing turns above 70, shrinking turns
  // back only below 65.
  if (growing) {
    if (T < U || (L < U && setup == 1 && E < D)) *direction = -1.0;
  } else if (U < T - 5 || (U < L - 5 && setup == 1 && E < D)) {
    *direction = 1.0;
  }
  if (a.mode != 1) return 0;
  bool reduced = false;
  if (*direction < 0 && *step > 0.125) {
    // q is both the cut and the floor: with increment 1, a step of 1.0 goes to 0.875, then to
    // 0.8125.
    const double q = *step >= 1.0 ? 0.125 : 0.0625;
    const bool free = s.simple_halo == 0;
    if ((T < U && both_low && free) || (T - 5 < U && either_high && free) || (T < U && a.k < s.slot_capacity && free) ||
        (L < U && setup == 1)) {
      *step = std::max(*step - q * a.increment, q);
      reduced = true;
    }
  }
  if (*direction > 0 && !reduced && U < T) {
    if (setup == 1 && D < L) *step += a.increment * 0.125;
    if (setup == 0 || D < L) *step += a.increment * 0.125;
  }
  return 0;
}

bool plc_halo_shrink_test(double target) {
  // With no image of mount_kind 1 the two minima stay at INT32_MAX, and the test returns false.
  int32_t max_x = INT32_MIN, max_y = INT32_MIN, min_smd_x = INT32_MAX, min_smd_y = INT32_MAX;
  int32_t base_x = 0, base_y = 0;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    const plc_image_data& d = plc_image(i);
    const int32_t x = d.xhi - d.base_xhi, y = d.yhi - d.base_yhi;
    if (x > max_x) max_x = x, base_x = d.base_xhi;
    if (y > max_y) max_y = y, base_y = d.base_yhi;
    if (d.mount_kind == 1) min_smd_x = std::min(min_smd_x, x), min_smd_y = std::min(min_smd_y, y);
  }
  // A congested board still gains from smaller halos.
  const bool calm = plc_engine.util_pct <= target && plc_engine.congested == 0;
  const bool x_big = max_x > base_x / 2 && min_smd_x != INT32_MAX && min_smd_x > base_x / 2;
  const bool y_big = max_y > base_y / 2 && min_smd_y != INT32_MAX && min_smd_y > base_y / 2;
  return calm && x_big && y_big;
}
