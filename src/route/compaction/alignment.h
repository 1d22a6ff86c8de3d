// Alignment groups of compaction: components that must stay lined up
// vertically (direction 1) or horizontally (direction 2) while the design
// is compacted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "undo/value_snapshot.h"

struct place_typ;

constexpr uint32_t kAlignVertical = 1;
constexpr uint32_t kAlignHorizontal = 2;

// The members are kept by name: the groups live with the design until
// forgotten, past the end of the undo history (which forgets every undo
// id), and undo makes a deleted component again under its name.  A
// component that leaves the design leaves its groups.
struct align_typ {
  uint32_t mask = 0;
  std::vector<std::string> members;
  bool operator==(const align_typ&) const = default;
};
using alignment_groups = std::vector<align_typ>;

const alignment_groups& component_alignments();
// Replaces every group (undo puts a former state back).
void set_component_alignments(const alignment_groups& groups);
// The undo record of a change to the groups: all of them as they were.
using alignments_snapshot = value_snapshot<alignment_groups, component_alignments, set_component_alignments>;

// One group of the components and of every group of that mask they are in.
void join_alignment_group(const std::vector<place_typ*>& members, uint32_t mask);
// Takes the component out of its groups that share a bit with the mask; a
// group left with one member goes.
void forget_component_alignment(place_typ* component, uint32_t mask);
// The components aligned with the component in its group of that mask
// (itself included), or none.
std::vector<place_typ*> aligned_components(const place_typ* component, uint32_t mask);
// Gives back what compaction keeps for a component that leaves the design
// or takes another image: its alignment groups (recorded for undo) and its
// interactive-placement record.  While undo runs the groups stay: their
// own record puts them back.
void release_compaction_data(place_typ* component);
