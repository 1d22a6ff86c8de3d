// The net record, the global net list with its name table, the special nets,
// the iterator over both, and the attachment of terminals and wires to a net.
#pragma once

#include <cstdint>

struct gpath_typ;
struct guide_typ;
struct link_typ;
struct rule_typ;
struct term_typ;
struct wire_typ;

// A rule reference of a net: the rule record and the number of rule entries.
struct net_rule_ref {
  rule_typ* rule = nullptr;
  int count = 0;
};

namespace net_flags {
// flag word one
constexpr uint32_t kFixed = 1u << 0;
// Detour removal and like passes skip a fixed net: the same bit.
constexpr uint32_t kSkip = kFixed;
constexpr uint32_t kKeepZeroWidthKeepouts = 1u << 1;
// From-tos or order links of the net exist; the net supplies power or
// ground; an IC must-join net.
constexpr uint32_t kHasFromTos = 1u << 7;
constexpr uint32_t kPowerSupply = 1u << 8;
constexpr uint32_t kGroundSupply = 1u << 11;
constexpr uint32_t kMustJoin = 1u << 25;
constexpr uint32_t kSelected = 1u << 4;
constexpr uint32_t kChanged = 1u << 5;
constexpr uint32_t kSuspended = 1u << 6;
constexpr uint32_t kSpecial = 1u << 9;
// The net's terminals are already joined: nothing to route.
constexpr uint32_t kNoRoutingNeeded = 1u << 12;
constexpr uint32_t kPowerNet = 1u << 10;
// Highlighted, and drawn in the net's own colour.
constexpr uint32_t kHighlighted = 1u << 13;
constexpr uint32_t kOwnColour = 1u << 14;
// Set on a net that the running delete command has broken up again.
constexpr uint32_t kDeleteProcessed = 1u << 15;
constexpr uint32_t kSuperValid = 1u << 17;
constexpr uint32_t kUnassigned = 1u << 22;
constexpr uint32_t kNoDuplicateCheck = 1u << 30;  // the shape comparison reads it
// flag word two
// Rebuilt by the selection counters: a wire of the net is selected.
constexpr uint32_t kHasSelectedWire = 1u << 2;
// Set on every net that a select-net operation has processed.
constexpr uint32_t kSelectVisited = 1u << 3;
constexpr uint32_t kShapeZoned = 1u << 4;
// The net existed when the design's network section ended.
constexpr uint32_t kDesignNet = 1u << 5;
constexpr uint32_t kWeakJoins = 1u << 7;
// The interactive-routing highlight, and its partly-highlighted mark that
// makes the next highlight request redraw even when the flag is unchanged.
constexpr uint32_t kIrtHighlight = 1u << 9;
constexpr uint32_t kIrtHighlightPartial = 1u << 10;
// Set when interactive editing added a keepout to the net.
constexpr uint32_t kKeepoutAdded = 1u << 12;
// The resolution of a special net found nothing to do (not bit 12: that
// one marks an added keepout).
constexpr uint32_t kResolveDone = 1u << 13;
// A free virtual pin of the net meets more than two wires: the pass
// ordering repairs the net's virtual-pin tree before it sorts.
constexpr uint32_t kVirtualPinTee = 1u << 19;
constexpr uint32_t kStaleShift = 16;  // 2-bit count of terminals with stale links
constexpr uint32_t kStaleMask = 3u << kStaleShift;
constexpr uint32_t kQuickReadTouched = 1u << 18;
constexpr uint32_t kTopology = 1u << 21;
constexpr uint32_t kLoopWire = 1u << 26;
// The net's maximum noise is positive (set by the coupled-segment summary).
constexpr uint32_t kNoise = 1u << 27;
// The connection being marked follows a stub tree of the net.
constexpr uint32_t kStubTreeMarking = 1u << 28;
constexpr uint32_t kBudgetPins = 1u << 29;
constexpr uint32_t kConstructed = 1u << 30;
constexpr uint32_t kCliquesValid = 1u << 31;
}  // namespace net_flags

// The saturation value of the pin and connection counts.
constexpr int16_t kNetCountLimit = 32767;

struct net_typ {
  // The list word and the name come first: nets are named records of the
  // net list and of the "net" table.
  net_typ* next = nullptr;
  char* name = nullptr;  // own heap copy
  int16_t pin_count = 0;
  int16_t connection_count = 0;
  int32_t manhattan_length = 0;  // database units; set by compute_net_length
  term_typ* first_term = nullptr;  // chained through term_typ::pterm
  wire_typ* first_wire = nullptr;  // chained through wire_typ::next_in_net
  guide_typ* first_guides = nullptr;
  // Every global-path rectangle made for the net's connections (chained
  // through gpath_typ::list_next); the chains of the connections hold them.
  gpath_typ* gpath_list = nullptr;
  guide_typ* second_guides = nullptr;
  void* routing_word = nullptr;
  rule_typ* own_rule = nullptr;
  // The working rule of its one class, or the rule compiled from its classes.
  rule_typ* class_rule = nullptr;
  link_typ* classes = nullptr;  // the classes the net belongs to (net_class_typ items)
  void* ordering = nullptr;
  void* topology = nullptr;
  // Fields of the rule subsystem.
  net_rule_ref rules[2];
  rule_typ* class_rule32 = nullptr;
  rule_typ* class_rule64 = nullptr;
  // The box of the terminal positions, for crossing counts.
  int32_t box_xlo = 0, box_ylo = 0, box_xhi = 0, box_yhi = 0;
  uint8_t colour = 0;
  uint8_t term_draw_bits = 0;  // bit 0 PIN and SMD, bit 1 XYZ and VIA, bit 2 METAL and AREA
  uint32_t flags = 0;
  uint32_t flags2 = net_flags::kConstructed;
  // The net's named properties.
  struct user_property_typ* properties = nullptr;
  // The METAL terminal that stands for the net's fill, or none.
  term_typ* fill_pin = nullptr;
  // The net's ports, newest first.
  struct port_typ* ports = nullptr;
  // The number the design gave the net ("net_number"), -1 when none.
  int32_t net_number = -1;

  // Every field zero but `constructed` (nets outside the pool, such as "Fence_Net").
  net_typ() = default;

  static net_typ* firstNet();
  static void setFirstNet(net_typ* net);
  static bool isSpecialNet(const net_typ* net);

  net_typ* init();
  bool release(bool unhash, bool free_it);
  void unlink();
  void addTerm(term_typ* term);
  void addWire(wire_typ* wire);
  int16_t pinCount() const { return pin_count; }
  bool hasMorePinsThan(int n) const { return pin_count > n; }
  void updateTermBox();
  void clearVisitMark() { flags2 &= ~net_flags::kCliquesValid; }
  // Finds the STRONG and WEAK cliques of the net and stores them on their members.
  void collectCliques();
  void rebuildTermLinks();
  // Drops the net's unrouted connections (those not fixed, not realising a
  // component-order guide and not of join type MUST_JOIN); unless keep_tidy,
  // the terminals left dangling go too.
  void dropUnroutedWires(bool keep_tidy);

  bool fixed() const { return (flags & net_flags::kFixed) != 0; }
  bool isPower() const { return (flags & net_flags::kPowerNet) != 0; }
  int staleTerms() const { return static_cast<int>((flags2 & net_flags::kStaleMask) >> net_flags::kStaleShift); }
  void setStaleTerms(int n) {
    flags2 = (flags2 & ~net_flags::kStaleMask) | ((static_cast<uint32_t>(n) & 3u) << net_flags::kStaleShift);
  }
};

// Walks the net list and then the special nets that count as nets.
struct net_iter {
  net_typ* current = nullptr;
  bool include_special = false;
  bool in_special = false;

  net_typ* first(bool include);
  net_typ* next();
};

net_typ* new_net();
void copy_net_record(net_typ* target, const net_typ* source);
void free_net(net_typ** net);
// The net of that name, made when absent; "*UNUSED_PINS*" names "+UNUSED_PINS+".
net_typ* get_net(const char* name);
// Whether the name is the unused-pins net's, under either spelling: the
// net the fanout gathers unconnected pins on, which is the router's own.
bool is_unused_pins_net_name(const char* name);
// Whether the name is that of the net the fanout gathers single-pin nets'
// pins on: each of its pins is fanned on its own, like an unused pin.
bool is_single_pin_nets_name(const char* name);
net_typ* find_net(const char* name);
// Takes the net out of the net list and the name table; the record stays.
void unlist_net(net_typ* net);
// Puts an unlisted net back after the other (none: first) and into the
// name table.
void relist_net(net_typ* net, net_typ* after);
// The net last found or made by get_net.
net_typ* current_net();
net_typ* sort_nets_by_name();
int count_nets();
void free_net_name(net_typ* net);
bool nets_use_wildcard_char();
// Marks every character of every net name; true, after the warning, when the
// wildcard character is among them.
bool collect_net_name_chars(bool char_table[256]);

// The special nets: outside the name table, in a list of their own.
net_typ* first_special_net();
// Whether a special net has the name: those that hold copper read or left
// without a net are named "sp_net" and a number, and a new one takes a
// number no special net has.
bool special_net_named(const char* name);
void set_first_special_net(net_typ* net);
// A special net: flags special, fixed and unassigned as asked, appended to
// the special-net list when asked.
net_typ* new_special_net(const char* name, bool add_to_list, bool fixed, bool unassigned);
// Takes the net out of the special-net list (nothing when it is not there).
void unlink_special_net(net_typ* net);
// How many nets have a fill pin.
extern int fill_pin_count;

// The placement model's list of internal nets.
extern net_typ* plc_internal_nets;
void free_plc_internal_nets();

// The net that selection last selected; unlinking that net forgets it.
extern net_typ* last_selected_net;

// The net's name for a message: "" for no net or no name.
const char* net_name(const net_typ* net);

// Names under the design's case rule.
int order_names_by_rule(const char* a, const char* b);
int compare_names_by_rule(const char* a, const char* b);
int order_key_net_name(const char* key, const net_typ* net);
int compare_key_net_name(const char* key, const net_typ* net);
int order_net_key_name(const net_typ* net, const char* key);
int compare_net_name(const net_typ* net, const char* key);
int order_nets_by_name(const net_typ* a, const net_typ* b);
int compare_nets_by_name(const net_typ* a, const net_typ* b);

// Prints the net's structure for debugging under the title (see
// shape_report.h); "brief" only names a net whose structure is broken.
void show_net(const net_typ* net, const char* title);

// Debugging check of the terminal-wire links of the net.
void verify_link(net_typ* net);
// The terminals' links become links to the net's component-order guides.
void term_link_check_all(net_typ* net, bool keep_all);

// Empties the net list, the special-net list and the name table (tests and a
// new design); the records go back to the pool.
void reset_net_list();
// Told before a net record goes back to the pool (none: every net goes at
// once), so that the rules keep no pointer to it.
using net_freed_fn = void (*)(const net_typ* net);
void set_net_freed_hook(net_freed_fn hook);

// Set when a zoned shape or a wire of a net changes (the companion link reads
// and clears it); the design-modified flag is cleared when the session is saved.
extern bool net_changed_flag;
extern bool design_modified_flag;
