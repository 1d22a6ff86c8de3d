// The constraint model: the design's length-type rules turned into
// constraints (a total, a match or a relative constraint per object and
// method), each with one set per member holding the wires and terminals
// whose values add up to the member's value.  Building the model from the
// method rules, evaluating and refreshing it after wiring changes, the
// checks and the report lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

struct fromto_group_typ;
struct group_set_typ;
struct guide_typ;
struct hs_rule_typ;
struct net_class_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

enum constraint_kind : int32_t {
  CK_FROMTO = 1,
  CK_GROUP = 2,
  CK_GROUP_SET = 3,
  CK_NET = 4,
  CK_CLASS = 6,
  CK_VIRTUAL_FROMTO = 7,
};
// matching values
constexpr int32_t kTotalConstraint = 0, kMatchConstraint = 1, kRelativeConstraint = 2;

struct constraint_set_typ;

struct wire_set_rule_typ {
  wire_set_rule_typ* next = nullptr;
  wire_typ* wire = nullptr;
  int32_t actual = 0;
  int32_t distance = 0;
  double K = 1.0;
  double saved_K = 1.0;
  bool inSet = false;
  bool paired = false;
  bool rule_flag = false;
  bool missing_factor = false;
  bool adjustable = false;
  bool unrouted = false;
  bool length_factor = false;
};

struct term_set_rule_typ {
  term_set_rule_typ* next = nullptr;
  term_typ* term = nullptr;
  int32_t actual = 0;
  uint8_t inSet = 0;
  uint8_t paired = 0;
};

struct constraint_typ {
  constraint_typ* next = nullptr;
  constraint_set_typ* sets = nullptr;
  uint8_t skip = 0;
  int32_t min = 0;
  int32_t max = 0;
  int32_t cap = 0;
  void* object = nullptr;
  int32_t objectKind = 0;
  int8_t method = 0;
  int8_t rule = 0;
  hs_rule_typ* source = nullptr;
  uint8_t ok = 0;
  uint8_t adjusting = 0;
  int32_t matching = 0;
  uint8_t averaging = 0;
  bool ignored = false;
  bool incomplete = false;
  bool max_shared = false;
  bool min_shared = false;
  bool miter = false;
  bool chained = false;
};

struct constraint_set_typ {
  constraint_set_typ* next = nullptr;
  constraint_typ* constraint = nullptr;
  wire_set_rule_typ* wires = nullptr;
  term_set_rule_typ* terms = nullptr;
  int32_t total = 0;
  int32_t reference = 0;
  int32_t upper = 0;
  int32_t lower = 0;
  int32_t relative_max = 0;
  int32_t relative_min = 0;
  void* object = nullptr;
  int32_t objectKind = 0;
  bool max_shared = false;
  bool min_shared = false;
  bool busy = false;
  bool missing_factor = false;
  bool include_pins = false;
};

struct constraint_link_typ {
  constraint_link_typ* next = nullptr;
  constraint_typ* constraint = nullptr;
};

struct constraint_set_link_typ {
  constraint_set_link_typ* next = nullptr;
  constraint_set_typ* set = nullptr;
  constraint_set_link_typ* chain = nullptr;
};

// The kind bits of a temporary arc-match group (made for a net or a class).
constexpr uint32_t kArcGroupOfNet = 1u << 2;
constexpr uint32_t kArcGroupOfClass = 1u << 3;

// The length-error mark of a wire's attribute word, set by the checks on the
// wires of failing sets.
constexpr uint16_t kWireLengthErrorAttr = 1u << 10;

// Marks of a wire kept for the router.
namespace wire_constraint_marks {
constexpr uint8_t kInMin = 1, kInTwoMin = 2, kInMax = 4, kInTwoMax = 8;
constexpr uint8_t kAll = kInMin | kInTwoMin | kInMax | kInTwoMax;
}  // namespace wire_constraint_marks

// -- records ---------------------------------------------------------------------------------
constraint_typ* make_constraint(constraint_set_typ* sets, void* object, int kind, int method, int rule,
                                hs_rule_typ* source, int32_t max, int32_t min, int ok, int adjusting,
                                int matching, int averaging);
constraint_set_typ* make_constraint_set(constraint_typ* constraint, constraint_set_typ* next, void* object,
                                        int kind);
void free_constraint_set(constraint_set_typ* set, bool deep);
void free_set_contents(constraint_set_typ* set);
// The first constraint of every one ever made (newest first).
constraint_typ* first_constraint();

// The constraints made for an object (fromto, group, group set, net, class).
constraint_link_typ* constraint_chain_of(const void* object);
// The first constraint of the chain with that method and matching; none
// when that first one is skipped.
constraint_typ* find_object_rule(constraint_link_typ* chain, int method, int matching);
// The sets a wire stands in, and its router marks.
constraint_set_link_typ* wire_set_links(const wire_typ* wire);
uint8_t wire_constraint_mark_bits(const wire_typ* wire);
void push_wire_set_link(wire_typ* wire, constraint_set_typ* set);
void clear_wire_set_links(wire_typ* wire);
void free_all_set_links();
// Frees an object's constraints with their sets (an object that goes away).
void free_object_constraints(const void* object);

void constraint_object_name(const void* object, int kind, char* buffer, size_t size);
const char* constraint_kind_name(int kind);
void constraint_title(const constraint_typ* c, char* buffer, size_t size);

// -- relative entries ------------------------------------------------------------------------
// A member's relative window data in a group (a from-to) or a group set (a group).
struct relative_entry {
  int in_rule = 0;
  int32_t delta;
  int32_t tolerance;
  double ratio_tolerance = -1.0;
  relative_entry();
};
relative_entry* relative_of_fromto(const fromto_group_typ* group, const guide_typ* fromto, bool make);
relative_entry* relative_of_group(const group_set_typ* set, const fromto_group_typ* group, bool make);
void forget_relative_entries();
// The entries a group (for its from-tos) or a group set (for its groups)
// holds, so that an undo of a rule edit can put them back whole.
using relative_entries = std::vector<std::pair<const void*, relative_entry>>;
relative_entries relative_entries_of(const void* holder);
void put_back_relative_entries(const void* holder, const relative_entries& saved);

// -- building --------------------------------------------------------------------------------
void mark_constraints_changed();
// A method-rule entry that goes is no constraint's source any more.
void forget_constraint_source(const hs_rule_typ* entry);
// The model-changed flag of match, group-set and relative constraints.
bool constraint_model_changed();
void set_constraint_model_changed(bool on);
void length_control(bool count_unrouted);
void rebuildAllConstraints(bool evaluate);
void clear_all_constraints();
// Forgets the whole model without touching design objects (a new design).
void reset_constraint_model();
void mark_constraint_wires();
void build_fromto_constraints(guide_typ* fromto);
// Whether the from-to was made between a driver and a load for arc rules.
bool is_virtual_fromto(const guide_typ* fromto);
void build_group_constraints(fromto_group_typ* group);
void build_group_set_constraints(group_set_typ* set);
void build_net_constraints(net_typ* net);
void build_class_constraints(net_class_typ* cls);

// Router notifications of a constrained object: (object, kind, max, min, tolerance).
using length_limit_notice = void (*)(void* object, int kind, int32_t max, int32_t min, int32_t tolerance);
void set_length_limit_notice(length_limit_notice notice);

// -- evaluating ------------------------------------------------------------------------------
void evaluate_constraint_set(constraint_set_typ* set, bool recount);
int32_t constraint_set_value(const constraint_set_typ* set, bool planned, bool count_unrouted);
int32_t constraint_set_fixed_value(const constraint_set_typ* set, bool planned, bool count_unrouted);
int32_t constraint_set_value_without(const constraint_set_typ* set, bool planned, bool count_unrouted,
                                     const wire_typ* wire, double* out_factor);
int32_t constraint_set_shared_value(const constraint_set_typ* set);
int32_t constraint_set_routed_value(const constraint_set_typ* set, bool count_unrouted);
int32_t constraint_set_unrouted_manhattan(const constraint_set_typ* set);
int32_t constraint_set_terminal_value(const constraint_set_typ* set);
bool constraint_set_incomplete(const constraint_set_typ* set);
bool constraint_set_has_pair_wires(const constraint_set_typ* set);
bool constraint_set_has_order_violations(const constraint_set_typ* set);
bool constraint_set_has_length_factor(const constraint_set_typ* set);
bool check_constraint_set(const constraint_set_typ* set, bool planned);
bool constraint_match_check(const constraint_typ* c, int32_t value);
int32_t constraint_match_target(const constraint_typ* c);
void evaluate_all_constraints(bool check);
void mark_incomplete_constraints();
void mark_constraint_length_errors(constraint_set_typ* set, int mark, bool count_unrouted);
bool constraint_set_any_wire_selected(const constraint_set_typ* set);
// The length-error mark of a wire (kWireLengthErrorAttr) set by the checks.
int wire_length_error_mark(const wire_typ* wire);
void set_wire_length_error(wire_typ* wire, int mark);

void refresh_fromto_constraints(guide_typ* fromto, wire_typ* wire, bool recount);
void refresh_group_constraints(fromto_group_typ* group, const guide_typ* filter, wire_typ* wire, bool recount);
void refresh_group_set_constraints(group_set_typ* set, const fromto_group_typ* filter, wire_typ* wire, bool recount);
void refresh_net_constraints(net_typ* net, const guide_typ* filter, wire_typ* wire, bool recount);
void refresh_class_constraints(net_class_typ* cls, const net_typ* filter, wire_typ* wire, bool recount);
// After a wire changed: refreshes every constraint the wire can reach.
void update_wire_constraints(wire_typ* wire);
void remark_constraint_wire(wire_typ* wire);
void propagate_caps_from_net(net_typ* net, int32_t start);
void propagate_caps_from_group(fromto_group_typ* group, int32_t start);
// The router's length set-up; length_control until the router installs its own.
void set_length_setup(void (*setup)());
void incrementalOptimizeConstraints();

// Whether the wire lies on the paths of more than one from-to of its net.
bool wire_shared_by_fromtos(const wire_typ* wire);

// -- optimising -----------------------------------------------------------------------------
// Plans the share factors K of every wire and the windows of match and
// relative constraints; x is the tolerance factor (0, then 0.1).
void optimizeConstraints(double x);
// One constraint (with commit off only a test); one set's missing length.
bool optimizeConstraint(constraint_typ* constraint, double x, bool commit);
bool optimizeConstraintSet(constraint_set_typ* set, double x, bool commit, int32_t* added);
// Whether elongation leaves the wire alone (held at a lone maximum).
bool wire_held_by_constraints(const wire_typ* wire);
// Relinks the global list in the order given.
void relink_constraints(void** order, int count);

// -- report lines ----------------------------------------------------------------------------
void report_constraint_heading(FILE* f, const constraint_typ* c, bool brief);
// 1 when the line says "*ERROR*".
int report_constraint_set_line(FILE* f, constraint_set_typ* set, bool brief, bool match_layout);

// -- the common check of the methods ---------------------------------------------------------
// Checks the object's constraint of the method and matching kind; the number of failing sets.
int check_object_constraint(void* object, int kind, int method, int matching, FILE* report, int mark, bool on,
                            bool first_set_only);
