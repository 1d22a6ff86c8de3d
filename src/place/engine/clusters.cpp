/*
 * Groups circuit components into numbered clusters by how strongly their nets tie them together,
 * and records the result as placement groups. plc_find_cluster_partners first gives components a
 * partner and an affinity; plc_form_clusters and plc_form_pair_clusters then consume those two
 * values, strongest first, so the partner search has to run before them. A component joins its
 * partner's cluster, the best existing cluster, or a new one opened with its partner. Progress
 * lives in the shared component records: cluster_index 0 means unclustered, and mark or pair_mark
 * says that a component is settled for the current stage.
 */
#include "place/engine/clusters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "place/engine/connectivity.h"
#include "place/engine/pgroups.h"

// State carried from one call to the next: new clusters are numbered on from cluster_count, and
// ic_accept stays set once plc_form_clusters has turned it on.
plc_cluster_state plc_clusters;
plc_cluster_call_table plc_cluster_calls;

namespace {

plc_comp_rec& comp_at(int c) { return plc_conn.comps[static_cast<size_t>(c)]; }
const plc_pin_rec& pin_at(int p) { return plc_conn.pins[static_cast<size_t>(p)]; }
int ncomps() { return static_cast<int>(plc_conn.comps.size()); }

// Seed mode overrides the selected-only restriction, since there the cluster grows from the seed
// into components that are not selected.
bool selection_passes(int c) {
  return !plc_conn.set.selected_only || plc_clusters.seed_mode || comp_at(c).selected;
}

bool filters(int c) { return selection_passes(c); }

double threshold() {
  if (plc_clusters.seed_mode) return 0.02;
  return plc_clusters.cluster_net_mode == 1 ? 0.25 : 0.05;
}

// Asks the installed hook for the best cluster. Without a hook the answer is 0 with strength 0,
// which callers read as "no cluster"; real numbers therefore start at 1.
int best_cluster(int comp, int clusters, double t, bool skip_full, double* strength) {
  *strength = 0.0;
  if (!plc_cluster_calls.best_cluster_for) return 0;
  return plc_cluster_calls.best_cluster_for(comp, clusters, t, plc_clusters.ic_accept, skip_full, strength);
}

void join(int comp, int number) {
  plc_comp_rec& c = comp_at(comp);
  c.mark = 1;
  c.cluster_index = number;
  plc_count_placed_on_nets(false, comp);
}

// Counts by scanning the component records instead of keeping a tally, so the answer is current
// right after a join.
int members_of(int cluster) {
  int n = 0;
  for (const plc_comp_rec& c : plc_conn.comps)
    if (c.cluster_index == cluster) ++n;
  return n;
}

// Members of placement groups that exist already keep their numbers.
void apply_existing_clusters() {
  for (const pgroup& g : plc_pgroups.list)
    for (place_typ* member : g.members) {
      const int m = plc_comp_index(member);
      if (m < 0) continue;
      plc_comp_rec& c = comp_at(m);
      // A number already present wins, so a component listed in two groups keeps the first one's
      // id. The mark is set either way, which keeps it out of the pairing that follows.
      if (c.cluster_index == 0) c.cluster_index = g.id;
      c.mark = 1;
    }
}

// The unmarked component with the largest affinity (in seed mode only those
// whose partner is `a`), or -1.
int strongest_unmarked(int a) {
  int best = -1;
  for (int i = 0; i < ncomps(); ++i) {
    const plc_comp_rec& c = comp_at(i);
    if (c.mark != 0 || !filters(i)) continue;
    if (plc_clusters.seed_mode && c.partner != a) continue;
    // The strict comparison leaves ties with the lowest index, which keeps the clustering order
    // repeatable.
    if (best < 0 || c.affinity > comp_at(best).affinity) best = i;
  }
  return best;
}

bool stop_requested() { return plc_cluster_calls.stop_requested && plc_cluster_calls.stop_requested(); }

}  // namespace

// A component without a place object cannot be listed as a member, so only an empty group with
// that id is ensured, and pgroup_count is raised to at least the id. The cluster number is set in
// both cases.
void plc_pgroup_add(int comp, int id) {
  place_typ* place = comp_at(comp).place;
  if (place) {
    plc_pgroup_add(place, id);
  } else if (!plc_find_pgroup(id)) {
    plc_pgroups.list.push_back(pgroup{});
    plc_pgroups.list.back().id = id;
    plc_pgroups.pgroup_count = std::max(plc_pgroups.pgroup_count, id);
  }
  comp_at(comp).cluster_index = id;
}

// Scores the clusters numbered 1 to clusters by the component's nets into them and returns the
// best, or 0. The winner's score must exceed factor times the component's own affinity, so a
// strong partner elsewhere blocks a weak cluster. The strength handed back is the raw net sum, not
// the score.
int plc_best_cluster_for(int comp, int clusters, double threshold, bool ic_accept, bool skip_full,
                         double* strength) {
  (void)threshold;
  *strength = 0.0;
  if (comp < 0 || comp >= ncomps() || clusters <= 0) return 0;
  const bool ic = plc_conn.set.ic_mode;
  const plc_comp_rec& C = comp_at(comp);
  const double N = C.net_count > 0 ? C.net_count : 1;
  double best_score = -2147483647.0, best_sum = 0.0, factor = 0.9;
  int best = 0, best_count = 0;
  std::vector<char> visited(static_cast<size_t>(clusters) + 1, 0);
  // The second pass runs only when the first found nothing. It can add candidates only in IC mode,
  // where the first pass passes over full clusters and the second admits them unless super_mode or
  // skip_full forbids it.
  for (int t = 1; t <= 2 && !(best > 0 && best_count >= 1); ++t) {
    factor = ic ? (ic_accept ? 0.5 : 1.1) : 0.9;
    if (t == 1 && (plc_clusters.super_mode || !ic)) factor = 0.3;
    std::fill(visited.begin(), visited.end(), 0);
    for (int round = 0; round < clusters; ++round) {
      // One scan of the component's nets gathers its ties to the first
      // cluster not yet looked at.
      int k = 0, count = 0, nearly = 0;
      double sum = 0.0;
      for (int ni : C.nets) {
        const plc_net_rec& n = plc_conn.nets[static_cast<size_t>(ni)];
        if (n.power) continue;
        for (int p : n.pins) {
          const int owner = pin_at(p).comp;
          if (owner < 0 || owner == comp) continue;
          const int q = comp_at(owner).cluster_index;
          // Once k is chosen, pins of other clusters are passed over; those clusters get a later
          // round. Earlier nets held no unvisited cluster, so no tie to k has been missed.
          if (q <= 0 || q > clusters || visited[static_cast<size_t>(q)] || (k != 0 && q != k)) continue;
          k = q;
          ++count;
          const int pins = static_cast<int>(n.pins.size());
          // Counts nets with at most one pin still not counted as placed. Each adds a full 1.0 to
          // the score below, so a component that completes nets is strongly favoured.
          if (pins > 1 && pins - n.placed_count <= 1) ++nearly;
          if (pins >= 2) sum += 1.0 / (pins - 1) + n.weight;
          // One tie per net is enough, however many pins the cluster has on it.
          break;
        }
      }
      if (k == 0) break;
      // Marked before the full test, so that a skipped cluster is not picked again in the next
      // round.
      visited[static_cast<size_t>(k)] = 1;
      if (plc_clusters.super_mode || ic || skip_full) {
        const bool full = plc_cluster_full(k);
        if (full && ((ic && t == 1) || plc_clusters.super_mode || skip_full)) continue;
      }
      // Example: net_count 4, two 3-pin nets of weight 0 into the cluster, neither nearly
      // complete. The sum is 0.5 + 0.5 = 1, and the score (1 + 2/4 + 1/4 + 0) / 2 = 0.875. With
      // factor 0.3 and affinity 1.0 this passes, as 0.3 < 0.875.
      const double score = (sum + count / N + sum / N + 2.0 * nearly) / 2.0;
      if (score > best_score && count >= 1) best_score = score, best = k, best_count = count, best_sum = sum;
    }
  }
  if (best == 0 || best_count < 1 || factor * C.affinity >= best_score) return 0;
  *strength = best_sum;
  return best;
}

// Compares each eligible unclustered component with the other unclustered ones and stores its best
// match. The relation is one-sided: a may name b while b names a third component. Affinity stays 0
// and partner -1 where nothing passes the thresholds, and the forming stages rely on that 0.
void plc_find_cluster_partners() {
  const plc_conn_settings& s = plc_conn.set;
  int h = 3;
  double t = 0.05;
  if (plc_clusters.cluster_net_mode == 1) {
    h = 6;
    t = 0.25;
  }
  if (s.ic_mode) h = s.placeable_count > 100 ? 3 : 2;
  if (plc_clusters.seed_mode) {
    h = 1;
    t = 0.02;
  }
  for (plc_comp_rec& c : plc_conn.comps) {
    c.mark = 0;
    c.partner = -1;
    c.affinity = 0.0;
    c.shared_nets = 0;
  }
  plc_clusters.net_visit = 0;
  for (int a = 0; a < ncomps(); ++a) {
    if (plc_clusters.seed_mode ? a != plc_clusters.seed_component : !selection_passes(a)) continue;
    if (comp_at(a).cluster_index != 0) continue;
    double best = -100.0;
    int best_shared = 0, cand = -1;
    const double ca = comp_at(a).connection_count > 0 ? comp_at(a).connection_count : 1;
    for (int b = 0; b < ncomps(); ++b) {
      if (b == a || comp_at(b).cluster_index != 0) continue;
      plc_comp_rec& B = comp_at(b);
      if (s.selected_only) {
        if (!plc_clusters.seed_mode && !B.selected) continue;
        // In seed mode the candidates are the components outside the selection.
        if (plc_clusters.seed_mode && (b == plc_clusters.seed_component || B.selected)) continue;
      }
      int shared = 0;
      double w = 0.0;
      for (int ni : comp_at(a).nets) {
        const plc_net_rec& n = plc_conn.nets[static_cast<size_t>(ni)];
        if (n.power) continue;
        ++plc_clusters.net_visit;
        for (int p : n.pins) {
          // The mark serves as a visit stamp here: net_visit rises for each net examined, so b
          // counts once per net even with several pins on it. The stamps remain afterwards, which
          // is why plc_form_clusters clears the marks first.
          if (pin_at(p).comp != b || B.mark >= plc_clusters.net_visit) continue;
          B.mark = plc_clusters.net_visit;
          const int k = n.pin_count;
          if (plc_clusters.cluster_net_mode == 0 || k > 5) ++shared;
          if (k > 1) w += 1.0 / (k - 1);
        }
      }
      if (shared == 0) continue;
      const double cb = B.connection_count > 0 ? B.connection_count : 1;
      double x = shared / ca, y = shared / cb;
      // Example in mode 0: connection counts 4 and 8, three shared 2-pin nets, so w = 3. Then x =
      // (3/4 + 3/4 + 3) / 2 = 2.25 and y = (3/8 + 3/8 + 3) / 2 = 1.875; the smaller, 1.875,
      // becomes the affinity.
      if (plc_clusters.cluster_net_mode == 0) {
        x += w / ca + w;
        y += w / cb + w;
      }
      x /= 2;
      y /= 2;
      // In seed mode the result is stored on the candidate, pointing back to the seed, because
      // strongest_unmarked and plc_cluster_size_check look for components whose partner is the
      // seed.
      if (plc_clusters.seed_mode && (B.affinity < x || B.affinity < y)) {
        B.partner = a;
        B.shared_nets = shared;
        B.affinity = std::min(x, y);
      }
      if (x >= t && y >= t && shared >= h) {
        // A new candidate must beat the best from both sides; on an exact tie in x, more shared
        // nets decide.
        if (x > best && y > best) {
          best = std::min(x, y);
          cand = b;
          best_shared = shared;
        } else if (x == best && shared > best_shared) {
          best = x;
          cand = b;
          best_shared = shared;
        }
      }
    }
    if (best_shared >= h && cand >= 0) {
      comp_at(a).partner = cand;
      comp_at(a).shared_nets = best_shared;
      comp_at(a).affinity = best;
      if (stop_requested()) return;
    }
  }
}

// Tells whether comp may still enter its partner's cluster: status 2 means the seed limit is
// reached, 1 that the ordinary limit is exceeded. Sharing a nonzero group_id with the partner
// waives the ordinary limit. In seed mode, mode 1 also names the strongest free component whose
// partner is comp.
plc_size_check plc_cluster_size_check(int comp, int mode) {
  plc_size_check r;
  const plc_comp_rec& c = comp_at(comp);
  const int p = c.partner;
  if (p < 0 || comp_at(p).cluster_index == 0) return r;
  r.count = members_of(comp_at(p).cluster_index);
  if (plc_clusters.seed_mode && mode == 1) {
    for (int i = 0; i < ncomps(); ++i) {
      const plc_comp_rec& x = comp_at(i);
      if (x.cluster_index != 0 || x.mark == 1 || x.partner != comp) continue;
      if (r.candidate < 0 || x.affinity > comp_at(r.candidate).affinity) r.candidate = i;
    }
  }
  if (plc_clusters.seed_mode) {
    if (r.count >= plc_clusters.seed_limit) r.status = 2;
  } else if (r.count > plc_conn.set.cluster_size_limit && !(c.group_id != 0 && c.group_id == comp_at(p).group_id)) {
    r.status = 1;
  }
  return r;
}

bool plc_cluster_full(int cluster) { return members_of(cluster) >= plc_conn.set.cluster_size_limit; }

// Works in stages: rule groups are paired, components are settled in falling order of affinity,
// leftovers are matched against whole clusters, and the numbers are written to placement groups.
// cluster_count must already cover the ids of existing groups, or a new number could coincide with
// one of them.
void plc_form_clusters() {
  plc_conn_settings& s = plc_conn.set;
  const double t = threshold();
  plc_count_placed_on_nets(true, -1);
  if (s.ic_mode) {
    // Examples: 160 placeable components give a limit of 10, 8 give 2, and 2 give 1.
    int limit = std::max(4, s.placeable_count / 16);
    if (s.placeable_count < 10) limit = 2;
    if (s.placeable_count <= limit) limit = 1;
    s.cluster_size_limit = limit;
  }
  for (plc_comp_rec& c : plc_conn.comps) c.mark = 0;
  apply_existing_clusters();
  // Components of one grouping rule pair with each other first.
  for (int a = 0; a < ncomps(); ++a) {
    plc_comp_rec& A = comp_at(a);
    if (A.mark != 0 || A.group_id == 0) continue;
    A.mark = 1;
    for (int b = a + 1; b < ncomps(); ++b) {
      plc_comp_rec& B = comp_at(b);
      if (B.mark != 0 || B.group_id != A.group_id || !filters(b)) continue;
      B.mark = 1;
      // The first member ends up with the last match as partner, while the others point to the
      // first. Members 2, 5 and 9 give 2 to 9, 5 to 2 and 9 to 2. The affinity of 100 puts them
      // ahead in the ordering.
      A.partner = b;
      B.partner = a;
      A.affinity = B.affinity = 100.0;
    }
  }
  for (plc_comp_rec& c : plc_conn.comps) {
    // The mark changes meaning here: components without affinity sit out the partner stage.
    // Clearing the numbers also wipes those of existing groups, hence the second
    // apply_existing_clusters.
    c.mark = c.affinity == 0.0 ? 1 : 0;
    c.cluster_index = 0;
  }
  apply_existing_clusters();

  for (int a = 0; a < ncomps(); ++a) {
    if (!filters(a)) continue;
    // Outside seed mode a only counts the steps; the component handled is the strongest one left,
    // wherever it stands in the list.
    const int p = strongest_unmarked(a);
    if (p < 0) continue;
    const int partner = comp_at(p).partner;
    int status = 0;
    bool checked = false;
    if (partner >= 0 && comp_at(partner).mark != 0 && (s.ic_mode || plc_clusters.seed_mode)) {
      status = plc_cluster_size_check(p, 0).status;
      checked = true;
      if (status == 2 && plc_clusters.seed_mode) continue;
    }
    if (partner >= 0 && comp_at(partner).mark != 0 && (!checked || status == 0)) {
      join(p, comp_at(partner).cluster_index);
      continue;
    }
    if (status == 2) continue;
    double strength = 0.0;
    const int found = plc_clusters.seed_mode ? 0 : best_cluster(p, plc_clusters.cluster_count, t, false, &strength);
    if (found > 0) {
      join(p, found);
    } else if (partner >= 0) {
      const int number = ++plc_clusters.cluster_count;
      join(p, number);
      join(partner, number);
    } else {
      comp_at(p).mark = 1;
    }
  }
  if (s.ic_mode) {
    if (s.cluster_size_limit > 4) s.cluster_size_limit += 2;
    // Lowers the bar in plc_best_cluster_for from 1.1 to 0.5 times the component's affinity, so
    // leftovers are accepted more readily than in the partner stage.
    plc_clusters.ic_accept = true;
  }
  if (plc_clusters.cluster_net_mode == 0) {
    const int rounds = s.ic_mode ? 50 : 1;
    bool touched = true;
    for (int round = 0; round < rounds && touched; ++round) {
      touched = false;
      const bool last = round == rounds - 1;
      bool ended = false;
      if (!plc_clusters.seed_mode) {
        for (plc_comp_rec& c : plc_conn.comps)
          if (c.affinity == 0.0) c.mark = 0;
        for (int i = 0; i < ncomps(); ++i) {
          plc_comp_rec& c = comp_at(i);
          if (c.mark != 0 || c.discrete == 1 || !filters(i)) continue;
          double strength = 0.0;
          const int found = best_cluster(i, plc_clusters.cluster_count, t, false, &strength);
          // The affinity now holds the tie to the best cluster, which strongest_unmarked uses as
          // the order for the joins below. In the last round the component joins at once instead.
          c.affinity = found > 0 ? strength : 0.0;
          if (last && found > 0) {
            join(i, found);
            touched = true;
          }
        }
      } else {
        for (int i = 0; i < ncomps() && !ended; ++i)
          if (comp_at(i).mark == 0 && plc_cluster_size_check(i, 0).status == 2) ended = true;
      }
      if (ended) break;
      int added = 0;
      for (int a = 0; a < ncomps(); ++a) {
        if (!filters(a)) continue;
        if (!plc_clusters.seed_mode) {
          const int p = strongest_unmarked(a);
          // This is the largest affinity left, so the remaining components have no useful tie
          // either.
          if (p < 0 || comp_at(p).affinity <= 0.001) break;
          double strength = 0.0;
          const double before = comp_at(p).affinity;
          const int found = best_cluster(p, plc_clusters.cluster_count, t, false, &strength);
          // Joins change the ties of the others. Once more than a twentieth of the components were
          // added and a strength has drifted by over 0.1, the order is stale; p stays unmarked so
          // that a further round can score it again. With 100 components this applies from the
          // sixth join on.
          if (std::abs(strength - before) > 0.1 && added > ncomps() / 20) break;
          if (found > 0) {
            join(p, found);
            ++added;
            touched = true;
          } else {
            comp_at(p).mark = 1;
          }
        } else {
          // Ends because each join marks its candidate and gives it a number, which rules it out
          // of the next check.
          for (;;) {
            const plc_size_check chk = plc_cluster_size_check(a, 1);
            if (chk.status != 0 || chk.candidate < 0 || comp_at(a).cluster_index == 0) break;
            join(chk.candidate, comp_at(a).cluster_index);
            ++added;
            touched = true;
          }
        }
      }
    }
  }
  for (int i = 0; i < ncomps(); ++i) {
    const plc_comp_rec& c = comp_at(i);
    if (c.cluster_index != 0 && c.discrete != 1 && selection_passes(i)) plc_pgroup_add(i, c.cluster_index);
  }
  // Stand-in until the cluster placement operations exist: they compute the
  // clusters' connection statistics after each clustering.
}

// Builds small clusters afresh: existing numbers are cleared and new ones continue after
// cluster_count. Groups are written as each component is added. The caller's cluster_size_limit is
// overwritten and is 6 on return.
void plc_form_pair_clusters() {
  plc_conn_settings& s = plc_conn.set;
  plc_clusters.pair_cluster_count = plc_clusters.cluster_count;
  s.cluster_size_limit = 4;
  for (plc_comp_rec& c : plc_conn.comps) {
    // Progress is kept in pair_mark because plc_best_partner zeroes mark on all components.
    c.pair_mark = c.affinity == 0.0 ? 1 : 0;
    c.cluster_index = 0;
  }
  auto add = [](int comp, int number) {
    comp_at(comp).pair_mark = 1;
    plc_pgroup_add(comp, number);
  };
  for (int i = 0; i < ncomps(); ++i) {
    if (!selection_passes(i)) continue;
    int r = -1;
    for (int j = 0; j < ncomps(); ++j) {
      if (comp_at(j).pair_mark != 0 || !selection_passes(j)) continue;
      if (r < 0 || comp_at(j).affinity > comp_at(r).affinity) r = j;
    }
    if (r < 0) break;
    const int partner = comp_at(r).partner;
    if (partner >= 0 && comp_at(partner).pair_mark != 0 && comp_at(partner).cluster_index != 0 &&
        !plc_cluster_full(comp_at(partner).cluster_index)) {
      add(r, comp_at(partner).cluster_index);
    } else {
      int found = 0;
      double strength = 0.0;
      if (plc_clusters.pair_cluster_count > 0)
        found = best_cluster(r, plc_clusters.pair_cluster_count, 0.05, true, &strength);
      if (found > 0) {
        add(r, found);
      } else if (partner >= 0 && comp_at(partner).pair_mark == 0) {
        const int number = ++plc_clusters.pair_cluster_count;
        add(r, number);
        add(partner, number);
      }
    }
    // Still unmarked means that neither the partner's cluster, nor another cluster, nor a free
    // partner took it, so a direct search over its nets follows.
    if (comp_at(r).pair_mark == 0) {
      const int q = plc_best_partner(r);
      if (q >= 0) {
        const int number = ++plc_clusters.pair_cluster_count;
        add(r, number);
        add(q, number);
      } else {
        comp_at(r).pair_mark = 1;  // nothing more to pair it with
      }
    }
  }
  // Leftovers may fill clusters up to six members, where the pairing stage stopped at four.
  // Components with affinity 0 started out marked, so none was added earlier and reopening them
  // moves nobody.
  s.cluster_size_limit = 6;
  for (plc_comp_rec& c : plc_conn.comps)
    if (c.affinity == 0.0) c.pair_mark = 0;
  for (int i = 0; i < ncomps(); ++i) {
    plc_comp_rec& c = comp_at(i);
    if (c.pair_mark != 0 || c.discrete == 1 || !selection_passes(i)) continue;
    double strength = 0.0;
    const int found = best_cluster(i, plc_clusters.pair_cluster_count, 0.05, true, &strength);
    if (found > 0) add(i, found);
  }
  plc_clusters.cluster_count = plc_clusters.pair_cluster_count;
}

// Finds the strongest free neighbour over the component's nets, or -1, measuring the pair directly
// without regard to the stored partner.
int plc_best_partner(int comp) {
  for (plc_comp_rec& c : plc_conn.comps) c.mark = 0;
  int best = -1;
  double best_strength = 0.0;
  int best_shared = 0;
  for (int ni : comp_at(comp).nets) {
    const plc_net_rec& n = plc_conn.nets[static_cast<size_t>(ni)];
    if (n.power) continue;
    for (int p : n.pins) {
      const int q = pin_at(p).comp;
      if (q < 0 || q == comp) continue;
      const plc_comp_rec& Q = comp_at(q);
      if (Q.pair_mark != 0 || Q.discrete == 1 || !selection_passes(q)) continue;
      const plc_pair_result pr = plc_pair_connectivity(comp, q, false);
      if (pr.shared == 0) continue;
      // At equal strength the pair with fewer shared nets wins: 1.0 over two nets beats 1.0 over
      // three.
      if (best < 0 || pr.strength > best_strength || (pr.strength == best_strength && pr.shared < best_shared)) {
        best = q;
        best_strength = pr.strength;
        best_shared = pr.shared;
      }
    }
  }
  return best;
}

void plc_count_cluster_comps(int* small, int* other, int* locked) {
  *small = *other = *locked = 0;
  for (int i = 0; i < ncomps(); ++i) {
    const plc_comp_rec& c = comp_at(i);
    if (c.cluster_index == 0 || c.placed) continue;
    // Tested first, so a locked discrete component counts only as locked. Without the hook nothing
    // counts as locked.
    if (plc_cluster_calls.locked_constraint && plc_cluster_calls.locked_constraint(i))
      ++*locked;
    else if (c.discrete == 1)
      ++*small;
    else
      ++*other;
  }
}
