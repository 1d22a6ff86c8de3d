#include "route/compaction/alignment.h"

#include <algorithm>

#include "database/component.h"
#include "undo/state_snapshot.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

namespace {

alignment_groups& groups() {
  static alignment_groups* all = new alignment_groups;
  return *all;
}

bool holds(const std::vector<uint32_t>& list, uint32_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

const alignment_groups& component_alignments() { return groups(); }

void set_component_alignments(const alignment_groups& given) { groups() = given; }

void join_alignment_group(const std::vector<place_typ*>& members, uint32_t mask) {
  std::vector<uint32_t> listed;
  for (const place_typ* c : members) {
    const uint32_t id = ptr_to_undo_id(c);
    if (!holds(listed, id)) listed.push_back(id);
  }
  // The partners the members already have in groups of that mask come
  // first; those groups merge into the new one.
  align_typ joined{mask, {}};
  auto& all = groups();
  for (auto g = all.begin(); g != all.end();) {
    const bool touched = g->mask == mask && std::any_of(g->members.begin(), g->members.end(),
                                                        [&](uint32_t id) { return holds(listed, id); });
    if (!touched) {
      ++g;
      continue;
    }
    for (uint32_t id : g->members)
      if (!holds(listed, id) && !holds(joined.members, id)) joined.members.push_back(id);
    g = all.erase(g);
  }
  joined.members.insert(joined.members.end(), listed.begin(), listed.end());
  all.insert(all.begin(), std::move(joined));
}

void forget_component_alignment(place_typ* component, uint32_t mask) {
  const uint32_t id = ptr_to_undo_id(component);
  auto& all = groups();
  for (auto g = all.begin(); g != all.end();) {
    if ((g->mask & mask) && holds(g->members, id)) {
      g->members.erase(std::find(g->members.begin(), g->members.end(), id));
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
  const uint32_t id = ptr_to_undo_id(component);
  for (const align_typ& g : groups()) {
    if (g.mask != mask || !holds(g.members, id)) continue;
    for (uint32_t m : g.members)
      if (place_typ* c = undo_object<place_typ>(m)) out.push_back(c);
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
  const uint32_t id = ptr_to_undo_id(component);
  const bool grouped = std::any_of(groups().begin(), groups().end(),
                                   [&](const align_typ& g) { return holds(g.members, id); });
  if (!grouped) return;
  record_state_snapshot(new alignments_snapshot("alignment groups"));
  forget_component_alignment(component, kAlignVertical | kAlignHorizontal);
}
