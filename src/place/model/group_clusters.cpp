/*
 * Turns a list of components into a cluster of the floor plan and remembers the name of the
 * cluster found or made last. plc_collect_member fills the list one component at a time, and the
 * first one entered becomes the base of the offsets. plc_cluster_for_group consumes the list: it
 * looks for a cluster with just these component members, makes one when none matches, enters it in
 * the members' own records and empties the list. plc_cluster_of_members does the search alone and
 * makes nothing.
 */
#include "place/model/group_clusters.h"

#include <algorithm>
#include <cstdio>

#include "database/component.h"
#include "runtime/messages.h"

namespace {

std::string current_cluster_name;

std::vector<place_typ*> component_members(const macro_typ& m) {
  std::vector<place_typ*> out;
  for (const macro_element& e : m.elements)
    if (e.kind == 1 && e.component) out.push_back(e.component);
  return out;
}

// Both lists are sorted copies, so order does not matter but a component listed twice does.
// Subclusters and io ports of the cluster are left out of the comparison.
bool same_members(const macro_typ& m, const std::vector<place_typ*>& members) {
  std::vector<place_typ*> a = component_members(m), b = members;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// The clusters a component names, its super cluster first.
std::vector<std::string> clusters_of(const place_typ* c) {
  std::vector<std::string> names;
  const place_fp_typ* fp = component_fp_if_any(c);
  if (!fp) return names;
  if (!fp->super_cluster.empty()) names.push_back(fp->super_cluster);
  for (const std::string& n : fp->floor_plan_clusters) names.push_back(n);
  return names;
}

}  // namespace

const std::string& plc_current_cluster() { return current_cluster_name; }
void plc_set_current_cluster(const std::string& name) { current_cluster_name = name; }

int plc_collect_member(plc_member_list& list, place_typ* c) {
  if (!c) return 1;
  plc_member_entry entry;
  entry.component = c;
  const place_fp_typ* fp = component_fp_if_any(c);
  // A stored relative placement wins over the present locations, even for the first entry of the
  // list.
  if (fp && fp->has_relative) {
    entry.offset = fp->relative;
  } else if (!list.empty()) {
    const place_typ* first = list.front().component;
    // With the first component at x 1000 and this one at 1500 the offset is 500. Rotation and
    // mirror are the component's own, not differences; a stored rotation of 9000 becomes 90.0
    // degrees.
    entry.offset.x = c->x - first->x;
    entry.offset.y = c->y - first->y;
    entry.offset.side = (c->side ^ first->side) & 1;
    entry.offset.rotation = c->rotation / 100.0;
    entry.offset.mirror = c->mirror;
  } else {
    entry.offset.side = c->side & 1;
    entry.offset.rotation = c->rotation / 100.0;
    entry.offset.mirror = c->mirror;
  }
  list.push_back(entry);
  return 1;
}

macro_typ* plc_cluster_for_group(int32_t id, plc_member_list& list, int kind) {
  std::vector<place_typ*> members;
  for (const plc_member_entry& e : list) members.push_back(e.component);
  macro_typ* found = nullptr;
  // A cluster with exactly these members also holds the first one, so only that component's
  // clusters are searched. The match does not look at the kind asked for.
  if (!members.empty())
    for (const std::string& name : clusters_of(members.front()))
      if (macro_typ* m = find_cluster(name.c_str()); m && same_members(*m, members)) {
        found = m;
        break;
      }
  if (!found && !members.empty()) {
    char name[48];
    // Id 7 gives "plan7" for kind 2 and "system_super7" for any other kind.
    std::snprintf(name, sizeof name, kind == 2 ? "plan%d" : "system_super%d", static_cast<int>(id));
    if (find_cluster(name)) {
      emit_message("redefineCluster", name);
      macro_delete(name, true);
    }
    macro_typ* m = macro_create(name);
    m->origin |= 0x02;
    m->type = kind == 2 ? cluster_type::kFloorPlan : cluster_type::kSuper;
    m->pass_flag = kind == 2 ? plc_cluster_flag::kGeneralPass : plc_cluster_flag::kLockedPass;
    for (const plc_member_entry& e : list) {
      macro_element el;
      el.component = e.component;
      m->elements.push_back(el);
    }
    const std::string made = m->name;
    // A component belongs to one super cluster: one it held before lets
    // it go.  The members keep their offsets from the first of them.
    for (const plc_member_entry& e : list) {
      place_fp_typ& fp = component_fp(e.component);
      // A component may be in several floor-plan clusters, so the name is added once and its super
      // cluster and relative placement stay as they are.
      if (kind == 2) {
        if (std::find(fp.floor_plan_clusters.begin(), fp.floor_plan_clusters.end(), made) ==
            fp.floor_plan_clusters.end())
          fp.floor_plan_clusters.push_back(made);
        continue;
      }
      if (!fp.super_cluster.empty() && fp.super_cluster != made) {
        if (macro_typ* old = find_cluster(fp.super_cluster.c_str()))
          std::erase_if(old->elements, [&e](const macro_element& x) { return x.kind == 1 && x.component == e.component; });
      }
      place_fp_typ& again = component_fp(e.component);
      again.super_cluster = made;
      again.has_relative = true;
      again.relative = e.offset;
      // The first component is the base, so its x and y are 0 even when its entry carried an
      // earlier relative placement.
      if (&e == &list.front()) again.relative.x = again.relative.y = 0;
      again.relative.side = e.component->side & 1;
    }
    found = find_cluster(made.c_str());
  }
  if (found) {
    // A cluster that already has a pass flag keeps it; only 0 is filled in.
    if (found->pass_flag == 0)
      found->pass_flag = kind == 2 ? plc_cluster_flag::kGeneralPass : plc_cluster_flag::kLockedPass;
    current_cluster_name = found->name;
  }
  // The list is emptied on every path, also when it gave no cluster.
  list.clear();
  return found;
}

macro_typ* plc_cluster_of_members(place_typ* c, const std::vector<place_typ*>& members) {
  if (!c) return nullptr;
  for (const std::string& name : clusters_of(c))
    if (macro_typ* m = find_cluster(name.c_str()); m && same_members(*m, members)) {
      current_cluster_name = m->name;
      return m;
    }
  return nullptr;
}
