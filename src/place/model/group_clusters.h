// The clusters the placement engine makes for its placement groups: a
// group packed beside the board becomes a cluster of the floor plan (a
// super cluster, whose members keep their places relative to each other,
// or a floor-plan cluster), so that the user sees the block and later
// passes can move it as one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "place/model/floor_plan_model.h"

struct macro_typ;
struct place_typ;

// A component of a placement list with its offset from the list's first
// component (position, side, rotation in degrees, mirror).
struct plc_member_entry {
  place_typ* component = nullptr;
  relative_place offset;
};
using plc_member_list = std::vector<plc_member_entry>;

// The value a cluster record carries for the placement passes: 2 admits it
// to the general cluster pass, 4 to the pass of locked clusters.
namespace plc_cluster_flag {
constexpr uint8_t kGeneralPass = 2;
constexpr uint8_t kLockedPass = 4;
}  // namespace plc_cluster_flag

// Appends the component with its offset from the list's first component:
// its relative placement when it has one, otherwise the difference of the
// two locations (sides by exclusive or).  Returns 1.
int plc_collect_member(plc_member_list& list, place_typ* component);
// The cluster whose component members are exactly the listed components
// (the first member's super cluster, then its floor-plan clusters); when
// there is none, makes "system_super<id>" (kind 4, members keep the list's
// offsets) or "plan<id>" (kind 2), an existing cluster of that name being
// redefined.  It becomes the current cluster; the list is emptied.
macro_typ* plc_cluster_for_group(int32_t id, plc_member_list& list, int kind);
// Starting from the component's clusters, the first whose component
// members are exactly the given ones; it becomes the current cluster.  None
// (the current cluster unchanged) when no cluster matches.
macro_typ* plc_cluster_of_members(place_typ* component, const std::vector<place_typ*>& members);
// The cluster found or made last ("" none).
const std::string& plc_current_cluster();
void plc_set_current_cluster(const std::string& name);
