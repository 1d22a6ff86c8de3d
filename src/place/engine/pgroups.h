// Placement groups: components that belong together (the members of a
// cluster, or the components of a power net or signal net given to
// "form_cluster") are numbered into groups and placed one group at a time,
// the engine's constructive steps then choosing only among the members of
// the group being placed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct net_typ;
struct place_typ;

struct pgroup {
  int32_t id = 0;
  // The members, in the order they joined; a component is a member of one
  // group at a time.
  std::vector<place_typ*> members;
  // The nets the members' pins are on, refreshed by plc_pgroup_check.
  std::vector<net_typ*> nets;
  // The cluster the group stands for: the design's cluster it was numbered
  // from, or "power<id>" for a power net's group; empty for none.
  std::string cluster;
  int32_t order_index = 0;  // 1-based place in the placement order, 0 unordered
  int16_t placed_mark = 0;
  uint8_t current_mark = 0;
  uint32_t flags = 0;  // plc_pgroup_flags
  // The sizing: the unplaced members' count and area in cells, the block
  // they are packed into beside the board (cells and database units), and
  // whether it was sized.
  int32_t member_count = 0;
  double area = 0.0;
  int32_t size_cols = 0, size_rows = 0;
  int32_t size_w = 0, size_h = 0;
  int16_t sized = 0;
};

namespace plc_pgroup_flags {
constexpr uint32_t kPowerGroup = 0x1;
// The cluster the group stands for takes part in the general cluster pass
// (a connectivity cluster or a net's group of "form_cluster"), or in the
// pass of clusters whose members keep their places relative to each other
// (the pair clusters of "form_cluster (type super)").
constexpr uint32_t kGeneralPass = 0x2;
constexpr uint32_t kLockedPass = 0x4;
// Numbered from a cluster of the design at an initial placement.
constexpr uint32_t kClusterGroup = 0x100;
}  // namespace plc_pgroup_flags

struct plc_pgroup_state {
  std::vector<pgroup> list;
  int32_t pgroup_count = 0;  // the last id given
  // The last id when the clusters had been numbered, and after the power
  // or net groups of "form_cluster".
  int32_t room_pgroup_count = 0, power_group_count = 0;
  // Set when the groups were numbered at an initial placement.
  int grouped_run = 0;
};
extern plc_pgroup_state plc_pgroups;

// Forgets every group (a new design, an engine reset).
void plc_pgroups_clear();
pgroup* plc_find_pgroup(int32_t id);
// Puts the component into the group with that id, making the group when
// there is none; a member of another group leaves it.
void plc_pgroup_add(place_typ* component, int32_t id);
// Refreshes the nets of the group with that id; 0 when there is none.
int plc_pgroup_check(int32_t id);
// Removes the group: its members are in no group, and the groups behind it
// in the list, and the last id given, go down by one.
void plc_pgroup_free(int32_t id);
// The group number a component carries, 0 none.
int32_t plc_pgroup_of(const place_typ* component);
// Drops members that left the design and gives the members' numbers to
// the connectivity model again (it is rebuilt at every first run).
void plc_pgroups_sync();

// Numbers the groups at the start of an initial placement: the members of
// the super clusters first, then those of the floor-plan clusters.
void plc_form_cluster_pgroups();
// The rooms whose member list is not empty.
int plc_count_group_rooms();
// The numbering of "form_cluster (type power) (net ...)" and of
// "form_cluster (net ...)" over the command's nets.
void plc_number_power_groups(const std::vector<net_typ*>& nets);
void plc_number_net_groups(const std::vector<net_typ*>& nets);
// The order the groups are placed in: the pair of groups sharing the most
// nets first, then each time the group best tied to those ordered.
void plc_net_order_setup();
// Places every group in order-index order, each through the constructive
// steps restricted to its members.
void plc_place_power_groups();
// Places one group (the given one, or the group of the given component,
// which is placed first); the tries that left a member unplaced.
int plc_place_pgroup(place_typ* component, pgroup* group);
// Places one component when the current pass admits it: with the zone
// grid taking part any component, otherwise a discrete only while the pass
// places discretes.
void plc_place_in_pass(place_typ* component);
// The cluster pass: the clusters admitted to it, one after another in
// their placement order (with a cluster number only that cluster), each
// through the group placement; the number of components placed.
int plc_place_clusters(int32_t cluster_number);
// The pass of clusters whose members keep their places relative to each
// other.
void plc_place_locked_clusters();
