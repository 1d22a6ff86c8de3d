/*
 * Ties components that share many medium-sized nets into numbered groups and turns what it finds
 * into placement priorities. plc_form_connectivity_groups drives the work: two rounds pair seeds
 * with partners through plc_pair_connectivity, and plc_mark_group hands out the numbers. Then come
 * the pull of fixed components, the group sizes and, last, the side and cluster priorities. All of
 * it works in place on the shared plc_conn tables, where mark, visit_stamp and big_mark are
 * scratch fields that change meaning between steps, so the resets and the order of the steps must
 * stay as they are.
 */
#include "place/engine/groups.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "place/engine/connectivity.h"

// The counter restarts at 0 on every run of plc_form_connectivity_groups, so a group number holds
// only until the next run. last_group_size is written only by a run that formed a group; read it
// together with a counter above 0.
plc_group_state plc_groups;
plc_group_call_table plc_group_calls;

namespace {

// There is no range check here: loops over pins must first drop pins whose component is negative.
plc_comp_rec& comp_at(int c) { return plc_conn.comps[static_cast<size_t>(c)]; }
const plc_pin_rec& pin_at(int p) { return plc_conn.pins[static_cast<size_t>(p)]; }

const plc_image_rec* image_of(const plc_comp_rec& c) {
  return c.image >= 0 ? &plc_conn.images[static_cast<size_t>(c.image)] : nullptr;
}

// A component without an image counts as 0 by 0, so two such components match each other. Turned
// outlines do not match: 10 by 20 differs from 20 by 10.
bool same_footprint(const plc_comp_rec& a, const plc_comp_rec& b) {
  const plc_image_rec* x = image_of(a);
  const plc_image_rec* y = image_of(b);
  const int32_t xw = x ? x->width : 0, xh = x ? x->height : 0;
  const int32_t yw = y ? y->width : 0, yh = y ? y->height : 0;
  return xw == yw && xh == yh;
}

int permitted_sides(int comp) { return plc_group_calls.permitted_sides ? plc_group_calls.permitted_sides(comp) : 2; }

// Image priorities for the side of crowded two-sided boards.
void side_priorities() {
  std::vector<plc_image_rec>& images = plc_conn.images;
  for (plc_image_rec& im : images) {
    im.front_count = im.back_count = im.either_count = 0;
    im.side_priority = 0;
    im.preferred_side = im.one_sided ? 2 : 0;
  }
  for (size_t i = 0; i < plc_conn.comps.size(); ++i) {
    const plc_comp_rec& c = plc_conn.comps[i];
    if (c.discrete == 1 || c.image < 0) continue;
    plc_image_rec& im = images[static_cast<size_t>(c.image)];
    switch (permitted_sides(static_cast<int>(i))) {
      case 0: ++im.front_count; break;
      case 1: ++im.back_count; break;
      default: ++im.either_count; break;
    }
  }
  // An image takes a side only when all its instances agree. With 5 instances, 3 front-only and 2
  // free, no test matches and the 2 set above stays.
  for (plc_image_rec& im : images) {
    if (im.small || !im.one_sided) continue;
    if (im.instances == im.front_count) im.preferred_side = 0;
    if (im.instances == im.either_count) im.preferred_side = 2;
    if (im.instances == im.back_count) im.preferred_side = 1;
  }
  // The fuller side goes first; at exactly half the front counts as not full.
  const bool front_first = plc_conn.set.side_fill_front > 50;
  const int front_value = front_first ? 500 : 250, back_value = front_first ? 250 : 500;
  // The first pass gives 500 to the images of the fuller side, the second 250 to those of the
  // other side still at 0. With side_fill_front at 60 the front goes first, at 50 the back does.
  for (int pass = 0; pass < 2; ++pass) {
    const bool front_pass = (pass == 0) == front_first;
    for (size_t ti = 0; ti < images.size(); ++ti) {
      plc_image_rec& t = images[ti];
      if (!t.one_sided) {
        if (pass == 0) t.side_priority = 500;
        continue;
      }
      if (t.small || t.side_priority > 0 || (t.front_count == 0 && t.back_count == 0)) continue;
      int kind = 0;
      if (front_pass && t.front_count > 0) {
        t.side_priority = static_cast<int16_t>(front_value);
        kind = 1;
      } else if (!front_pass && t.back_count > 0) {
        t.side_priority = static_cast<int16_t>(back_value);
        kind = 2;
      } else {
        continue;
      }
      const int tw = static_cast<int>(t.cell_w), th = static_cast<int>(t.cell_h);
      // Images of nearly the same cell size follow t at 20 less, so at 480 or 230. The first two
      // sweeps take only images with at most five components free to use either side; the last two
      // drop that condition. A follower's priority is then above 0, which keeps later sweeps from
      // touching it again.
      const int tolerances[4] = {2, 3, 2, 3};
      for (int tp = 0; tp < 4; ++tp) {
        for (size_t oi = 0; oi < images.size(); ++oi) {
          if (oi == ti) continue;
          plc_image_rec& o = images[oi];
          if (!o.one_sided || o.small || o.side_priority > 0) continue;
          if ((kind == 1 ? o.front_count : o.back_count) <= 5) continue;
          if (tp < 2 && o.either_count > 5) continue;
          const int dw = std::abs(static_cast<int>(o.cell_w) - tw), dh = std::abs(static_cast<int>(o.cell_h) - th);
          if (dw > tolerances[tp] || dh > tolerances[tp]) continue;
          o.side_priority = static_cast<int16_t>(t.side_priority - 20);
          if (dw <= 3 && dh <= 3) t.preferred_side = kind == 1 ? 1 : 0;
        }
      }
    }
  }
}

}  // namespace

// Counts, for each component, its pins on the nets that carry a big_mark, and numbers the
// components with enough of them. The result depends on the marks present at the call, not on
// candidate or shared. Pass 1 looks only at components with the footprint of current, pass 2 at
// all footprints.
bool plc_mark_group(int current, int candidate, int shared, double big_ratio, int pass) {
  (void)candidate;
  (void)shared;
  const plc_conn_settings& s = plc_conn.set;
  const plc_comp_rec& cur = comp_at(current);
  for (plc_comp_rec& c : plc_conn.comps) c.visit_stamp = 0;
  for (const plc_net_rec& n : plc_conn.nets) {
    if (n.power || n.big_mark == 0 || n.pin_count > s.net_size_limit_large) continue;
    for (int p : n.pins) {
      const int e = pin_at(p).comp;
      if (e < 0) continue;
      plc_comp_rec& c = comp_at(e);
      if (c.net_count <= 6 || c.fixed) continue;
      if (pass == 1 && !same_footprint(c, cur)) continue;
      ++c.visit_stamp;
    }
  }
  // The share of its nets a component must exceed to be counted, on top of at least 7 pins. With
  // 42 nets, pass 1 asks for 15 pins (more than 14), while in pass 2 the 7 are enough.
  const int divisor = pass == 1 ? 3 : 7;
  int count = 0, existing = 0;
  for (const plc_comp_rec& c : plc_conn.comps) {
    if (c.visit_stamp > 6 && c.visit_stamp > c.net_count / static_cast<double>(divisor)) {
      ++count;
      if (pass == 2 && c.group != 0) existing = c.group;
    }
  }
  int number = 0;
  // Pass 1 needs four counted components and opens a new group. Pass 2 opens one only if none of
  // the counted components has a group; otherwise a single counted component is enough to continue
  // the existing number, the last one met in component order.
  if (pass == 1) {
    if (count < 4) return false;
    number = ++plc_groups.group_counter;
  } else if (count >= 4 && existing == 0) {
    number = ++plc_groups.group_counter;
  } else if (count > 0 && existing > 0) {
    number = existing;
  } else {
    return false;
  }
  for (plc_comp_rec& c : plc_conn.comps) {
    if (c.visit_stamp > 6 && c.visit_stamp > c.net_count / 3.0 && c.group == 0) {
      c.group = static_cast<int16_t>(number);
      c.mark = 1;
      c.priority = static_cast<int16_t>(4 * big_ratio);
    }
  }
  return true;
}

// Priorities are added to here without being cleared first, so their starting values must be in
// place before the call.
void plc_form_connectivity_groups(int mode) {
  plc_conn_settings& s = plc_conn.set;
  for (plc_comp_rec& c : plc_conn.comps) {
    c.group = 0;
    c.group_size = 0;
    c.best_partner = -1;
  }
  for (plc_net_rec& n : plc_conn.nets) n.big_mark = 0;
  plc_groups.group_counter = 0;
  if (mode == 1) return;

  for (plc_comp_rec& c : plc_conn.comps) c.mark = (c.discrete == 1 || c.fixed || c.net_count <= 6) ? 1 : 0;
  const int medium = s.ic_mode ? 4 : 6;
  const int ncomps = static_cast<int>(plc_conn.comps.size());
  for (int r = 1; r <= 2; ++r) {
    for (int ci = 0; ci < ncomps; ++ci) {
      // Mark 1 bars a component from round 1 as seed and as partner. Round 2 compares with 2, so
      // those components come back into play, except that a seed must not have a group yet.
      if (comp_at(ci).mark == r || (r == 2 && comp_at(ci).group != 0)) continue;
      for (plc_comp_rec& c : plc_conn.comps)
        if (c.mark == 5) c.mark = 0;
      int best = 0, best_d = -1;
      bool done = false;
      const std::vector<int> nets = comp_at(ci).nets;
      for (int ni : nets) {
        if (done) break;
        const plc_net_rec& n = plc_conn.nets[static_cast<size_t>(ni)];
        if (n.power || n.pin_count <= medium || n.pin_count > s.net_size_limit_large) continue;
        const std::vector<int> pins = n.pins;
        for (int p : pins) {
          if (done) break;
          const int d = pin_at(p).comp;
          if (d < 0 || d == ci) continue;
          plc_comp_rec& dc = comp_at(d);
          if (dc.mark == r || dc.mark == 5 || dc.net_count <= 5) continue;
          // Mark 5 means already examined for this seed, so a partner met on several nets is
          // measured once. It is set before the footprint test so that a mismatch is not tested
          // again either.
          dc.mark = 5;
          if (r == 1 && !same_footprint(dc, comp_at(ci))) continue;
          const plc_pair_result pr = plc_pair_connectivity(ci, d, false);
          // Only a strictly larger count replaces the best, so the first partner wins a tie. The
          // partner is recorded even when no group comes of the pair.
          if (pr.shared > best) {
            best = pr.shared;
            best_d = d;
          }
          if (pr.big > 6 && plc_mark_group(ci, d, pr.shared, pr.big_ratio, r)) {
            done = true;
            comp_at(ci).mark = r;
            dc.mark = r;
          }
        }
      }
      if (best_d >= 0) comp_at(ci).best_partner = best_d;
      comp_at(ci).mark = 1;
    }
  }

  // The pull of fixed components on their well-connected neighbours.
  for (plc_comp_rec& c : plc_conn.comps) c.mark = (c.discrete == 1 || c.fixed) ? 1000 : 0;
  for (plc_net_rec& n : plc_conn.nets) n.big_mark = 0;
  // The gain is cut to a whole number: a big_ratio of 0.2 gives 40, 20 or, with the factor 4,
  // nothing, since 0.8 becomes 0.
  const int pull = plc_conn.crowded_two_sided() ? 200 : s.ic_mode ? 100 : 4;
  int number = 0;
  for (int fi = 0; fi < ncomps; ++fi) {
    if (!comp_at(fi).fixed) continue;
    const int k = ++number;
    const std::vector<int> nets = comp_at(fi).nets;
    for (int ni : nets) {
      const plc_net_rec& n = plc_conn.nets[static_cast<size_t>(ni)];
      if (n.power || n.pin_count > s.net_size_limit_large) continue;
      for (int p : n.pins) {
        const int d = pin_at(p).comp;
        if (d < 0 || d == fi) continue;
        plc_comp_rec& dc = comp_at(d);
        // mark holds the number of the last fixed component that examined this one. As the numbers
        // rise, a neighbour on several nets is handled once per fixed component without clearing
        // marks in between.
        if (dc.mark >= k || (!s.ic_mode && dc.net_count <= 3)) continue;
        const plc_pair_result pr = plc_pair_connectivity(fi, d, true);
        dc.mark = k;
        if (pr.shared <= (s.ic_mode ? 0 : 3)) continue;
        if (s.diff_pair_count <= 0) dc.priority = static_cast<int16_t>(dc.priority + static_cast<int>(pull * pr.big_ratio));
      }
    }
  }
  for (plc_comp_rec& c : plc_conn.comps) c.mark = c.discrete == 1 ? 1 : 0;
  for (plc_net_rec& n : plc_conn.nets) n.big_mark = 0;

  int largest = 0;
  if (plc_groups.group_counter > 0) {
    const int groups = plc_groups.group_counter;
    std::vector<int> members(static_cast<size_t>(groups) + 1, 0);
    for (const plc_comp_rec& c : plc_conn.comps)
      if (c.group > 0 && c.group <= groups) ++members[static_cast<size_t>(c.group)];
    for (plc_comp_rec& c : plc_conn.comps)
      if (c.group > 0 && c.group <= groups) c.group_size = static_cast<int16_t>(members[static_cast<size_t>(c.group)]);
    plc_groups.last_group_size = members[static_cast<size_t>(groups)];
    // This is the largest member count, taken before group_size gets its second meaning below.
    // Slot 0 stays 0 because group 0 means no group.
    largest = *std::max_element(members.begin(), members.end());
    // big_mark now names the group a net belongs to: the first group met along its pins, provided
    // more than three pins lie on that group. Pins are counted, not components.
    for (plc_net_rec& n : plc_conn.nets) {
      if (n.power || n.pin_count <= medium || n.pin_count > s.net_size_limit_large) continue;
      int g = 0, on_group = 0;
      for (int p : n.pins) {
        const int e = pin_at(p).comp;
        if (e < 0 || comp_at(e).group == 0) continue;
        if (g == 0) g = comp_at(e).group;
        if (comp_at(e).group == g) ++on_group;
      }
      if (g != 0 && on_group > 3) n.big_mark = static_cast<int16_t>(g);
    }
    // group_size changes from a member count to a connection strength: the nets of the group, but
    // no more than the fewest nets of a member. With 12 nets and a smallest member of 9 it becomes
    // 9.
    for (int g = 1; g <= groups; ++g) {
      int nets = 0;
      for (const plc_net_rec& n : plc_conn.nets)
        if (n.big_mark == g) ++nets;
      int smallest = -1;
      for (const plc_comp_rec& c : plc_conn.comps)
        if (c.group == g && (smallest < 0 || c.net_count < smallest)) smallest = c.net_count;
      for (plc_comp_rec& c : plc_conn.comps)
        if (c.group == g) c.group_size = static_cast<int16_t>(std::min(nets, smallest));
    }
  }
  for (plc_comp_rec& c : plc_conn.comps) {
    c.mark = 0;
    c.visit_stamp = 0;
  }

  const bool crowded = plc_conn.crowded_two_sided();
  if (crowded) {
    side_priorities();
    for (plc_comp_rec& c : plc_conn.comps) {
      const int d = c.group_size;
      // Strength 8 with a largest group of 16 members gives a ratio of 0.5 and adds 7 * 0.25 * 50
      // = 87.5, cut to 87.
      if (d > 7 && largest > 0) {
        const double ratio = static_cast<double>(d) / largest;
        c.priority = static_cast<int16_t>(c.priority + static_cast<int>((d - 1) * ratio * ratio * 50));
      }
    }
    s.two_side_pressure = true;
  }
  for (size_t i = 0; i < plc_conn.comps.size(); ++i) {
    plc_comp_rec& c = plc_conn.comps[i];
    // Cluster members have their priority replaced, which discards the group and pull shares. The
    // side share must come after this to survive: 50 plus 500 gives 550.
    if (c.cluster_index != 0) {
      const bool rooms = plc_group_calls.confined_to_rooms && plc_group_calls.confined_to_rooms(static_cast<int>(i));
      c.priority = static_cast<int16_t>(rooms ? 3000 : 50);
    }
    if (crowded && c.discrete != 1 && c.image >= 0)
      c.priority = static_cast<int16_t>(c.priority + plc_conn.images[static_cast<size_t>(c.image)].side_priority);
  }
}
