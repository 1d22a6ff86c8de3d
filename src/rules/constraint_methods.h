// The constraint method table: one record per measurable quantity that
// length-type rules can limit (length, delay, capacitance, resistance,
// restricted-layer length, IR drop) with its names, stored unit, rule slots
// and the callbacks through which the constraint code measures objects and
// checks constraints without knowing the method.
#pragma once

#include <cstdint>
#include <cstdio>

struct fromto_group_typ;
struct group_set_typ;
struct guide_typ;
struct layer_typ;
struct net_class_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

constexpr int kMethodCount = 8;
constexpr int kMethodSlotCount = 16;

enum method_index { METHOD_LENGTH = 1, METHOD_DELAY = 2, METHOD_CAPACITANCE = 3, METHOD_RESISTANCE = 4,
                    METHOD_RESTRICTED_LAYER_LENGTH = 5, METHOD_IRDROP = 6 };

// Slots of a method's rules.
enum method_slot { SLOT_LIMIT = 0, SLOT_TOTAL = 2, SLOT_NET = 4, SLOT_ARC = 5, SLOT_MATCH_FROMTO = 8,
                   SLOT_MATCH_NET_FROMTOS = 9, SLOT_MATCH_GROUP = 10, SLOT_MATCH_NET = 11, SLOT_MATCH_ARC = 12,
                   SLOT_MATCH_CLASS_ARC = 13, SLOT_RELATIVE = 14, SLOT_RELATIVE_GROUP = 15 };

// Object codes of the slots' applicability.
namespace method_object {
constexpr int kFromTo = 1, kGroup = 2, kGroupSet = 4, kNet = 8, kClass = 16;
}

struct method_slot_def {
  int32_t applicability = 0;
  int32_t level_kind = 0;
  int32_t value_kind = 0;
  char name[64] = {};
  uint8_t abbrev = 0;
};

// The check callbacks: object, report file or none, an unused integer, the
// mark value and the estimates flag; the number of failing sets.
template <typename T>
using method_check_fn = int (*)(T* object, FILE* report, int unused, int mark, bool on);

struct method_record {
  int32_t unit = 0;
  method_slot_def slots[kMethodSlotCount];
  int32_t (*fromto_value)(guide_typ*) = nullptr;
  int32_t (*group_value)(fromto_group_typ*) = nullptr;
  int32_t (*net_value)(net_typ*) = nullptr;
  method_check_fn<guide_typ> check_fromto = nullptr;
  method_check_fn<fromto_group_typ> check_group = nullptr;
  method_check_fn<net_typ> check_net = nullptr;
  method_check_fn<fromto_group_typ> check_group_match = nullptr;
  method_check_fn<fromto_group_typ> check_group_relative = nullptr;
  method_check_fn<group_set_typ> check_grpset_match = nullptr;
  method_check_fn<group_set_typ> check_grpset_relative = nullptr;
  method_check_fn<net_typ> check_net_match = nullptr;
  method_check_fn<net_class_typ> check_class_match = nullptr;
  bool (*fromto_limits)(guide_typ*, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) = nullptr;
  bool (*group_limits)(fromto_group_typ*, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) = nullptr;
  bool (*net_limits)(net_typ*, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) = nullptr;
  int32_t (*term_value)(term_typ*) = nullptr;
  int32_t (*wire_value)(wire_typ*) = nullptr;
  int32_t (*wire_value_or_estimate)(wire_typ*) = nullptr;
  double (*wire_factor)(wire_typ*) = nullptr;
  double (*layer_factor)(int layer) = nullptr;
  int32_t include_pins_property = -1;
  char name[32] = {};
  char short_name[4] = {};
};

void define_method(int index, const char* name, const char* short_name);
// Clears the record's slots and callbacks and fills the default slot table
// with the name inside the slot names.
void fill_method_slots(method_record* record, const char* method_name);
void set_method_unit(int index, int32_t unit);
int32_t method_unit(int index);
method_record* method_record_of(int index);
const char* method_name(int index);
const char* method_short_name(int index);
int method_slot_applicability(int index, int slot);
int method_slot_level_kind(int index, int slot);
int method_slot_value_kind(int index, int slot);
void method_slot_name(int index, int slot, char* buffer);
int method_slot_abbrev(int index, int slot);
int method_slot_unit(int index, int slot);

// Defines every method in order; the design load calls it before the rules
// are read (IC mode must be known by then).
void register_methods();

// The program-wide indicator that a method lacked a factor for a value.
bool method_missing_factor();
void method_missing_factor_set();
void method_missing_factor_clear();

// -- the Length method's measures, shared by the other methods ------------------------------
// The least and greatest layer length factor (1.0 for a layer without one).
double least_length_factor();
double greatest_length_factor();
int32_t length_wire_value(wire_typ* wire);
// The share factor of a wire in lengthening: pin-inside runs count by span.
double length_wire_factor(wire_typ* wire);
// Limits turned into measured-value limits by two factors (max by the first,
// min by the second), each rounded; unset stays unset.
void scale_limits(int32_t max, int32_t min, double max_factor, double min_factor, int32_t* out_max,
                  int32_t* out_min);
// A sum capped at 2147483646.
int32_t capped_sum(int64_t sum);
// The capped sums of a from-to value over a group's from-tos and over a
// net's first guide list.
int32_t group_fromto_sum(fromto_group_typ* group, int32_t (*value)(guide_typ*));
int32_t net_fromto_sum(net_typ* net, int32_t (*value)(guide_typ*));

// The checks of a method (Delay, Capacitance, Resistance, Restricted
// layer length) over the common pattern: find the object's constraint,
// refresh it, print or test each set, mark the failing ones.
void install_method_checks(method_record* record, int method, bool relative);
// Forgets which from-tos and nets the checks visited (a new report or pass).
void reset_constraint_checks();
void refresh_object_constraints(void* object, int kind, bool recount);

// A layer's "sheet_resistance" in the resistance unit's counts; 0 without one.
double layer_sheet_resistance(int layer);
// The same in ohms per square.
double layer_sheet_ohms(int layer);
// The resistance of a wire from its first shape on: each segment's run over
// its width, times the sheet resistance of the first shape's layer; an
// unrouted wire by its span on the layer halfway between its ends.
double wire_resistance_path(const wire_typ* wire, const struct shape_typ* first);

// The registration of the other methods (their own units).
void define_length_method();
void define_delay_method();
void define_capacitance_method();
void define_resistance_method();
void define_restricted_layer_method();

// The rule-feature word that the editing and routing code copies from the
// design's flags: bit 22 limit rules in force, bit 23 match rules in force.
namespace method_rule_features {
constexpr uint32_t kLimitRules = 1u << 22;
constexpr uint32_t kMatchRules = 1u << 23;
}  // namespace method_rule_features
// The design's word (raised by the method rules) and the word in force.
extern uint32_t design_method_rule_features;
extern uint32_t method_rule_features_in_force;
