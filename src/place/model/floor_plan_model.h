// The floor plan of the placement model: rooms, clusters and what each
// component keeps of them.  Rooms and clusters refer to each other and are
// named by components' records by name, so that the whole floor plan is one
// value: a command that changes it saves a copy first and "undo" puts the
// copy back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "place/model/place_rules.h"

struct net_typ;
struct place_typ;
struct shape_typ;

// The four roles of an inclusion list; a room's remain type is role + 1.
enum room_role : int { kIncludeSoft = 0, kIncludeHard = 1, kExcludeSoft = 2, kExcludeHard = 3 };

// Four lists, one per role, each holding an item once.
template <typename T>
struct inout_typ {
  std::vector<T> lists[4];
  bool empty() const {
    for (const auto& l : lists)
      if (!l.empty()) return false;
    return true;
  }
  bool holds(int role, const T& item) const;
  void add(int role, const T& item);
  void remove(const T& item);
};

// A shape chain owned by a room or cluster; copies are deep.
class owned_shapes {
 public:
  owned_shapes() = default;
  owned_shapes(const owned_shapes& other);
  owned_shapes& operator=(const owned_shapes& other);
  ~owned_shapes();
  shape_typ* get() const { return head_; }
  // Takes the chain; the old one is freed.
  void reset(shape_typ* head);

 private:
  shape_typ* head_ = nullptr;
};

// A place_rule clause as it was read, with the unit its numbers were read
// in: the floor plan gives back the same lengths, whatever unit it writes
// the clause in.
struct kept_place_rule {
  std::string text;
  std::string unit;
};
// The clause read now, in the unit in force.
kept_place_rule kept_rule_as_read(const std::string& text);

namespace room_constraint {
constexpr uint32_t kHeight = 1u << 0;
constexpr uint32_t kComponents = 1u << 1;
constexpr uint32_t kPower = 1u << 2;
constexpr uint32_t kHeat = 1u << 3;
}  // namespace room_constraint

struct room_typ {
  std::string name;
  uint32_t flags = 0;  // bit 0 defined (drawn), 0x20 highlighted
  int side = 0;        // 0 front, 1 back, 2 both, -1 one inner layer
  int colour = 0, fill = 0;
  int remain = 0;  // 0 nothing, else role + 1
  uint32_t constraints = 0;
  inout_typ<place_typ*> components;
  inout_typ<std::string> clusters;
  std::vector<place_typ*> height_fit;
  std::vector<net_typ*> power_nets;
  double heat_limit = -1.0;
  double heat = 0.0;
  int32_t min_height = -1, max_height = -1;
  owned_shapes outline;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  // The place_rule clauses as read, kept for the floor plan, and the rules
  // they made, which go and come back with the room.
  std::vector<kept_place_rule> place_rules;
  group_rule_copy rules;
};

namespace cluster_type {
constexpr uint8_t kBus = 1;
constexpr uint8_t kFloorPlan = 2;
constexpr uint8_t kSuper = 4;
constexpr uint8_t kPiggyBack = 8;
}  // namespace cluster_type

// An element of a cluster: a component, a subcluster (by name) or an IO
// port (its name and net).
struct macro_element {
  int kind = 1;  // 1 component, 2 subcluster, 4 io port
  place_typ* component = nullptr;
  std::string name;
  std::string net;
};

struct macro_typ {
  std::string name;
  uint8_t type = 0;
  uint8_t state = 0;   // 0x20 selected
  uint8_t origin = 0;  // 0x02 made by the system
  std::vector<macro_element> elements;
  inout_typ<std::string> rooms;
  std::string clone_target;
  std::string parent;
  double aspect[2] = {0.0, 0.0};
  uint32_t switches = 0;
  owned_shapes outline;
  std::vector<kept_place_rule> place_rules;
  group_rule_copy rules;
};

// A member's placement relative to the base component of its super cluster.
struct relative_place {
  int32_t x = 0, y = 0;
  int side = 0;
  double rotation = 0.0;
  int mirror = 0;
};

// What a component keeps of the floor plan.
struct place_fp_typ {
  std::vector<std::string> rooms_in;
  inout_typ<std::string> rooms;
  std::vector<std::string> height_fit_rooms;
  std::vector<std::string> floor_plan_clusters;
  std::string super_cluster;
  std::vector<std::string> piggy_back_clusters;
  bool has_relative = false;
  relative_place relative;
  bool empty() const;
};

struct floor_plan_state {
  std::vector<room_typ> rooms;       // definition order
  std::vector<macro_typ> clusters;   // natural name order
  std::map<const place_typ*, place_fp_typ> components;
};

const floor_plan_state& floor_plan();
void set_floor_plan(const floor_plan_state& state);
floor_plan_state& floor_plan_edit();
// Empties the floor plan (a new load).
void reset_floor_plan();
bool floor_plan_exists();

// Set while a floor-plan file or section is read: a known room or cluster
// is then made anew.
extern bool floor_plan_reading;

room_typ* find_room(const char* name);
macro_typ* find_cluster(const char* name);
place_fp_typ& component_fp(const place_typ* component);
place_fp_typ* component_fp_if_any(const place_typ* component);
// Whether two components are one, or members of one super cluster: such
// components stand together by design, and no placement check sets them
// against each other.
bool plc_same_super_cluster(const place_typ* a, const place_typ* b);
void release_place_fp_if_empty(const place_typ* component);
// A component that leaves the design leaves every room and cluster.
void floor_plan_release_component(const place_typ* component);

// The words of a clause up to its ")", nested lists included, as they
// were written; 1 when the input ends first.
int read_clause_text(std::string& text);

// -- rooms -----------------------------------------------------------------------------
// Reads a room definition after the word "room"; 0 on success, 1 after the
// report.  A failed definition leaves no room of that name.
int read_room_definition();
// One outline descriptor after its "(" (the keyword unread); 0 or 1.
int read_room_outline(shape_typ** out, int object_kind);
// The clauses of room_rule after the room's name: each kind given replaces
// what the room had of it.  0, or 1 after a report.
int read_room_rule(room_typ& room);
// "room_rule NAME clauses": the room named exactly so.
int room_rule_command();
// Removes the room from every list and from the floor plan.
void delete_room(const char* name);
// The height a component's placement data gives; -1 for none (values of 0
// or less).
int32_t component_height(const place_typ* component);
// A component without a height fits every room.
bool height_fits(const room_typ& room, const place_typ* component);
// The component lies on the room's side and its box meets the room's.
bool component_in_room(const room_typ& room, const place_typ* component);
// The components that lie in the room, entered in their lists.
void room_membership(room_typ& room);
void room_sum_heat(room_typ& room);
// Enters the room's constraints in the lists of its components and
// clusters; 1 after a conflict.
int register_room_constraints(room_typ& room);

// -- clusters ---------------------------------------------------------------------------
// Reads a cluster definition after the word "cluster" or "macro"; 0 on
// success, 1 on failure.  Interactive: the define command's restrictions.
int define_cluster(bool interactive);
macro_typ* macro_create(const char* name);
// Full: the cluster leaves the floor plan; otherwise it is only emptied.
void macro_delete(const char* name, bool full);
place_typ* macro_base_component(const macro_typ& cluster);
// Where a member stands when its super cluster stands at the pose: the
// pose carried through the member's relative placement.  One rule for
// moving a cluster and for judging a member's orientation, so that what a
// move makes the check accepts.
struct member_pose {
  int32_t x = 0, y = 0;
  double rotation = 0.0;
  int side = 0, mirror = 0;
};
member_pose plc_super_member_placement(const relative_place& r, int32_t x, int32_t y, double rotation, int side,
                                       int mirror);
// The name of the last cluster defined.
const std::string& last_defined_cluster();
