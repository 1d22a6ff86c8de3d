/*
 * Keeps the links between rule holders and what they hold: nets in classes, layers in layer sets,
 * from-tos in groups and groups in group sets. A link is stored on both sides, so the add and
 * remove functions change two lists together, and forgetting or clearing a holder drains its list
 * through the matching remove function. Classes and group sets live in one process-wide state,
 * while groups and layer sets are reached through first_fromto_group and first_layer_set. Changes
 * of net, from-to and group membership also count up the answer epoch, directly or through
 * invalidate_rule_cache, so that remembered answers are made again.
 */
#include "database/rule_holders.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/check_services.h"
#include "database/rule_compiler_hooks.h"
#include "database/rule_answer_epoch.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/strings.h"

namespace {

// Class number n sits at index n - 1, so classes may be appended but not erased or reordered while
// their numbers are in use. A forgotten class keeps its place for that reason.
struct holder_state {
  std::vector<net_class_typ*> classes;  // by class number - 1
  group_set_typ* first_set = nullptr;
  group_set_typ* last_set = nullptr;
  int set_count = 0;
};

// Made on first use and not destroyed, so a call during the start or the end of the process still
// finds it.
holder_state& state() {
  static auto* s = new holder_state;
  return *s;
}

// Unlinks the first cell holding the item; true when there was one.
bool unlink_item(link_typ** list, const void* item) {
  // p points at the link that leads to the current cell, the list head included, so taking out the
  // first cell needs no case of its own.
  for (link_typ** p = list; *p; p = &(*p)->next)
    if ((*p)->item == item) {
      link_typ* cell = *p;
      *p = cell->next;
      free_link(cell);
      return true;
    }
  return false;
}

bool has_item(const link_typ* list, const void* item) {
  for (; list; list = list->next)
    if (list->item == item) return true;
  return false;
}

// Inserts the item before the first item that orders after it; equal items
// keep their order of insertion.
template <typename T, typename Order>
void insert_ordered(link_typ** list, T* item, Order order) {
  // The <= 0 test steps past equal items: a second 2 put into 1, 2, 3 stops at the 3 and lands
  // behind the first 2. An empty list or a largest item ends at the null link, where the new cell
  // becomes the last.
  link_typ** p = list;
  while (*p && order(static_cast<T*>((*p)->item), item) <= 0) p = &(*p)->next;
  link_typ* cell = new_link_to(item);
  cell->next = *p;
  *p = cell;
}

void free_topology(net_class_typ* cls);

}  // namespace

// ---------------------------------------------------------------------------
// Classes

net_class_typ* make_class(const char* name) {
  // With 3 classes made, a new name gets number 4 and lands at index 3, where class_by_index(4)
  // finds it. A known name returns its old record with its old number, which is how a forgotten
  // class comes back into use.
  holder_state& s = state();
  net_class_typ* existing = find_class(name);
  net_class_typ* cls = existing ? existing : get_class(name, static_cast<int>(s.classes.size()) + 1);
  if (!existing) s.classes.push_back(cls);
  cls->flags &= ~class_flag_bits::kForgotten;
  return cls;
}

net_class_typ* find_class(const char* name) {
  if (!name) return nullptr;
  for (net_class_typ* c : state().classes)
    if (strings_equal(c->name, name, false)) return c;
  return nullptr;
}

int class_count() { return static_cast<int>(state().classes.size()); }

// Numbers start at 1: zero, a negative number or one above class_count() gives null.
net_class_typ* class_by_index(int index) {
  holder_state& s = state();
  return index >= 1 && index <= static_cast<int>(s.classes.size()) ? s.classes[index - 1] : nullptr;
}

bool net_in_class(const net_typ* net, const net_class_typ* cls) { return net && has_item(net->classes, cls); }

uint64_t class_membership_changes = 0;

bool add_net_to_class(net_class_typ* cls, net_typ* net) {
  // A refused call returns before the two counters step, so answers remembered by class list are
  // not thrown away when nothing changed.
  if (!cls || !net || net_in_class(net, cls)) return false;
  ++class_membership_changes;
  ++rule_answer_epoch;
  insert_ordered(&cls->nets, net, [](const net_typ* a, const net_typ* b) { return order_nets_by_name(a, b); });
  link_at_end(&net->classes, cls, true);
  return true;
}

bool remove_net_from_class(net_class_typ* cls, net_typ* net) {
  // The unlink on the net's side doubles as the membership test: when it finds nothing, the
  // class's own list and the counters stay as they are.
  if (!cls || !net || !unlink_item(&net->classes, cls)) return false;
  ++class_membership_changes;
  ++rule_answer_epoch;
  unlink_item(&cls->nets, net);
  return true;
}

void forget_class(net_class_typ* cls) {
  if (!cls) return;
  while (cls->nets) remove_net_from_class(cls, static_cast<net_typ*>(cls->nets->item));
  // The record lives on and visit_holder_rules still walks it, so both rule pointers have to be
  // null once their rules are destroyed.
  rule_typ::destroy(cls->rule);
  rule_typ::destroy(cls->working_rule);
  cls->rule = cls->working_rule = nullptr;
  free_topology(cls);
  cls->flags |= class_flag_bits::kForgotten;
  invalidate_rule_cache();
}

void remove_net_from_classes(net_typ* net) {
  while (net && net->classes) remove_net_from_class(static_cast<net_class_typ*>(net->classes->item), net);
}

// Joining "R1" and "CLK" gives "R1###_CLK". Without join, owner "R1" turns "R1###_CLK" into "CLK",
// while "R2###_CLK" comes back whole because its prefix is another owner's. Null names count as
// empty ones.
std::string qualify_name(const char* owner, const char* member, bool join) {
  const std::string o = owner ? owner : "", m = member ? member : "";
  static constexpr const char* kSeparator = "###_";
  if (join) return o + kSeparator + m;
  const std::string prefix = o + kSeparator;
  if (m.compare(0, prefix.size(), prefix) == 0) return m.substr(prefix.size());
  return m;
}

// The region is the owner and the class the member, the reverse of the parameter order. The name
// goes into the string arena because the joined string is a temporary.
const char* region_class_name(const char* cls, const char* region) {
  return string_arena_add(qualify_name(region ? region : "", cls ? cls : "", true).c_str());
}

// ---------------------------------------------------------------------------
// Layer sets

layer_set_typ* make_layer_set(const char* name) {
  // A new set is numbered one above the sets in the list, so with 2 there it gets 3. Forgotten
  // sets count too, since forget_layer_set leaves their records in place.
  int count = 0;
  for (layer_set_typ* l = first_layer_set(); l; l = l->next) ++count;
  layer_set_typ* set = find_layer_set(name);
  if (!set) set = get_layer_set(name, count + 1);
  set->flags &= ~layer_set_flag_bits::kForgotten;
  return set;
}

bool layer_in_set(const layer_set_typ* set, const layer_typ* layer) { return set && has_item(set->layers, layer); }

bool add_layer_to_set(layer_set_typ* set, layer_typ* layer) {
  if (!set || !layer || layer_in_set(set, layer)) return false;
  insert_ordered(&set->layers, layer,
                 [](const layer_typ* a, const layer_typ* b) { return compare_natural(a->name, b->name, false); });
  link_at_end(&layer->layer_sets, set, true);
  return true;
}

bool remove_layer_from_set(layer_set_typ* set, layer_typ* layer) {
  if (!set || !layer || !unlink_item(&set->layers, layer)) return false;
  unlink_item(&layer->layer_sets, set);
  return true;
}

void forget_layer_set(layer_set_typ* set) {
  if (!set) return;
  while (set->layers) remove_layer_from_set(set, static_cast<layer_typ*>(set->layers->item));
  // Rules share their lists by reference: each rule that names the set gets
  // a list of its own without it, and the shared cells stay as they are.
  visit_holder_rules(
      [](rule_typ* rule, void* data) {
        // Rules that do not name the set keep the list they share. For the others the order of the
        // rest is kept: A, set, B becomes A, B, and a list that held just the set becomes null.
        if (!has_item(rule->use_layerset, data)) return;
        link_typ* kept = nullptr;
        for (link_typ* l = rule->use_layerset; l; l = l->next)
          if (l->item != data) link_at_end(&kept, l->item, true);
        rule->use_layerset = kept;
      },
      set);
  set->flags |= layer_set_flag_bits::kForgotten;
  invalidate_rule_cache();
}

// ---------------------------------------------------------------------------
// Groups

group_typ* find_group(const char* name) {
  if (!name) return nullptr;
  for (group_typ* g = first_fromto_group(); g; g = g->next)
    if (g->name && std::strcmp(g->name, name) == 0) return g;
  return nullptr;
}

group_typ* make_group(const char* name) {
  if (group_typ* g = find_group(name)) return g;
  group_typ* g = nullptr;
  named_record_new(name, &g);
  return g;
}

group_typ* first_group() { return first_fromto_group(); }

namespace {
// The from-to's list holds group_member_typ records, not groups, so has_item with the group would
// compare the wrong pointers; the search goes by each record's group field.
group_member_typ* membership(const guide_typ* fromto, const group_typ* group) {
  for (link_typ* l = fromto ? fromto->memberships : nullptr; l; l = l->next) {
    auto* m = static_cast<group_member_typ*>(l->item);
    if (m->group == group) return m;
  }
  return nullptr;
}
}  // namespace

bool fromto_in_group(const guide_typ* fromto, const group_typ* group) { return membership(fromto, group) != nullptr; }

bool add_fromto_to_group(group_typ* group, guide_typ* fromto) {
  if (!group || !fromto || fromto_in_group(fromto, group)) return false;
  // One record is linked from both the group and the from-to. remove_fromto_from_group takes it
  // off both lists and deletes it once.
  auto* m = new group_member_typ;
  m->fromto = fromto;
  m->group = group;
  push_link(&group->members, m);
  ++group->member_count;
  link_at_end(&fromto->memberships, m, true);
  invalidate_rule_cache();
  return true;
}

bool remove_fromto_from_group(group_typ* group, guide_typ* fromto) {
  group_member_typ* m = membership(fromto, group);
  if (!m) return false;
  // Both cells point at m, so they have to go before m is deleted.
  unlink_item(&fromto->memberships, m);
  unlink_item(&group->members, m);
  --group->member_count;
  delete m;
  invalidate_rule_cache();
  return true;
}

void clear_group(group_typ* group) {
  if (!group) return;
  rule_typ::destroy(group->rule);
  group->rule = nullptr;
  // Each call takes a member off the list and deletes its record, so the head is read anew every
  // round and m is not to be used after the call.
  while (group->members) {
    auto* m = static_cast<group_member_typ*>(group->members->item);
    remove_fromto_from_group(group, m->fromto);
  }
  while (group->group_sets) remove_group_from_set(static_cast<group_set_typ*>(group->group_sets->item), group);
  group->flags |= group_flag_bits::kDeleted;
  invalidate_rule_cache();
}

void remove_fromto_from_groups(guide_typ* fromto) {
  while (fromto && fromto->memberships) {
    auto* m = static_cast<group_member_typ*>(fromto->memberships->item);
    remove_fromto_from_group(m->group, fromto);
  }
}

// ---------------------------------------------------------------------------
// Group sets

group_set_typ* find_group_set(const char* name) {
  if (!name) return nullptr;
  for (group_set_typ* s = state().first_set; s; s = s->next)
    if (std::strcmp(s->name, name) == 0) return s;
  return nullptr;
}

group_set_typ* make_group_set(const char* name) {
  if (group_set_typ* s = find_group_set(name)) return s;
  holder_state& st = state();
  auto* s = new group_set_typ;
  s->name = string_arena_add(name ? name : "");
  s->ordinal = ++st.set_count;
  // Appending at the tail keeps the list in the order of the ordinals, which start at 1.
  if (st.last_set) st.last_set->next = s;
  else st.first_set = s;
  st.last_set = s;
  return s;
}

group_set_typ* first_group_set() { return state().first_set; }

bool group_in_set(const group_set_typ* set, const group_typ* group) { return set && has_item(set->groups, group); }

bool add_group_to_set(group_set_typ* set, group_typ* group) {
  if (!set || !group || group_in_set(set, group)) return false;
  insert_ordered(&set->groups, group, [](const group_typ* a, const group_typ* b) { return std::strcmp(a->name, b->name); });
  link_at_end(&group->group_sets, set, true);
  invalidate_rule_cache();
  return true;
}

bool remove_group_from_set(group_set_typ* set, group_typ* group) {
  if (!set || !group || !unlink_item(&set->groups, group)) return false;
  unlink_item(&group->group_sets, set);
  invalidate_rule_cache();
  return true;
}

void clear_group_set(group_set_typ* set) {
  if (!set) return;
  while (set->groups) remove_group_from_set(set, static_cast<group_typ*>(set->groups->item));
  rule_typ::destroy(set->rule);
  set->rule = nullptr;
  set->flags |= group_set_flag_bits::kDeleted;
  invalidate_rule_cache();
}

// ---------------------------------------------------------------------------

namespace {
// The next pointer is read before the item is deleted. An item without a free_fromto function has
// its descriptor left alone. The class's pointer is cleared last, so a second call finds nothing
// to free.
void free_topology(net_class_typ* cls) {
  auto* t = static_cast<class_topology_item*>(cls->topology);
  while (t) {
    class_topology_item* next = t->next;
    if (t->free_fromto) t->free_fromto(t->fromto);
    free_links(t->comp_order);
    delete t;
    t = next;
  }
  cls->topology = nullptr;
}
}  // namespace

void visit_holder_rules(void (*visit)(rule_typ* rule, void* data), void* data) {
  // One rule can be reached by more than one path, for instance through a from-to and its net, and
  // seen lets it through once. The layer sub-rules inside a rule are not visited; a visitor that
  // needs them has to walk layer_rules itself.
  std::set<rule_typ*> seen;
  auto one = [&](rule_typ* r) {
    if (r && seen.insert(r).second) visit(r, data);
  };
  one(&design_default_rule());
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_typ* l = layer_record(i)) one(l->layer_rule);
  for (net_class_typ* c : state().classes) {
    one(c->rule);
    one(c->working_rule);
  }
  for (group_set_typ* s = state().first_set; s; s = s->next) one(s->rule);
  net_iter it;
  for (net_typ* n = it.first(true); n; n = it.next()) {
    one(n->own_rule);
    for (guide_typ* g = n->first_guides; g; g = g->next) {
      one(g->own_rule);
      one(g->fromto_rule);
    }
    for (guide_typ* g = n->second_guides; g; g = g->next) one(g->own_rule);
  }
  for (group_typ* g = first_fromto_group(); g; g = g->next) one(g->rule);
  // The class-pair rules as read live with the rules floor: none without it.
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  // The table is read in both directions: a capacity of 2 asks for (1,1), (1,2), (2,1) and (2,2).
  if (hooks.pair_rule_capacity && hooks.read_pair_rule)
    for (int a = 1; a <= hooks.pair_rule_capacity(); ++a)
      for (int b = 1; b <= hooks.pair_rule_capacity(); ++b) one(hooks.read_pair_rule(a, b));
  for (rule_region* r = rule_region_list; r; r = r->next) one(r->rule);
}

void reset_rule_holders() {
  holder_state& s = state();
  reset_pair_groups();
  for (net_class_typ* c : s.classes) {
    free_links(c->nets);
    c->nets = nullptr;
    rule_typ::destroy(c->rule);
    rule_typ::destroy(c->working_rule);
    c->rule = c->working_rule = nullptr;
    free_topology(c);
  }
  s.classes.clear();
  for (group_typ* g = first_fromto_group(); g; g = g->next) {
    // The from-tos outlive this reset, so each drops its link to the membership record before that
    // record is deleted. The group's own cells are freed after the walk, which still needs them.
    for (link_typ* l = g->members; l; l = l->next) {
      auto* m = static_cast<group_member_typ*>(l->item);
      if (m->fromto) unlink_item(&m->fromto->memberships, m);
      delete m;
    }
    free_links(g->members);
    g->members = nullptr;
    // These cells point at group sets that are deleted further down, so they go first and no group
    // keeps a link to a deleted set.
    free_links(g->group_sets);
    g->group_sets = nullptr;
    rule_typ::destroy(g->rule);
    g->rule = nullptr;
  }
  for (group_set_typ* gs = s.first_set; gs;) {
    group_set_typ* next = gs->next;
    free_links(gs->groups);
    rule_typ::destroy(gs->rule);
    delete gs;
    gs = next;
  }
  s.first_set = s.last_set = nullptr;
  s.set_count = 0;
  for (layer_set_typ* l = first_layer_set(); l; l = l->next) {
    // The layers stay, so each one lets go of the set before the set's own list is freed.
    for (link_typ* c = l->layers; c; c = c->next) unlink_item(&static_cast<layer_typ*>(c->item)->layer_sets, l);
    free_links(l->layers);
    l->layers = nullptr;
  }
}
