/*
 * Saves the design's definitions before a command changes them and writes them back on undo or
 * when the command fails. One snapshot holds the classes, layer sets, groups, group sets, rules
 * and per-net rule words; another holds the guides and the wire pairs made of them.
 * definitions_edit ties these together: its constructor takes the snapshots, and finish either
 * hands them to the undo records or restores them at once. The guides have to be back on their
 * nets before the definitions are restored, because group membership and guide rules are put back
 * only on guides that still exist. Nets, wires and terminals are found again by undo id, while
 * holders are kept by address.
 */
#include "shell/definitions_snapshot.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "database/breakup.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "gui/draw/repaint.h"
#include "place/commands/forget_keepouts.h"
#include "reader/network_rules.h"
#include "reader/padstack_reader.h"
#include "reader/structure_section.h"
#include "checks/pair_groups.h"
#include "database/routing/pair_rules.h"
#include "rules/compiled_rules.h"
#include "rules/noise_tables.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "rules/regions.h"
#include "rules/rule_snapshot.h"
#include "database/rules.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"
#include "undo/undoable_scope.h"

namespace {

// Copies the links' items into a vector, so that a caller can remove members from the list while
// it walks the copy. An empty list gives an empty vector.
template <typename T>
std::vector<T*> items_of(const link_typ* list) {
  std::vector<T*> items;
  for (const link_typ* l = list; l; l = l->next) items.push_back(static_cast<T*>(l->item));
  return items;
}

template <typename T>
bool holds(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// Compares addresses only and never reads through the guide passed in, so a caller can ask about a
// saved address before using it.
bool guide_of_net(const net_typ* net, const guide_typ* guide) {
  for (const guide_typ* list : {net->first_guides, net->second_guides})
    for (const guide_typ* g = list; g; g = g->next)
      if (g == guide) return true;
  return false;
}

}  // namespace

class definitions_snapshot : public state_snapshot {
 public:
  // Walks every holder and net as they stand now. Holders already forgotten are saved too, with
  // their flags, so that restore does not take them for ones made since.
  explicit definitions_snapshot(bool class_pairs) : class_pairs_(class_pairs) {
    rules_.add_rule(&design_default_rule());
    for (int n = 1; layer_typ* l = layer_record(n); ++n) rules_.add_slot(&l->layer_rule);
    for (net_class_typ* c = first_class(); c; c = c->next) {
      classes_.push_back({c, c->flags, items_of<net_typ>(c->nets)});
      rules_.add_slot(&c->rule);
    }
    // The second index starts at the first, so each unordered pair is taken once, a class with
    // itself included: three classes give (1,1), (1,2), (1,3), (2,2), (2,3) and (3,3).
    if (class_pairs)
      for (int a = 1; a <= class_count(); ++a)
        for (int b = a; b <= class_count(); ++b) rules_.add_class_pair(a, b);
    for (layer_set_typ* s = first_layer_set(); s; s = s->next)
      layer_sets_.push_back({s, s->flags, items_of<layer_typ>(s->layers)});
    for (group_typ* g = first_group(); g; g = g->next) {
      group_state saved{g, g->flags, {}};
      // Members are copied whole, not by address: removing a guide from the group and adding it
      // again would otherwise lose the match settings.
      for (const group_member_typ* m : items_of<group_member_typ>(g->members)) saved.members.push_back(*m);
      groups_.push_back(saved);
      rules_.add_slot(&g->rule);
      rules_.add_relatives(g);
    }
    for (group_set_typ* s = first_group_set(); s; s = s->next) {
      group_sets_.push_back({s, s->flags, items_of<group_typ>(s->groups)});
      rules_.add_slot(&s->rule);
      rules_.add_relatives(s);
    }
    for (net_typ* list : {net_typ::firstNet(), first_special_net()})
      for (net_typ* n = list; n; n = n->next) add_net(n);
  }

  // Passes on the same class-pair choice, so that the new snapshot covers the same tables as this
  // one.
  state_snapshot* capture_live() const override { return new definitions_snapshot(class_pairs_); }
  const char* describe() const override { return "definitions"; }

  void add_net(net_typ* n) {
    {
      rules_.add_net(n);
      net_state saved{ptr_to_undo_id(n), n->ordering, {}, {}};
      // Only wires that carry a rule are saved. Restore clears both rules on every wire of the net
      // first, so a wire missing here ends with none.
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (w->fromto_rule || w->own_rule) saved.wires.push_back({ptr_to_undo_id(w), w->fromto_rule, w->own_rule});
      for (guide_typ* list : {n->first_guides, n->second_guides})
        for (guide_typ* g = list; g; g = g->next) saved.guides.push_back({g, g->rule_word, g->fromto_rule, g->group_rule});
      nets_.push_back(saved);
    }
  }

  // Works in a fixed order: newer holders are forgotten, memberships and flags put back, then
  // rules, then the words on nets, wires and guides, and last the tables computed from them.
  void restore() const override {
    // Holders made since the snapshot go first, so that the memberships
    // put back below are not taken away again.
    for (net_class_typ* c = first_class(); c; c = c->next)
      if (!find(classes_, c) && !(c->flags & class_flag_bits::kForgotten)) forget_class(c);
    for (layer_set_typ* s = first_layer_set(); s; s = s->next)
      if (!find(layer_sets_, s) && !(s->flags & layer_set_flag_bits::kForgotten)) forget_layer_set(s);
    for (group_typ* g = first_group(); g; g = g->next)
      if (!find(groups_, g) && !(g->flags & group_flag_bits::kDeleted)) clear_group(g);
    for (group_set_typ* s = first_group_set(); s; s = s->next)
      if (!find(group_sets_, s) && !(s->flags & group_set_flag_bits::kDeleted)) clear_group_set(s);

    // Brings the member list back by difference: if A and B were saved and the class now holds B
    // and C, C is removed and A comes back.
    for (const class_state& saved : classes_) {
      net_class_typ* c = saved.holder;
      for (net_typ* n : items_of<net_typ>(c->nets))
        if (!holds(saved.members, n)) remove_net_from_class(c, n);
      for (net_typ* n : saved.members) add_net_to_class(c, n);
      // Written after the membership calls, so that the saved bits stand whatever those calls did
      // to them. This also lifts the forgotten mark from a class that the command forgot.
      c->flags = saved.flags;
    }
    for (const layer_set_state& saved : layer_sets_) {
      layer_set_typ* s = saved.holder;
      for (layer_typ* l : items_of<layer_typ>(s->layers))
        if (!holds(saved.members, l)) remove_layer_from_set(s, l);
      for (layer_typ* l : saved.members) add_layer_to_set(s, l);
      s->flags = saved.flags;
    }
    for (const group_state& saved : groups_) {
      group_typ* g = saved.holder;
      // Members are matched by their guide, not by the member record, since a guide taken out and
      // added again need not have the same record.
      std::vector<guide_typ*> keep;
      for (const group_member_typ& m : saved.members) keep.push_back(m.fromto);
      for (group_member_typ* m : items_of<group_member_typ>(g->members))
        if (!holds(keep, m->fromto)) remove_fromto_from_group(g, m->fromto);
      // Members were kept newest first: added back oldest first.  A member
      // whose guide a breakup has freed since is gone with it.
      for (auto it = saved.members.rbegin(); it != saved.members.rend(); ++it) {
        if (!guide_exists(it->fromto)) continue;
        add_fromto_to_group(g, it->fromto);
        for (group_member_typ* m : items_of<group_member_typ>(g->members))
          if (m->fromto == it->fromto) {
            // add_fromto_to_group is given only the group and the guide, so the match settings are
            // copied afterwards onto the member found by its guide.
            m->match_kind = it->match_kind;
            m->match_value1 = it->match_value1;
            m->match_value2 = it->match_value2;
            m->match_real = it->match_real;
          }
      }
      g->flags = saved.flags;
    }
    for (const group_set_state& saved : group_sets_) {
      group_set_typ* s = saved.holder;
      for (group_typ* g : items_of<group_typ>(s->groups))
        if (!holds(saved.members, g)) remove_group_from_set(s, g);
      for (group_typ* g : saved.members) add_group_to_set(s, g);
      s->flags = saved.flags;
    }

    rules_.restore();

    for (const net_state& saved : nets_) {
      net_typ* n = undo_object<net_typ>(saved.id);
      // A net whose id no longer leads to an object is passed over, and the others are still
      // restored.
      if (!n) continue;
      n->ordering = saved.ordering;
      // Clears rules given since the snapshot; without this, a wire that had no rule then would
      // keep its new one.
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        w->fromto_rule = nullptr;
        w->own_rule = nullptr;
      }
      for (const wire_rules& r : saved.wires)
        if (wire_typ* w = undo_object<wire_typ>(r.id); w && w->net() == n) {
          w->fromto_rule = r.fromto_rule;
          w->own_rule = r.own_rule;
        }
      // The saved address is looked up on the net's lists before anything is written through it,
      // as a guide may have been freed since.
      for (const guide_rules& r : saved.guides)
        if (guide_of_net(n, r.guide)) {
          r.guide->rule_word = r.rule_word;
          r.guide->fromto_rule = r.fromto_rule;
          r.guide->group_rule = r.group_rule;
        }
    }
    // These run after all memberships and rules are back; run earlier, they would work from a
    // half-restored state.
    rebuild_class_rules();
    compile_fromto_group_rules();
    compile_member_rules();
    invalidate_rule_cache();
    repaint_view(2);
  }

 private:
  // M is a plain pointer for classes, layer sets and group sets, but a full member record for
  // groups, whose members carry settings of their own.
  template <typename T, typename M>
  struct holder_state {
    T* holder;
    uint32_t flags;
    std::vector<M> members;
  };
  using class_state = holder_state<net_class_typ, net_typ*>;
  using layer_set_state = holder_state<layer_set_typ, layer_typ*>;
  using group_state = holder_state<group_typ, group_member_typ>;
  using group_set_state = holder_state<group_set_typ, group_typ*>;
  // Holds the addresses of the rule records, not their contents.
  struct wire_rules {
    uint32_t id;
    rule_typ* fromto_rule;
    rule_typ* own_rule;
  };
  struct guide_rules {
    guide_typ* guide;
    uint32_t rule_word;
    rule_typ* fromto_rule;
    rule_typ* group_rule;
  };
  struct net_state {
    uint32_t id;
    void* ordering;
    std::vector<wire_rules> wires;
    std::vector<guide_rules> guides;
  };

  template <typename S, typename T>
  static bool find(const std::vector<S>& states, const T* holder) {
    for (const S& s : states)
      if (s.holder == holder) return true;
    return false;
  }

  // Kept only so that capture_live can ask for the same tables.
  bool class_pairs_;
  rule_snapshot rules_;
  std::vector<class_state> classes_;
  std::vector<layer_set_state> layer_sets_;
  std::vector<group_state> groups_;
  std::vector<group_set_state> group_sets_;
  std::vector<net_state> nets_;
};

namespace {

// A guide named by its net, its ends and its list, never by its address:
// a plain connection guide may be freed and made again between the
// command and its undo.
struct guide_key {
  uint32_t net, from, to;
  bool second;
  bool operator==(const guide_key&) const = default;
};

// The net is passed in rather than looked up, and the caller says which list the guide is on. The
// cast is there only because the id lookup takes a non-const pointer.
guide_key key_of(const guide_typ* g, const net_typ* net, bool second) {
  return {ptr_to_undo_id(const_cast<net_typ*>(net)), ptr_to_undo_id(g->from), ptr_to_undo_id(g->to), second};
}

// Direction is ignored: a guide from 10 to 11 matches one from 11 to 10, provided that net and
// list agree. restore_net sets the direction right afterwards.
bool same_ends(const guide_key& a, const guide_key& b) {
  return a.net == b.net && a.second == b.second &&
         ((a.from == b.from && a.to == b.to) || (a.from == b.to && a.to == b.from));
}

// What makes a guide a wanted connection of its own rather than one the
// breakup chose.
constexpr uint32_t kWantedGuide = guide_flags::kFromTo | guide_flags::kOrderLink | guide_flags::kComponentOrder;
// Only these bits are saved and put back; the guide's other flags keep their present value.
constexpr uint32_t kDefinedGuideBits = kWantedGuide | guide_flags::kInheritRule;
constexpr uint32_t kDefinedNetBits = net_flags::kHasFromTos | breakup_flags::kComponentOrderMade;

// The from-to guides of every net (from-tos, pin orders and component
// orders, with their direction) and the wire pairs made of them.
class fromto_guides_snapshot : public state_snapshot {
 public:
  fromto_guides_snapshot() {
    for (net_typ* list : {net_typ::firstNet(), first_special_net()})
      for (net_typ* n = list; n; n = n->next) {
        net_guides saved{ptr_to_undo_id(n), n->flags & kDefinedNetBits, {}};
        for (const bool second : {false, true})
          for (guide_typ* g = second ? n->second_guides : n->first_guides; g; g = g->next) {
            saved.guides.push_back({key_of(g, n, second), g->flags & kDefinedGuideBits});
            // A pair is reached through each of its guides but saved only at its first member, so
            // a pair of two guides is recorded once.
            if (g->pair && g == first_member(g->pair)) pairs_.push_back(pair_of(g->pair));
          }
        nets_.push_back(saved);
      }
  }

  state_snapshot* capture_live() const override { return new fromto_guides_snapshot; }
  const char* describe() const override { return "from-tos"; }

  // Pairs are dissolved on every net before any guide is moved or freed, and made again only after
  // all nets are done, because a pair's members are looked up through their own nets.
  void restore() const override {
    for (net_typ* list : {net_typ::firstNet(), first_special_net()})
      for (net_typ* n = list; n; n = n->next)
        for (guide_typ* g : {n->first_guides, n->second_guides})
          for (; g; g = g->next) dp_destroy_guide_pair(g);
    for (const net_guides& saved : nets_)
      if (net_typ* n = undo_object<net_typ>(saved.id)) restore_net(n, saved);
    for (const wire_pair& saved : pairs_) {
      std::vector<guide_typ*> members;
      for (const guide_key& key : saved.members)
        if (net_typ* n = undo_object<net_typ>(key.net))
          if (guide_typ* g = find_keyed(n, key, members)) members.push_back(g);
      // A pair is made again only when complete: if two guides were saved and one is found, no
      // pair is made.
      if (members.size() != saved.members.size()) continue;
      dp_pair_typ* pair = dp_make_pair(members.data(), static_cast<int>(members.size()));
      pair->default_gap = saved.default_gap;
      if (!saved.layer_gaps.empty()) {
        // The pair gets an array of its own, so the snapshot keeps its copy and can be restored
        // without sharing memory.
        pair->layer_gaps = new int32_t[saved.layer_gaps.size()];
        std::copy(saved.layer_gaps.begin(), saved.layer_gaps.end(), pair->layer_gaps);
      }
    }
  }

 private:
  struct saved_guide {
    guide_key key;
    uint32_t flags;
  };
  struct net_guides {
    uint32_t id;
    uint32_t flags;
    std::vector<saved_guide> guides;
  };
  struct wire_pair {
    std::vector<guide_key> members;
    int32_t default_gap;
    std::vector<int32_t> layer_gaps;
  };

  // Links with a null item are skipped; a pair without guides gives null, which matches no guide.
  static const guide_typ* first_member(const dp_pair_typ* pair) {
    for (const link_typ* l = pair->guides; l; l = l->next)
      if (l->item) return static_cast<const guide_typ*>(l->item);
    return nullptr;
  }

  static wire_pair pair_of(const dp_pair_typ* pair) {
    wire_pair saved{{}, pair->default_gap, {}};
    for (const link_typ* l = pair->guides; l; l = l->next) {
      const auto* g = static_cast<const guide_typ*>(l->item);
      if (!g) continue;
      net_typ* n = guide_net(g);
      bool second = false;
      // The guide counts as second only if it is found on the net's second list; otherwise the key
      // names the first list.
      for (const guide_typ* q = n ? n->second_guides : nullptr; q; q = q->next) second = second || q == g;
      saved.members.push_back(key_of(g, n, second));
    }
    // One entry more than there are layers, so that a layer number is the index directly: four
    // layers give five entries, 0 to 4.
    if (pair->layer_gaps) saved.layer_gaps.assign(pair->layer_gaps, pair->layer_gaps + design_layer_count + 1);
    return saved;
  }

  // The first guide of the key's list with its ends that is not taken yet
  // (the breakup may join two pins twice); with wanted 1 only a wanted
  // guide, with 0 only one of the breakup's own.
  static guide_typ* find_keyed(net_typ* n, const guide_key& key, const std::vector<guide_typ*>& taken = {},
                               int wanted = -1) {
    // With the default of -1, either kind of guide will do.
    for (guide_typ* g = key.second ? n->second_guides : n->first_guides; g; g = g->next)
      if (same_ends(key_of(g, n, key.second), key) && !holds(taken, g) &&
          (wanted < 0 || ((g->flags & kWantedGuide) != 0) == (wanted == 1)))
        return g;
    return nullptr;
  }

  // The net's lists in their saved order: the from-to guides made since go
  // to the parking, the saved ones come back with their bits and direction,
  // and the breakup's own guides stay, after them.
  static void restore_net(net_typ* n, const net_guides& saved) {
    for (const bool second : {false, true}) {
      // Collected first because parking a guide changes the list being walked.
      std::vector<guide_typ*> current;
      for (guide_typ* g = second ? n->second_guides : n->first_guides; g; g = g->next) current.push_back(g);
      // Each saved guide keeps one wanted guide between its ends: a second
      // one, made since by a breakup of the net, goes too.
      std::vector<bool> claimed(saved.guides.size(), false);
      // Each saved entry can be claimed once. With one wanted guide saved between two pins and two
      // there now, the first claims it and the second is parked.
      for (guide_typ* g : current) {
        if (!(g->flags & kWantedGuide)) continue;
        const guide_key key = key_of(g, n, second);
        bool kept = false;
        for (size_t i = 0; i < saved.guides.size() && !kept; ++i)
          if (!claimed[i] && (saved.guides[i].flags & kWantedGuide) && same_ends(saved.guides[i].key, key))
            kept = claimed[i] = true;
        if (!kept) park_guide(g, n, second);
      }
      // A guide that a group, a pair or a redo may still name is parked,
      // never freed: a guide that was the breakup's own and became a
      // from-to goes to the parking rather than back to the breakup, which
      // frees its guides at will.
      std::vector<guide_typ*> ordered;
      for (const saved_guide& s : saved.guides) {
        if (s.key.second != second) continue;
        auto* from = undo_object<term_typ>(s.key.from);
        auto* to = undo_object<term_typ>(s.key.to);
        // A wanted guide and one of the breakup's own may join the same
        // ends: each saved guide finds its own kind first.
        const bool wanted = (s.flags & kWantedGuide) != 0;
        guide_typ* g = find_keyed(n, s.key, ordered, wanted ? 1 : 0);
        if (!wanted) {
          // A guide of the breakup's own only keeps its place in the order if it is still there;
          // one that has gone is not made again.
          if (g) ordered.push_back(g);
          continue;
        }
        // With no wanted guide left, one of the breakup's own between the same ends is considered,
        // but a parked guide is preferred to it below, as groups or pairs may name that very
        // record.
        if (!g) g = find_keyed(n, s.key, ordered);
        if ((!g || !(g->flags & kWantedGuide)) && from && to) {
          if (guide_typ* parked = unpark_guide(n, from, to, second)) {
            // The breakup's guide between the same ends is the breakup's
            // to free.
            if (g && second) park_guide(g, n, second);
            else if (g) guide_detach_and_free(g, n);
            g = parked;
          }
        }
        // A new guide is made only when neither the lists nor the parking had one, and only while
        // both terminals still exist.
        if (!g && from && to) g = second ? add_direct_guide(n, from, to) : add_guide(n, from, to);
        if (!g) continue;
        // Clears the defined bits and sets the saved ones: with a mask of 0x0F, flags of 0xA5 and
        // saved bits of 0x03 would give 0xA3.
        g->flags = (g->flags & ~kDefinedGuideBits) | s.flags;
        // The match ignored direction, so a guide saved as 10 to 11 may have been found running
        // from 11 to 10; its ends are then set as saved.
        if (from && to && g->from != from) set_guide_ends(g, from, to);
        ordered.push_back(g);
      }
      // Walks the live list and not the earlier copy, which may name guides parked or freed in the
      // meantime.
      for (guide_typ* g = second ? n->second_guides : n->first_guides; g; g = g->next)
        if (std::find(ordered.begin(), ordered.end(), g) == ordered.end()) ordered.push_back(g);
      guide_typ** list = second ? &n->second_guides : &n->first_guides;
      *list = nullptr;
      // Linking from the back, each guide becomes the new head: for A, B, C the list grows as C,
      // then B-C, then A-B-C.
      for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        (*it)->next = *list;
        *list = *it;
      }
    }
    n->flags = (n->flags & ~kDefinedNetBits) | saved.flags;
  }

  std::vector<net_guides> nets_;
  std::vector<wire_pair> pairs_;
};

}  // namespace

definitions_snapshot* capture_definitions(bool class_pairs) { return new definitions_snapshot(class_pairs); }

void record_definitions(definitions_snapshot* snapshot) { record_state_snapshot(snapshot); }

// Takes over the snapshot: the caller's pointer is dead afterwards. Null does nothing.
void restore_definitions(definitions_snapshot* snapshot) {
  if (!snapshot) return;
  snapshot->restore();
  delete snapshot;
}

// Members are built in the order declared, so the scope is open before anything is captured, and
// they are destroyed in reverse, so the breakup recording ends before the scope goes.
struct definitions_edit::parts {
  undoable_scope scope;
  // The nets the command breaks up again go with the connections they
  // dropped and made: undo and redo give back exactly those.
  recorded_breakups breakups;
  definitions_snapshot* saved;
  // The optional snapshots the caller asked for; the definitions themselves are saved whatever the
  // mask says.
  std::vector<state_snapshot*> more;
  parts(const char* name, unsigned which)
      : scope(name), saved(capture_definitions((which & definition_parts::kClassPairs) != 0)) {
    if (which & definition_parts::kRegions) more.push_back(capture_regions());
    if (which & definition_parts::kPairs) more.push_back(capture_pair_groups());
    if (which & definition_parts::kPadstacks) more.push_back(capture_padstack_definitions());
    if (which & definition_parts::kPlantedVias) more.push_back(capture_planted_vias());
    if (which & definition_parts::kNoiseWeights) more.push_back(capture_layer_noise_weights());
    if (which & definition_parts::kFromTos) more.push_back(new fromto_guides_snapshot);
    if (which & definition_parts::kNoiseTables) more.push_back(capture_noise_model());
    if (which & definition_parts::kKeepouts) more.push_back(snapshot_design_keepouts());
  }
};

definitions_edit::definitions_edit(const char* name, unsigned which) : parts_(new parts(name, which)) {}

// An edit left without finish, by an early return for instance, counts as failed and is put back.
definitions_edit::~definitions_edit() {
  if (parts_) finish(1);
}

int definitions_edit::finish(int result) {
  // Only the first call acts; a later one just returns its argument.
  if (!parts_) return result;
  // The definitions go back before the scope takes back the finer records
  // the command made (its wires, terminals and connections), the reverse of
  // their order.
  if (result != 0) {
    // These come before the definitions, so that from-to guides are on their nets again when group
    // members and guide rules are looked up.
    for (state_snapshot* more : parts_->more) {
      more->restore();
      delete more;
    }
    restore_definitions(parts_->saved);
  } else {
    // Recorded first and so undone last, after the snapshots below, which gives undo the same
    // order as the failure path above.
    record_definitions(parts_->saved);
    for (state_snapshot* more : parts_->more) record_state_snapshot(more);
  }
  parts_->more.clear();
  parts_->saved = nullptr;
  parts_->scope.close(result);
  delete parts_;
  // Marks the edit as finished, so that the destructor does not put back a command that succeeded.
  parts_ = nullptr;
  return result;
}
