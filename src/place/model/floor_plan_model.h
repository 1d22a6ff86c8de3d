// The floor plan of the placement model: rooms, clusters and what each
// component keeps of them.  Rooms and clusters refer to each other and are
// named by components' records by name, so that the whole floor plan is one
// value: a command that changes it saves a copy first and "undo" puts the
// copy back.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "place/model/place_rules.h"

struct image_typ;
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
// The clause in the unit an entry is written in: one unit holds for a
// whole entry, so a rule typed in another has its lengths turned into it.
std::string rule_text_in_unit(const kept_place_rule& rule, const std::string& unit);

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

// The constraint switches of a cluster's arrangement.
namespace cluster_switch {
constexpr uint32_t kGrouping = 0x1;
constexpr uint32_t kSameRow = 0x2;
constexpr uint32_t kLockOrient = 0x4;
constexpr uint32_t kLockX = 0x8;
constexpr uint32_t kLockY = 0x10;
constexpr uint32_t kAlignVertical = 0x20;
constexpr uint32_t kAlignHorizontal = 0x40;
constexpr uint32_t kLockXY = 0x80;
constexpr uint32_t kLockOrder = 0x100;
constexpr uint32_t kLockPosition = 0x200;
constexpr uint32_t kVerticalAxis = 0x400;
constexpr uint32_t kStrictX = 0x800;
constexpr uint32_t kHorizontalAxis = 0x1000;
constexpr uint32_t kStrictY = 0x2000;
constexpr uint32_t kXFloating = 0x4000;
constexpr uint32_t kYFloating = 0x8000;
constexpr uint32_t kVerticalAxisOutline = 0x10000;
constexpr uint32_t kHorizontalAxisOutline = 0x20000;
constexpr uint32_t kOrderVertical = 0x80000;
constexpr uint32_t kOrderNone = 0x100000;
constexpr uint32_t kAlignVerticalOutline = 0x200000;
constexpr uint32_t kAlignHorizontalOutline = 0x400000;
}  // namespace cluster_switch

// What a lock, displacement or pair of a cluster's constraints names: a
// component member, a subcluster or an io port (by name; an io port is
// named after its net).
struct cluster_object {
  int kind = 1;  // 1 component, 2 subcluster, 4 io port
  place_typ* component = nullptr;
  std::string name;
  bool operator==(const cluster_object& o) const {
    return kind == o.kind && component == o.component && name == o.name;
  }
};

constexpr int32_t kUnsetPosition = INT32_MAX;

struct macro_lock_entry {
  cluster_object object;
  int32_t at = kUnsetPosition, low = kUnsetPosition, high = kUnsetPosition;
  int reference = 0;  // 0 none, else a reference code (1 bottom ... 8 auto)
};

struct macro_displacement {
  cluster_object object;
  int32_t max = 0, min = 0;
};

struct macro_pair {
  place_typ* first = nullptr;
  place_typ* second = nullptr;
  bool given = true;  // false: made by automatic pairing
};

// What the place_rule statements of a cluster hand to the cluster: the
// constraint bits they turned on and off, and the values and entries of
// each.  Index 0 of a pair of fields is the vertical one (align_vertical,
// the vertical symmetry axis, lock_X), 1 the horizontal one.
namespace cluster_rule_bit {
constexpr uint32_t kSameRow = 0x1;
constexpr uint32_t kLockOrient = 0x2;
constexpr uint32_t kLockX = 0x4;
constexpr uint32_t kLockY = 0x8;
constexpr uint32_t kAlignVertical = 0x10;
constexpr uint32_t kAlignHorizontal = 0x20;
constexpr uint32_t kLockXY = 0x40;
constexpr uint32_t kLockOrder = 0x80;
constexpr uint32_t kLockPosition = 0x100;
constexpr uint32_t kVerticalAxis = 0x200;
constexpr uint32_t kStrictX = 0x400;
constexpr uint32_t kHorizontalAxis = 0x800;
constexpr uint32_t kStrictY = 0x1000;
constexpr uint32_t kGrouping = 0x2000;
constexpr uint32_t kAlignVerticalOutline = 0x4000;
constexpr uint32_t kAlignHorizontalOutline = 0x8000;
constexpr uint32_t kVerticalAxisOutline = 0x10000;
constexpr uint32_t kHorizontalAxisOutline = 0x20000;
constexpr uint32_t kVerticalPairing = 0x40000;
constexpr uint32_t kHorizontalPairing = 0x80000;
}  // namespace cluster_rule_bit

struct cluster_constraint_read {
  uint32_t on = 0, off = 0;
  int align_reference[2] = {0, 0};
  std::string align_layer[2];
  int order_direction = 2;  // 0 horizontal, 1 vertical, 2 any
  std::vector<macro_displacement> displacements[2];
  std::vector<macro_lock_entry> locks[2];  // lock_X, lock_Y
  int32_t axis_coordinate[2] = {0, 0};     // the vertical axis's x, the horizontal axis's y
  bool axis_on[2] = {false, false}, floating[2] = {false, false};
  int axis_reference[2] = {0, 0};
  std::string axis_layer[2];
  std::vector<macro_pair> pairs[2];
};

struct macro_typ {
  std::string name;
  uint8_t type = 0;
  uint8_t state = 0;   // 0x20 selected
  uint8_t origin = 0;  // 0x02 made by the system
  // For the placement passes: 2 the general cluster pass, 4 the pass of
  // locked clusters, 0 neither.
  uint8_t pass_flag = 0;
  std::vector<macro_element> elements;
  inout_typ<std::string> rooms;
  std::string clone_target;
  std::string parent;
  double aspect[2] = {0.0, 0.0};
  uint32_t switches = 0;  // cluster_switch bits
  // The values of the constraint switches (index 0 vertical, 1 horizontal):
  // an empty layer name with the outline switch off means none.
  int align_reference[2] = {0, 0};
  std::string align_layer[2];
  int axis_reference[2] = {0, 0};
  std::string axis_layer[2];
  std::vector<macro_displacement> displacements[2];
  std::vector<macro_lock_entry> locks[2];  // lock_X, lock_Y
  std::vector<macro_pair> axis_pairs[2];
  int32_t axis_coordinate[2] = {0, 0};  // the vertical axis's x, the horizontal axis's y
  owned_shapes outline;
  std::vector<kept_place_rule> place_rules;
  group_rule_copy rules;
};

// The constraints that a cluster's place_rule statements read, applied to
// the cluster: lists and values the statements gave replace the cluster's,
// and entries that name no member of the cluster are dropped.
void macro_apply_constraints(macro_typ& cluster, const cluster_constraint_read& read);
// The cluster's locks, displacements and pairs that name an object no
// longer among its elements go.
void macro_drop_stale_constraints(macro_typ& cluster);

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
// The type word a chip's image was given, which the floor plan keeps with
// the image; none when it has none.
const char* plc_image_type_name(const image_typ* image);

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
