// The guide record: one wanted connection between two terminals of a net,
// independent of the wires that realise it.  Its path list names those wires
// (routed or not); it carries the rules that a from-to or group description
// gave the connection.  Every net keeps two guide lists: the guides of its
// connections and the direct guides of its from-to descriptions.
#pragma once

#include <cstdint>

struct link_typ;
struct net_typ;
struct rule_typ;
struct term_typ;
struct wire_typ;
struct dp_pair_typ;

namespace guide_flags {
// The path is the set of wires joining the ends directly, found afresh each time.
constexpr uint32_t kDirect = 1u << 2;
// No length: guide_length is 0 and the path is never rebuilt.
constexpr uint32_t kNoLength = 1u << 3;
// Left out of the component-order marking of path wires.
constexpr uint32_t kNoOrderMark = 1u << 10;
// A from-to of the net, and a link of the net's pin order.
constexpr uint32_t kFromTo = 1u << 26;
constexpr uint32_t kOrderLink = 1u << 27;
// A wire of the from-to without a rule of its own takes the from-to's rule.
constexpr uint32_t kInheritRule = 1u << 28;
// Left out of the length rules: no member of a group's or a net's sets,
// no limits of its own, and skipped where flagged guides are left out of a
// net's length and connection count.
constexpr uint32_t kExcluded = 1u << 17;
constexpr uint32_t kPending = 1u << 18;
constexpr uint32_t kPathValid = 1u << 20;
constexpr uint32_t kComponentOrder = 1u << 21;
// Along a chain of virtual pins: a guide with both bits leads on to the next
// pin of the chain; the chain bit alone reaches the chain's free end, the
// fixed bit alone a fixed partner of the chain.
constexpr uint32_t kChainPartner = 1u << 22;
constexpr uint32_t kFixedPartner = 1u << 23;
// A guide from a grouped virtual pin to a pin that is no chain end is taken
// as reaching a fixed partner when it carries this bit.
constexpr uint32_t kFixedPartnerWanted = 1u << 11;
// The guide that stands for a rebuilt chain of virtual pins: the group link
// of every pin of the chain.
constexpr uint32_t kTreeGuide = 1u << 25;
// The connections of the guide are marked at their two terminals only.
constexpr uint32_t kTermOnlyMarking = 1u << 24;
}  // namespace guide_flags

// Marks of the pair word: the guide joins two places of a pair or bundle
// (kept through rebuilds of the net's guides, like the wanted connections),
// and it was made by the present planning of its group.
namespace pair_guide_marks {
constexpr uint32_t kPairGuide = 1u << 0;
constexpr uint32_t kPlanned = 1u << 1;
}  // namespace pair_guide_marks

struct guide_typ {
  guide_typ* next = nullptr;  // guide lists chain through the first word
  net_typ* owner = nullptr;   // the net whose list holds the guide
  term_typ* from = nullptr;
  term_typ* to = nullptr;
  link_typ* path = nullptr;  // the wires of the path (wire_typ items)
  // A rule owned by the guide; the path wires of a component-order guide take it.
  rule_typ* own_rule = nullptr;
  rule_typ* fromto_rule = nullptr;  // consulted first for every path wire
  rule_typ* group_rule = nullptr;   // consulted next
  rule_typ* group_set_rule = nullptr;  // the rule of its groups' sets, set by the rule compiler
  link_typ* memberships = nullptr;     // group memberships (group_member_typ items)
  dp_pair_typ* pair = nullptr;      // the differential-pair record, when paired
  link_typ* fromto_list = nullptr;  // the from-to records that name the guide
  uint32_t rule_word = 0;           // kept by the rules
  uint32_t pair_word = 0;           // kept by the pair code
  uint32_t flags = 0;
};

// A component-order guide that is no longer pending: the order rule locks
// the connection, so the wiring of the net keeps a wire that realises it.
inline bool guide_is_locked(const guide_typ* g) {
  return g && (g->flags & guide_flags::kComponentOrder) && !(g->flags & guide_flags::kPending);
}

inline bool guide_excluded(const guide_typ* g) { return g && (g->flags & guide_flags::kExcluded); }

// A fresh guide; with a template, a copy of all its fields.
guide_typ* new_guide(const guide_typ* tmpl);
void free_guide(guide_typ* guide);
long long live_guide_count();

// A new guide pushed at the head of the owner's first list (no list without
// an owner); both ends get the guided bit.
guide_typ* add_guide(net_typ* owner, term_typ* from, term_typ* to);
// The same as a direct guide on the net's second list.
guide_typ* add_direct_guide(net_typ* net, term_typ* from, term_typ* to);
// The first guide of the list whose ends are {a, b} in either order.
guide_typ* find_guide(net_typ* net, term_typ* a, term_typ* b);
guide_typ* find_guide_second_list(net_typ* net, term_typ* a, term_typ* b);
void remove_second_list_guide(net_typ* net, guide_typ* guide);
// Unlinks the guide from the net's first list.
void unlink_guide(guide_typ* guide, net_typ* net);
// Unlinks the guide, releases its own rule, its from-to memberships and its
// pair, forgets it on its path wires and frees its path and the guide.
void guide_detach_and_free(guide_typ* guide, net_typ* net);
// Frees both guide lists of the net with their paths (a net that goes away),
// and its parked guides.
void free_net_guides(net_typ* net);
// Takes the guide off the net's first list (second: the direct list) and
// keeps it, with its rules, group memberships and from-to records, for a
// redo that puts it back; its path and pair go.  Freed with the net's
// guides.
void park_guide(guide_typ* guide, net_typ* net, bool second);
// The net's parked guide of that list between the two terminals, either
// way, put back at the head of its list with those ends; none: null.
guide_typ* unpark_guide(net_typ* net, term_typ* from, term_typ* to, bool second);
// Whether the guide is still on a net's lists or parked: a record that kept
// a guide's address asks before it uses it, since a breakup frees the
// guides it does not want.
bool guide_exists(const guide_typ* guide);
// Sets both ends' guided bit and makes them the guide's ends.
void set_guide_ends(guide_typ* guide, term_typ* from, term_typ* to);

// The other guide of a pair of exactly two members.
guide_typ* guide_pair_member(const guide_typ* guide);
guide_typ* paired_guide(const guide_typ* guide);

// Floods island number 1 from a over the net's guide links; whether b was reached.
bool guides_join(net_typ* net, term_typ* a, term_typ* b);
// Orients a daisy net's pending guides away from its source pin.
void number_guide_chain(net_typ* net);

// "from <end> to <end>"; a new string the caller frees with free_string.
char* format_guide_label(const guide_typ* guide);
char* format_connection_description(const guide_typ* guide, int width, const char* continuation,
                                    const char* suffix);

// The distance of two terminals in database units: Manhattan between their
// locations, or in IC mode the least gap between their connected shapes.
int32_t guide_distance(term_typ* a, term_typ* b);
// guide_distance of a guide's or connection's two ends.
int32_t connection_distance(const guide_typ* guide);
int32_t connection_distance(const wire_typ* connection);
int64_t guide_length(const guide_typ* guide);
// The largest number of shape pairs one guide_distance call compared.
long long guide_distance_max_pairs();
// True when the path is not empty and every wire on it has the connection lock.
bool guide_path_all_locked(guide_typ* guide);
// Deletes the first wire of the list when it realises the guide (null for
// none); with refresh the net's guide links are rebuilt.  Whether it deleted.
bool delete_terminal_loop_wire(link_typ** list, guide_typ* guide, bool refresh);
// The net the guide belongs to: the one whose list holds it, else its first
// end's net; null for no guide.
net_typ* guide_net(const guide_typ* guide);
