/*
 * Holds the one floor plan of the session and keeps its links consistent in both directions: rooms
 * and clusters list their members, while per-component records name the rooms and clusters a
 * component belongs to. Lookups and edits all work on the same state object. Links between the
 * parts are mostly names, so deleting a room or cluster means taking its name out of the others.
 * Component records appear on first use and are dropped once empty. register_room_constraints
 * derives the back references from a room's lists, and the last functions compute where the
 * members of a super cluster go.
 */
#include "place/model/floor_plan_model.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "geometry/shape.h"
#include "ic/devplace/rows.h"
#include "database/placement/place_data.h"
#include "reader/reader_services.h"
#include "database/shapes/shape_chains.h"
#include "runtime/messages.h"
#include "runtime/units.h"

namespace {

floor_plan_state& the_floor_plan_state() {
  // Allocated once and never freed, so its destructor does not run at exit and code running late
  // can still use the plan.
  static floor_plan_state* s = new floor_plan_state;
  return *s;
}

template <typename T>
void erase_value(std::vector<T>& v, const T& x) {
  // x must not refer to an element of v, since the elements shift while x is still being compared;
  // callers pass a copy or a name held elsewhere.
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

template <typename T>
void add_unique(std::vector<T>& v, const T& x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

}  // namespace

int32_t component_height(const place_typ* c) {
  // A missing electrical record and a height of 0 both count as unknown, reported as -1.
  return c->electrical && c->electrical->height > 0 ? c->electrical->height : -1;
}

bool height_fits(const room_typ& room, const place_typ* c) {
  const int32_t h = component_height(c);
  // An unknown height passes. The limits are inclusive and a negative limit is none: with 100 and
  // 200, heights 100 and 200 fit and 201 does not.
  if (h < 0) return true;
  if (room.min_height >= 0 && h < room.min_height) return false;
  if (room.max_height >= 0 && h > room.max_height) return false;
  return true;
}

namespace {

// The component members of the named cluster.
std::vector<place_typ*> cluster_components(const std::string& name) {
  std::vector<place_typ*> out;
  // Direct members only: subclusters are not entered, and an unknown name gives an empty list.
  if (const macro_typ* m = find_cluster(name.c_str()))
    for (const macro_element& e : m->elements)
      if (e.kind == 1 && e.component) out.push_back(e.component);
  return out;
}

}  // namespace

template <typename T>
bool inout_typ<T>::holds(int role, const T& item) const {
  return std::find(lists[role].begin(), lists[role].end(), item) != lists[role].end();
}
template <typename T>
void inout_typ<T>::add(int role, const T& item) {
  add_unique(lists[role], item);
}
template <typename T>
void inout_typ<T>::remove(const T& item) {
  // Clears the item from all the roles, unlike add, which touches one.
  for (auto& l : lists) erase_value(l, item);
}
// The members are defined in this source file, so other sources can link against just these two
// instances; a new item type needs its own line.
template struct inout_typ<place_typ*>;
template struct inout_typ<std::string>;

// Copies the whole chain, so two owners never share shapes and each can delete its own.
owned_shapes::owned_shapes(const owned_shapes& other) : head_(copy_shape_list(other.head_)) {}
owned_shapes& owned_shapes::operator=(const owned_shapes& other) {
  if (this != &other) reset(copy_shape_list(other.head_));
  return *this;
}
owned_shapes::~owned_shapes() { reset(nullptr); }
// Takes ownership of head. Being given the chain already held does nothing; otherwise that chain
// would be deleted and then kept.
void owned_shapes::reset(shape_typ* head) {
  if (head_ == head) return;
  if (head_) delete_shape_chain(head_, false);
  head_ = head;
}

bool place_fp_typ::empty() const {
  // Decides whether a record may be dropped, so a new field that carries information must be
  // tested here or it will be lost on release.
  return rooms_in.empty() && rooms.empty() && height_fit_rooms.empty() && floor_plan_clusters.empty() &&
         super_cluster.empty() && piggy_back_clusters.empty() && !has_relative;
}

bool floor_plan_reading = false;

const floor_plan_state& floor_plan() { return the_floor_plan_state(); }
void set_floor_plan(const floor_plan_state& s) {
  // The state is replaced first, so that plc_adopt_floor_plan_rules runs against the new plan;
  // reset_floor_plan keeps the same order.
  the_floor_plan_state() = s;
  plc_adopt_floor_plan_rules();
}
// Changes made through this reference do not run plc_adopt_floor_plan_rules, as replacing or
// resetting the plan does.
floor_plan_state& floor_plan_edit() { return the_floor_plan_state(); }
void reset_floor_plan() {
  the_floor_plan_state() = floor_plan_state{};
  plc_adopt_floor_plan_rules();
}

// Stores the unit current at the time of the call, so it must be called while the unit the text
// was typed in is still in force; rule_text_in_unit relies on it.
kept_place_rule kept_rule_as_read(const std::string& text) { return {text, current_unit_name()}; }
// The device rows are part of the plan a session keeps.
bool floor_plan_exists() {
  if (!the_floor_plan_state().rooms.empty() || !the_floor_plan_state().clusters.empty() || !dlp_rows().rows.empty())
    return true;
  // An image's type word alone is enough for a plan to exist, since the floor-plan file carries
  // those words too.
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    if (plc_image_type_name(i)) return true;
  return false;
}

const char* plc_image_type_name(const image_typ* image) {
  const place_elec_typ* e = image ? image->electrical : nullptr;
  return e && e->type_name && *e->type_name ? e->type_name : nullptr;
}

room_typ* find_room(const char* name) {
  // Room names match without regard to case, while find_cluster compares exactly. Neither accepts
  // a null name.
  for (room_typ& r : the_floor_plan_state().rooms)
    if (strcasecmp(r.name.c_str(), name) == 0) return &r;
  return nullptr;
}

macro_typ* find_cluster(const char* name) {
  for (macro_typ& m : the_floor_plan_state().clusters)
    if (m.name == name) return &m;
  return nullptr;
}

// Creates an empty record when there is none. To ask without creating, use component_fp_if_any;
// after removing things, call release_place_fp_if_empty.
place_fp_typ& component_fp(const place_typ* component) { return the_floor_plan_state().components[component]; }

place_fp_typ* component_fp_if_any(const place_typ* component) {
  auto it = the_floor_plan_state().components.find(component);
  return it == the_floor_plan_state().components.end() ? nullptr : &it->second;
}

bool plc_same_super_cluster(const place_typ* a, const place_typ* b) {
  if (!a || !b) return false;
  // A component is with itself even when it has no record. Two empty super_cluster names do not
  // count as the same cluster.
  if (a == b) return true;
  const place_fp_typ* fa = component_fp_if_any(a);
  const place_fp_typ* fb = component_fp_if_any(b);
  return fa && fb && !fa->super_cluster.empty() && fa->super_cluster == fb->super_cluster;
}

void release_place_fp_if_empty(const place_typ* component) {
  auto it = the_floor_plan_state().components.find(component);
  // Erasing the record ends any reference or pointer to it obtained earlier, so release comes
  // after the last use.
  if (it != the_floor_plan_state().components.end() && it->second.empty()) the_floor_plan_state().components.erase(it);
}

// -- rooms -------------------------------------------------------------------------------

void delete_room(const char* name) {
  floor_plan_state& s = the_floor_plan_state();
  auto it = std::find_if(s.rooms.begin(), s.rooms.end(),
                         [name](const room_typ& r) { return strcasecmp(r.name.c_str(), name) == 0; });
  if (it == s.rooms.end()) return;
  // A copy, because the name is still needed after the room itself is erased.
  const std::string room = it->name;
  // Releasing a record erases it from the map, which must not happen while the loop below walks
  // that map; the components are collected and released at the end.
  std::vector<const place_typ*> touched;
  for (auto& [component, fp] : s.components) {
    erase_value(fp.rooms_in, room);
    fp.rooms.remove(room);
    erase_value(fp.height_fit_rooms, room);
    touched.push_back(component);
  }
  for (macro_typ& m : s.clusters) m.rooms.remove(room);
  s.rooms.erase(it);
  plc_forget_room_rules(room);
  for (const place_typ* c : touched) release_place_fp_if_empty(c);
}

bool component_in_room(const room_typ& room, const place_typ* c) {
  const int last = design_layer_count > 0 ? design_layer_count : 1;
  int32_t xlo, ylo, xhi, yhi;
  int zlo, zhi;
  if (!component_bbox(c, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi)) return false;
  // A room on one side holds the components placed on that side.
  const bool on_side = room.side == 2 || (room.side == 0 && c->side == 0) || (room.side == 1 && c->side == 1) ||
                       (room.side == -1 && last > 2);
  if (!on_side) return false;
  // Tests bounding boxes, not the outline itself, and touching counts: for a room ending at x 100,
  // a component starting at 100 is in and one starting at 101 is out.
  return !(xhi < room.xlo || xlo > room.xhi || yhi < room.ylo || ylo > room.yhi);
}

void room_membership(room_typ& room) {
  // Adds the room's name where it is due and takes none away.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (component_in_room(room, c)) add_unique(component_fp(c).rooms_in, room.name);
}

void room_sum_heat(room_typ& room) {
  // Starts from zero, so it can be repeated. It reads rooms_in, so room_membership has to come
  // first; a component reaching into two rooms adds its full power to both.
  room.heat = 0.0;
  for (const auto& [component, fp] : the_floor_plan_state().components) {
    const double power = component->electrical ? component->electrical->power : 0.0;
    if (power > 0.0 && std::find(fp.rooms_in.begin(), fp.rooms_in.end(), room.name) != fp.rooms_in.end())
      room.heat += power;
  }
}

// Works in order: fill the remain role, refuse contradictions, write the back references, then
// choose the height-fit components. A contradiction returns 1 before any back reference is
// written. Additions skip duplicates, so registering a room again is harmless to lists already
// filled.
int register_room_constraints(room_typ& room) {
  // Every component the room's lists name, directly or through a cluster.
  auto named = [&room](const place_typ* c) {
    for (const auto& l : room.components.lists)
      if (std::find(l.begin(), l.end(), c) != l.end()) return true;
    for (const auto& l : room.clusters.lists)
      for (const std::string& name : l)
        for (const place_typ* m : cluster_components(name))
          if (m == c) return true;
    return false;
  };
  if (room.remain > 0) {
    std::vector<place_typ*> rest;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (!named(c)) rest.push_back(c);
    // remain is the role plus one: 2 puts the unnamed components in list 1.
    for (place_typ* c : rest) room.components.add(room.remain - 1, c);
  }
  auto members_of_role = [&room](int role) {
    std::vector<place_typ*> out = room.components.lists[role];
    for (const std::string& name : room.clusters.lists[role])
      for (place_typ* m : cluster_components(name)) add_unique(out, m);
    return out;
  };
  if (!is_ic_mode()) {
    // Soft and hard are merged before comparing, so a component included by name and excluded
    // through a cluster is caught. All the conflicts are reported before the return. IC mode skips
    // the test.
    std::vector<place_typ*> included = members_of_role(kIncludeSoft);
    for (place_typ* c : members_of_role(kIncludeHard)) add_unique(included, c);
    std::vector<place_typ*> excluded = members_of_role(kExcludeSoft);
    for (place_typ* c : members_of_role(kExcludeHard)) add_unique(excluded, c);
    bool conflict = false;
    for (place_typ* c : included)
      if (std::find(excluded.begin(), excluded.end(), c) != excluded.end()) {
        emit_message("compInclExcl", c->name());
        conflict = true;
      }
    if (conflict) return 1;
  }
  for (int role = 0; role < 4; ++role) {
    for (place_typ* c : room.components.lists[role]) component_fp(c).rooms.add(role, room.name);
    for (const std::string& name : room.clusters.lists[role]) {
      if (macro_typ* m = find_cluster(name.c_str())) m->rooms.add(role, room.name);
      // In IC mode the room is noted on the cluster alone; otherwise its direct members carry it
      // as well.
      if (!is_ic_mode())
        for (place_typ* c : cluster_components(name)) component_fp(c).rooms.add(role, room.name);
    }
  }
  if (room.min_height >= 0 || room.max_height >= 0) {
    std::vector<place_typ*> included = members_of_role(kIncludeSoft);
    for (place_typ* c : members_of_role(kIncludeHard)) add_unique(included, c);
    for (place_typ* c : included)
      if (height_fits(room, c)) {
        add_unique(room.height_fit, c);
        add_unique(component_fp(c).height_fit_rooms, room.name);
      }
    // When no included component fits, or none is included, the room takes in other components by
    // height as soft includes.
    if (room.height_fit.empty()) {
      // Computed in doubles because the product outgrows 32 bits: a room of 100000 by 100000 has
      // an area of 10000000000.
      const double room_area = (static_cast<double>(room.xhi) - room.xlo) * (static_cast<double>(room.yhi) - room.ylo);
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
        // Anything the room names, excluded components too, stays out, and here an unknown height
        // is refused although height_fits would pass it.
        if (named(c) || component_height(c) < 0 || !height_fits(room, c)) continue;
        int32_t xlo, ylo, xhi, yhi;
        int zlo, zhi;
        if (!component_bbox(c, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi)) continue;
        if ((static_cast<double>(xhi) - xlo) * (static_cast<double>(yhi) - ylo) >= room_area) continue;
        add_unique(room.height_fit, c);
        room.components.add(kIncludeSoft, c);
        place_fp_typ& fp = component_fp(c);
        add_unique(fp.height_fit_rooms, room.name);
        fp.rooms.add(kIncludeSoft, room.name);
      }
    }
  }
  return 0;
}

// -- clusters ----------------------------------------------------------------------------

macro_typ* macro_create(const char* name) {
  floor_plan_state& s = the_floor_plan_state();
  macro_typ m;
  m.name = name;
  // In IC mode a cluster starts grouped.
  if (is_ic_mode()) m.switches |= 0x1;
  // Inserts before the first name that sorts later, which keeps the list ordered as long as it was
  // ordered before. Existing clusters of the same name are not looked for.
  auto at = std::find_if(s.clusters.begin(), s.clusters.end(),
                         [name](const macro_typ& c) { return order_component_names(c.name.c_str(), name) > 0; });
  return &*s.clusters.insert(at, std::move(m));
}

place_typ* macro_base_component(const macro_typ& cluster) {
  // The first component element is the base from which relative places are measured, so the order
  // of the elements matters.
  for (const macro_element& e : cluster.elements)
    if (e.kind == 1) return e.component;
  return nullptr;
}

// Without full the cluster is emptied of members and outline but its entry, name and room lists
// stay; with full the entry goes too, along with its rules and any clone's link to it.
void macro_delete(const char* name, bool full) {
  floor_plan_state& s = the_floor_plan_state();
  macro_typ* m = find_cluster(name);
  if (!m) return;
  // Name and members are copied up front, because the elements are cleared and the entry may be
  // erased before their last use below.
  const std::string cluster = m->name;
  const std::vector<place_typ*> members = cluster_components(cluster);
  for (room_typ& room : s.rooms) {
    bool listed = false;
    for (int role = 0; role < 4; ++role) {
      if (!room.clusters.holds(role, cluster)) continue;
      listed = true;
      if (full) erase_value(room.clusters.lists[role], cluster);
      for (place_typ* c : members)
        if (place_fp_typ* fp = component_fp_if_any(c)) erase_value(fp->rooms.lists[role], room.name);
    }
    // With full, the cluster's name has just left the room's lists, so its members may count as
    // unnamed and join the remain role; registering again works that out.
    if (listed && room.remain > 0) register_room_constraints(room);
  }
  if (full) m->rooms = {};
  if (!m->parent.empty())
    if (macro_typ* parent = find_cluster(m->parent.c_str()))
      std::erase_if(parent->elements, [&cluster](const macro_element& e) { return e.kind == 2 && e.name == cluster; });
  m->parent.clear();
  for (place_typ* c : members) {
    place_fp_typ* fp = component_fp_if_any(c);
    if (!fp) continue;
    if (fp->super_cluster == cluster) {
      fp->super_cluster.clear();
      // The relative place was measured within this super cluster and means nothing without it.
      fp->has_relative = false;
    }
    erase_value(fp->piggy_back_clusters, cluster);
    // Only this cluster leaves the member: its other floor-plan clusters
    // keep it.
    erase_value(fp->floor_plan_clusters, cluster);
  }
  for (macro_typ& other : s.clusters)
    if (other.parent == cluster) other.parent.clear();
  m->elements.clear();
  m->outline.reset(nullptr);
  if (full) {
    for (macro_typ& other : s.clusters)
      if (other.clone_target == cluster) other.clone_target.clear();
    // m points at the entry erased here and must not be used after it.
    std::erase_if(s.clusters, [&cluster](const macro_typ& c) { return c.name == cluster; });
    plc_forget_cluster_rules(cluster);
  }
  for (place_typ* c : members) release_place_fp_if_empty(c);
}

void floor_plan_release_component(const place_typ* component) {
  floor_plan_state& s = the_floor_plan_state();
  for (room_typ& r : s.rooms) {
    // The lists hold non-const pointers, hence the cast; the component is merely compared, never
    // changed.
    r.components.remove(const_cast<place_typ*>(component));
    erase_value(r.height_fit, const_cast<place_typ*>(component));
  }
  for (macro_typ& m : s.clusters) {
    std::erase_if(m.elements, [component](const macro_element& e) { return e.kind == 1 && e.component == component; });
    // Runs after the element is gone, so that the cluster's constraints are judged against the
    // members that are left.
    macro_drop_stale_constraints(m);
  }
  s.components.erase(component);
}

namespace {

// A point turned by the angle (degrees) about the origin, then mirrored by
// the operation's bits (1 flips x, 2 flips y).
void turn_and_mirror_point(int32_t* x, int32_t* y, double angle, int operation) {
  const double r = angle * M_PI / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  // Both results are computed before either coordinate is written, as each needs the old x and y.
  // At 90 degrees (100, 0) becomes (0, 100), and operation 2 then makes it (0, -100).
  const double tx = *x * c - *y * s, ty = *x * s + *y * c;
  *x = static_cast<int32_t>(std::lround(tx));
  *y = static_cast<int32_t>(std::lround(ty));
  if (operation & 1) *x = -*x;
  if (operation & 2) *y = -*y;
}

}  // namespace

member_pose plc_super_member_placement(const relative_place& r, int32_t x, int32_t y, double rotation, int side,
                                       int mirror) {
  int32_t dx = r.x, dy = r.y;
  // A mirror of 1 to 3 replaces the flip of x that the back side would give. With offset (500,
  // -200), rotation 90 and an anchor at (1000, 2000), the front gives (1200, 2500) and the back
  // (800, 2500).
  turn_and_mirror_point(&dx, &dy, rotation, mirror >= 1 && mirror <= 3 ? mirror : side ? 1 : 0);
  // A member on the other side from its cluster turns against the cluster's rotation.
  double turn = r.side ? r.rotation - rotation : rotation + r.rotation;
  // fmod keeps the sign, so 360 is added and the remainder taken again to land in 0 to 360: -90
  // becomes 270 and 450 becomes 90.
  turn = std::fmod(std::fmod(turn, 360.0) + 360.0, 360.0);
  const int to_mirror = mirror >= 1 && mirror <= 3 ? (mirror ^ r.mirror) : r.mirror;
  // Side and mirror combine by exclusive or, so a back member of a cluster placed on the back ends
  // up in front.
  return {x + dx, y + dy, turn, side ^ r.side, to_mirror};
}
