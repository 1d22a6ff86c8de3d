/*
 * Chooses components one after another by how strongly their nets tie them to what is already
 * placed, and hands them to callbacks for placing. The sequence asks for the next choice until
 * nothing linked is left, then starts afresh from a seed, and ends when no seed turns up. Choices
 * and seeds share the records in plc_conn: a nonzero state takes a component out of the running,
 * and visit stamps compared with a shared counter keep one net from counting a component twice.
 */
#include "place/engine/init_order.h"

#include "place/engine/connectivity.h"

plc_order_state plc_order;
plc_order_call_table plc_order_calls;

namespace {

plc_comp_rec& comp_at(int c) { return plc_conn.comps[static_cast<size_t>(c)]; }
plc_net_rec& net_at(int n) { return plc_conn.nets[static_cast<size_t>(n)]; }
const plc_pin_rec& pin_at(int p) { return plc_conn.pins[static_cast<size_t>(p)]; }

bool stop_requested() {
  return plc_order.abort || (plc_order_calls.stop_requested && plc_order_calls.stop_requested());
}

bool small_image(const plc_comp_rec& c) {
  return c.image >= 0 && plc_conn.images[static_cast<size_t>(c.image)].small;
}

// Not placed, not chosen yet, in the group being placed and in the selection.
bool eligible(const plc_comp_rec& c) {
  if (c.placed || c.state != 0) return false;
  if (plc_order.group_mode && c.cluster_index != plc_order.current_place_group) return false;
  if (plc_conn.set.selected_only && !c.selected) return false;
  return true;
}

void place_now(int comp) {
  if (plc_order_calls.place_component) plc_order_calls.place_component(comp);
}

void place_discrete(int comp) {
  if (plc_order_calls.place_discrete) plc_order_calls.place_discrete(comp);
}

bool any_unplaced_selected_sizable() {
  for (const plc_comp_rec& c : plc_conn.comps)
    if (!c.placed && c.selected && !small_image(c)) return true;
  return false;
}

}  // namespace

// The callbacks in plc_order_calls stay set. After a run that ended with abort this must come
// before the next one, since the sequence never clears the flag and would return at its first stop
// check.
void plc_order_reset() { plc_order = plc_order_state{}; }

int plc_choose_next_component(int index) {
  (void)index;
  plc_conn_settings& s = plc_conn.set;
  plc_order.initplace_param = 11.0;
  // A stamp at or below this value dates from before this call, so the component's totals are
  // cleared at its first link. With entry 7 the first net makes the counter 8: a component stamped
  // 5 starts from zero, and its second pin on that net is skipped because its stamp is then 8.
  const int32_t entry = s.visit_counter;
  const bool discretes_too = s.discrete_dominated && (plc_order.group_mode || s.mode_code != 1);
  for (size_t ni = 0; ni < plc_conn.nets.size(); ++ni) {
    plc_net_rec& n = plc_conn.nets[ni];
    if (n.power || n.pin_count > s.net_size_limit_large || n.placed_count <= 0) continue;
    ++s.visit_counter;
    n.flags |= plc_net_flag::kChoiceVisit;
    for (int p : n.pins) {
      const int ci = pin_at(p).comp;
      if (ci < 0) continue;
      plc_comp_rec& c = comp_at(ci);
      if (!eligible(c) || (c.discrete != 0 && !discretes_too) || c.visit_stamp >= s.visit_counter) continue;
      if (c.visit_stamp <= entry) {
        c.placed_links = 0;
        c.link_strength = 0.0;
      }
      c.visit_stamp = s.visit_counter;
      ++c.placed_links;
      // Small nets tie harder: a two-pin net adds 1.0, a five-pin net 0.25. A one-pin net would
      // divide by zero and skips this term.
      if (n.pin_count > 1) c.link_strength += 1.0 / (n.pin_count - 1);
      c.link_strength += plc_net_weight(static_cast<int>(ni), 0);
      const bool paired_design = s.pair_terms_on != 0 || s.diff_pair_count > 0;
      // These callback terms are added once for each linking net, so a component on three such
      // nets gets them three times.
      if (s.discrete_dominated || paired_design) {
        if (c.discrete != 0) {
          if (plc_order_calls.second_order_links) c.link_strength += plc_order_calls.second_order_links(ci);
        } else if (paired_design && plc_order_calls.placed_pin_links) {
          c.link_strength += plc_order_calls.placed_pin_links(ci);
        }
      }
    }
  }

  int best = -1;
  double best_score = 0.0;
  bool linked_best = false;
  for (size_t i = 0; i < plc_conn.comps.size(); ++i) {
    plc_comp_rec& c = plc_conn.comps[i];
    if (!eligible(c) || (c.discrete != 0 && s.mode_code != 50)) continue;
    const int k = c.placed_links;
    const double nets = c.net_count < 1 ? 1.0 : c.net_count;
    double s1 = 0.0, s2 = 0.0;
    int pins = 0;
    if (k > 0 || c.priority > 0) {
      if (plc_order_calls.net_completion_score) s1 = plc_order_calls.net_completion_score(static_cast<int>(i), &pins);
      s2 = plc_fixed_neighbour_weight(static_cast<int>(i), 0);
    }
    double score = k / nets + c.link_strength + s1 + s2;
    if (k > 0 || s.two_side_pressure || plc_order.overfull_stage >= 0 || plc_order.group_mode ||
        (c.priority > 0 && s.placeable_count < 50))
      score += c.priority;
    if (pins > 0) score += static_cast<double>(k) / pins;
    // While both sides are at most 65 full and more than 50 components are placeable, an unlinked
    // one with priority above 80 is held at exactly 80, so priority 200 weighs no more than 81.
    // This must follow the priority sum; the group bonus below still adds to it.
    if (s.side_fill_front <= 65 && s.side_fill_back <= 65 && k == 0 && c.priority > 80 && s.placeable_count > 50)
      score = 80;
    if (c.group != 0 && c.group == plc_order.last_group) score += s.ic_mode ? 110 : 10;
    if (k > 0) {
      if (plc_conn.crowded_two_sided()) score += 200;
      if (c.has_ordered_nets) score += plc_length_rule_bonus(static_cast<int>(i));
    }
    const bool linked = k > 0 || c.priority > 0;
    // The first candidate with a link or a priority takes the lead whatever its score, so an
    // unlinked one met earlier cannot keep it out. After that the score decides, and equal scores
    // go to the one with more links.
    if (linked && !linked_best) {
      best = static_cast<int>(i);
      best_score = score;
      linked_best = true;
    } else if (best < 0 || score > best_score || (score == best_score && k > comp_at(best).placed_links)) {
      best = static_cast<int>(i);
      best_score = score;
    }
  }
  if (best < 0) return -1;
  plc_comp_rec& b = comp_at(best);
  // A winner without links or priority is no real choice; -1 sends the sequence to look for a new
  // seed.
  if (b.placed_links < 1 && b.priority <= 0) return -1;
  // The chosen component's nets count as reached from now on, so the next call sees its neighbours
  // without a recount. Choosing the same component twice in a row must not raise them again.
  if (best != plc_order.last_chosen)
    for (int ni : b.nets)
      if (!net_at(ni).power && net_at(ni).pin_count <= s.net_size_limit_large) ++net_at(ni).placed_count;
  plc_order.last_group = b.group;
  plc_order.last_chosen = best;
  return best;
}

void plc_choose_seed_pair() {
  plc_conn_settings& s = plc_conn.set;
  for (plc_comp_rec& c : plc_conn.comps) c.visit_stamp = 0;
  int single = -1, sizable = 0;
  for (size_t i = 0; i < plc_conn.comps.size(); ++i) {
    const plc_comp_rec& c = plc_conn.comps[i];
    if (c.placed || !c.selected || small_image(c)) continue;
    ++sizable;
    single = static_cast<int>(i);
  }
  if (sizable == 0) s.selected_only = false;
  int first = -1, second = -1;
  if (sizable == 1) {
    first = single;
  } else {
    auto passes_discrete = [&](const plc_comp_rec& c) {
      if (c.discrete == 0) return true;
      if (!s.discrete_dominated) return false;
      return plc_order.group_mode || s.mode_code != 1;
    };
    double best = -100.0;
    int best_shared = 0;
    for (size_t ai = 0; ai < plc_conn.comps.size(); ++ai) {
      const plc_comp_rec& a = plc_conn.comps[ai];
      if (!eligible(a) || !passes_discrete(a)) continue;
      double inner = -100.0;
      int inner_b = -1, inner_shared = 0;
      for (size_t bi = ai + 1; bi < plc_conn.comps.size(); ++bi) {
        plc_comp_rec& b = plc_conn.comps[bi];
        if (!eligible(b) || !passes_discrete(b)) continue;
        int shared = 0;
        double strength = 0.0;
        for (int ni : a.nets) {
          const plc_net_rec& n = net_at(ni);
          if (n.power || n.pin_count > s.net_size_limit_large) continue;
          ++s.visit_counter;
          for (int p : n.pins) {
            if (pin_at(p).comp != static_cast<int>(bi) || b.visit_stamp >= s.visit_counter) continue;
            b.visit_stamp = s.visit_counter;
            ++shared;
            if (n.pin_count > 1) strength += 1.0 / (n.pin_count - 1);
            strength += plc_net_weight(ni, 0);
          }
        }
        if (shared == 0) continue;
        // Two shared two-pin nets give 2 / 11 + 2.0, about 2.18, plus their weights while the
        // parameter is 11. On a tie the pair sharing fewer nets wins.
        const double score = shared / plc_order.initplace_param + strength;
        if (score > inner || (score == inner && shared < inner_shared)) {
          inner = score;
          inner_b = static_cast<int>(bi);
          inner_shared = shared;
        }
      }
      if (inner_b < 0) continue;
      if (first < 0 || inner > best || (inner == best && inner_shared < best_shared)) {
        best = inner;
        best_shared = inner_shared;
        first = static_cast<int>(ai);
        second = inner_b;
      }
    }
    // Nothing joins the order here, and the sequence takes the unchanged length as its sign to
    // end.
    if (first < 0) {
      plc_order.no_seed_pair = true;
      return;
    }
  }
  if (plc_order.group_mode) {
    plc_order.seed_first = first;
    plc_order.seed_second = second;
    return;
  }
  auto record = [](int c) {
    plc_order.place_order.push_back(c);
    comp_at(c).state = 1;
  };
  record(first);
  if (plc_order_calls.waiting_for_pick && plc_order_calls.waiting_for_pick()) {
    plc_order.pending_pick = first;
    plc_order.abort = true;
    return;
  }
  // With discretes dominating, a non-discrete seed is placed like any other
  // component rather than left for a later pass.
  if (s.discrete_dominated && comp_at(first).discrete != 0)
    place_discrete(first);
  else if (!plc_order.zone_phase)
    place_now(first);
  if (second < 0) return;
  record(second);
  if (stop_requested()) return;
  if (s.discrete_dominated && comp_at(second).discrete != 0)
    place_discrete(second);
  else if (!plc_order.zone_phase)
    place_now(second);
}

void plc_initial_place_sequence() {
  plc_conn_settings& s = plc_conn.set;
  if (plc_count_placed_per_net() == 0) return;
  for (plc_net_rec& n : plc_conn.nets) n.flags &= ~plc_net_flag::kChoiceVisit;
  for (plc_comp_rec& c : plc_conn.comps) {
    c.visit_stamp = 0;
    c.placed_links = 0;
    c.link_strength = 0.0;
  }
  if (!any_unplaced_selected_sizable()) s.selected_only = false;
  s.visit_counter = 0;
  bool found_nothing = false;
  bool chosen_in_group = plc_order.group_mode;
  for (int round = 0; round < 100; ++round) {
    bool chose_any = false;
    found_nothing = false;
    for (;;) {
      if (chosen_in_group && !plc_order.group_mode) plc_count_placed_per_net();
      const int c = plc_choose_next_component(static_cast<int>(plc_order.place_order.size()));
      chosen_in_group = plc_order.group_mode;
      if (c < 0) {
        found_nothing = true;
        break;
      }
      chose_any = true;
      plc_comp_rec& rec = comp_at(c);
      // A discrete without priority is only marked as chosen: it leaves the running but gets
      // neither an order entry nor a placement here.
      const bool place_here = rec.discrete == 0 || rec.priority > 0;
      if (place_here) plc_order.place_order.push_back(c);
      rec.state = 1;
      // A cluster pass takes one component per round and leaves it unplaced, so the 100 rounds
      // also bound its choices.
      if (plc_order.cluster_pass) break;
      if (plc_order_calls.waiting_for_pick && plc_order_calls.waiting_for_pick()) {
        plc_order.pending_pick = c;
        plc_order.abort = true;
        return;
      }
      if (place_here && !plc_order.zone_phase) place_now(c);
      if (stop_requested()) return;
    }
    if (found_nothing) {
      const size_t before = plc_order.place_order.size();
      plc_choose_seed_pair();
      if (plc_order.place_order.size() == before) break;
      s.visit_counter = 0;
      // Seeding does not raise placed_count as a choice does, so the nets are counted again before
      // the next round.
      plc_count_placed_per_net();
    }
    if (stop_requested()) return;
    if (plc_order.group_mode && chose_any) break;
  }
  // Runs only when the last round ended for want of a linked component. An abort or stop returns
  // earlier, and a group's cluster pass that chose something leaves found_nothing false.
  if (found_nothing && plc_order_calls.place_by_type) plc_order_calls.place_by_type();
}
