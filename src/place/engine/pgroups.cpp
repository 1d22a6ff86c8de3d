#include "place/engine/pgroups.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "database/component.h"
#include "database/net.h"
#include "place/commands/cluster_reference.h"
#include "place/engine/cluster_place.h"
#include "place/engine/connectivity.h"
#include "place/engine/engine_conn.h"
#include "place/engine/init_order.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/room_making.h"
#include "place/engine/zone_grid.h"
#include "place/model/floor_plan_model.h"
#include "runtime/event_hooks.h"

plc_pgroup_state plc_pgroups;

namespace {

plc_engine_state& group_engine() { return plc_engine; }

bool group_stop() { return plc_stop_requested(); }

// Every component's group number lives in its engine record, which the
// commit and the room making read, and in the connectivity model, which
// the constructive choice reads.
void stamp(place_typ* c, int32_t id) {
  if (place_pcb_auto_typ* r = plc_auto(c)) r->place_group = id;
  const int i = plc_comp_index(c);
  if (i >= 0) plc_conn.comps[static_cast<size_t>(i)].cluster_index = id;
}

bool in_design(const place_typ* c) { return c && plc_engine.serial_of.count(c) != 0; }

// Takes the component out of the group it is a member of.
void leave_group(place_typ* c) {
  for (pgroup& g : plc_pgroups.list) std::erase(g.members, c);
}

void clear_grouped() {
  for (size_t k = 1; k < group_engine().comp_records.size(); ++k) group_engine().comp_records[k].grouped = 0;
}

// Puts every member of the cluster that is not grouped yet into the group
// with that id.  A member that an earlier cluster's group holds stays
// there: a component belongs to the first of its clusters numbered.  The
// id goes back when no member joined.
void group_cluster_members(const macro_typ& cluster, int32_t id) {
  for (const macro_element& e : cluster.elements) {
    if (e.kind != 1 || !in_design(e.component)) continue;
    place_pcb_auto_typ* m = plc_auto(e.component);
    if (!m || m->grouped || plc_pgroup_of(e.component) != 0) continue;
    m->grouped = 1;
    plc_pgroup_add(e.component, id);
    plc_pgroup_check(id);
  }
  pgroup* g = plc_find_pgroup(id);
  if (!g) {
    if (plc_pgroups.pgroup_count == id) --plc_pgroups.pgroup_count;
    return;
  }
  if (g->cluster.empty()) g->cluster = cluster.name;
  g->flags |= plc_pgroup_flags::kClusterGroup;
}

// The nets of the cluster command's list as the connectivity model keeps
// them, in the command's order.
std::vector<int> model_nets(const std::vector<net_typ*>& nets, bool power) {
  std::vector<int> out;
  for (net_typ* n : nets) {
    if (!n || n->isPower() != power) continue;
    for (size_t k = 0; k < plc_conn.nets.size(); ++k)
      if (plc_conn.nets[k].net == n) out.push_back(static_cast<int>(k));
  }
  return out;
}

place_typ* pin_component(int pin) {
  const int ci = plc_conn.pins[static_cast<size_t>(pin)].comp;
  return ci >= 0 ? plc_conn.comps[static_cast<size_t>(ci)].place : nullptr;
}

bool passes_selection(const place_typ* c) { return group_engine().selected_only != 1 || c->isSelected(); }

// The components of a net that may still join one of its groups: not
// fixed, selected under a selection, and in no net group yet.
int count_open_members(int net) {
  int n = 0;
  for (int p : plc_conn.nets[static_cast<size_t>(net)].pins) {
    place_typ* c = pin_component(p);
    if (!c || c->fixed() || !passes_selection(c)) continue;
    const place_pcb_auto_typ* r = plc_auto(c);
    if (r && r->net_group <= 0) ++n;
  }
  return n;
}

void clear_net_groups() {
  for (size_t k = 1; k < group_engine().comp_records.size(); ++k) group_engine().comp_records[k].net_group = 0;
}

// The scoring sums of one group while the order is chosen.
struct group_score {
  std::vector<int> nets;  // the members' nets in the connectivity model
  int32_t last_serial = 0;
  int touching = 0, one_left = 0;
  double weight = 0.0;
};

// The group number of a counted pin's component, 0 none.
int32_t pin_group(int pin) {
  const int c = plc_conn.pins[static_cast<size_t>(pin)].comp;
  return c >= 0 ? plc_pgroup_of(plc_conn.comps[static_cast<size_t>(c)].place) : 0;
}

// The connections each net already has inside groups: a net's pins in one
// group are joined by the group's own placement.
std::vector<int> group_links_of_nets() {
  std::vector<int> links(plc_conn.nets.size(), 0);
  for (size_t n = 0; n < plc_conn.nets.size(); ++n) {
    const std::vector<int>& pins = plc_conn.nets[n].pins;
    const int p = static_cast<int>(pins.size());
    if (p <= 1) {
      ++links[n];
      continue;
    }
    std::vector<int32_t> slot(static_cast<size_t>(p), 0);
    std::vector<int32_t> distinct;
    for (int i = 0; i < p; ++i) {
      const int32_t g = pin_group(pins[static_cast<size_t>(i)]);
      if (g == 0) continue;
      for (int j = i + 1; j < p; ++j) {
        if (pin_group(pins[static_cast<size_t>(j)]) != g) continue;
        for (int k : {i, j}) slot[static_cast<size_t>(k)] = g;
        if (std::find(distinct.begin(), distinct.end(), g) == distinct.end()) distinct.push_back(g);
        ++links[n];
        break;
      }
    }
    const int empty = static_cast<int>(std::count(slot.begin(), slot.end(), 0));
    if (!distinct.empty()) links[n] = p - empty - static_cast<int>(distinct.size()) + 1;
  }
  return links;
}

// Counts the members of a newly ordered group on their nets.
void plc_count_group_placed(const pgroup& g) {
  for (place_typ* c : g.members) {
    const int i = plc_comp_index(c);
    if (i >= 0) plc_count_placed_on_nets(false, i);
  }
}

// The best pair of groups by the nets they share (mode 0), or the best
// unordered group against the ordered ones (mode 1, the ordered one second).
bool plc_best_group_pair(std::vector<group_score>& score, const std::vector<int>& links, int mode, size_t* first,
                     size_t* second) {
  const std::vector<pgroup>& list = plc_pgroups.list;
  std::vector<char> marked(plc_conn.nets.size(), 0);
  double best = -2147483647.0;
  bool any = false;
  for (size_t a = 0; a < list.size(); ++a) {
    if (mode == 1 && list[a].order_index != 0) continue;
    int shared = 0, nearly = 0;
    double w = 0.0;
    auto clear = [&] {
      shared = nearly = 0, w = 0.0;
      std::fill(marked.begin(), marked.end(), 0);
    };
    if (mode == 1) clear();
    for (size_t b = 0; b < list.size(); ++b) {
      if (b == a || (mode == 1 && list[b].order_index == 0)) continue;
      if (mode == 0) clear();
      for (int n : score[a].nets) {
        const plc_net_rec& net = plc_conn.nets[static_cast<size_t>(n)];
        const int p = static_cast<int>(net.pins.size());
        if (marked[static_cast<size_t>(n)] || p <= 1) continue;
        if (std::find(score[b].nets.begin(), score[b].nets.end(), n) == score[b].nets.end()) continue;
        ++shared;
        marked[static_cast<size_t>(n)] = 1;
        if (p - links[static_cast<size_t>(n)] < 2) ++nearly;
        w += net.weight + 1.0 / (p - 1);
      }
      const double e = std::max<size_t>(1, mode == 1 ? score[a].nets.size()
                                                     : std::max(score[a].nets.size(), score[b].nets.size()));
      const double s = std::max(shared, 1);
      const double v = (2.0 * nearly + w / s + s / e + w) * 0.5;
      if (v > best) best = v, *first = a, *second = b, any = true;
    }
  }
  if (any) return true;
  // Nothing to compare: the first unordered groups.
  size_t found = 0;
  for (size_t i = 0; i < list.size() && found < 2; ++i)
    if (list[i].order_index == 0) (found++ == 0 ? *first : *second) = i;
  return found > 0;
}

// The best unordered group by the nets that still need connections.
bool plc_next_group_by_nets(std::vector<group_score>& score, const std::vector<int>& links, int32_t* serial,
                        size_t* group) {
  const std::vector<pgroup>& list = plc_pgroups.list;
  const int32_t start = *serial;
  const int limit = plc_engine.net_size_limit_large;
  for (size_t n = 0; n < plc_conn.nets.size(); ++n) {
    const plc_net_rec& net = plc_conn.nets[n];
    const int p = static_cast<int>(net.pins.size()), l = links[n];
    if (p > limit || l <= 0 || p <= l || p <= 1) continue;
    const int32_t visit = ++*serial;
    const int left = p - l == 1 ? 1 : 0;
    for (int pin : net.pins) {
      const int32_t id = pin_group(pin);
      if (id == 0) continue;
      for (size_t g = 0; g < list.size(); ++g) {
        if (list[g].id != id || list[g].order_index != 0 || score[g].last_serial == visit) continue;
        group_score& q = score[g];
        if (q.last_serial <= start) q.touching = q.one_left = 0, q.weight = 0.0;
        q.last_serial = visit;
        ++q.touching;
        q.weight += 1.0 / (p - 1) + plc_net_weight(static_cast<int>(n), 0);
        q.one_left += left;
      }
    }
  }
  bool found = false;
  double best = 0.0;
  int best_touching = 0;
  for (size_t g = 0; g < list.size(); ++g) {
    const group_score& q = score[g];
    if (list[g].order_index != 0 || q.last_serial <= start || q.touching == 0) continue;
    const double n = q.touching, N = std::max<double>(1.0, double(q.nets.size()));
    const double v = q.weight + n / N + 2.0 * q.one_left + q.weight / n;
    if (!found || v > best || (v == best && q.touching > best_touching)) {
      found = true, best = v, best_touching = q.touching, *group = g;
    }
  }
  return found;
}

}  // namespace

// The order the groups are placed in: the pair sharing the most first,
// then each time the group best tied to those already ordered, so that
// strongly connected groups land near one another.
void plc_net_order_setup() {
  std::vector<pgroup>& list = plc_pgroups.list;
  plc_count_placed_on_nets(true, -1);
  for (size_t i = 0; i < plc_conn.comps.size(); ++i)
    if (plc_conn.comps[i].placed) plc_count_placed_on_nets(false, static_cast<int>(i));
  const std::vector<int> links = group_links_of_nets();
  std::vector<group_score> score(list.size());
  for (size_t g = 0; g < list.size(); ++g) {
    list[g].order_index = list.size() == 1 ? 1 : 0;
    for (place_typ* c : list[g].members) {
      const int i = plc_comp_index(c);
      if (i < 0) continue;
      for (int n : plc_conn.comps[static_cast<size_t>(i)].nets)
        if (std::find(score[g].nets.begin(), score[g].nets.end(), n) == score[g].nets.end()) score[g].nets.push_back(n);
    }
  }
  if (list.size() < 2) return;
  int32_t next = 0, serial = 0;
  bool by_nets = false;
  for (size_t step = 0; step < 2 * list.size() && next < static_cast<int32_t>(list.size()); ++step) {
    size_t a = 0, b = 0;
    if (next == 0 || !by_nets) {
      if (!plc_best_group_pair(score, links, next == 0 ? 0 : 1, &a, &b)) break;
      if (next == 0) {
        list[a].order_index = ++next;
        plc_count_group_placed(list[a]);
        if (b != a && list[b].order_index == 0) list[b].order_index = ++next, plc_count_group_placed(list[b]);
      } else {
        list[a].order_index = ++next;
        plc_count_group_placed(list[a]);
      }
      by_nets = true;
    } else if (plc_next_group_by_nets(score, links, &serial, &a)) {
      list[a].order_index = ++next;
      plc_count_group_placed(list[a]);
    } else {
      by_nets = false;
    }
    process_pending_events();
    if (group_stop()) break;
  }
}

namespace {

pgroup* group_by_order(int32_t index) {
  for (pgroup& g : plc_pgroups.list)
    if (g.order_index == index) return &g;
  return plc_pgroups.list.empty() ? nullptr : &plc_pgroups.list.back();
}

bool is_discrete(const place_typ* c) {
  const int i = plc_comp_index(c);
  return i >= 0 && plc_conn.comps[static_cast<size_t>(i)].discrete == 1;
}

place_typ* order_component(int i) {
  return i >= 0 && static_cast<size_t>(i) < plc_conn.comps.size() ? plc_conn.comps[static_cast<size_t>(i)].place
                                                                    : nullptr;
}

void set_group_mode(bool on, int32_t id) {
  group_engine().group_mode = on ? 1 : 0;
  group_engine().current_place_group = on ? id : 0;
  plc_order.group_mode = on;
  plc_order.current_place_group = on ? id : 0;
}

}  // namespace

void plc_pgroups_clear() { plc_pgroups = plc_pgroup_state{}; }

pgroup* plc_find_pgroup(int32_t id) {
  for (pgroup& g : plc_pgroups.list)
    if (g.id == id) return &g;
  return nullptr;
}

void plc_pgroup_add(place_typ* c, int32_t id) {
  if (!c) return;
  pgroup* g = plc_find_pgroup(id);
  if (!g) {
    plc_pgroups.list.push_back(pgroup{});
    g = &plc_pgroups.list.back();
    g->id = id;
  }
  if (std::find(g->members.begin(), g->members.end(), c) == g->members.end()) {
    leave_group(c);
    g = plc_find_pgroup(id);
    g->members.push_back(c);
  }
  stamp(c, id);
  plc_pgroups.pgroup_count = std::max(plc_pgroups.pgroup_count, id);
}

int plc_pgroup_check(int32_t id) {
  pgroup* g = plc_find_pgroup(id);
  if (!g) return 0;
  g->nets.clear();
  for (place_typ* c : g->members) {
    const int i = plc_comp_index(c);
    if (i < 0) continue;
    for (int ni : plc_conn.comps[static_cast<size_t>(i)].nets) {
      net_typ* n = plc_conn.nets[static_cast<size_t>(ni)].net;
      if (n && std::find(g->nets.begin(), g->nets.end(), n) == g->nets.end()) g->nets.push_back(n);
    }
  }
  return 1;
}

void plc_pgroup_free(int32_t id) {
  auto it = std::find_if(plc_pgroups.list.begin(), plc_pgroups.list.end(),
                         [id](const pgroup& g) { return g.id == id; });
  if (it == plc_pgroups.list.end()) return;
  for (place_typ* c : it->members)
    if (in_design(c)) stamp(c, 0);
  it = plc_pgroups.list.erase(it);
  for (; it != plc_pgroups.list.end(); ++it) {
    --it->id;
    for (place_typ* c : it->members)
      if (in_design(c)) stamp(c, it->id);
  }
  if (plc_pgroups.pgroup_count > 0) --plc_pgroups.pgroup_count;
}

int32_t plc_pgroup_of(const place_typ* c) {
  for (const pgroup& g : plc_pgroups.list)
    if (std::find(g.members.begin(), g.members.end(), c) != g.members.end()) return g.id;
  return 0;
}

void plc_pgroups_sync() {
  for (pgroup& g : plc_pgroups.list) {
    std::erase_if(g.members, [](const place_typ* c) { return !in_design(c); });
    for (place_typ* c : g.members) stamp(c, g.id);
  }
}

void plc_form_cluster_pgroups() {
  plc_engine_state& e = group_engine();
  // The clusters' groups of an earlier initial placement are numbered anew.
  for (size_t k = plc_pgroups.list.size(); k-- > 0;)
    if (plc_pgroups.list[k].flags & plc_pgroup_flags::kClusterGroup) plc_pgroup_free(plc_pgroups.list[k].id);
  // A component that keeps its place in a super cluster brings the whole
  // super cluster into one group, before any floor-plan cluster takes its
  // members: a component of both belongs to the first.
  clear_grouped();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    place_pcb_auto_typ* r = plc_auto(c);
    const place_fp_typ* fp = component_fp_if_any(c);
    if (!r || r->grouped || !fp || fp->super_cluster.empty()) continue;
    const macro_typ* cluster = find_cluster(fp->super_cluster.c_str());
    if (!cluster) continue;
    group_cluster_members(*cluster, ++plc_pgroups.pgroup_count);
    if (group_stop()) return;
  }
  clear_grouped();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    place_pcb_auto_typ* r = plc_auto(c);
    const place_fp_typ* fp = component_fp_if_any(c);
    if (!r || r->grouped || !fp || fp->floor_plan_clusters.empty() || plc_pgroup_of(c) != 0) continue;
    const macro_typ* cluster = find_cluster(fp->floor_plan_clusters.front().c_str());
    if (!cluster) continue;
    group_cluster_members(*cluster, ++plc_pgroups.pgroup_count);
    if (group_stop()) return;
  }
  // Rooms take groups of their own by their order values, which no room
  // carries yet: the groups of rooms start after the clusters' groups.
  plc_pgroups.room_pgroup_count = plc_pgroups.pgroup_count;
  if (plc_pgroups.pgroup_count > 0 && e.mode_code != 15) {
    plc_pgroups.grouped_run = 1;
    const int saved_side_lock = e.zone_side_lock;
    e.zone_side_lock = 1;
    plc_net_order_setup();
    // The design's clusters are sized and their unplaced members packed
    // beside the board, as those "form_cluster" makes are.
    plc_size_clusters();
    e.zone_side_lock = saved_side_lock;
  }
}

int plc_count_group_rooms() {
  int n = 0;
  for (const room_typ& room : floor_plan().rooms)
    if (!room.components.lists[kIncludeSoft].empty() || !room.components.lists[kIncludeHard].empty()) ++n;
  return n;
}

void plc_number_power_groups(const std::vector<net_typ*>& nets) {
  int32_t id = plc_pgroups.pgroup_count;
  clear_net_groups();
  for (int ni : model_nets(nets, true)) {
    const bool takes_id = count_open_members(ni) > 0;
    if (takes_id) ++id;
    for (int p : plc_conn.nets[static_cast<size_t>(ni)].pins) {
      place_typ* c = pin_component(p);
      if (!c || c->fixed() || !passes_selection(c)) continue;
      place_pcb_auto_typ* r = plc_auto(c);
      if (!r || plc_pgroup_of(c) != 0 || r->net_group > 0) continue;
      r->net_group = id;
      plc_pgroup_add(c, id);
      plc_pgroup_check(id);
    }
    if (takes_id) {
      // A power net whose components are all in other groups already still
      // has its cluster, without members.
      if (!plc_find_pgroup(id)) {
        plc_pgroups.list.push_back(pgroup{});
        plc_pgroups.list.back().id = id;
      }
      pgroup* g = plc_find_pgroup(id);
      char name[32];
      std::snprintf(name, sizeof name, "power%d", static_cast<int>(id));
      g->cluster = name;
      g->flags |= plc_pgroup_flags::kPowerGroup;
    }
  }
  plc_pgroups.pgroup_count = plc_pgroups.power_group_count = id;
  plc_net_order_setup();
}

void plc_number_net_groups(const std::vector<net_typ*>& nets) {
  int32_t id = plc_pgroups.pgroup_count;
  if (id == 0) clear_net_groups();
  for (int ni : model_nets(nets, false)) {
    if (count_open_members(ni) > 0) ++id;
    for (int p : plc_conn.nets[static_cast<size_t>(ni)].pins) {
      place_typ* c = pin_component(p);
      if (!c || c->fixed() || !passes_selection(c)) continue;
      place_pcb_auto_typ* r = plc_auto(c);
      if (!r || r->net_group > 0) continue;
      r->net_group = id;
      plc_pgroup_add(c, id);
      plc_pgroup_check(id);
    }
  }
  plc_pgroups.pgroup_count = plc_pgroups.power_group_count = id;
  plc_net_order_setup();
}

namespace {

// The placement entries a group pass uses.
enum class group_entry { kPlain, kForced };

void place_by(group_entry entry, place_typ* c) {
  // Stand-in until the forced entry of the one-component placement exists:
  // both go through the plain entry.
  (void)entry;
  plc_place_component_plain(c);
}

struct member_tally {
  bool counting = false;  // count the tries that left a component unplaced
  int unplaced = 0;
};

// One try, with its count and its mark of tries (the low byte of the engine
// flags, wrapping within the byte), which rooms with members do not raise.
void place_counted(group_entry entry, place_typ* c, member_tally& tally, bool raise_tries) {
  place_by(entry, c);
  if (!tally.counting) return;
  if (!plc_is_placed(c)) ++tally.unplaced;
  if (raise_tries && group_engine().room_relax <= 0)
    if (place_pcb_auto_typ* r = plc_auto(c)) r->flags = (r->flags & ~0xFFu) | ((r->flags + 1) & 0xFFu);
}

void prepare_order_calls() {
  plc_order_reset();
  plc_order_calls.place_component = [](int i) { plc_place_component_plain(order_component(i)); };
  plc_order_calls.stop_requested = [] { return plc_stop_requested(); };
  plc_conn_copy_settings();
}

// The constructive step for one member of the group being placed: the next
// component of the order when something is committed already, else (or
// when the order found nothing) a seed pair of the group.  false on a stop.
bool place_group_step(group_entry entry, member_tally& tally) {
  plc_engine_state& e = group_engine();
  plc_order.seed_first = plc_order.seed_second = -1;
  if (e.commit_count > 0) {
    plc_initial_place_sequence();
    if (group_stop()) return false;
    if (place_typ* first = order_component(plc_order.seed_first)) {
      // The forced entry leaves discretes to their own passes.
      if (entry == group_entry::kForced && is_discrete(first)) return true;
      place_counted(entry, first, tally, true);
      if (group_stop()) return false;
    }
  }
  if (e.commit_count != 0 && plc_order.seed_first >= 0) return true;
  plc_choose_seed_pair();
  if (group_stop()) return false;
  place_typ* first = order_component(plc_order.seed_first);
  place_typ* second = order_component(plc_order.seed_second);
  if (entry == group_entry::kForced && ((first && is_discrete(first)) || (second && is_discrete(second)))) return true;
  for (place_typ* c : {first, second}) {
    if (!c) continue;
    place_counted(entry, c, tally, !is_discrete(c));
    if (group_stop()) return false;
  }
  return true;
}

}  // namespace

void plc_place_power_groups() {
  prepare_order_calls();
  member_tally tally;
  const size_t groups = plc_pgroups.list.size();
  plc_pgroups_sync();
  for (size_t i = 1; i <= groups; ++i) {
    pgroup* g = group_by_order(static_cast<int32_t>(i));
    if (!g) break;
    set_group_mode(true, g->id);
    // A copy: the walk must not depend on what a placement does to the
    // group's records.
    const std::vector<place_typ*> members = g->members;
    for (place_typ* member : members) {
      if (!in_design(member) || is_discrete(member)) continue;
      if (!place_group_step(group_entry::kPlain, tally)) return;
    }
  }
  set_group_mode(false, 0);
}

namespace {

// Stand-in until component types carry their type value: every member
// counts 0, so while rooms hold members the sweeps of a group stay one.
int32_t member_type_value(const place_typ*) { return 0; }

// The tries of the group passes: the low byte of the engine flags.
unsigned place_tries(place_typ* c) { return plc_auto(c)->flags & 0xFFu; }
void raise_tries(place_typ* c) {
  place_pcb_auto_typ* r = plc_auto(c);
  r->flags = (r->flags & ~0xFFu) | ((r->flags + 1) & 0xFFu);
}

// While rooms hold members the group is swept once per distinct type value
// of its unplaced members (each value raising the member's priority); the
// sweeps of the first phase, and the values in the order met.
int type_value_sweeps(const pgroup& g, std::vector<int32_t>& values) {
  plc_engine_state& e = group_engine();
  values.clear();
  if (e.room_relax <= 0) return 1;
  for (place_typ* c : g.members) {
    if (!in_design(c) || plc_is_placed(c)) continue;
    const int32_t v = member_type_value(c);
    if (v <= 0) continue;
    const int i = plc_comp_index(c);
    if (i >= 0) plc_conn.comps[static_cast<size_t>(i)].priority += static_cast<int16_t>(v / 10000);
    const int32_t n = static_cast<int32_t>(values.size()) + 1;
    if (std::find(values.begin(), values.end(), v) == values.end() && n <= e.grid.grid_rows && n <= e.grid.grid_cols)
      values.push_back(v);
  }
  return values.empty() ? 1 : static_cast<int>(values.size());
}

}  // namespace

void plc_place_in_pass(place_typ* c) {
  plc_engine_state& e = group_engine();
  if (!c) return;
  const int saved = e.discretes_now;
  const bool discrete = is_discrete(c) || (plc_auto(c) && plc_auto(c)->is_discrete == 1);
  if (e.zone_grid_on == 1) e.discretes_now = discrete ? 1 : 0;
  else if (discrete && e.discretes_now == 0) return;
  if (e.zone_phase == 0) {
    const int i = plc_comp_index(c);
    if (i >= 0 && std::find(plc_order.place_order.begin(), plc_order.place_order.end(), i) == plc_order.place_order.end())
      plc_order.place_order.push_back(i);
    plc_place_component_plain(c);
  }
  e.discretes_now = saved;
}

int plc_place_pgroup(place_typ* component, pgroup* group) {
  plc_engine_state& e = group_engine();
  member_tally tally;
  tally.counting = true;
  const int saved_entry_copy = e.zone_entry_copy, saved_overfull = e.overfull_stage;
  const int saved_grid_on = e.zone_grid_on, saved_side_lock = e.zone_side_lock, saved_discretes = e.discretes_now;
  e.overfull_stage = -1;
  e.zone_grid_on = 1;
  e.zone_side_lock = 1;
  prepare_order_calls();
  plc_pgroups_sync();
  const int32_t id = group ? group->id : component ? plc_pgroup_of(component) : 0;
  set_group_mode(true, id);
  if (!group && component) place_by(group_entry::kForced, component);
  if (group_stop()) return tally.unplaced;
  pgroup* g = plc_find_pgroup(id);
  if (!g && !plc_pgroups.list.empty()) g = &plc_pgroups.list.back();
  if (g) {
    set_group_mode(true, g->id);
    plc_raise_large_weights();
    // A copy: the walk must not depend on what a placement does to the
    // group's records.
    const std::vector<place_typ*> members = g->members;
    std::vector<int32_t> values;
    int sweeps = type_value_sweeps(*g, values);
    const int phases_run = e.ic_mode ? 1 : 3;
    for (int phase = 1; phase <= phases_run; ++phase) {
      if (phase > 1 && sweeps > 1) --sweeps;
      std::vector<char> used(values.size(), 0);
      for (int sweep = 1; sweep <= sweeps; ++sweep) {
        int32_t threshold = INT32_MIN;
        if (phase == 3 && sweeps > 1) {
          // The largest value not yet used: this sweep treats the members
          // of at least that value.
          size_t pick = values.size();
          for (size_t k = 0; k < values.size() && k < static_cast<size_t>(sweeps); ++k)
            if (!used[k] && (pick == values.size() || values[k] > values[pick])) pick = k;
          if (pick < values.size()) used[pick] = 1, threshold = values[pick];
        }
        if (phase == 1 && e.mode_code != 50) {
          for (place_typ* member : members) {
            if (!in_design(member) || is_discrete(member)) continue;
            if (!place_group_step(group_entry::kForced, tally)) return tally.unplaced;
          }
        } else if (phase == 2 && e.mode_code == 50 && e.discrete_dominated == 1 && e.room_relax <= 0) {
          // Stand-in until discretes are attached to the parts they serve:
          // no discrete is placed beside its part by this phase.
          break;
        } else if (phase == 3 && e.mode_code == 50) {
          for (place_typ* member : members) {
            if (!in_design(member) || plc_is_placed(member)) continue;
            if (member_type_value(member) < threshold) continue;
            if (e.selected_only == 1 && !member->isSelected()) continue;
            if (place_tries(member) > 1) continue;
            plc_place_in_pass(member);
            if (!plc_is_placed(member)) ++tally.unplaced;
            if (e.room_relax <= 0) raise_tries(member);
            process_pending_events();
            if (group_stop()) return tally.unplaced;
          }
        }
      }
    }
  }
  e.zone_entry_copy = saved_entry_copy, e.overfull_stage = saved_overfull;
  e.zone_grid_on = saved_grid_on, e.zone_side_lock = saved_side_lock, e.discretes_now = saved_discretes;
  set_group_mode(false, 0);
  return tally.unplaced;
}

namespace {

bool has_unplaced_member(const pgroup& g, bool selected) {
  for (place_typ* c : g.members)
    if (in_design(c) && !plc_is_placed(c) && !c->fixed() && (!selected || c->isSelected())) return true;
  return false;
}

int placed_members(const pgroup& g) {
  int n = 0;
  for (place_typ* c : g.members)
    if (in_design(c) && plc_is_placed(c)) ++n;
  return n;
}

// Two sweeps over the placement order: the first takes the groups marked
// for it (power-net groups), the second any; the last of several groups
// holding an order index is taken.  place(group) places one.
template <typename Place>
void sweep_clusters(std::vector<char>& done, Place place) {
  std::vector<pgroup>& list = plc_pgroups.list;
  for (int sweep = 1; sweep <= 2; ++sweep)
    for (size_t k = 1; k <= list.size(); ++k) {
      if (group_stop()) return;
      size_t take = list.size();
      for (size_t i = 0; i < list.size(); ++i)
        if (!done[i] && list[i].order_index == static_cast<int32_t>(k) &&
            (sweep == 2 || (list[i].flags & plc_pgroup_flags::kPowerGroup)))
          take = i;
      if (take == list.size()) continue;
      done[take] = 1;
      place(list[take]);
    }
}

}  // namespace

int plc_place_clusters(int32_t n) {
  plc_engine_state& e = group_engine();
  int count = 0;
  e.cluster_pass = 2;
  plc_order.cluster_pass = true;
  e.group_mode = 1;
  plc_pgroups_sync();
  std::vector<pgroup>& list = plc_pgroups.list;
  std::vector<char> done(list.size(), 0);
  for (size_t i = 0; i < list.size(); ++i) {
    const pgroup& g = list[i];
    if (!(g.flags & plc_pgroup_flags::kGeneralPass)) {
      done[i] = 1;
      continue;
    }
    // With a cluster number only that cluster takes part (no member is
    // confined by rooms in the engine yet).
    if (n != 0 && e.room_relax <= 0 && g.id != n) done[i] = 1;
  }
  sweep_clusters(done, [&](pgroup& g) {
    if (!has_unplaced_member(g, false) || (e.selected_only == 1 && !has_unplaced_member(g, true))) return;
    e.current_place_group = g.id;
    plc_zone_reset_marks(1);
    const int before = placed_members(g);
    plc_place_pgroup(nullptr, &g);
    count += placed_members(g) - before;
  });
  e.group_mode = 0;
  e.cluster_pass = 0;
  plc_order.cluster_pass = false;
  set_group_mode(false, 0);
  return count;
}

void plc_place_locked_clusters() {
  plc_engine_state& e = group_engine();
  e.group_mode = 1;
  plc_pgroups_sync();
  std::vector<pgroup>& list = plc_pgroups.list;
  std::vector<char> done(list.size(), 0);
  for (size_t i = 0; i < list.size(); ++i)
    if (!(list[i].flags & plc_pgroup_flags::kLockedPass)) done[i] = 1;
  sweep_clusters(done, [&](pgroup& g) {
    e.current_place_group = g.id;
    if (!has_unplaced_member(g, e.selected_only == 1)) return;
    // The members keep their offsets: the cluster goes as one block.
    int not_placed = 1;
    plc_place_cluster(g, &not_placed);
    if (group_stop()) return;
    // A block that found no site still keeps its members' offsets: it
    // stands around its reference member, where that member is.  Members
    // the record keeps no offset for go through the group placement.
    if (not_placed) plc_place_cluster_at_reference(g);
    if (has_unplaced_member(g, e.selected_only == 1)) plc_place_pgroup(nullptr, &g);
  });
  e.group_mode = 0;
  set_group_mode(false, 0);
}
