/*
 * Holds the alignment groups in one list for the whole program and joins, thins or looks them up
 * by component name. Joining and forgetting change the list without an undo record, so their
 * callers must make one first; only the release of a component records its own.
 */
#include "route/compaction/alignment.h"

#include <algorithm>

#include "database/component.h"
#include "undo/state_snapshot.h"
#include "undo/undo_commands.h"

namespace {

alignment_groups& groups() {
  // Made on first use and never deleted, so the list stays usable while other statics are
  // destroyed at exit.
  static alignment_groups* all = new alignment_groups;
  return *all;
}

using name_list = std::vector<std::string>;

// The iterator points into the list given and is void once that list changes.
name_list::const_iterator find_member(const name_list& list, const char* name) {
  return std::find_if(list.begin(), list.end(),
                      [&](const std::string& m) { return compare_component_names(m.c_str(), name); });
}
bool holds(const name_list& list, const char* name) { return find_member(list, name) != list.end(); }
const char* name_of(const place_typ* c) { return c && c->name() ? c->name() : ""; }

}  // namespace

const alignment_groups& component_alignments() { return groups(); }

void set_component_alignments(const alignment_groups& given) { groups() = given; }

void join_alignment_group(const std::vector<place_typ*>& members, uint32_t mask) {
  name_list listed;
  for (const place_typ* c : members)
    if (!holds(listed, name_of(c))) listed.push_back(name_of(c));
  // The partners the members already have in groups of that mask come
  // first; those groups merge into the new one.
  align_typ joined{mask, {}};
  auto& all = groups();
  for (auto g = all.begin(); g != all.end();) {
    // The mask must match exactly, so a vertical group never merges into a horizontal one. With
    // vertical groups {A, B} and {C, D}, joining B and C erases both and leaves {A, D, B, C}.
    const bool touched = g->mask == mask && std::any_of(g->members.begin(), g->members.end(),
                                                        [&](const std::string& m) { return holds(listed, m.c_str()); });
    if (!touched) {
      ++g;
      continue;
    }
    for (const std::string& m : g->members)
      if (!holds(listed, m.c_str()) && !holds(joined.members, m.c_str())) joined.members.push_back(m);
    g = all.erase(g);
  }
  joined.members.insert(joined.members.end(), listed.begin(), listed.end());
  all.insert(all.begin(), std::move(joined));
}

void forget_component_alignment(place_typ* component, uint32_t mask) {
  const char* name = name_of(component);
  auto& all = groups();
  for (auto g = all.begin(); g != all.end();) {
    // A shared bit is enough here, unlike in joining, so one call can clear both directions.
    if ((g->mask & mask) && holds(g->members, name)) {
      g->members.erase(find_member(g->members, name));
      // {A, B} without A would leave B lined up with nothing. The erase already yields the next
      // group, hence the continue past the increment.
      if (g->members.size() <= 1) {
        g = all.erase(g);
        continue;
      }
    }
    ++g;
  }
}

std::vector<place_typ*> aligned_components(const place_typ* component, uint32_t mask) {
  std::vector<place_typ*> out;
  for (const align_typ& g : groups()) {
    if (g.mask != mask || !holds(g.members, name_of(component))) continue;
    for (const std::string& m : g.members)
      if (place_typ* c = find_component(m.c_str())) out.push_back(c);
  }
  return out;
}

void release_compaction_data(place_typ* component) {
  if (!component) return;
  if (component->interactive) {
    *component->interactive = place_int_typ{};
    release_empty_place_int(component);
  }
  if (undo_is_running()) return;
  const bool grouped = std::any_of(groups().begin(), groups().end(),
                                   [&](const align_typ& g) { return holds(g.members, name_of(component)); });
  if (!grouped) return;
  // Must come before the groups change, since the record holds them as they were.
  record_state_snapshot(new alignments_snapshot("alignment groups"));
  forget_component_alignment(component, kAlignVertical | kAlignHorizontal);
}
