// The named holders of rules beside nets and layers: classes of nets,
// layer sets, groups of from-tos and group sets, with the operations that
// add and remove their members and forget them again.  The readers of the
// network section and the define and forget commands change them only
// through these.
#pragma once

#include <cstdint>
#include <string>

#include "database/library.h"

struct guide_typ;
struct layer_typ;
struct link_typ;
struct net_typ;
struct rule_typ;

// -- classes ---------------------------------------------------------------------------------

// The class of that name, made when absent (appended to the class list,
// numbered with the new class count); its forgotten mark is cleared.
net_class_typ* make_class(const char* name);
// The class of that name (forgotten ones too), or none.
net_class_typ* find_class(const char* name);
net_class_typ* first_class();
// The number of classes made: the highest class number.
int class_count();
// The class of that number, or none.
net_class_typ* class_by_index(int index);
bool net_in_class(const net_typ* net, const net_class_typ* cls);
// Adds the net to the class (in net order) and the class to the net's
// class list; nothing when it is a member already.  True when added.
// Counts every change of a net's class list; answers kept by class list
// are made again after one.
extern uint64_t class_membership_changes;
bool add_net_to_class(net_class_typ* cls, net_typ* net);
bool remove_net_from_class(net_class_typ* cls, net_typ* net);
// Removes every member, destroys the rules and the topology and marks the
// class forgotten; the record stays (class numbers index the pair tables).
void forget_class(net_class_typ* cls);
// A net that goes away leaves every class.
void remove_net_from_classes(net_typ* net);

// A topology item of a class: a from-to descriptor or a component order,
// applied once to every member net.
struct class_topology_item {
  class_topology_item* next = nullptr;
  void* fromto = nullptr;      // the from-to descriptor, owned
  void (*free_fromto)(void*) = nullptr;
  link_typ* comp_order = nullptr;  // the component names (arena strings)
  bool applied = false;
};

// Region classes: the class that restricts its pair rules to a region is
// named after the region and the class, joined as owner and member.
const char* region_class_name(const char* cls, const char* region);
// With join: owner + "###_" + member.  Without: member with a leading
// owner + "###_" taken off, else member unchanged.
std::string qualify_name(const char* owner, const char* member, bool join);

// -- layer sets ------------------------------------------------------------------------------

layer_set_typ* make_layer_set(const char* name);
bool layer_in_set(const layer_set_typ* set, const layer_typ* layer);
// Adds the layer in natural name order; false when it was there.
bool add_layer_to_set(layer_set_typ* set, layer_typ* layer);
bool remove_layer_from_set(layer_set_typ* set, layer_typ* layer);
// Takes the set out of its layers and out of the use_layerset lists of every
// rule that names it, and marks it forgotten.
void forget_layer_set(layer_set_typ* set);

// -- groups ----------------------------------------------------------------------------------

// A from-to's membership of a group, with the matching data that the length
// and delay matching of the group keeps.
struct group_member_typ {
  guide_typ* fromto = nullptr;
  group_typ* group = nullptr;
  uint8_t match_kind = 0;
  int32_t match_value1 = 0;
  int32_t match_value2 = 0;
  double match_real = 0.0;
  void* match_data = nullptr;
};

// The group of that name (exact case), or none; make_group finds or makes.
group_typ* find_group(const char* name);
group_typ* make_group(const char* name);
group_typ* first_group();
bool fromto_in_group(const guide_typ* fromto, const group_typ* group);
// A from-to is a member of a group at most once; true when added.
bool add_fromto_to_group(group_typ* group, guide_typ* fromto);
bool remove_fromto_from_group(group_typ* group, guide_typ* fromto);
// Destroys the group's rule, drops every membership, takes it out of its
// group sets and marks it deleted.
void clear_group(group_typ* group);
// A from-to that goes away leaves every group.
void remove_fromto_from_groups(guide_typ* fromto);

// -- group sets ------------------------------------------------------------------------------

namespace group_set_flag_bits {
constexpr uint32_t kDeleted = 1u << 0;
}
struct group_set_typ {
  group_set_typ* next = nullptr;  // in order of creation
  const char* name = nullptr;
  int ordinal = 0;                // 1 for the first set made
  link_typ* groups = nullptr;     // group_typ items in ascending name order
  rule_typ* rule = nullptr;
  uint32_t flags = 0;
};
group_set_typ* find_group_set(const char* name);
group_set_typ* make_group_set(const char* name);
group_set_typ* first_group_set();
bool group_in_set(const group_set_typ* set, const group_typ* group);
bool add_group_to_set(group_set_typ* set, group_typ* group);
bool remove_group_from_set(group_set_typ* set, group_typ* group);
// Removes its groups, destroys its rule and marks it deleted.
void clear_group_set(group_set_typ* set);

// Every rule of a holder that the design keeps: the PCB rule, the layers'
// own rules, the classes' rules as read and working, the group sets', the
// nets' own rules and those of their from-tos, the groups', the class-pair
// rules as read and the regions'.  Each record once per holder.
void visit_holder_rules(void (*visit)(rule_typ* rule, void* data), void* data);

// Forgets every class, layer set, group and group set (a new design).
void reset_rule_holders();
